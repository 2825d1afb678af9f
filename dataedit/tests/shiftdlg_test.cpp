// The Shift tool as a user meets it on an experiment window: origins typed, Apply, Undo, Cancel
// and OK, with the datasets checked after every step.

#include <atomic>
#include <cmath>
#include <string>

#include "core/xybas.h"
#include "dataedit/shiftdlg.h"
#include "dataedit/tests/tooljourney.h"
#include "experiment/drawthread.h"
#include "experiment/expwindow.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "platform/pmdlg.h"
#include "pmframe/statusbar.h"
#include "pmframe/thread.h"
#include "resources/dataedit.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::itemEnabled;
using dialogtest::send;
using exptest::generated;
using exptest::settle;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

class ShiftTool : public tooljourney::ToolJourney {
protected:
    // A window on two datasets: a with y = 2x + 5 and b with y = 0.1 + x, x = 0..4.
    std::unique_ptr<ExpWindow> openWindow() {
        auto* e = exptest::experimentOf("/d/shift.expm",
                                        {generated("a", 5, [](int i) { return 2 * i + 5; }),
                                         generated("b", 5, [](int i) { return 0.1 + i; })});
        return ToolJourney::openWindow(e);
    }
    ShiftDlg* openShift(ExpWindow& w) {
        return ToolJourney::openTool<ShiftDlg>(w, IDM_DATA_SHIFT, ExpWindow::KeyShift);
    }
};

