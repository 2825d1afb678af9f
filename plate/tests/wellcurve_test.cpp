#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/dataobject.h"
#include "core/tests/rangecases.h"
#include "plate/platemodel.h"
#include "plate/tests/platetestsupport.h"
#include "plate/wellcurve.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// A cell of the plate window's size range, frame included.
constexpr LONG cellCx = 61;
constexpr LONG cellCy = 45;
// The inside a curve keeps to: the frame and a gap left free on each side.
constexpr LONG edge = WellScale::Inset;
constexpr LONG right = cellCx - 1 - edge;
constexpr LONG top = cellCy - 1 - edge;

bool inside(const POINTL& p) {
    return p.x >= edge && p.x <= right && p.y >= edge && p.y <= top;
}

struct CurveCase {
    const char* name;
    std::vector<double> xs;
    std::vector<double> ys;
    // The runs the curve is drawn in.
    size_t runs;
};

// The wells of one plate, each with a dataset of a table row, ranged together as the window
// ranges them: every drawn point lies inside its cell, clear of its frame, and the curves keep
// their shape.
TEST(WellCurve, EveryWellsCurveLiesInsideItsCell) {
    const std::vector<CurveCase> cases = {
        // First: a dataset whose range is not a number seeds nothing.
        {"first value not a number", {1, 2, 3, 4, 5, 6}, {nan, 20, 30, 40, 50, 60}, 1},
        {"flat", {1, 2, 3, 4, 5, 6}, {7, 7, 7, 7, 7, 7}, 1},
        {"nearly flat at the top", {1, 2, 3, 4, 5, 6}, {98.75, 99, 99.25, 99.5, 99.75, 100}, 1},
        {"a value not a number", {1, 2, 3, 4, 5, 6}, {3, -2, nan, 5, 1, 4}, 2},
        {"negative", {1, 2, 3, 4, 5, 6}, {-2, -1.5, -1, -0.5, 0, 0.5}, 1},
        {"single point", {3}, {50}, 1},
    };
    PlateFixture f;
    std::vector<std::unique_ptr<DataObject>> data;
    for (size_t i = 0; i < cases.size(); ++i) {
        const CurveCase& c = cases[i];
        auto* d = new DataObject();
        d->name = c.name;
        d->xArray = DoubleArray(static_cast<int>(c.xs.size()), c.xs.data());
        d->yArray = DoubleArray(static_cast<int>(c.ys.size()), c.ys.data());
        d->updateRange();
        data.emplace_back(d);
        f.plate.well(static_cast<int>(i))->dataset = d;
    }
    f.plate.computeRange(true);
    const PlateModel& m = f.plate;
    ASSERT_EQ(m.yMin, -2.0);
    ASSERT_EQ(m.yMax, 100.0);
    const WellScale scale(m.xMin, m.xMax, m.yMin, m.yMax, cellCx, cellCy);
    for (size_t i = 0; i < cases.size(); ++i) {
        const DataObject& d = *data[i];
        const auto runs = scale.curve(d, std::min(m.maxPoints, d.lastIndex(0)));
        EXPECT_EQ(runs.size(), cases[i].runs) << cases[i].name;
        LONG lowest = cellCy, highest = -1;
        for (const auto& run : runs) {
            ASSERT_FALSE(run.empty()) << cases[i].name;
            for (const POINTL& p : run) {
                EXPECT_TRUE(inside(p)) << cases[i].name << ": (" << p.x << ", " << p.y << ")";
                lowest = std::min(lowest, p.y);
                highest = std::max(highest, p.y);
            }
        }
        if (std::string(cases[i].name) == "nearly flat at the top") {
            EXPECT_EQ(highest, top) << "the range's top is the cell's top inside";
        }
        if (std::string(cases[i].name) == "negative") {
            EXPECT_EQ(lowest, edge) << "the range's bottom is the cell's bottom inside";
        }
    }
}

