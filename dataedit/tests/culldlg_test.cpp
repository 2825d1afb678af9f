// Cull as a user meets it: datasets chosen, the range line read, a factor set, Apply, Undo, Close
// and Cancel, with the experiment checked after every step.

#include "dataedit/culldlg.h"
#include "dataedit/tests/tooljourney.h"
#include "platform/pmwin.h"
#include "resources/dataedit-combineres.h"
#include "resources/dataedit.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::itemEnabled;
using dialogtest::itemText;
using dialogtest::send;
using exptest::generated;
using exptest::settle;

class CullTool : public tooljourney::ToolJourney {
protected:
    // Datasets of 30 and 31 points, x = i.
    std::unique_ptr<ExpWindow> openWindow() {
        return ToolJourney::openWindow(exptest::experimentOf(
            "/d/cull.expm", {generated("a", 30, [](int i) { return i; }),
                             generated("b", 31, [](int i) { return 2 * i; })}));
    }
    CullDlg* open(ExpWindow& w) { return openTool<CullDlg>(w, IDM_DATA_CULL, ExpWindow::KeyCull); }
    static void setFactor(HWND dialog, long n) {
        WinSendMsg(WinWindowFromID(dialog, DID_CU_FACTOR), SPBM_SETCURRENTVALUE, MPFROMLONG(n),
                   nullptr);
    }
};

TEST_F(CullTool, RangeFactorRefusalCullUndoAndCancel) {
    auto w = openWindow();
    CullDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    // Opening: the first dataset chosen, factor 10 of at most 31 / 3, nothing to close on yet.
    EXPECT_EQ(itemText(h, DID_CU_RANGE), "Total points: 30");
    EXPECT_EQ(dlg->factor().value(), 10);
    EXPECT_EQ(dlg->factor().upper(), 10);
    EXPECT_FALSE(itemEnabled(h, DID_OK));

    send(h, DID_UD_ALL);
    EXPECT_EQ(itemText(h, DID_CU_RANGE), "Point range: 30 to 31");
    // 10 is not below a third of 30: refused, nothing changed, the focus on the factor.
    answerNextBox();
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Factor is out of range."}));
    EXPECT_EQ(e.dataset(0)->count(), 30);
    EXPECT_FALSE(e.modified);
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    const HWND spin = WinWindowFromID(h, DID_CU_FACTOR);
    EXPECT_TRUE(focus == spin || WinIsChild(focus, spin));

    setFactor(h, 9);
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_TRUE(boxTexts().empty());
    // Every 9th point, count / 9 of them.
    EXPECT_EQ(xsOf(*e.dataset(0)), (std::vector<double>{0, 9, 18}));
    EXPECT_EQ(ysOf(*e.dataset(1)), (std::vector<double>{0, 18, 36}));
    EXPECT_EQ(itemText(h, DID_CU_RANGE), "Total points: 3");
    EXPECT_TRUE(itemEnabled(h, DID_OK));
    EXPECT_TRUE(e.modified);

    send(h, DID_UD_UNDO);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(itemText(h, DID_CU_RANGE), "Point range: 30 to 31");
    EXPECT_FALSE(itemEnabled(h, DID_OK));

    send(h, DID_UD_NONE);
    EXPECT_EQ(itemText(h, DID_CU_RANGE), "nothing selected");
    EXPECT_FALSE(itemEnabled(h, DID_CU_FACTOR));
    EXPECT_FALSE(itemEnabled(h, DID_CU_FACTORLABEL));

    choose(h, DID_CU_LIST, 1);
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.dataset(1)->count(), 3);
    send(h, DID_CANCEL);
    ASSERT_TRUE(closes(*w, ExpWindow::KeyCull));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.dataset(1)->count(), 31);
    EXPECT_FALSE(e.modified);
}

TEST_F(CullTool, CloseKeepsTheCullAndMarksModelsNotFitted) {
    auto w = openWindow();
    CullDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    for (int i = 0; i < 2; ++i)
        static_cast<DataObject*>(e.dataset(i))->models.setFitted(true, true);
    setFactor(h, 3);
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.dataset(0)->count(), 10);
    send(h, DID_OK);
    ASSERT_TRUE(closes(*w, ExpWindow::KeyCull));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.dataset(0)->count(), 10);
    EXPECT_EQ(e.dataset(1)->count(), 31);
    EXPECT_TRUE(e.modified);
    // The culled dataset's fit no longer stands; the other's does.
    EXPECT_FALSE(static_cast<DataObject*>(e.dataset(0))->models.isFitted(true));
    EXPECT_TRUE(static_cast<DataObject*>(e.dataset(1))->models.isFitted(true));
}

} // namespace
