/*
 * Tests for the plot dialogs' working state. PlotSelection records which datasets and fits are
 * shown, and PlotOptions holds drawing settings for a selection of rows. Each test starts from the
 * fixture's three datasets, which have differing flags and colours and one marker setting. It
 * changes working values, applies, restores or undoes them on the experiment, and checks that
 * flags and values nobody chose survive.
 */
#include <gtest/gtest.h>

#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "experiment/ops/plotoptions.h"
#include "experiment/ops/plotselection.h"

namespace {

// Dataset 0 is shown with a line only. Dataset 1 is shown with its fit, markers and upward y
// errors, plus marker symbol 4 and size 3. Dataset 2 is hidden with a line and markers. The
// distinct colours show which dataset's value was copied where.
struct ThreeDatasets : ::testing::Test {
    Experiment e;
    void SetUp() override {
        for (const char* n : {"a", "b", "c"}) e.insert(makeDataset(n, {1, 2}, {1, 2}));
        e.dataset(0)->flags = DF_SHOWN | DF_LINE;
        e.dataset(1)->flags = DF_SHOWN | DF_FIT_SHOWN | DF_MARKERS | DF_YERR_UP;
        e.dataset(2)->flags = DF_LINE | DF_MARKERS;
        e.dataset(0)->colour = 0x0000FF;
        e.dataset(1)->colour = 0x00FF00;
        e.dataset(2)->colour = 0xFF0000;
        e.dataset(1)->markerSymbol = 4;
        e.dataset(1)->markerSize = 3;
    }
    uint32_t flags(int i) { return e.dataset(i)->flags; }
};

using PlotSelectionTest = ThreeDatasets;
using PlotOptionsTest = ThreeDatasets;

} // namespace