// A plate whose wells hold values all alike draws them as a level line inside the cell: a value
// not exact in single precision (its range ends a rounding apart) is as flat as one that is, and
// one too large for adding 1 to change it still gets a range.
TEST(WellCurve, FlatWellsAreDrawnAsALevelLine) {
    for (const double value : {7.0, 0.0, 0.1, -1e30, std::ldexp(1.0, 70)}) {
        PlateFixture f;
        std::vector<std::unique_ptr<DataObject>> data;
        for (int w = 0; w < 2; ++w) {
            data.emplace_back(makeDataset("flat", {1, 2, 3, 4}, {value, value, value, value}));
            f.plate.well(w)->dataset = data.back().get();
        }
        f.plate.computeRange(true);
        const PlateModel& m = f.plate;
        EXPECT_LT(m.yMin, value) << value;
        EXPECT_GT(m.yMax, value) << value;
        const WellScale scale(m.xMin, m.xMax, m.yMin, m.yMax, cellCx, cellCy);
        const auto runs = scale.curve(*data[0], std::min(m.maxPoints, data[0]->lastIndex(0)));
        ASSERT_EQ(runs.size(), 1u) << value;
        for (const POINTL& p : runs[0]) {
            EXPECT_TRUE(inside(p)) << value << ": (" << p.x << ", " << p.y << ")";
            EXPECT_EQ(p.y, runs[0][0].y) << value;
        }
        EXPECT_EQ(runs[0].front().x, edge) << value;
        EXPECT_EQ(runs[0].back().x, right) << value;
    }
}

// The plate's range holds every point of every well whose values are finite, as the plot's does: a
// well of one read and a well starting or ending at x 0 widen it like any other, a well without
// a finite value leaves it alone, and each well's curve is drawn, one read as a dot.
TEST(WellCurve, ThePlatesRangeHoldsEveryFinitePointOfItsWells) {
    const double inf = std::numeric_limits<double>::infinity();
    using namespace rangecases;
    const Points& oneRead = onePoint;
    struct Case {
        const char* what;
        std::vector<Points> wells;
    };
    const Case cases[] = {
        {"one read alone", {oneRead}},
        {"one read in each well", {oneRead, {{3}, {40}}, {{3}, {45}}}},
        {"ten reads, then one", {ten, oneRead}},
        {"one read, then ten", {oneRead, ten}},
        {"all 5, one read 42, 7.5 among missing values", {fives, oneRead, sevenAndAHalfAlone}},
        {"from x 0 after one from x 2", {{{2, 5, 9}, {1, 2, 3}}, {{0, 1, 4}, {1, 2, 3}}}},
        {"ending at x 0 after one ending at -3",
         {{{-9, -5, -3}, {1, 2, 3}}, {{-6, -1, 0}, {1, 2, 3}}}},
        {"every value missing first", {{{0, 1, 20}, {nan, nan, nan}}, {{2, 5, 9}, {4, 6, 5}}}},
        {"infinities", {{{1, 2, inf}, {-inf, 3, 4}}, {{2, 3}, {2, 2}}}},
    };
    for (const Case& c : cases) {
        PlateFixture f;
        std::vector<std::unique_ptr<DataObject>> data;
        for (const Points& p : c.wells) {
            auto* d = new DataObject();
            d->xArray = DoubleArray(static_cast<int>(p.xs.size()), p.xs.data());
            d->yArray = DoubleArray(static_cast<int>(p.ys.size()), p.ys.data());
            d->updateRange();
            data.emplace_back(d);
            f.plate.well(static_cast<int>(data.size()) - 1)->dataset = d;
        }
        f.plate.computeRange(true);
        const PlateModel& m = f.plate;
        for (const Points& p : c.wells)
            for (size_t i = 0; i < p.xs.size(); ++i) {
                if (!std::isfinite(p.xs[i]) || !std::isfinite(p.ys[i])) continue;
                EXPECT_TRUE(m.xMin <= p.xs[i] && p.xs[i] <= m.xMax && m.yMin <= p.ys[i] &&
                            p.ys[i] <= m.yMax)
                    << c.what << ": (" << p.xs[i] << ", " << p.ys[i] << ") off x " << m.xMin
                    << " to " << m.xMax << ", y " << m.yMin << " to " << m.yMax;
            }
        const WellScale scale(m.xMin, m.xMax, m.yMin, m.yMax, cellCx, cellCy);
        ASSERT_TRUE(scale.usable()) << c.what;
        for (size_t w = 0; w < data.size(); ++w) {
            bool anyFinite = false;
            for (size_t i = 0; i < c.wells[w].xs.size(); ++i)
                anyFinite |= std::isfinite(c.wells[w].xs[i]) && std::isfinite(c.wells[w].ys[i]);
            if (!anyFinite) continue;
            // As the well window draws it: nothing while the plate has no point.
            ASSERT_GE(m.maxPoints, 0) << c.what;
            const auto runs = scale.curve(*data[w], std::min(m.maxPoints, data[w]->lastIndex(0)));
            EXPECT_FALSE(runs.empty()) << c.what << ": well " << w << " draws nothing";
        }
    }
}

