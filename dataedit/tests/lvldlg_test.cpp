// Level & Trim as a user meets it on an experiment window: a range typed, Trim, Excise and Level
// pressed, Undo and Cancel, with the datasets checked after every step.

#include "core/xybas.h"
#include "dataedit/datatools.h"
#include "dataedit/lvldlg.h"
#include "experiment/expwindow.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "platform/pmdlg.h"
#include "pmframe/statusbar.h"
#include "resources/dataedit.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::itemEnabled;
using dialogtest::send;
using exptest::generated;
using exptest::settle;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

std::vector<double> xsOf(const XYBas& d) {
    std::vector<double> xs;
    for (int i = 0; i < d.count(); ++i) xs.push_back(d.x(i));
    return xs;
}

class LevelTrimTool : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        installDataTools();
    }
    // A window on one dataset of 10 points, x 0..9, y = 3x + 1.
    std::unique_ptr<ExpWindow> openWindow() {
        auto* e = exptest::experimentOf("/d/level.expm",
                                        {generated("a", 10, [](int i) { return 3 * i + 1; })});
        auto w = std::make_unique<ExpWindow>(e, 0);
        EXPECT_TRUE(settle(*w));
        return w;
    }
    LvlDlg* openTool(ExpWindow& w) {
        w.onCommand(IDM_DATA_LEVELTRIM, 0);
        pumpWaiting();
        ExpWinRec* record = w.findTool(ExpWindow::KeyLevelTrim);
        return record ? static_cast<LvlDlg*>(record->tool()) : nullptr;
    }
    static void type(HWND dialog, ULONG id, const char* text) {
        WinSetWindowText(WinWindowFromID(dialog, id), text);
    }
    static void selectAll(HWND dialog) { send(dialog, DID_UD_ALL); }
};

TEST_F(LevelTrimTool, TrimWithClosedXGapThenUndoThenNoSelection) {
    auto w = openWindow();
    LvlDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    EXPECT_EQ(std::stod(dialogtest::itemText(h, DID_LT_XSTART)), 0.0);
    EXPECT_EQ(std::stod(dialogtest::itemText(h, DID_LT_XSTOP)), 9.0);
    Experiment& e = *w->experiment();

    selectAll(h);
    type(h, DID_LT_XSTART, "2");
    type(h, DID_LT_XSTOP, "5");
    WinSendMsg(WinWindowFromID(h, DID_LT_CLOSEX), BM_CLICK, nullptr, nullptr);
    pumpWaiting();
    send(h, DID_LT_TRIM);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(xsOf(*e.dataset(0)), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(e.dataset(0)->y(0), 7.0);
    EXPECT_TRUE(itemEnabled(h, DID_UD_UNDO));
    EXPECT_TRUE(e.modified);

    send(h, DID_UD_UNDO);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.dataset(0)->count(), 10);
    EXPECT_FALSE(itemEnabled(h, DID_UD_UNDO));

    // Nothing selected: the refusal beep and text, the data untouched.
    clearBeepLog();
    send(h, DID_UD_NONE);
    send(h, DID_LT_EXCISE);
    ASSERT_TRUE(settle(*w));
    const auto beeps = beepLog();
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].frequency, 3000u);
    EXPECT_EQ(std::string(w->statusLine()->text().text()), "No datasets have been selected!");
    EXPECT_EQ(e.dataset(0)->count(), 10);

    send(h, DID_CANCEL);
    ASSERT_TRUE(pumpUntil([&] { return !w->findTool(ExpWindow::KeyLevelTrim); }));
}

TEST_F(LevelTrimTool, ExciseAndLevelThenCancelGivesBackTheData) {
    auto w = openWindow();
    LvlDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    selectAll(h);
    type(h, DID_LT_XSTART, "2");
    type(h, DID_LT_XSTOP, "5");
    send(h, DID_LT_EXCISE);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(xsOf(*e.dataset(0)), (std::vector<double>{0, 1, 6, 7, 8, 9}));

    // Level through x 0 and 9 of what is left: a straight line comes out flat at 0.
    type(h, DID_LT_XSTART, "0");
    type(h, DID_LT_XSTOP, "9");
    send(h, DID_LT_LEVEL);
    ASSERT_TRUE(settle(*w));
    for (int i = 0; i < e.dataset(0)->count(); ++i) EXPECT_NEAR(e.dataset(0)->y(i), 0.0, 1e-9);

    send(h, DID_CANCEL);
    ASSERT_TRUE(pumpUntil([&] { return !w->findTool(ExpWindow::KeyLevelTrim); }));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.dataset(0)->count(), 10);
    EXPECT_DOUBLE_EQ(e.dataset(0)->y(9), 28.0);
    EXPECT_FALSE(e.modified);
}

} // namespace
