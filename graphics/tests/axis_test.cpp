// Axis scales and tick marks, linear and logarithmic.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/axis.h"
#include "graphics/font.h"
#include "graphics/pixelmap.h"
#include "platform/gpilayer.h"
#include "platform/tests/gpitestsurface.h"
#include "plotfixture.h"

namespace {

struct Marks {
    std::vector<std::string> labels;
    std::vector<int> labelled; // pixel of each labelled mark along the axis
    int minor = 0;
};

Marks marksOf(const Axis& axis) {
    Marks m;
    for (int i = 0; i < axis.ticks.count(); ++i) {
        const Tick* t = axis.ticks.tick(i);
        const bool onAxisLine = axis.horizontal() ? t->foot().y == axis.y : t->foot().x == axis.x;
        if (t->label.isEmpty()) {
            if (onAxisLine) ++m.minor;
        } else {
            m.labels.emplace_back(t->label.text());
            m.labelled.push_back(axis.horizontal() ? t->foot().x : t->foot().y);
        }
    }
    return m;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& t : v) s += (s.empty() ? "" : " ") + t;
    return s;
}

struct LinearCase {
    double from, to;
    double step, first, finalFrom, finalTo;
    const char* labels;
    int minorMarks;
};

class AxisTest : public ::testing::Test {
protected:
    void SetUp() override { graph.addPlot(); }
    XAxis& x() { return *graph.plot()->xAxis; }
    YAxis& y() { return *graph.plot()->yAxis; }
    RangeGraph graph;
};

