// Frames on a real display without a window manager (a bare Xvfb in CI), driven by input faked
// through the X server: the layer stacks owned windows, moves frames and minimises them itself.
// Skipped without DISPLAY, and where a window manager runs.

#include <algorithm>
#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/tests/x11_journeys.h"
#include "platform/winmgr.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/tests/x11keys.h"

namespace {

class X11FrameTest : public X11JourneyTest {
protected:
    X11FrameTest() : X11JourneyTest(true) {}

    void SetUp() override {
        X11JourneyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        XWindowAttributes a{};
        XGetWindowAttributes(display, DefaultRootWindow(display), &a);
        if (a.all_event_masks & SubstructureRedirectMask)
            GTEST_SKIP() << "a window manager runs on this display";
    }

    HWND makeFrame(LONG x, LONG y, LONG cx, LONG cy, HWND* client = nullptr, HWND owner = 0,
                   ULONG moreFlags = 0) {
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | moreFlags;
        HWND c = 0;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Frame", 0, 0, 0, &c);
        if (owner) WinSetOwner(frame, owner);
        WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        EXPECT_TRUE(pumpUntil([&] { return viewable(frame); })) << "the frame never mapped";
        if (client) *client = c;
        return frame;
    }
};

POINTL titleCentre(HWND frame) {
    HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    SWP s{};
    WinQueryWindowPos(title, &s);
    POINTL p{s.cx / 2, s.cy / 2};
    WinMapWindowPoints(title, HWND_DESKTOP, &p, 1);
    return p;
}

TEST_F(X11FrameTest, TitleBarDragMovesTheFrame) {
    HWND frame = makeFrame(100, 200, 400, 300);
    HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    const POINTL from = titleCentre(frame);
    pointerTo(from);
    button1(true);
    ASSERT_TRUE(pumpUntil([&] { return WinQueryCapture(HWND_DESKTOP) == title; }))
        << "the title bar never took the pointer";
    pointerTo(POINTL{from.x + 60, from.y - 20});
    pointerTo(POINTL{from.x + 120, from.y - 50});
    ASSERT_TRUE(pumpUntil([&] {
        SWP s{};
        WinQueryWindowPos(frame, &s);
        return s.x == 220 && s.y == 150;
    })) << "the frame did not follow the pointer";
    button1(false);
    ASSERT_TRUE(pumpUntil([&] { return WinQueryCapture(HWND_DESKTOP) == 0; }));
    ASSERT_TRUE(pumpUntil([&] { return serverPlace(frame).x == 220; }));
    const SWP r = serverPlace(frame);
    EXPECT_EQ(r.y, 150);
    EXPECT_EQ(r.cx, 400);
    WinDestroyWindow(frame);
}

TEST_F(X11FrameTest, ClickOnTheOwnerKeepsTheOwnedFrameAbove) {
    HWND ownerClient = 0;
    HWND owner = makeFrame(100, 100, 500, 400, &ownerClient);
    HWND tool = makeFrame(300, 200, 250, 200, nullptr, ownerClient);
    ASSERT_TRUE(stackedAbove(tool, owner));
    // A window manager would keep it above too: it is transient for the owner's window.
    ::Window transientFor = 0;
    XGetTransientForHint(display, x11->xWindowOf(tool), &transientFor);
    EXPECT_EQ(transientFor, x11->xWindowOf(owner));
    clickAt(POINTL{150, 150}); // the owner's client, clear of the tool
    ASSERT_TRUE(pumpUntil([&] { return WinQueryActiveWindow(HWND_DESKTOP) == owner; }));
    EXPECT_TRUE(pumpUntil([&] { return stackedAbove(tool, owner); }))
        << "the owned frame fell behind its owner";
    WinDestroyWindow(tool);
    WinDestroyWindow(owner);
}

// A new window takes the focus while still hidden (as one made at once after a dialog ends)
// while the server has yet to report the focus that went back to the dialog's owner: that late
// report must not take the activation back, and the new window, once shown, has the X focus
// and stays on top.
TEST_F(X11FrameTest, FrameFocusedWhileHiddenStaysActiveAndOnTopWhenShown) {
    HWND owner = makeFrame(100, 100, 600, 500);
    HWND dialog = makeFrame(200, 200, 200, 150);
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);
    WinDestroyWindow(dialog);
    WinSetActiveWindow(HWND_DESKTOP, owner);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "New", 0, 0, 0, &client);
    WinSetWindowPos(frame, 0, 100, 100, 600, 500, SWP_MOVE | SWP_SIZE);
    WinSetFocus(HWND_DESKTOP, client);
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_SHOW);
    ASSERT_TRUE(pumpUntil([&] { return viewable(frame) && hasXFocus(frame); }))
        << "the shown frame never got the X focus";
    // Every focus report the server sent so far has been taken.
    takeServerEvents();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_TRUE(stackedAbove(frame, owner));
    WinDestroyWindow(frame);
    WinDestroyWindow(owner);
}

