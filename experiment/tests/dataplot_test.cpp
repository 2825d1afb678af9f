// The data graph and plot without a window: the extent they report to the axes, the lower bound of
// a logarithmic axis, the marker table and the datasets the graph owns.

#include <gtest/gtest.h>

#include "experiment/datagraph.h"
#include "experiment/dataplot.h"
#include "experimenttestsupport.h"
#include "platform/pmgpi.h"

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

TEST(DataPlotTest, FlatDataGetTheRangeMinusOneToOne) {
    GraphOf g{generated("flat", 10, [](int) { return 4.0; })};
    double xLo = 0, xHi = 0, yLo = 0, yHi = 0;
    ASSERT_TRUE(g.plot().dataRange(xLo, xHi, yLo, yHi));
    EXPECT_EQ(xLo, 0);
    EXPECT_EQ(xHi, 9);
    EXPECT_EQ(yLo, -1);
    EXPECT_EQ(yHi, 1);
    EXPECT_EQ(g.plot().totalPoints(), 10);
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

} // namespace
