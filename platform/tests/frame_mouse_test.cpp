// Frames moved and sized by the pointer where the host does not do it, and minimised frames:
// where they go, what they show, and how they come back.

#include <gtest/gtest.h>

#include "platform/framepriv.h"
#include "platform/pmframewin.h"
#include "platform/tests/wm_recorder.h"
#include "platform/winmgr.h"

namespace {

constexpr ULONG kFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;

// The centre of a window on the screen.
POINTL centreOf(HWND hwnd) {
    SWP s = posOf(hwnd);
    POINTL p{s.cx / 2, s.cy / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

class FrameMouseTest : public WmTest {
protected:
    HWND makeFrame(LONG x, LONG y, LONG cx, LONG cy, HWND* client = nullptr) {
        ULONG fcf = kFlags;
        HWND c = 0;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Frame", 0, 0, 0, &c);
        WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        pumpMessages();
        if (client) *client = c;
        return frame;
    }
    // Presses button 1 at from, moves the pointer in two steps to to, and lets go.
    void drag(POINTL from, POINTL to) {
        headless().mouseDown(1, from.x, from.y);
        pumpMessages();
        headless().mouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
        pumpMessages();
        headless().mouseMove(to.x, to.y);
        pumpMessages();
        headless().mouseUp(1, to.x, to.y);
        pumpMessages();
    }
};

TEST_F(FrameMouseTest, TitleBarDragMovesTheFrame) {
    HWND frame = makeFrame(100, 100, 400, 300);
    POINTL title = centreOf(WinWindowFromID(frame, FID_TITLEBAR));
    drag(title, POINTL{title.x + 150, title.y - 60});
    SWP s = posOf(frame);
    EXPECT_EQ(s.x, 250);
    EXPECT_EQ(s.y, 40);
    EXPECT_EQ(s.cx, 400);
    EXPECT_EQ(s.cy, 300);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u); // the release ended it
    // Later moves do not move it.
    headless().mouseMove(10, 10);
    pumpMessages();
    EXPECT_EQ(posOf(frame).x, 250);
}

// A press on the title bar or the border handled only after its release was taken (both came at
// once to a loaded program, and the release went by) starts no move: nothing would end it, and
// the frame would follow the pointer with no button held.
TEST_F(FrameMouseTest, APressHandledAfterItsReleaseStartsNoMove) {
    HWND frame = makeFrame(100, 100, 400, 300);
    const HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    struct Case {
        const char* what;
        HWND window;
        POINTL at; // in the window
    };
    for (const Case& c : {Case{"the title bar", title, POINTL{40, 5}},
                          Case{"the left border", frame, POINTL{1, 150}}}) {
        SCOPED_TRACE(c.what);
        POINTL screen = c.at;
        WinMapWindowPoints(c.window, HWND_DESKTOP, &screen, 1);
        headless().mouseMove(screen.x, screen.y);
        pumpMessages();
        // The button is up and no release waits in the queue.
        WinSendMsg(c.window, WM_BUTTON1DOWN, MPFROM2SHORT(c.at.x, c.at.y), nullptr);
        for (int step = 1; step <= 3; ++step) {
            headless().mouseMove(screen.x + step * 40, screen.y - step * 20);
            pumpMessages();
        }
        const SWP s = posOf(frame);
        EXPECT_EQ(s.x, 100);
        EXPECT_EQ(s.y, 100);
        EXPECT_EQ(s.cx, 400);
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    }
}

TEST_F(FrameMouseTest, BorderDragSizesFromThatEdge) {
    struct Case {
        LONG px, py;    // the press, in the frame (which is at 100,100, 400 by 300)
        LONG dx, dy;    // the move
        RECTL expected; // x, y, cx, cy
    } cases[] = {
        {399, 150, 50, 0, {100, 100, 450, 300}},   // right edge
        {1, 150, -50, 0, {50, 100, 450, 300}},     // left edge
        {200, 1, 0, -40, {100, 60, 400, 340}},     // bottom edge
        {200, 299, 0, 30, {100, 100, 400, 330}},   // top edge
        {399, 1, 20, -20, {100, 80, 420, 320}},    // bottom-right corner
        {1, 299, -10, 10, {90, 100, 410, 310}},    // top-left corner
        {399, 150, -1000, 0, {100, 100, 44, 300}}, // not narrower than two title bars
    };
    for (const Case& c : cases) {
        HWND frame = makeFrame(100, 100, 400, 300);
        POINTL at{100 + c.px, 100 + c.py};
        drag(at, POINTL{at.x + c.dx, at.y + c.dy});
        SWP s = posOf(frame);
        EXPECT_EQ(s.x, c.expected.xLeft) << c.px << "," << c.py;
        EXPECT_EQ(s.y, c.expected.yBottom) << c.px << "," << c.py;
        EXPECT_EQ(s.cx, c.expected.xRight) << c.px << "," << c.py;
        EXPECT_EQ(s.cy, c.expected.yTop) << c.px << "," << c.py;
        WinDestroyWindow(frame);
    }
}

TEST_F(FrameMouseTest, TitleBarStaysReachable) {
    HWND frame = makeFrame(100, 100, 400, 300);
    const LONG cxs = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG cys = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    const LONG th = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    POINTL title = centreOf(WinWindowFromID(frame, FID_TITLEBAR));
    // Far up and to the right: the top stays on the screen, a strip stays at the side.
    drag(title, POINTL{title.x + 5000, title.y + 5000});
    SWP s = posOf(frame);
    EXPECT_EQ(s.y + s.cy, cys);
    EXPECT_LE(s.x, cxs - th);
    // Far down and to the left: the title bar's height stays above the bottom. (Pressed near
    // its left end, which is on the screen.)
    title = POINTL{5, 5};
    WinMapWindowPoints(WinWindowFromID(frame, FID_TITLEBAR), HWND_DESKTOP, &title, 1);
    ASSERT_LT(title.x, cxs);
    drag(title, POINTL{title.x - 5000, title.y - 5000});
    s = posOf(frame);
    EXPECT_GE(s.y + s.cy, th);
    EXPECT_GE(s.x + s.cx, th);
    // The keyboard's move keeps it too.
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MOVE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    for (int i = 0; i < 20; ++i) headless().virtualKey(VK_DOWN);
    headless().virtualKey(VK_ENTER);
    pumpMessages();
    EXPECT_EQ(posOf(frame).y + posOf(frame).cy, s.y + s.cy);
}

TEST_F(FrameMouseTest, MaximisedFrameDoesNotMoveByItsTitle) {
    HWND frame = makeFrame(100, 100, 400, 300);
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    const SWP before = posOf(frame);
    POINTL title = centreOf(WinWindowFromID(frame, FID_TITLEBAR));
    drag(title, POINTL{title.x + 100, title.y - 100});
    const SWP after = posOf(frame);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
}

TEST_F(FrameMouseTest, MinimisedFramesShowTheirTitleRowSideBySide) {
    HWND client1 = 0, client2 = 0;
    HWND first = makeFrame(100, 100, 400, 300, &client1);
    HWND second = makeFrame(300, 200, 400, 300, &client2);
    WinSendMsg(first, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    WinSendMsg(second, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pumpMessages();
    SWP a = posOf(first), b = posOf(second);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(b.y, 0);
    EXPECT_TRUE(a.x + a.cx <= b.x || b.x + b.cx <= a.x) << a.x << " " << b.x; // never one spot
    // The title row shows; the client does not.
    EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(first, FID_TITLEBAR)));
    EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(first, FID_MINMAX)));
    EXPECT_FALSE(WinIsWindowVisible(client1));
    // A third takes the first free place: the first one's, once that is restored.
    WinSendMsg(first, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    HWND third = makeFrame(50, 50, 400, 300);
    WinSendMsg(third, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    EXPECT_EQ(posOf(third).x, a.x);
    EXPECT_TRUE(WinIsWindowVisible(client1));
}

TEST_F(FrameMouseTest, MinimisedFrameRestoresByClickAltF5AndTheSystemMenu) {
    HWND client = 0;
    // Low on the screen: restored, its title bar lies under the minimised one's.
    HWND frame = makeFrame(0, -260, 400, 300, &client);
    WinSetFocus(HWND_DESKTOP, client);
    for (int way = 0; way < 4; ++way) {
        WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE),
                   MPFROM2SHORT(CMDSRC_MENU, FALSE));
        pumpMessages();
        ASSERT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
        const POINTL title = centreOf(WinWindowFromID(frame, FID_TITLEBAR));
        headless().advanceClock(1000); // no double-click with the clicks before
        if (way == 0) {
            headless().click(1, title.x, title.y);
        } else if (way == 1) {
            // A double-click restores it and does not maximise it with its second press.
            headless().click(1, title.x, title.y);
            pumpMessages();
            headless().mouseMove(title.x, title.y);
            headless().click(1, title.x, title.y);
        } else if (way == 2) {
            // The keyboard reaches the minimised frame: its client gave up the focus.
            headless().virtualKey(VK_F5, KC_ALT);
        } else {
            // Alt+Space drops the system menu with Restore first; Enter chooses it.
            headless().virtualKey(VK_SPACE, KC_ALT);
            pumpMessages();
            MENUITEM sys{};
            WinSendMsg(WinWindowFromID(frame, FID_SYSMENU), MM_QUERYITEM,
                       MPFROM2SHORT(static_cast<SHORT>(SC_SYSMENU), FALSE), &sys);
            EXPECT_TRUE(WinIsWindowVisible(sys.hwndSubMenu));
            headless().virtualKey(VK_ENTER);
        }
        pumpMessages();
        const SWP s = posOf(frame);
        EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED)) << way;
        EXPECT_EQ(s.y, -260) << way;
        EXPECT_EQ(s.cy, 300) << way;
        EXPECT_TRUE(WinIsWindowVisible(client)) << way;
    }
}

} // namespace