// Values outside a range the user set are drawn to the cell's edge, not beyond it; a range of
// one value or a cell without inside draws nothing.
TEST(WellCurve, PointsOutsideTheRangeAreClippedAtTheCell) {
    std::unique_ptr<DataObject> d(makeDataset("wide", {0, 5, 10}, {-50, 200, 50}));
    const WellScale scale(0, 10, 0, 100, cellCx, cellCy);
    const auto runs = scale.curve(*d, d->lastIndex(0));
    ASSERT_FALSE(runs.empty());
    for (const auto& run : runs)
        for (const POINTL& p : run) EXPECT_TRUE(inside(p)) << "(" << p.x << ", " << p.y << ")";
    POINTL a{}, b{};
    // A best line that leaves the range through the top ends at the cell's top.
    ASSERT_TRUE(scale.segment(0, 0, 10, 200, a, b));
    EXPECT_EQ(a.x, edge);
    EXPECT_EQ(a.y, edge);
    EXPECT_EQ(b.y, top);
    EXPECT_LT(b.x, cellCx / 2 + 1);
    EXPECT_FALSE(scale.segment(0, 150, 10, 300, a, b));
    EXPECT_FALSE(scale.segment(0, nan, 10, 50, a, b));
    EXPECT_FALSE(WellScale(0, 10, 5, 5, cellCx, cellCy).usable());
    EXPECT_FALSE(WellScale(0, 10, 0, nan, cellCx, cellCy).usable());
    EXPECT_TRUE(WellScale(0, 10, 0, 1, cellCx, cellCy).curve(*d, 2).size() > 0);
    EXPECT_TRUE(WellScale(0, 10, 0, 1, 6, 6).curve(*d, 2).empty());
}