TEST_F(PlotSelectionTest, ApplyRestoreAndDifference) {
    PlotSelection s(e);
    // data() follows DF_SHOWN and fits() follows DF_FIT_SHOWN in the fixture's flags.
    EXPECT_EQ(s.data(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(s.fits(), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(s.differsFrom(e));
    s.data() = {false, false, true};
    EXPECT_TRUE(s.differsFrom(e));
    // apply writes only the shown and fit bits; the check on dataset 1's markers proves the other
    // bits stay.
    s.apply(e);
    EXPECT_TRUE(s.appliedSinceOpening());
    EXPECT_EQ(flags(2) & (DF_SHOWN | DF_FIT_SHOWN), DF_SHOWN);
    EXPECT_EQ(flags(1) & DF_MARKERS, DF_MARKERS); // other flags stay
    // After a further change Cancel still gives back the opening's plot.
    s.fits() = {true, true, true};
    s.restore(e);
    EXPECT_EQ(flags(0) & (DF_SHOWN | DF_FIT_SHOWN), DF_SHOWN);
    EXPECT_EQ(flags(1) & (DF_SHOWN | DF_FIT_SHOWN), DF_SHOWN | DF_FIT_SHOWN);
    EXPECT_EQ(flags(2) & (DF_SHOWN | DF_FIT_SHOWN), 0u);
    EXPECT_FALSE(s.appliedSinceOpening());
}

TEST_F(PlotSelectionTest, ModelRowsMarkUnfittedModels) {
    // Giving dataset 1 iterations and a relative change makes it count as fitted here, so only a
    // and c carry the marker text.
    e.datasetAt(1)->currentModel()->iterations = 5;
    e.datasetAt(1)->currentModel()->relativeChange = 0.001;
    const auto rows = modelRows(e);
    EXPECT_EQ(rows, (std::vector<std::string>{"a [not fitted]", "b", "c [not fitted]"}));
}

TEST_F(PlotOptionsTest, SeveralSelectedShowUndecidedAndKeepTheirOwnValues) {
    PlotOptions o(e);
    // Rows 0 and 1 differ in every draw flag, so each draw state is mixed, no symbol row is chosen
    // and the colour is hidden.
    const PlotOptionsView v = o.view({0, 1});
    EXPECT_EQ(v.draw[0], StateMixed);
    EXPECT_EQ(v.draw[1], StateMixed);
    EXPECT_EQ(v.draw[2], StateMixed);
    EXPECT_EQ(v.symbolRow, -1);
    EXPECT_FALSE(v.showColour);
    EXPECT_TRUE(v.groupButtons);

    // Nothing touched: collecting the shown states changes nobody.
    PlotOptionsInput in;
    in.draw = v.draw;
    in.dirs = v.dirs;
    in.thick = v.thick;
    in.size = v.size;
    // The colour is set but colourPicked stays false, so collect must not apply it. The checks
    // below confirm every colour and marker value is unchanged.
    in.colour = 0x123456; // the colour list's row, not picked
    o.collect({0, 1}, in);
    o.apply(e);
    EXPECT_EQ(e.dataset(0)->colour, 0x0000FF);
    EXPECT_EQ(e.dataset(1)->colour, 0x00FF00);
    EXPECT_EQ(e.dataset(1)->markerSymbol, 4);
    EXPECT_EQ(e.dataset(1)->markerSize, 3);
    EXPECT_EQ(flags(0) & (DF_LINE | DF_MARKERS), DF_LINE);

    // A pick changes both.
    in.colourPicked = true;
    in.draw[1] = StateOn;
    in.symbolPicked = true;
    in.symbolRow = 6;
    o.collect({0, 1}, in);
    o.apply(e);
    EXPECT_EQ(e.dataset(0)->colour, 0x123456);
    EXPECT_TRUE(flags(0) & DF_FIXED_COLOUR);
    EXPECT_EQ(e.dataset(0)->markerSymbol, 7);
    EXPECT_EQ(e.dataset(1)->markerSymbol, 7);
    EXPECT_EQ(e.dataset(1)->markerSize, 3);
}

TEST_F(PlotOptionsTest, ApplyTwiceThenUndoRestoresTheOpening) {
    PlotOptions o(e);
    const auto before = std::vector<uint32_t>{flags(0), flags(1), flags(2)};
    PlotOptionsInput in;
    // Draw states off, on, on clear dataset 0's line and set its markers. Direction states on, on,
    // off, off set both y error bits, as checked below.
    in.draw = {StateOff, StateOn, StateOn};
    in.dirs = {StateOn, StateOn, StateOff, StateOff};
    in.size = 5;
    o.collect({0}, in);
    o.apply(e);
    in.colourPicked = true;
    in.colour = 0x777777;
    // The second collect and apply touch only row 2. Undo must still reach past both applies to
    // the opening flags, dataset 2's colour and dataset 0's marker size of 1.
    o.collect({2}, in);
    o.apply(e);
    EXPECT_EQ(flags(0) & (DF_LINE | DF_MARKERS | DF_YERR_UP | DF_YERR_DOWN),
              DF_MARKERS | DF_YERR_UP | DF_YERR_DOWN);
    EXPECT_EQ(e.dataset(0)->markerSize, 5);
    o.undo(e);
    EXPECT_EQ((std::vector<uint32_t>{flags(0), flags(1), flags(2)}), before);
    EXPECT_EQ(e.dataset(2)->colour, 0xFF0000);
    EXPECT_EQ(e.dataset(0)->markerSize, 1);
}

// With the background at index 0, the two other colours are handed out and the third row wraps to
// 0x000001. With the background at index 2, 0x000002 is skipped and the wrap gives 0xFFFFFF. A
// table holding only the background changes nothing.
TEST_F(PlotOptionsTest, UniqueColoursSkipTheBackgroundEvenAfterWrapping) {
    PlotOptions o(e);
    const std::vector<int32_t> table{0xFFFFFF, 0x000001, 0x000002};
    o.uniqueColours({0, 1, 2}, table, 0);
    EXPECT_EQ(o.working(0).colour, 0x000001);
    EXPECT_EQ(o.working(1).colour, 0x000002);
    EXPECT_EQ(o.working(2).colour, 0x000001);
    o.uniqueColours({0, 1, 2}, table, 2);
    EXPECT_EQ(o.working(0).colour, 0xFFFFFF);
    EXPECT_EQ(o.working(1).colour, 0x000001);
    EXPECT_EQ(o.working(2).colour, 0xFFFFFF);
    o.uniqueColours({0}, {0xFFFFFF}, 0); // only the background: nothing
    EXPECT_EQ(o.working(0).colour, 0xFFFFFF);
}

TEST_F(PlotOptionsTest, AllSameAndUniqueSymbols) {
    PlotOptions o(e);
    // allSameSymbol spreads the first listed row's symbol, row 1's 4, to every row. allSameColour
    // copies row 2's colour to row 0 and marks it as chosen by the user.
    o.allSameSymbol({1, 0, 2});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(o.working(i).symbol, 4);
    o.allSameColour({2, 0});
    EXPECT_EQ(o.working(0).colour, 0xFF0000);
    EXPECT_TRUE(o.working(0).userColour);
    std::vector<int> twelve;
    Experiment many;
    for (int i = 0; i < 12; ++i) many.insert(makeDataset("m", {1}, {1}));
    PlotOptions m(many);
    for (int i = 0; i < 12; ++i) twelve.push_back(i);
    // Twelve rows get symbols 1 to 11 in turn, and the twelfth wraps back to 1.
    m.uniqueSymbols(twelve);
    EXPECT_EQ(m.working(0).symbol, 1);
    EXPECT_EQ(m.working(10).symbol, 11);
    EXPECT_EQ(m.working(11).symbol, 1);
}

TEST_F(PlotOptionsTest, EnablingFollowsTheStates) {
    PlotOptions o(e);
    // Dataset 0 draws a line only. Its view enables the thickness box but not the size or
    // direction boxes, shows no group buttons and selects symbol row 0. An empty selection
    // disables the draw boxes.
    const PlotOptionsView one = o.view({0});
    EXPECT_TRUE(one.thickBox);
    EXPECT_FALSE(one.sizeSpin);
    EXPECT_FALSE(one.dirBoxes);
    EXPECT_FALSE(one.groupButtons);
    EXPECT_EQ(one.symbolRow, 0);
    const PlotOptionsView none = o.view({});
    EXPECT_FALSE(none.drawBoxes);
}