TEST_F(AxisTest, LinearAutomaticTable) {
    x().flags |= Axis::MinorOnAxis;
    const LinearCase cases[] = {
        {0, 1, 0.2, 0, 0, 1, "0.0 0.2 0.4 0.6 0.8 1.0", 5},
        {0, 7, 1, 0, 0, 7, "0.0 1.0 2.0 3.0 4.0 5.0 6.0 7.0", 28},
        {0, 10, 2, 0, 0, 10, "0 2 4 6 8 10", 5},
        {0, 3, 0.5, 0, 0, 3, "0.0 0.5 1.0 1.5 2.0 2.5 3.0", 24},
        {3.7, 8.2, 1, 3, 3, 8.2, "3.0 4.0 5.0 6.0 7.0 8.0", 21},
        {-3, 7, 2, -2, -3, 7, "-2 0 2 4 6", 5},
        {0, 0.05, 0.02, 0, 0, 0.05, "0.00 0.02 0.04", 3},
        {0, 500, 100, 0, 0, 500, "0 100 200 300 400 500", 20},
        {0, 0.005, 0.002, 0, 0, 0.005, "0.0 2.0E-3 4.0E-3", 3},
        {-250, -50, 50, -250, -250, -50, "-250 -200 -150 -100 -50", 16},
        {0, 150000, 40000, 0, 0, 150000, "0.0 4.0E4 8.0E4 1.2E5", 12},
        {1e20, 1e20 + 16384, 0, 0, 0, 0, "", 0}, // below the precision of the values
    };
    for (const LinearCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        const bool ok = graph.layoutArea(c.from, c.to, 0, 1);
        if (c.labels[0] == '\0') {
            EXPECT_LE(marksOf(x()).labels.size(), 1u);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_NEAR(x().step, c.step, 1e-12 * std::max(1.0, c.step));
        EXPECT_NEAR(x().firstTick, c.first, 1e-9 * std::max(1.0, std::abs(c.first)));
        EXPECT_DOUBLE_EQ(x().from, c.finalFrom);
        EXPECT_DOUBLE_EQ(x().to, c.finalTo);
        const Marks m = marksOf(x());
        EXPECT_EQ(joined(m.labels), c.labels);
        EXPECT_EQ(m.minor, c.minorMarks);
        ASSERT_FALSE(m.labelled.empty());
        EXPECT_EQ(m.labelled.back() <= 500, true);
    }
}

TEST_F(AxisTest, LinearPositionsAndMirroredMarks) {
    x().flags |= Axis::MinorOnAxis;
    ASSERT_TRUE(graph.layoutArea(0, 1, 0, 1));
    const Marks m = marksOf(x());
    EXPECT_EQ(m.labelled, (std::vector<int>{100, 180, 260, 340, 420, 500}));
    // Six labelled marks on the axis, five minors, six mirrored unlabelled majors at the top.
    int top = 0;
    for (int i = 0; i < x().ticks.count(); ++i)
        if (x().ticks.tick(i)->foot().y == 400) ++top;
    EXPECT_EQ(top, 6);
    EXPECT_EQ(x().ticks.count(), 6 + 5 + 6);
    // A mark is 5 % of the plot's height long and points into the plot; its label sits below.
    const Tick* first = x().ticks.tick(6);
    EXPECT_EQ(first->foot(), Point(100, 100));
    EXPECT_EQ(first->tip(), Point(100, 115));
    EXPECT_EQ(first->points[2], Point(100, 85));
    // The y axis: 3 % of the width, pointing right.
    const Tick* yMark = y().ticks.tick(y().ticks.count() - 1);
    EXPECT_EQ(yMark->tip().x - yMark->foot().x, 12);
}

TEST_F(AxisTest, NoMajorFlagsNoMarks) {
    x().flags &= ~(Axis::MajorOnAxis | Axis::MajorOnOpposite);
    x().flags |= Axis::MinorOnAxis | Axis::MinorOnOpposite;
    ASSERT_TRUE(graph.layoutArea(0, 1, 0, 1));
    EXPECT_EQ(x().ticks.count(), 0);
}

TEST_F(AxisTest, GivenIntervalsAndBadSteps) {
    x().flags &= ~(Axis::AutoInterval | Axis::AutoRange);
    x().setRange(0, 10);
    x().majorIntervals = 4;
    x().firstTick = 0;
    ASSERT_TRUE(graph.layoutArea(0, 1, 0, 1));
    EXPECT_EQ(joined(marksOf(x()).labels), "0 2.50 5.00 7.50 10.0");
    // First tick equal to the end: a zero step makes one mark, not an endless loop.
    x().firstTick = 10;
    ASSERT_TRUE(graph.layoutArea(0, 1, 0, 1));
    EXPECT_EQ(marksOf(x()).labels.size(), 1u);
}

TEST_F(AxisTest, MarksAreBounded) {
    x().flags = Axis::AxisLine | Axis::MajorOnAxis | Axis::MinorOnAxis | Axis::MinorOnOpposite;
    x().setRange(0, 1);
    x().majorIntervals = 30000;
    x().minorIntervals = 30000;
    ASSERT_TRUE(graph.layoutArea(0, 1, 0, 1));
    EXPECT_LE(x().ticks.count(), 2 * Axis::MaxMarks + 2);
}

TEST_F(AxisTest, HugePrecisionIsBounded) {
    x().flags &= ~Axis::AutoInterval;
    x().majorIntervals = 2;
    x().decimals = 2000000000; // as a damaged record may hold
    ASSERT_TRUE(graph.layoutArea(0, 1, 0, 1));
    EXPECT_EQ(marksOf(x()).labels.front().size(), 17u); // "0." and 15 decimals
}

TEST_F(AxisTest, SingleValueRangeIsRefused) {
    x().flags &= ~Axis::AutoRange;
    x().setRange(3, 3);
    EXPECT_FALSE(graph.layoutArea(0, 1, 0, 1));
}

struct LogCase {
    double from, to;
    double step;
    int minorIntervals;
    const char* labels;
    int minorMarks;
};

TEST_F(AxisTest, LogarithmicAutomaticTable) {
    x().flags |= Axis::Logarithmic | Axis::MinorOnAxis;
    x().flags &= ~Axis::MajorOnOpposite;
    const LogCase cases[] = {
        {1, 500, 4, 2, "1.00 2.00 3.00 5.00 10.0 20.0 30.0 50.0 100 200 300 500", 4},
        {2, 8, 9, 0, "2.0 3.0 4.0 5.0 6.0 7.0 8.0", 0}, // every mark of the decade
        {0.37, 100, 4, 2, "0.500 1.00 2.00 3.00 5.00 10.0 20.0 30.0 50.0 100", 6},
        // Labels of automatic decimals: 2 - e of them, none once that is negative.
        {1, 1e6, 1, 5, "1.00 10.0 100 1000 10000 100000 1000000", 30},
        {1e-3, 1, 2, 2, "0.00100 0.00300 0.01000 0.0300 0.100 0.300 1.00", 6},
        {2e-9, 5e-7, 4, 2,
         "2.00E-9 3.00E-9 5.00E-9 10.00E-9 2.00E-8 3.00E-8 5.00E-8 1.00E-7 2.00E-7 3.00E-7 5.00E-7",
         4},
        // Marks on the decades, not on multiples of the first value (4e10, 1.2e11, ...).
        {3e10, 4e14, 2, 2,
         "3.00E10 10.00E10 3.00E11 10.00E11 3.00E12 10.00E12 3.00E13 1.00E14 3.00E14", 8},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        ASSERT_TRUE(graph.layoutArea(c.from, c.to, 1, 10));
        EXPECT_EQ(x().step, c.step);
        EXPECT_EQ(x().minorIntervals, c.minorIntervals);
        const Marks m = marksOf(x());
        EXPECT_EQ(joined(m.labels), c.labels);
        EXPECT_EQ(m.minor, c.minorMarks);
        // Marks rise with the value: a logarithmic scale from pixel 100 to 500.
        for (std::size_t i = 1; i < m.labelled.size(); ++i)
            EXPECT_GT(m.labelled[i], m.labelled[i - 1]);
    }
}

TEST_F(AxisTest, LogarithmicGivenStepWithMinors) {
    x().flags = Axis::AxisLine | Axis::Logarithmic | Axis::MajorOnAxis | Axis::MinorOnAxis;
    x().setRange(1, 100);
    x().firstTick = 1;
    x().step = 2;
    x().minorIntervals = 2;
    ASSERT_TRUE(graph.layoutArea(1, 100, 0, 1));
    const Marks m = marksOf(x());
    EXPECT_EQ(joined(m.labels), "1.00 3.00 10.0 30.0 100");
    EXPECT_EQ(m.minor, 4);
    EXPECT_EQ(m.labelled.front(), 100);
    EXPECT_EQ(m.labelled.back(), 500);
    EXPECT_EQ(m.labelled[2], 300);
}

// Nine labelled marks a decade over six decades: far more labels than the axis has room for.
// The labels that would run into one already placed are left out, the decades placed first, so
// that the 400 pixels of the x axis keep every decade; no two labels drawn overlap.
TEST_F(AxisTest, CrowdedLogarithmicLabelsGiveWayToTheDecades) {
    struct Case {
        bool horizontal;
        int decadesShown; // at least
    };
    for (const Case c : {Case{true, 7}, Case{false, 4}}) {
        SCOPED_TRACE(c.horizontal ? "x" : "y");
        Axis& axis = c.horizontal ? static_cast<Axis&>(x()) : static_cast<Axis&>(y());
        axis.flags = Axis::AxisLine | Axis::Logarithmic | Axis::MajorOnAxis;
        axis.setRange(1, 1e6);
        axis.firstTick = 1;
        axis.step = 9;
        axis.minorIntervals = 0;
        ASSERT_TRUE(c.horizontal ? graph.layoutArea(1, 1e6, 0, 1) : graph.layoutArea(0, 1, 1, 1e6));
        ASSERT_EQ(marksOf(axis).labels.size(), 55u);

        gpitest::TestSurface surface(600, 500);
        gpiRecordText(true);
        axis.draw(surface.hps());
        const std::vector<GpiTextLogEntry> log = gpiTextLog();
        gpiRecordText(false);
        int decades = 0, shown = 0;
        std::set<std::pair<LONG, LONG>> labelPlaces;
        for (int i = 0; i < axis.ticks.count(); ++i) {
            const Tick* t = axis.ticks.tick(i);
            if (t->label.isEmpty() || !t->labelShown) continue;
            ++shown;
            decades += t->rank == 0 ? 1 : 0;
            labelPlaces.insert({t->points[2].x, t->points[2].y});
        }
        EXPECT_TRUE(axis.ticks.tick(0)->labelShown); // the first decade's
        EXPECT_GE(decades, c.decadesShown);
        EXPECT_LT(shown, 55);
        if (c.horizontal) {
            EXPECT_GT(shown, decades); // room is left for some of the others
        }

        // Each drawn label's extent along the axis, measured as the axis draws it (the log also
        // holds the axis title, which is no label).
        gpitest::TestSurface probe(10, 10);
        setCharAngle(probe.hps(), c.horizontal ? 0 : 90);
        GpiSetTextAlignment(probe.hps(), TA_CENTER, TA_HALF);
        std::vector<std::pair<LONG, LONG>> extents;
        for (const GpiTextLogEntry& e : log) {
            if (!labelPlaces.count({e.at.x, e.at.y})) continue;
            POINTL box[TXTBOX_COUNT];
            ASSERT_TRUE(GpiQueryTextBox(probe.hps(), static_cast<LONG>(e.text.size()),
                                        e.text.c_str(), TXTBOX_COUNT, box));
            LONG low = 1 << 20, high = -(1 << 20);
            for (int k = 0; k < 4; ++k) {
                low = std::min(low, c.horizontal ? box[k].x : box[k].y);
                high = std::max(high, c.horizontal ? box[k].x : box[k].y);
            }
            const LONG at = c.horizontal ? e.at.x : e.at.y;
            extents.emplace_back(at + low, at + high);
        }
        EXPECT_EQ(static_cast<int>(extents.size()), shown);
        std::sort(extents.begin(), extents.end());
        for (size_t i = 1; i < extents.size(); ++i)
            EXPECT_GE(extents[i].first, extents[i - 1].second + Axis::LabelGap) << i;
    }
}

TEST_F(AxisTest, LabelsOfTwoAxesGiveWayAtTheCorner) {
    // The first x label ("0.0" below the corner) and the first y label ("1.0" left of it, turned
    // with the axis) would touch: the axis drawn later gives way.
    ASSERT_TRUE(graph.layoutArea(0, 3, 1, 8));
    gpitest::TestSurface surface(600, 500);
    x().draw(surface.hps());
    y().draw(surface.hps());
    const std::vector<RECTL> xs = x().ticks.shownLabelBoxes(), ys = y().ticks.shownLabelBoxes();
    ASSERT_FALSE(xs.empty());
    ASSERT_FALSE(ys.empty());
    auto firstLabelled = [](const Axis& axis) -> const Tick* {
        for (int i = 0; i < axis.ticks.count(); ++i)
            if (!axis.ticks.tick(i)->label.isEmpty()) return axis.ticks.tick(i);
        return nullptr;
    };
    const Tick* firstX = firstLabelled(x());
    const Tick* firstY = firstLabelled(y());
    ASSERT_TRUE(firstX && firstY);
    EXPECT_EQ(std::string(firstX->label.text()), "0.0");
    EXPECT_EQ(std::string(firstY->label.text()), "1.0");
    EXPECT_TRUE(firstX->labelShown);
    EXPECT_FALSE(firstY->labelShown);
    for (const RECTL& a : ys)
        for (const RECTL& b : xs)
            EXPECT_FALSE(a.xLeft < b.xRight + Axis::LabelGap &&
                         b.xLeft < a.xRight + Axis::LabelGap &&
                         a.yBottom < b.yTop + Axis::LabelGap && b.yBottom < a.yTop + Axis::LabelGap)
                << "a y label at " << a.xLeft << "," << a.yBottom << " meets an x label at "
                << b.xLeft << "," << b.yBottom;
    // Away from the corner the y axis keeps its labels.
    EXPECT_GE(ys.size(), 5u);
}

TEST_F(AxisTest, LogarithmicBadRangesFallBack) {
    x().flags = Axis::AxisLine | Axis::Logarithmic | Axis::MajorOnAxis;
    x().setRange(0, 100); // a given step with a start of 0 must not loop
    x().step = 3;
    ASSERT_TRUE(graph.layoutArea(0, 1, 0, 1));
    EXPECT_EQ(x().from, 0.1);
    EXPECT_EQ(x().to, 1.0);
    // Automatic range without positive data.
    x().flags |= Axis::AutoRange | Axis::AutoInterval;
    ASSERT_TRUE(graph.layoutArea(-5, -1, 0, 1));
    EXPECT_EQ(x().from, 0.1);
    EXPECT_EQ(x().to, 1.0);
}

TEST_F(AxisTest, PixelsAndValues) {
    ASSERT_TRUE(graph.layoutArea(0, 10, 0, 1));
    int p = 0;
    EXPECT_TRUE(x().toPixel(5, p));
    EXPECT_EQ(p, 300);
    EXPECT_FALSE(x().toPixel(11, p));
    EXPECT_DOUBLE_EQ(x().toValue(300), 5);
    EXPECT_DOUBLE_EQ(x().toValue(0), 0);
    EXPECT_DOUBLE_EQ(x().toValue(9999), 10);
    x().flags |= Axis::Logarithmic;
    ASSERT_TRUE(graph.layoutArea(1, 100, 0, 1));
    EXPECT_FALSE(x().toPixel(0, p));
    EXPECT_EQ(p, 0);
    EXPECT_TRUE(x().toPixel(10, p));
    EXPECT_EQ(p, 300);
    EXPECT_NEAR(x().toValue(300), 10, 1e-9);
}

// A value the axis has no place for (not a number; not above 0 on a logarithmic axis) maps to no
// pixel, wherever the axis starts: a missing value is a gap, never a point at the axis's start.
TEST(PixelMapTest, AValueWithoutAPlaceMapsToNoPixel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        PixelMap map;
        double value;
        bool onAxis;
        int pixel; // checked when on the axis
    };
    const Case cases[] = {
        {"linear from pixel 0", PixelMap(0, 10, 0, 100, false), nan, false, 0},
        {"linear from before pixel 0", PixelMap(0, 10, -5, 100, false), nan, false, 0},
        {"linear from pixel 40", PixelMap(0, 10, 40, 100, false), nan, false, 0},
        {"linear, a number", PixelMap(0, 10, 0, 100, false), 5, true, 50},
        {"linear, the axis's start", PixelMap(0, 10, 0, 100, false), 0, true, 0},
        {"log from pixel 0, zero", PixelMap(1, 50, 0, 100, true), 0, false, 0},
        {"log from pixel 0, negative", PixelMap(1, 50, 0, 100, true), -3, false, 0},
        {"log from before pixel 0, NaN", PixelMap(1, 50, -2, 100, true), nan, false, 0},
        {"log, a number", PixelMap(1, 50, 0, 100, true), 10, true, 50},
        {"log, the axis's start", PixelMap(1, 50, 0, 100, true), 1, true, 0},
    };
    for (const Case& c : cases) {
        int pixel = -1;
        EXPECT_EQ(c.map.map(c.value, pixel), c.onAxis) << c.what << ": pixel " << pixel;
        if (c.onAxis) {
            EXPECT_EQ(pixel, c.pixel) << c.what;
        }
    }
}

