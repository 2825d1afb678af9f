// The data graph and plot without a window: the extent they report to the axes, the lower bound of
// a logarithmic axis, the marker table, the datasets the graph owns and a missing value drawn as a
// gap on axes from pixel 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/tests/rangecases.h"
#include "experiment/datagraph.h"
#include "experiment/dataplot.h"
#include "experiment/grkey.h"
#include "experimenttestsupport.h"
#include "graphics/axis.h"
#include "graphics/colortable.h"
#include "platform/pmgpi.h"
#include "platform/tests/gpitestsurface.h"

namespace {

using namespace exptest;

// A graph over the datasets (a view: the test keeps them), with its plot.
struct GraphOf {
    DataCollection datasets;
    DataGraph graph{nullptr, nullptr, false, 0};
    explicit GraphOf(std::initializer_list<DataObject*> list) {
        for (DataObject* d : list) datasets.insert(d);
        datasets.selection.setSize(datasets.count() + 1);
        for (int i = 0; i < datasets.count(); ++i) datasets.selection.set(static_cast<uint32_t>(i));
        graph.addSelected(datasets);
        graph.addPlot();
    }
    DataPlot& plot() { return *graph.dataPlot(); }
};

// Values all alike, or one value that is a number among missing ones, get a y range about them
// and are drawn: 0 keeps -1 to 1, a value not exact in single precision (its stored range ends a
// rounding apart) is as flat as one that is, and huge and tiny values keep finite axes.
TEST(DataPlotTest, FlatDataGetARangeAboutTheirValueAndAreDrawn) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        double value;
        bool alone; // the only value that is a number, the others missing
    };
    const Case cases[] = {
        {"all 5", 5, false},           {"only 7.5", 7.5, true},     {"all 0", 0, false},
        {"all -3", -3, false},         {"all 0.1", 0.1, false},     {"all 1e30", 1e30, false},
        {"all 1e-30", 1e-30, false},   {"only 1e300", 1e300, true}, {"only 1.7e308", 1.7e308, true},
        {"only 1e-320", 1e-320, true},
    };
    for (const Case& c : cases) {
        GraphOf g{generated("flat", 10, [&](int i) { return c.alone && i != 4 ? nan : c.value; })};
        double xLo = 0, xHi = 0, yLo = 0, yHi = 0;
        ASSERT_TRUE(g.plot().dataRange(xLo, xHi, yLo, yHi)) << c.what;
        EXPECT_EQ(xLo, 0) << c.what;
        EXPECT_EQ(xHi, 9) << c.what;
        EXPECT_EQ(g.plot().totalPoints(), 10) << c.what;
        if (c.value == 0) {
            EXPECT_EQ(yLo, -1) << c.what;
            EXPECT_EQ(yHi, 1) << c.what;
        }
        EXPECT_LT(yLo, c.value) << c.what;
        EXPECT_GT(yHi, c.value) << c.what;
        EXPECT_TRUE(std::isfinite(yLo) && std::isfinite(yHi)) << c.what;
        // Not a hair's breadth: a tenth of the value either side at least (1 about 0).
        EXPECT_GE(yHi - yLo, std::min(std::fabs(c.value) / 5, 2.0) * (1 - 1e-12)) << c.what;

        // Laid out on its own axes, the dataset is drawn.
        DataPlot& p = g.plot();
        g.graph.GrRect::assign(GrRect::fromCorners(0, 0, 400, 300));
        g.graph.datasets().dataset(0)->colour = 0x000000;
        ASSERT_TRUE(p.layout()) << c.what;
        ColorTable colours;
        p.settleColours(colours);
        g.graph.keepDrawing = true; // as a paint sets it
        gpitest::TestSurface s(401, 301);
        GpiCreateLogColorTable(s.hps(), 0, LCOLF_RGB, 0, 0, nullptr);
        ASSERT_TRUE(p.drawDatasets(s.hps())) << c.what;
        int drawn = 0;
        for (int x = 0; x <= 400; ++x)
            for (int y = 0; y <= 300; ++y) drawn += s.at(x, y) != gpitest::kWhite;
        EXPECT_GT(drawn, 0) << c.what << ": nothing drawn over y " << yLo << " to " << yHi;
    }
}