// Segments towards finite values however far beyond the range: each reaches the cell's edge on
// the way to its far end, and no end lies outside the cell.
TEST(WellCurve, SegmentsTowardsFarValuesReachTheCellsEdge) {
    constexpr double big = std::numeric_limits<double>::max();
    struct FarCase {
        const char* name;
        double x0, y0, x1, y1;
        // The far end's side: the edge its end must lie on (x or y of the cell's inside).
        LONG edgeX, edgeY; // -1 where that coordinate is not fixed by the edge
    };
    const FarCase cases[] = {
        {"up to 1e300", 5, 50, 5.5, 1e300, -1, top},
        {"up to 1e307", 5, 50, 5.5, 1e307, -1, top},
        {"up to the largest double", 5, 50, 5.5, big, -1, top},
        {"down to -1e308", 5, 50, 5.5, -1e308, -1, edge},
        {"down to minus the largest double", 5, 50, 5, -big, -1, edge},
        {"right to the largest double", 5, 50, big, 50, right, -1},
        {"left to minus the largest double", 5, 50, -big, 60, edge, -1},
        {"from 1e17 far right", 1e17, 50, 5, 50, right, -1},
        {"from 1e20 far up", 5, 1e20, 5.5, 50, -1, top},
        {"corner to corner of doubles", -big, -big, big, big, edge, edge},
    };
    const WellScale scale(0, 10, 0, 100, cellCx, cellCy);
    for (const FarCase& c : cases) {
        POINTL a{}, b{};
        if (!scale.segment(c.x0, c.y0, c.x1, c.y1, a, b)) {
            ADD_FAILURE() << c.name << ": not drawn";
            continue;
        }
        EXPECT_TRUE(inside(a)) << c.name << ": (" << a.x << ", " << a.y << ")";
        EXPECT_TRUE(inside(b)) << c.name << ": (" << b.x << ", " << b.y << ")";
        // The end towards the far value: the second one unless the far value is the first.
        const bool farFirst = std::fabs(c.x0) > 1e10 || std::fabs(c.y0) > 1e10;
        const POINTL far = farFirst ? a : b;
        const POINTL near = farFirst ? b : a;
        if (c.edgeX >= 0) {
            EXPECT_EQ(far.x, c.edgeX) << c.name;
        }
        if (c.edgeY >= 0) {
            EXPECT_EQ(far.y, c.edgeY) << c.name;
        }
        // The line runs straight towards the far value: from (5, 50) it stays in its column or
        // row, within the pixel that rounding gives.
        if (std::string(c.name) != "corner to corner of doubles") {
            if (c.edgeX >= 0) {
                EXPECT_NEAR(far.y, near.y, 1) << c.name;
            }
            if (c.edgeY >= 0) {
                EXPECT_NEAR(far.x, near.x, 1) << c.name;
            }
        }
    }
    // As a well's curve: every point of every run inside, the far ones at the edge.
    std::unique_ptr<DataObject> d(
        makeDataset("far", {0, 1, 2, 3, 4, 5}, {50, 1e307, 50, -big, 50, big}));
    const auto runs = scale.curve(*d, d->lastIndex(0));
    size_t atTop = 0, atBottom = 0;
    for (const auto& run : runs)
        for (const POINTL& p : run) {
            EXPECT_TRUE(inside(p)) << "(" << p.x << ", " << p.y << ")";
            atTop += p.y == top;
            atBottom += p.y == edge;
        }
    // Up to the top and back, down to the bottom and back, up to the top.
    EXPECT_EQ(atTop, 3u);
    EXPECT_EQ(atBottom, 2u);
}

// Random segments with ends from the range to the largest doubles, of either sign: every drawn end
// lies inside the cell, and a segment from a point inside the range to one outside it is drawn
// and ends on the cell's edge.
TEST(WellCurve, RandomFarSegmentsStayInsideAndReachTheEdge) {
    std::mt19937_64 random(52);
    const auto value = [&](double lo, double hi) {
        switch (random() % 3) {
        case 0: // inside the range
            return std::uniform_real_distribution<double>(lo, hi)(random);
        case 1: // a little outside it
            return std::uniform_real_distribution<double>(lo - (hi - lo), hi + (hi - lo))(random);
        default: { // far: any power of ten a double holds, either sign
            const double far =
                std::pow(10.0, std::uniform_real_distribution<double>(0, 308)(random));
            return random() % 2 ? far : -far;
        }
        }
    };
    const WellScale scale(0, 10, 0, 100, cellCx, cellCy);
    int reached = 0;
    for (int k = 0; k < 20000; ++k) {
        const double x0 = value(0, 10), y0 = value(0, 100), x1 = value(0, 10), y1 = value(0, 100);
        POINTL a{}, b{};
        const bool drawn = scale.segment(x0, y0, x1, y1, a, b);
        const bool firstInside = x0 >= 0 && x0 <= 10 && y0 >= 0 && y0 <= 100;
        const bool secondInside = x1 >= 0 && x1 <= 10 && y1 >= 0 && y1 <= 100;
        if (!drawn) {
            ASSERT_FALSE(firstInside || secondInside) << x0 << " " << y0 << " " << x1 << " " << y1;
            continue;
        }
        ASSERT_TRUE(inside(a) && inside(b))
            << x0 << " " << y0 << " " << x1 << " " << y1 << ": (" << a.x << ", " << a.y << ") ("
            << b.x << ", " << b.y << ")";
        if (firstInside && !secondInside) {
            ASSERT_TRUE(b.x == edge || b.x == right || b.y == edge || b.y == top)
                << x0 << " " << y0 << " " << x1 << " " << y1 << ": (" << b.x << ", " << b.y << ")";
            ++reached;
        }
    }
    EXPECT_GT(reached, 1000);
}

} // namespace