TEST_F(AxisTest, ZoomAndUndo) {
    RangePlot& plot = *graph.plot();
    ASSERT_TRUE(graph.layoutArea(0, 10, 0, 10));
    plot.zoomTo(GrRect::fromCorners(300, 100, 300, 400)); // no width: nothing
    EXPECT_FALSE(plot.zoom.saved);
    plot.zoomTo(GrRect::fromCorners(140, 130, 300, 250));
    EXPECT_TRUE(plot.zoom.saved);
    EXPECT_DOUBLE_EQ(x().from, 1);
    EXPECT_DOUBLE_EQ(x().to, 5);
    EXPECT_FALSE(x().flags & Axis::AutoRange);
    ASSERT_TRUE(graph.layoutArea(0, 10, 0, 10));
    plot.zoomTo(GrRect::fromCorners(180, 180, 260, 260)); // a second zoom keeps the first state
    EXPECT_TRUE(plot.unzoom());
    EXPECT_TRUE(x().flags & Axis::AutoRange);
    EXPECT_DOUBLE_EQ(x().from, 0);
    EXPECT_DOUBLE_EQ(x().to, 10);
    EXPECT_FALSE(plot.unzoom());
    // A state written for a y axis does not restore an x axis.
    ZoomStream z;
    y().writeState(z);
    z.stream().seekg(0);
    EXPECT_EQ(z.bytes().size(), static_cast<std::size_t>(Axis::StateBytes));
    EXPECT_FALSE(x().readState(z));
}