// Points all at one x (repeated measurements) get an x range about it and are drawn, their y
// range as it is; before, the x axis could not be laid out and the points fell on a stale one.
TEST(DataPlotTest, PointsAllAtOneXGetAnXRangeAboutItAndAreDrawn) {
    DataObject* d = generated("column", 10, [](int i) { return i; });
    for (int i = 0; i < 10; ++i) d->xArray[i] = 3;
    d->colour = 0x000000;
    GraphOf g{d};
    double xLo = 0, xHi = 0, yLo = 0, yHi = 0;
    ASSERT_TRUE(g.plot().dataRange(xLo, xHi, yLo, yHi));
    EXPECT_DOUBLE_EQ(xLo, 1.5);
    EXPECT_DOUBLE_EQ(xHi, 4.5);
    EXPECT_EQ(yLo, 0);
    EXPECT_EQ(yHi, 9);
    DataPlot& p = g.plot();
    g.graph.GrRect::assign(GrRect::fromCorners(0, 0, 400, 300));
    ASSERT_TRUE(p.layout());
    ColorTable colours;
    p.settleColours(colours);
    g.graph.keepDrawing = true;
    gpitest::TestSurface s(401, 301);
    GpiCreateLogColorTable(s.hps(), 0, LCOLF_RGB, 0, 0, nullptr);
    ASSERT_TRUE(p.drawDatasets(s.hps()));
    // A vertical line where the x axis places 3.
    int column = 0;
    ASSERT_TRUE(p.xAxis->toPixel(3, column));
    int drawn = 0;
    for (int y = 0; y <= 300; ++y) drawn += s.at(column, y) != gpitest::kWhite;
    EXPECT_GT(drawn, 100);
}

// A dataset of the points (xs[i], ys[i]), drawn with markers in black.
DataObject* pointsOf(const char* name, const std::vector<double>& xs,
                     const std::vector<double>& ys) {
    DataObject* d = generated(name, static_cast<int>(xs.size()), [&](int i) { return ys[i]; });
    for (int i = 0; i < d->count(); ++i) d->xArray[i] = xs[static_cast<size_t>(i)];
    d->flags |= DF_MARKERS;
    d->colour = 0x000000;
    return d;
}

// The automatic range holds every point whose values are finite, of every dataset shown, and a
// paint draws them: a dataset of one point is ranged about its point and drawn as its marker,
// alone or beside others; datasets starting or ending at x 0 are ranged like any other.
TEST(DataPlotTest, TheAutomaticRangeHoldsEveryFinitePointAndAPaintDrawsThem) {
    using namespace rangecases;
    struct Case {
        const char* what;
        std::vector<Points> datasets;
    };
    const Case cases[] = {
        {"one point alone", {onePoint}},
        {"ten points, then one", {ten, onePoint}},
        {"one point, then ten", {onePoint, ten}},
        {"all 5, one point 42, 7.5 among missing values", {fives, onePoint, sevenAndAHalfAlone}},
        {"from x 0 after one from x 2", {{{2, 5, 9}, {1, 2, 3}}, {{0, 1, 4}, {1, 2, 3}}}},
        {"ending at x 0 after one ending at -3",
         {{{-9, -5, -3}, {1, 2, 3}}, {{-6, -1, 0}, {1, 2, 3}}}},
        {"a point at 0, 0 alone", {{{0}, {0}}}},
    };
    for (const Case& c : cases) {
        GraphOf g{};
        for (const Points& p : c.datasets) g.datasets.insert(pointsOf("d", p.xs, p.ys));
        g.datasets.selection.setSize(g.datasets.count() + 1);
        for (int i = 0; i < g.datasets.count(); ++i)
            g.datasets.selection.set(static_cast<uint32_t>(i));
        g.graph.addSelected(g.datasets);
        DataPlot& p = g.plot();
        double xLo = 0, xHi = 0, yLo = 0, yHi = 0;
        EXPECT_TRUE(p.dataRange(xLo, xHi, yLo, yHi)) << c.what;
        for (const Points& d : c.datasets)
            for (size_t i = 0; i < d.xs.size(); ++i) {
                if (std::isnan(d.ys[i])) continue;
                EXPECT_TRUE(xLo <= d.xs[i] && d.xs[i] <= xHi && yLo <= d.ys[i] && d.ys[i] <= yHi)
                    << c.what << ": (" << d.xs[i] << ", " << d.ys[i] << ") off x " << xLo << " to "
                    << xHi << ", y " << yLo << " to " << yHi;
            }

        // A paint draws the marker of each dataset of one point where its point is.
        g.graph.GrRect::assign(GrRect::fromCorners(0, 0, 400, 300));
        if (!p.layout()) {
            ADD_FAILURE() << c.what << ": no layout over x " << xLo << " to " << xHi << ", y "
                          << yLo << " to " << yHi;
            continue;
        }
        if (p.key() && g.graph.isKeyShown()) p.key()->toggle(); // the marker is the question
        ColorTable colours;
        p.settleColours(colours);
        gpitest::TestSurface s(401, 301);
        GpiCreateLogColorTable(s.hps(), 0, LCOLF_RGB, 0, 0, nullptr);
        ASSERT_TRUE(p.draw(s.hps())) << c.what;
        for (const Points& d : c.datasets) {
            if (d.xs.size() != 1) continue;
            int px = 0, py = 0;
            if (!p.xAxis->toPixel(d.xs[0], px) || !p.yAxis->toPixel(d.ys[0], py)) {
                ADD_FAILURE() << c.what << ": (" << d.xs[0] << ", " << d.ys[0] << ") off the axes";
                continue;
            }
            // The marker's box about the point, within the surface (a point at the range's end
            // lies on the plot's edge).
            int drawn = 0;
            for (int x = std::max(px - 2, 0); x <= std::min(px + 2, 400); ++x)
                for (int y = std::max(py - 2, 0); y <= std::min(py + 2, 300); ++y)
                    drawn += s.at(x, y) != gpitest::kWhite;
            EXPECT_GT(drawn, 0) << c.what << ": no marker at " << px << ", " << py;
        }
    }
}