// A frame that shows itself and takes the focus as it is made (as every graph window does), then
// is placed behind the active one (the fit dialog's watch window): the frame in front keeps the
// activation and the server's keyboard focus, and stays in front.
TEST_F(X11FrameTest, AFrameFocusedAsItIsMadeAndPlacedBehindTheActiveOneLeavesItTheKeyboard) {
    HWND front = makeFrame(300, 300, 400, 300);
    ASSERT_TRUE(pumpUntil([&] { return hasXFocus(front); }));
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND client = 0;
    HWND watch = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Watch", 0, 0, 0, &client);
    WinSetWindowPos(watch, 0, 200, 200, 400, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    WinSetFocus(HWND_DESKTOP, client);
    WinSetWindowPos(watch, front, 100, 100, 400, 500, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
    ASSERT_TRUE(pumpUntil([&] { return viewable(watch); })) << "the frame never mapped";
    // What the layer asked of the server when it mapped the frame has reached it, and the
    // server's reports of it have been taken.
    takeServerEvents();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), front);
    EXPECT_TRUE(hasXFocus(front)) << "the frame placed behind took the keyboard";
    EXPECT_TRUE(stackedAbove(front, watch));
    WinDestroyWindow(watch);
    WinDestroyWindow(front);
}

// The active frame closes, or hides: the frame below takes the activation and the server's
// keyboard focus, which never falls to the root, so that its keys (Alt+F) work at once.
TEST_F(X11FrameTest, TheFrameBelowTakesTheKeyboardWhenTheActiveOneGoes) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "hidden");
        HWND below = makeFrame(100, 100, 500, 400);
        HWND going = makeFrame(200, 200, 300, 200);
        ASSERT_TRUE(pumpUntil([&] { return hasXFocus(going); }));
        if (destroy)
            WinDestroyWindow(going);
        else
            WinShowWindow(going, FALSE);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), below);
        EXPECT_TRUE(pumpUntil([&] { return hasXFocus(below); }))
            << "the keyboard did not go to the frame below";
        if (!destroy) WinDestroyWindow(going);
        WinDestroyWindow(below);
    }
}

TEST_F(X11FrameTest, MinimisedFrameRestoresByClickAndAltF5) {
    HWND frame = makeFrame(100, 200, 400, 300);
    for (bool byKey : {false, true}) {
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, 0));
        ASSERT_TRUE(pumpUntil([&] { return serverPlace(frame).y == 0; }))
            << "the minimised form did not show at the bottom";
        if (byKey) {
            typeOnServer(display, XK_F5, XK_Alt_L);
        } else {
            clickAt(titleCentre(frame));
        }
        EXPECT_TRUE(pumpUntil([&] {
            const SWP r = serverPlace(frame);
            return r.x == 100 && r.y == 200 && r.cx == 400;
        })) << (byKey ? "Alt+F5" : "the click")
            << " did not restore the frame";
    }
    WinDestroyWindow(frame);
}

// Clicks on the window a modal dialog or message box blocks: the modal window stays in front on
// the server, keeps the keyboard and answers Esc; the blocked window's menu stays shut.
TEST_F(X11FrameTest, AModalWindowStaysInFrontOfItsClickedOwnerAndAnswersEsc) {
    checkModalWindowsStayInFront();
}

// A press on the vertical scroll bar of a frame behind another brings that frame forward with
// the keyboard, and the bar scrolls it a line.
TEST_F(X11FrameTest, APressOnTheScrollBarOfAFrameBehindActivatesItAndScrolls) {
    HWND back = makeFrame(100, 100, 400, 300, nullptr, 0, FCF_VERTSCROLL | FCF_HORZSCROLL);
    HWND front = makeFrame(50, 200, 300, 300);
    checkScrollBarPressActivatesTheFrameBehind(back, front);
    WinDestroyWindow(front);
    WinDestroyWindow(back);
}

// A multi-line field on the display: the caret after Enter at the end, a thumb dragged, and the X
// clipboard both ways.
TEST_F(X11FrameTest, AMultiLineFieldShowsItsCaretDragsItsThumbAndSharesTheClipboard) {
    HWND frame = makeFrame(100, 100, 400, 300);
    checkMultiLineFieldOnTheServer(frame);
    WinDestroyWindow(frame);
}

} // namespace
