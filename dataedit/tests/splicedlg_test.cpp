// Splice as a user meets it: a target and a dataset to append chosen, Apply, Undo, Undo All, OK
// and Cancel, with the experiment checked after every step.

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

class SpliceTool : public tooljourney::ToolJourney {
protected:
    SpliceDlg* open(ExpWindow& w) {
        return openTool<SpliceDlg>(w, IDM_DATA_SPLICE, ExpWindow::KeySplice);
    }
};

TEST_F(SpliceTool, AppendWithDeleteThenUndoThenUndoAll) {
    auto w = openWindow(exptest::experimentOf(
        "/d/splice.expm", {datasetOf("t", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}),
                           datasetOf("s", {0, 1, 2}, {10, 11, 12}), datasetOf("u", {0}, {9})}));
    SpliceDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    XYBas* t = e.dataset(0);
    // Opening: the first dataset the target, the second to append, Delete after splice checked.
    EXPECT_EQ(chosenLines(h, DID_SP_TARGET), (std::vector<int>{0}));
    EXPECT_EQ(chosenLines(h, DID_SP_APPEND), (std::vector<int>{1}));
    EXPECT_TRUE(itemEnabled(h, DID_UD_APPLY));
    EXPECT_TRUE(itemEnabled(h, DID_OK));

    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    // The source's first point lands on the target's last x; the source is gone.
    EXPECT_EQ(xsOf(*t), (std::vector<double>{0, 1, 2, 3, 4, 4, 5, 6}));
    EXPECT_EQ(ysOf(*t), (std::vector<double>{0, 1, 2, 3, 4, 10, 11, 12}));
    ASSERT_EQ(namesOf(e), (std::vector<std::string>{"t", "u"}));
    // Nothing left to append until one is chosen: Apply waits.
    EXPECT_TRUE(chosenLines(h, DID_SP_APPEND).empty());
    EXPECT_EQ(chosenLines(h, DID_SP_TARGET), (std::vector<int>{0}));
    EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY));
    EXPECT_TRUE(itemEnabled(h, DID_UD_UNDO));

    // Undo puts back the selected target; the deleted source waits for Undo All.
    send(h, DID_UD_UNDO);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(t->count(), 5);
    EXPECT_EQ(namesOf(e), (std::vector<std::string>{"t", "u"}));
    send(h, DID_SP_UNDOALL);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(namesOf(e), (std::vector<std::string>{"t", "s", "u"}));
    EXPECT_EQ(e.dataset(0), t);
    EXPECT_FALSE(e.modified);

    // Splice u onto t again and OK: it stays, and OK splices nothing more.
    choose(h, DID_SP_APPEND, 2);
    EXPECT_TRUE(itemEnabled(h, DID_UD_APPLY));
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    send(h, DID_OK);
    ASSERT_TRUE(closes(*w, ExpWindow::KeySplice));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(ysOf(*t), (std::vector<double>{0, 1, 2, 3, 4, 9}));
    EXPECT_EQ(namesOf(e), (std::vector<std::string>{"t", "s"}));
    EXPECT_TRUE(e.modified);
}

TEST_F(SpliceTool, ImplicitXOntoItselfDoublesAndCancelGivesItBack) {
    auto* d = datasetOf("t", {}, {0, 1, 2, 3, 4});
    d->xArray = DoubleArray();
    d->x0 = 0;
    d->dx = 1;
    auto w = openWindow(exptest::experimentOf("/d/self.expm", {d, datasetOf("s", {0}, {1})}));
    SpliceDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    // The same dataset on both sides with Delete after splice: Apply refused by its state.
    choose(h, DID_SP_APPEND, 0);
    EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY));
    click(h, DID_SP_DELETE);
    EXPECT_TRUE(itemEnabled(h, DID_UD_APPLY));
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    // An implicit x goes one step past the last point.
    EXPECT_EQ(xsOf(*d), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(w->experiment()->count(), 2);

    send(h, DID_CANCEL);
    ASSERT_TRUE(closes(*w, ExpWindow::KeySplice));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(d->count(), 5);
    EXPECT_FALSE(w->experiment()->modified);
}

TEST_F(SpliceTool, OneDatasetLeavesOkOff) {
    auto w = openWindow(exptest::experimentOf("/d/one.expm", {datasetOf("t", {0, 1}, {0, 1})}));
    SpliceDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(itemEnabled(dlg->window(), DID_OK));
    EXPECT_FALSE(itemEnabled(dlg->window(), DID_UD_APPLY));
    send(dlg->window(), DID_CANCEL);
    ASSERT_TRUE(closes(*w, ExpWindow::KeySplice));
}

} // namespace