TEST(DataPlotTest, LogarithmicLowerBoundFollowsTheDigitsOfTheLastIndex) {
    struct Case {
        int points;
        double yLo, yHi;
        double expectedLo;
    };
    for (const Case& c :
         {Case{100, -1, 5, 0.05}, Case{101, -1, 5, 0.005}, Case{1000, -2, 40, 0.04}}) {
        GraphOf g{generated("d", c.points,
                            [&](int i) { return c.yLo + (c.yHi - c.yLo) * i / (c.points - 1); })};
        double lo = 0, hi = 0;
        ASSERT_TRUE(g.plot().axisDataRange(lo, hi, false)) << c.points;
        EXPECT_DOUBLE_EQ(lo, c.expectedLo) << c.points;
        EXPECT_DOUBLE_EQ(hi, c.yHi);
    }
    // Datasets of one point each: the last index is 0, of one digit.
    GraphOf points{pointsOf("a", {3}, {42}), pointsOf("b", {5}, {-1})};
    double pointsLo = 0, pointsHi = 0;
    ASSERT_TRUE(points.plot().axisDataRange(pointsLo, pointsHi, false));
    EXPECT_DOUBLE_EQ(pointsLo, 4.2);
    EXPECT_DOUBLE_EQ(pointsHi, 42);
    // A range that is positive already is no question for the plot.
    GraphOf positive{generated("p", 10, [](int i) { return 1.0 + i; })};
    double lo = 0, hi = 0;
    EXPECT_FALSE(positive.plot().axisDataRange(lo, hi, false));
}

TEST(DataPlotTest, MarkerTableAndItsInverse) {
    const LONG markers[] = {MARKSYM_SMALLCIRCLE, MARKSYM_DIAMOND,     MARKSYM_SQUARE,
                            MARKSYM_CROSS,       MARKSYM_PLUS,        MARKSYM_EIGHTPOINTSTAR,
                            MARKSYM_DOT,         MARKSYM_SIXPOINTSTAR};
    for (int symbol = 1; symbol <= 8; ++symbol) {
        EXPECT_EQ(symbolToMarker(symbol), markers[symbol - 1]);
        EXPECT_EQ(markerToSymbol(symbolToMarker(symbol)), symbol);
    }
    EXPECT_EQ(symbolToMarker(10), MARKSYM_SOLIDDIAMOND);
    EXPECT_EQ(symbolToMarker(11), MARKSYM_SOLIDSQUARE);
    for (int other : {0, 9, 12, -1}) EXPECT_EQ(symbolToMarker(other), MARKSYM_DEFAULT);
    EXPECT_EQ(markerToSymbol(0), 9);
    EXPECT_EQ(markerToSymbol(64), 9);
}

