// Level & Trim as a user meets it on an experiment window: a range typed, Trim, Excise and Level
// pressed, Undo and Cancel, with the datasets checked after every step.

#include <cmath>

#include "core/xybas.h"
#include "dataedit/lvldlg.h"
#include "dataedit/tests/tooljourney.h"
#include "experiment/expwindow.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "graphics/plot.h"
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

class LevelTrimTool : public tooljourney::ToolJourney {
protected:
    // A window on one dataset of 10 points, x 0..9, y = 3x + 1.
    std::unique_ptr<ExpWindow> openWindow() {
        auto* e = exptest::experimentOf("/d/level.expm",
                                        {generated("a", 10, [](int i) { return 3 * i + 1; })});
        return ToolJourney::openWindow(e);
    }
    LvlDlg* openTool(ExpWindow& w) {
        return ToolJourney::openTool<LvlDlg>(w, IDM_DATA_LEVELTRIM, ExpWindow::KeyLevelTrim);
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

namespace {

// The client x pixel whose data x comes nearest to x, at the height y of the client.
LONG pixelFor(ExpWindow& w, double x, LONG y) {
    LONG best = 0;
    double bestDistance = 1e300;
    RECTL r{};
    WinQueryWindowRect(w.window(), &r);
    for (LONG px = r.xLeft; px < r.xRight; ++px) {
        double dx = 0, dy = 0;
        if (!w.currentPlot() || !w.currentPlot()->pixelToData(Point(px, y), dx, dy)) continue;
        if (std::abs(dx - x) < bestDistance) {
            bestDistance = std::abs(dx - x);
            best = px;
        }
    }
    return best;
}

// A button-1 rubber band on the window's client from (x1, y1) to (x2, y2), held 400 ms.
void band(ExpWindow& w, LONG x1, LONG y1, LONG x2, LONG y2) {
    static ULONG now = 100000;
    POINTL a{x1, y1}, b{x2, y2};
    WinMapWindowPoints(w.window(), HWND_DESKTOP, &a, 1);
    WinMapWindowPoints(w.window(), HWND_DESKTOP, &b, 1);
    auto* h = kvwin::headlessDriver();
    h->mouseMove(a.x, a.y, now, 0);
    h->mouseDown(1, a.x, a.y, now, 0);
    h->mouseMove(b.x, b.y, now + 200, 0);
    h->mouseUp(1, b.x, b.y, now + 400, 0);
    now += 2000;
    pumpWaiting();
}

TEST_F(LevelTrimTool, RangeFromTheRubberBandThenExciseKeepsTheBracketingPoints) {
    auto w = openWindow();
    LvlDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    selectAll(h);

    // No band yet: the refusal beep and text, the fields as they were.
    clearBeepLog();
    send(h, DID_LT_GETSTART);
    ASSERT_EQ(beepLog().size(), 1u);
    EXPECT_EQ(beepLog()[0].frequency, 2400u);
    EXPECT_EQ(std::string(w->statusLine()->text().text()), "No rectangle has been selected.");
    EXPECT_EQ(std::stod(dialogtest::itemText(h, DID_LT_XSTART)), 0.0);

    // A band from about x 2.5 to about 5.5, taken by both "<-x", then Excise: the points 3 to 5
    // go, 2 and 6 stay.
    RECTL r{};
    WinQueryWindowRect(w->window(), &r);
    const LONG top = r.yTop * 2 / 3, bottom = r.yTop / 3;
    band(*w, pixelFor(*w, 2.5, top), top, pixelFor(*w, 5.5, bottom), bottom);
    send(h, DID_LT_GETSTART);
    send(h, DID_LT_GETSTOP);
    const double start = std::stod(dialogtest::itemText(h, DID_LT_XSTART));
    const double stop = std::stod(dialogtest::itemText(h, DID_LT_XSTOP));
    EXPECT_NEAR(start, 2.5, 0.1);
    EXPECT_NEAR(stop, 5.5, 0.1);
    send(h, DID_LT_EXCISE);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(xsOf(*e.dataset(0)), (std::vector<double>{0, 1, 2, 6, 7, 8, 9}));

    send(h, DID_CANCEL);
    ASSERT_TRUE(pumpUntil([&] { return !w->findTool(ExpWindow::KeyLevelTrim); }));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.dataset(0)->count(), 10);
}

} // namespace
