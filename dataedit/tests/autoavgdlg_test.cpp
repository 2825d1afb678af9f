// Auto-average as a user meets it: groups of equal variable values chosen, averaged into their
// first dataset or a new one, Undo, OK and Cancel, with the experiment checked after every step.

#include <cmath>

#include "dataedit/autoavgdlg.h"
#include "dataedit/tests/tooljourney.h"
#include "resources/dataedit-combineres.h"
#include "resources/dataedit.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::itemEnabled;
using dialogtest::itemText;
using dialogtest::send;
using exptest::settle;
using tooljourney::datasetOf;

std::string lineText(HWND dialog, ULONG listId, int line) {
    char text[64] = {};
    WinSendMsg(WinWindowFromID(dialog, listId), LM_QUERYITEMTEXT, MPFROM2SHORT(line, sizeof text),
               MPFROMP(text));
    return text;
}

class AutoAverageTool : public tooljourney::ToolJourney {
protected:
    // Variable values 1 and 1.0005 (one group), 2 twice and 3: three groups.
    std::unique_ptr<ExpWindow> openWindow() {
        auto* e =
            exptest::experimentOf("/d/auto.expm", {datasetOf("a1", {0, 1, 2}, {1, 2, 3}, 1.0),
                                                   datasetOf("a2", {0, 1, 2}, {3, 4, 5}, 1.0005),
                                                   datasetOf("b1", {0, 1, 2}, {10, 10, 10}, 2.0),
                                                   datasetOf("c", {0, 1, 2}, {7, 7, 7}, 3.0),
                                                   datasetOf("b2", {0, 1, 2}, {20, 30, 40}, 2.0)});
        return ToolJourney::openWindow(e);
    }
    AutoAvgDlg* open(ExpWindow& w) {
        return openTool<AutoAvgDlg>(w, IDM_DATA_AUTOAVERAGE, ExpWindow::KeyAutoAverage);
    }
};

TEST_F(AutoAverageTool, TwoGroupsAveragedWithDeleteThenCancelGivesAllBack) {
    auto w = openWindow();
    AutoAvgDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    // Opening: three groups, the first chosen, its datasets shown as included.
    ASSERT_EQ(dlg->groups().size(), 3u);
    EXPECT_EQ(lineText(h, DID_AA_VALUES, 1), std::string(Str(2.0f).text()));
    EXPECT_EQ(chosenLines(h, DID_AA_VALUES), (std::vector<int>{0}));
    EXPECT_EQ(chosenLines(h, DID_AA_LIST), (std::vector<int>{0, 1}));
    EXPECT_FALSE(itemEnabled(h, DID_AA_NAME));
    EXPECT_TRUE(itemEnabled(h, DID_UD_APPLY));
    EXPECT_FALSE(itemEnabled(h, DID_UD_UNDO));

    choose(h, DID_AA_VALUES, 1);
    EXPECT_EQ(chosenLines(h, DID_AA_LIST), (std::vector<int>{0, 1, 2, 4}));
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    // Each group into its first dataset, the others deleted.
    ASSERT_EQ(namesOf(e), (std::vector<std::string>{"a1", "b1", "c"}));
    EXPECT_EQ(ysOf(*e.dataset(0)), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(ysOf(*e.dataset(1)), (std::vector<double>{15, 20, 25}));
    EXPECT_NEAR(e.dataset(1)->yError(0), std::sqrt(50.0), 1e-12);
    EXPECT_TRUE(e.modified);
    // Groups built anew from what is left; none chosen, so no second Apply by mistake.
    EXPECT_EQ(dlg->groups().size(), 3u);
    EXPECT_TRUE(chosenLines(h, DID_AA_VALUES).empty());
    EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY));
    EXPECT_TRUE(itemEnabled(h, DID_UD_UNDO));

    send(h, DID_CANCEL);
    ASSERT_TRUE(closes(*w, ExpWindow::KeyAutoAverage));
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(namesOf(e), (std::vector<std::string>{"a1", "a2", "b1", "c", "b2"}));
    EXPECT_EQ(ysOf(*e.dataset(0)), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(ysOf(*e.dataset(2)), (std::vector<double>{10, 10, 10}));
    EXPECT_TRUE(e.dataset(0)->yErrors.empty());
    EXPECT_FALSE(e.modified);
}

TEST_F(AutoAverageTool, NewDestinationNeedsANameJoinsItsGroupAndUndoTakesItAway) {
    auto w = openWindow();
    AutoAvgDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    click(h, DID_AA_NEW);
    EXPECT_TRUE(itemEnabled(h, DID_AA_NAME));
    EXPECT_TRUE(itemEnabled(h, DID_AA_NAMELABEL));
    click(h, DID_AA_DELETE); // keep the averaged datasets

    answerNextBox();
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"A name must be given for new destination dataset(s)."}));
    EXPECT_EQ(e.count(), 5);

    type(h, DID_AA_NAME, "mean");
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(namesOf(e), (std::vector<std::string>{"a1", "a2", "b1", "c", "b2", "mean"}));
    EXPECT_EQ(ysOf(*e.dataset(5)), (std::vector<double>{2, 3, 4}));
    // The new dataset has its group's value and is listed with it.
    ASSERT_EQ(dlg->groups().size(), 3u);
    EXPECT_EQ(dlg->groups()[0].members.size(), 3u);

    send(h, DID_UD_UNDO);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.count(), 5);
    EXPECT_FALSE(e.modified);
    EXPECT_FALSE(itemEnabled(h, DID_UD_UNDO));

    // OK averages the chosen group and closes: the third group (c alone) into c, unchanged but
    // without errors, as an average of one dataset is.
    send(h, DID_UD_NONE);
    EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY));
    click(h, DID_AA_FIRST);
    choose(h, DID_AA_VALUES, 2);
    EXPECT_EQ(chosenLines(h, DID_AA_LIST), (std::vector<int>{3}));
    send(h, DID_OK);
    ASSERT_TRUE(closes(*w, ExpWindow::KeyAutoAverage));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.count(), 5);
    EXPECT_EQ(ysOf(*e.dataset(3)), (std::vector<double>{7, 7, 7}));
    EXPECT_TRUE(e.modified);
}

} // namespace