TEST_F(AxisTest, GraphLayoutMargins) {
    Graph g;
    g.GrRect::assign(GrRect::fromCorners(0, 0, 640, 480));
    g.layout();
    EXPECT_EQ(GrRect(g), GrRect::fromCorners(76, 77, 564, 443));
    g.GrRect::assign(GrRect::fromCorners(0, 0, 100, 100));
    g.layout();
    EXPECT_EQ(GrRect(g), GrRect::fromCorners(12, 32, 88, 108));
}

TEST(Graph, PositiveRange) {
    Graph g;
    double lo = 0, hi = 0;
    g.setRanges(-5, -1, 0, 1);
    EXPECT_FALSE(g.positiveRange(lo, hi, true));
    EXPECT_EQ(lo, 0.1);
    EXPECT_EQ(hi, 1.0);
    g.setXRange(0, 10);
    EXPECT_TRUE(g.positiveRange(lo, hi, true));
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 10);
    g.setXRange(3, 3);
    g.xRange(lo, hi);
    EXPECT_EQ(hi, 10);
}

} // namespace

TEST(TickListTest, AppendAllSharesTheTicksAndTakeAllHandsThemOver) {
    TickList from, to;
    from.addTick(Point(10, 0), Point(0, 1), 5, 0, "a");
    from.addTick(Point(20, 0), Point(0, 1), 5, 0, "b");
    to.appendAll(from);
    ASSERT_EQ(to.count(), 2);
    EXPECT_EQ(from.count(), 2);
    EXPECT_EQ(to.tick(1), from.tick(1));
    to.setNotOwner(true); // the shared ticks stay the first list's

    TickList taker;
    taker.takeAll(from);
    EXPECT_EQ(from.count(), 0);
    ASSERT_EQ(taker.count(), 2);
    EXPECT_EQ(taker.tick(0), to.tick(0));
    EXPECT_STREQ(taker.tick(1)->label.text(), "b");
}

// Ticks read from a file may stand at the ends of the coordinate range: their labels are measured
// without overflow, the boxes kept within the range, and labels far apart both shown.
TEST(TickListTest, LabelsAtTheEndsOfTheCoordinateRangeAreSpacedWithoutOverflow) {
    gpitest::TestSurface surface(10, 10);
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        TickList ticks;
        const Point across = horizontal ? Point(0, 1) : Point(1, 0);
        ticks.addTick(horizontal ? Point(INT32_MAX - 2, 0) : Point(0, INT32_MAX - 2), across, 5, 0,
                      "1000");
        ticks.addTick(horizontal ? Point(INT32_MIN + 2, 0) : Point(0, INT32_MIN + 2), across, 5, 0,
                      "-1000");
        EXPECT_EQ(ticks.spaceLabels(surface.hps(), horizontal, 4), 0);
        const std::vector<RECTL> boxes = ticks.shownLabelBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(horizontal ? boxes[0].xRight : boxes[0].yTop, INT32_MAX);
        // A label starts at its point and reaches below the baseline.
        EXPECT_EQ(horizontal ? boxes[1].xLeft : boxes[1].yBottom,
                  horizontal ? INT32_MIN + 2 : INT32_MIN);
    }
}