TEST(DataPlotTest, TheGraphDeletesOnlyTheDatasetsItOwns) {
    DataObject* kept = generated("kept", 5, [](int i) { return i; });
    DataObject* derived = generated("derived", 5, [](int i) { return -i; });
    derived->flags |= DF_OWNED;
    auto* view = new DataCollection();
    view->setNotOwner(true);
    view->insert(kept);
    view->insert(derived);
    view->selection.setSize(3);
    view->selection.set(0);
    view->selection.set(1);
    DataGraph graph(nullptr, view, false, 0); // takes the view and deletes it
    EXPECT_EQ(graph.datasets().count(), 2);
    EXPECT_FALSE(graph.owned().test(0));
    EXPECT_TRUE(graph.owned().test(1));
    graph.clear(); // deletes the derived dataset (a sanitizer run catches a wrong delete)
    EXPECT_EQ(graph.datasets().count(), 0);
    EXPECT_EQ(kept->count(), 5);
    delete kept;
}

// A missing value (not a number; 0 or below on a logarithmic axis) leaves a gap the line joins
// across, also when an axis starts at pixel 0: never a point at the axis's start. x 1, 2, 3 and
// y 5, NaN, 6 over axes 10 pixels a unit from pixel 0 draw (10, 50) to (30, 60) and nothing near
// (20, 0).
TEST(DataPlotTest, AMissingValueIsAGapEvenOnAxesFromPixelZero) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        double y1; // the middle point's y
        bool logY; // a logarithmic y axis (from 1: pixel = 100 log10 y)
    };
    for (const Case& c : {Case{"not a number", nan, false}, Case{"zero on a log axis", 0, true},
                          Case{"negative on a log axis", -4, true},
                          Case{"not a number on a log axis", nan, true}}) {
        DataObject* d = generated("gap", 3, [](int) { return 0.0; });
        d->xArray = DoubleArray(3);
        for (int i = 0; i < 3; ++i) d->xArray[i] = i + 1.0;
        d->yArray[0] = c.logY ? 10 : 5;
        d->yArray[1] = c.y1;
        d->yArray[2] = c.logY ? 20 : 6;
        d->colour = 0x000000;
        GraphOf g{d};
        DataPlot& p = g.plot();
        g.graph.GrRect::assign(GrRect::fromCorners(0, 0, 400, 300));
        p.xAxis->setRange(0, 40);
        if (c.logY) {
            p.yAxis->flags |= Axis::Logarithmic;
            p.yAxis->setRange(1, 1000);
        } else {
            p.yAxis->setRange(0, 30);
        }
        ASSERT_TRUE(p.layout()) << c.what;
        ASSERT_EQ(p.xAxis->pixelStart, 0) << c.what;
        ASSERT_EQ(p.yAxis->pixelStart, 0) << c.what;
        ColorTable colours;
        p.settleColours(colours);
        g.graph.keepDrawing = true; // as a paint sets it
        gpitest::TestSurface s(401, 301);
        // Colours as RGB values: the dataset's index 0 is black.
        GpiCreateLogColorTable(s.hps(), 0, LCOLF_RGB, 0, 0, nullptr);
        ASSERT_TRUE(p.drawDatasets(s.hps())) << c.what;
        // The line from the first point to the last is drawn...
        const int y0 = c.logY ? 100 : 50;
        EXPECT_NE(s.at(10, y0), gpitest::kWhite) << c.what;
        // ...and nothing goes down to the axis's start.
        int drawnLow = 0;
        for (int x = 0; x <= 40; ++x)
            for (int y = 0; y < 20; ++y) drawnLow += s.at(x, y) != gpitest::kWhite;
        EXPECT_EQ(drawnLow, 0) << c.what;
    }
}

} // namespace