TEST_F(ShiftTool, ShiftYOnlyThenUndoThenCancelGivesBackTheData) {
    auto w = openWindow();
    ShiftDlg* dlg = openShift(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    // Opening: every dataset selected, Shift Y only, the origin of the first dataset shown.
    EXPECT_EQ(dlg->list().selectedCount(), 2);
    EXPECT_EQ(dlg->axes().mask(), 2);
    EXPECT_FALSE(itemEnabled(h, DID_SH_X0));
    EXPECT_TRUE(itemEnabled(h, DID_UD_APPLY));
    EXPECT_FALSE(itemEnabled(h, DID_UD_UNDO));
    EXPECT_EQ(std::stod(dialogtest::itemText(h, DID_SH_Y0)), 5.0);

    Experiment& e = *w->experiment();
    type(h, DID_SH_X0, "100");
    type(h, DID_SH_Y0, "1");
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_DOUBLE_EQ(e.dataset(0)->y(0), 1.0);
    EXPECT_DOUBLE_EQ(e.dataset(0)->y(4), 9.0);
    EXPECT_DOUBLE_EQ(e.dataset(1)->y(0), 1.0);
    EXPECT_DOUBLE_EQ(e.dataset(0)->x(0), 0.0); // x left alone
    EXPECT_TRUE(e.modified);
    EXPECT_TRUE(itemEnabled(h, DID_UD_UNDO));

    // Undo of the selection: both back, Undo off, the former unchanged mark.
    send(h, DID_UD_UNDO);
    ASSERT_TRUE(settle(*w));
    EXPECT_DOUBLE_EQ(e.dataset(0)->y(0), 5.0);
    EXPECT_DOUBLE_EQ(e.dataset(1)->y(0), 0.1);
    EXPECT_FALSE(itemEnabled(h, DID_UD_UNDO));

    // Shift X too, Apply, then Cancel: the experiment as at opening, the tool gone.
    WinSendMsg(WinWindowFromID(h, DID_SH_SHIFTX), BM_CLICK, nullptr, nullptr);
    pumpWaiting();
    EXPECT_EQ(dlg->axes().mask(), 3);
    EXPECT_TRUE(itemEnabled(h, DID_SH_X0));
    type(h, DID_SH_X0, "10");
    type(h, DID_SH_Y0, "0");
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_DOUBLE_EQ(e.dataset(1)->x(0), 10.0);
    EXPECT_DOUBLE_EQ(e.dataset(1)->y(4), 4.0);
    send(h, DID_CANCEL);
    ASSERT_TRUE(pumpUntil([&] { return !w->findTool(ExpWindow::KeyShift); }));
    ASSERT_TRUE(settle(*w));
    EXPECT_DOUBLE_EQ(e.dataset(1)->x(0), 0.0);
    EXPECT_DOUBLE_EQ(e.dataset(1)->y(0), 0.1);
    EXPECT_FALSE(e.modified);
}

TEST_F(ShiftTool, OkWithTheShownOriginMovesNothing) {
    auto w = openWindow();
    ShiftDlg* dlg = openShift(*w);
    ASSERT_TRUE(dlg);
    // Only b selected: its origin 0.1 is shown rounded, but left alone it is the exact value.
    send(dlg->window(), DID_UD_NONE);
    Bitlist b(2);
    b.set(1);
    dlg->list().selectFlagged(&b);
    WinSendMsg(dlg->window(), WM_CONTROL, MPFROM2SHORT(DID_SH_LIST, LN_SELECT), nullptr);
    send(dlg->window(), DID_OK);
    ASSERT_TRUE(pumpUntil([&] { return !w->findTool(ExpWindow::KeyShift); }));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(w->experiment()->dataset(1)->y(0), 0.1);
    EXPECT_FALSE(w->experiment()->modified);
}

// A dataset whose first x is missing: the X0 field shows its first x that is a number, a Shift of
// x to 10 moves the x by that one and keeps the missing one missing, and a dataset with no x that
// is a number is left alone (and, shifted alone, named on the status line). The field showed "nan",
// and the Shift made every x missing.
TEST_F(ShiftTool, AMissingFirstXShiftsFromTheFirstNumber) {
    auto* gap = generated("gap", 4, [](int i) { return 1.0 + i; });
    gap->xArray[0] = std::nan("");
    auto* blank = generated("blank", 2, [](int i) { return 1.0 + i; });
    blank->xArray[0] = blank->xArray[1] = std::nan("");
    auto w = ToolJourney::openWindow(exptest::experimentOf("/d/gap.expm", {gap, blank}));
    ShiftDlg* dlg = openShift(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    WinSendMsg(WinWindowFromID(h, DID_SH_SHIFTX), BM_CLICK, nullptr, nullptr);
    pumpWaiting();
    EXPECT_EQ(std::stod(dialogtest::itemText(h, DID_SH_X0)), 1.0);
    type(h, DID_SH_X0, "10");
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    Experiment& e = *w->experiment();
    EXPECT_TRUE(std::isnan(e.dataset(0)->x(0)));
    EXPECT_EQ(e.dataset(0)->x(1), 10.0);
    EXPECT_EQ(e.dataset(0)->x(3), 12.0);
    EXPECT_EQ(e.dataset(0)->y(1), 2.0); // y at its origin already
    EXPECT_TRUE(std::isnan(e.dataset(1)->x(1)));
    // blank alone: nothing moves, and the line says why.
    send(h, DID_UD_NONE);
    Bitlist second(2);
    second.set(1);
    dlg->list().selectFlagged(&second);
    WinSendMsg(h, WM_CONTROL, MPFROM2SHORT(DID_SH_LIST, LN_SELECT), nullptr);
    type(h, DID_SH_X0, "10");
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_TRUE(std::isnan(e.dataset(1)->x(0)));
    EXPECT_EQ(std::string(w->statusLine()->text().text()),
              "Dataset blank has no X value that is a number to shift from.");
    send(h, DID_CANCEL);
    ASSERT_TRUE(pumpUntil([&] { return !w->findTool(ExpWindow::KeyShift); }));
}

// Shift X and Y over a dataset without an x that is a number, one without a y and a whole one:
// each moves on the axes it has numbers for, and the message naming each for its axis still stands
// when the refresh the shift started has ended (and, at 5000 points, the drawing pass of the paint
// after it); "Ready" was put over it, and with background threads off "Refreshing data...". The
// tool's next command (Undo) is the user's next action: its refresh ends in "Ready".
TEST_F(ShiftTool, TheMessageOfAShiftStandsAfterTheRefreshItStarted) {
    const std::string told = "Dataset nox has no X value that is a number to shift from.  "
                             "Dataset noy has no Y value that is a number to shift from.";
    struct Reset {
        ~Reset() {
            DrawThread::passHook() = nullptr;
            setThreadsAllowed(true);
        }
    } reset;
    struct Case {
        int points;
        bool threads;
    };
    for (const Case c : {Case{5, true}, Case{5000, true}, Case{5, false}}) {
        const int points = c.points;
        SCOPED_TRACE(std::to_string(points) + " points, threads " + (c.threads ? "on" : "off"));
        setThreadsAllowed(c.threads);
        auto* nox = generated("nox", points, [](int i) { return 2.0 + i; });
        auto* noy = generated("noy", points, [](int i) { return 3.0 + i; });
        for (int i = 0; i < points; ++i) {
            nox->xArray[i] = std::nan("");
            noy->yArray[i] = std::nan("");
        }
        nox->updateRange();
        noy->updateRange();
        std::atomic<int> passes{0};
        DrawThread::passHook() = [&] { ++passes; };
        // A plot needs points with both numbers: this one has them.
        auto* full = generated("full", points, [](int i) { return 4.0 + i; });
        auto w = ToolJourney::openWindow(exptest::experimentOf("/d/axes.expm", {nox, noy, full}));
        WinSetWindowPos(w->frame(), HWND_TOP, 10, 10, 600, 450, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        ASSERT_TRUE(settle(*w));
        ShiftDlg* dlg = openShift(*w);
        ASSERT_TRUE(dlg);
        const HWND h = dlg->window();
        WinSendMsg(WinWindowFromID(h, DID_SH_SHIFTX), BM_CLICK, nullptr, nullptr);
        pumpWaiting();
        type(h, DID_SH_X0, "10");
        type(h, DID_SH_Y0, "1");
        passes = 0;
        send(h, DID_UD_APPLY);
        ASSERT_TRUE(settle(*w));
        Experiment& e = *w->experiment();
        EXPECT_EQ(e.dataset(0)->y(0), 1.0);
        EXPECT_EQ(e.dataset(1)->x(0), 10.0);
        EXPECT_EQ(e.dataset(2)->x(0), 10.0);
        EXPECT_EQ(passes.load() > 0, points >= 5000) << "the drawing pass of the refresh's paint";
        EXPECT_EQ(std::string(w->statusLine()->text().text()), told);

        send(h, DID_UD_UNDO);
        ASSERT_TRUE(settle(*w));
        EXPECT_EQ(e.dataset(0)->y(0), 2.0);
        EXPECT_EQ(std::string(w->statusLine()->text().text()), "Ready");
        send(h, DID_CANCEL);
        ASSERT_TRUE(pumpUntil([&] { return !w->findTool(ExpWindow::KeyShift); }));
    }
}

TEST_F(ShiftTool, NothingSelectedDisablesApply) {
    auto w = openWindow();
    ShiftDlg* dlg = openShift(*w);
    ASSERT_TRUE(dlg);
    send(dlg->window(), DID_UD_NONE);
    EXPECT_FALSE(itemEnabled(dlg->window(), DID_UD_APPLY));
    send(dlg->window(), DID_CANCEL);
    ASSERT_TRUE(pumpUntil([&] { return !w->findTool(ExpWindow::KeyShift); }));
}

} // namespace
