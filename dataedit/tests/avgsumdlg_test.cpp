// Sum/Average as a user meets it: datasets chosen, a destination, Apply, Undo, Close and Cancel,
// with the experiment checked after every step.

#include <cmath>

#include "dataedit/avgsumdlg.h"
#include "dataedit/splicedlg.h"
#include "dataedit/tests/tooljourney.h"
#include "resources/dataedit-combineres.h"
#include "resources/dataedit.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::itemEnabled;
using dialogtest::send;
using exptest::settle;
using tooljourney::datasetOf;

class SumAverageTool : public tooljourney::ToolJourney {
protected:
    // a: 5 points, b: the first 3 x of a, c: 5 points; a and b selected in the experiment.
    std::unique_ptr<ExpWindow> openWindow() {
        auto* e = exptest::experimentOf("/d/avg.expm",
                                        {datasetOf("a", {0, 1, 2, 3, 4}, {2, 4, 6, 8, 10}),
                                         datasetOf("b", {0, 1, 2}, {4, 6, 8}),
                                         datasetOf("c", {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5})});
        e->dataset(0)->xUnit = "s";
        e->selection.set(0);
        e->selection.set(1);
        return ToolJourney::openWindow(e);
    }
    AvgSumDlg* open(ExpWindow& w) {
        return openTool<AvgSumDlg>(w, IDM_DATA_AVERAGESUM, ExpWindow::KeyAverageSum);
    }
};

TEST_F(SumAverageTool, AverageOfFiveAndThreePointsIntoANewDatasetThenUndoThenClose) {
    auto w = openWindow();
    AvgSumDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    // Opening: the experiment's selection to combine, no destination, so no Apply yet.
    EXPECT_EQ(chosenLines(h, DID_AS_LIST), (std::vector<int>{0, 1}));
    EXPECT_TRUE(chosenLines(h, DID_AS_DESTLIST).empty());
    EXPECT_FALSE(itemEnabled(h, DID_AS_NAME));
    EXPECT_TRUE(itemEnabled(h, DID_AS_VIEW));
    EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY));
    EXPECT_FALSE(itemEnabled(h, DID_UD_UNDO));

    click(h, DID_AS_NEW);
    EXPECT_TRUE(itemEnabled(h, DID_AS_NAME));
    EXPECT_TRUE(itemEnabled(h, DID_AS_NAMELABEL));
    EXPECT_TRUE(itemEnabled(h, DID_UD_APPLY));
    // No name: refused in the system's words, nothing changed.
    answerNextBox();
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"A name must be given for the new destination dataset."}));
    EXPECT_EQ(namesOf(e), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(e.modified);

    type(h, DID_AS_NAME, "avg");
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_TRUE(boxTexts().empty());
    // Delete after combining (checked at opening) took a and b away; the result at a's x, the
    // shorter one giving 0 past its points.
    ASSERT_EQ(namesOf(e), (std::vector<std::string>{"c", "avg"}));
    const XYBas& avg = *e.dataset(1);
    EXPECT_EQ(xsOf(avg), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ysOf(avg), (std::vector<double>{3, 5, 7, 4, 5}));
    EXPECT_NEAR(avg.yError(0), std::sqrt(2.0), 1e-12);
    EXPECT_STREQ(avg.xUnit.text(), "s"); // from the first source
    EXPECT_TRUE(e.modified);
    EXPECT_TRUE(itemEnabled(h, DID_UD_UNDO));
    // The combined datasets are gone from the lists: nothing left chosen to combine.
    EXPECT_TRUE(chosenLines(h, DID_AS_LIST).empty());
    EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY));

    // Undo: the experiment as at opening, the new dataset gone, the former unchanged mark.
    send(h, DID_UD_UNDO);
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(namesOf(e), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ysOf(*e.dataset(1)), (std::vector<double>{4, 6, 8}));
    EXPECT_FALSE(e.modified);
    EXPECT_EQ(std::string(w->title().text()), "Plot: /D/AVG.EXPM"); // the change mark gone
    EXPECT_FALSE(itemEnabled(h, DID_UD_UNDO));

    send(h, DID_OK);
    ASSERT_TRUE(closes(*w, ExpWindow::KeyAverageSum));
    EXPECT_EQ(e.count(), 3);
}

TEST_F(SumAverageTool, ExistingDestinationAmongTheCombinedKeepsItThenCancelGivesAllBack) {
    auto w = openWindow();
    AvgSumDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    XYBas* b = e.dataset(1);
    choose(h, DID_AS_DESTLIST, 1);
    EXPECT_TRUE(itemEnabled(h, DID_UD_APPLY));
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    // b took the average of its old values and a's; a was deleted, b kept.
    ASSERT_EQ(namesOf(e), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(e.dataset(0), b);
    EXPECT_EQ(ysOf(*b), (std::vector<double>{3, 5, 7, 4, 5}));
    // The destination stays chosen in its list.
    EXPECT_EQ(chosenLines(h, DID_AS_DESTLIST), (std::vector<int>{0}));

    // Multiply b with c, keeping both: y multiplied point by point, no errors.
    click(h, DID_AS_DELETE);
    click(h, DID_AS_MULTIPLY);
    choose(h, DID_AS_LIST, 0);
    choose(h, DID_AS_LIST, 1);
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(namesOf(e), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(ysOf(*b), (std::vector<double>{3, 10, 21, 16, 25}));
    EXPECT_TRUE(b->yErrors.empty());

    // View shows only the datasets to combine.
    choose(h, DID_AS_LIST, 0, false);
    send(h, DID_AS_VIEW);
    ASSERT_TRUE(settle(*w));
    EXPECT_FALSE(e.dataset(0)->flags & DF_SHOWN);
    EXPECT_TRUE(e.dataset(1)->flags & DF_SHOWN);

    // Cancel (Escape: the template has no button) gives back the experiment as at opening.
    send(h, DID_CANCEL);
    ASSERT_TRUE(closes(*w, ExpWindow::KeyAverageSum));
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(namesOf(e), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(e.dataset(1), b);
    EXPECT_EQ(ysOf(*b), (std::vector<double>{4, 6, 8}));
    EXPECT_FALSE(e.modified);
}

TEST_F(SumAverageTool, AnotherToolsDeletionLeavesTheChoiceOnTheSameDatasets) {
    auto w = openWindow();
    AvgSumDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    choose(h, DID_AS_DESTLIST, 2); // c
    // Splice b onto a, deleting b: c moves up to line 1.
    auto* splice = openTool<SpliceDlg>(*w, IDM_DATA_SPLICE, ExpWindow::KeySplice);
    ASSERT_TRUE(splice);
    send(splice->window(), DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(namesOf(*w->experiment()), (std::vector<std::string>{"a", "c"}));
    // a stays chosen to combine, and nothing took b's line; c stays the destination.
    EXPECT_EQ(chosenLines(h, DID_AS_LIST), (std::vector<int>{0}));
    EXPECT_EQ(chosenLines(h, DID_AS_DESTLIST), (std::vector<int>{1}));
    send(splice->window(), DID_CANCEL);
    ASSERT_TRUE(closes(*w, ExpWindow::KeySplice));
    send(h, DID_OK);
    ASSERT_TRUE(closes(*w, ExpWindow::KeyAverageSum));
}

} // namespace
