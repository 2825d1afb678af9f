// Frames under a window manager that takes _NET_WM_MOVERESIZE (CTest runs one on its own Xvfb):
// the manager iconifies minimised frames and moves them by their title bar. Skipped where no
// such manager runs.

#include <chrono>
#include <thread>

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/tests/data/testres.h"
#include "platform/tests/x11_journeys.h"
#include "platform/winmgr.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

class X11WmTest : public X11JourneyTest {
protected:
    X11WmTest() : X11JourneyTest(true) {}

    void SetUp() override {
        X11JourneyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The manager may still be starting (CTest starts it with the tests).
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(20);
        while (!managerMovesWindows()) {
            if (std::chrono::steady_clock::now() > end)
                GTEST_SKIP() << "no window manager that moves windows on this display";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // It lists what it takes before it is ready, and may drop a request to map a window
        // while it starts: a window of the test's own, asked again, shows when it is ready.
        ::Window probe =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        bool managed = false;
        for (int i = 0; !managed && std::chrono::steady_clock::now() < end; ++i) {
            if (i % 10 == 0) XMapWindow(display, probe);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            managed = wmStateOf(probe) == NormalState;
        }
        XDestroyWindow(display, probe);
        XSync(display, False);
        ASSERT_TRUE(managed) << "the window manager never managed a window";
    }

    // The WM_STATE the manager gave an X window (1 normal, 3 iconic; 0 none).
    long wmStateOf(::Window w) {
        const Atom wmStateAtom = XInternAtom(display, "WM_STATE", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long state = 0;
        if (XGetWindowProperty(display, w, wmStateAtom, 0, 2, False, wmStateAtom, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            if (count >= 1) state = *reinterpret_cast<long*>(data);
            XFree(data);
        }
        return state;
    }
    // The WM_STATE of the window's X window, once the layer's requests have reached the server.
    long wmState(HWND hwnd) {
        x11->sync();
        return wmStateOf(x11->xWindowOf(hwnd));
    }

    // Whether a running manager lists _NET_WM_MOVERESIZE.
    bool managerMovesWindows() {
        ::Window root = DefaultRootWindow(display);
        XWindowAttributes a{};
        XGetWindowAttributes(display, root, &a);
        if (!(a.all_event_masks & SubstructureRedirectMask)) return false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
        const Atom moveResize = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
        if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            for (unsigned long i = 0; i < count; ++i)
                if (reinterpret_cast<Atom*>(data)[i] == moveResize) found = true;
            XFree(data);
        }
        return found;
    }

    HWND makeFrame(LONG x, LONG y, LONG cx, LONG cy, ULONG moreFlags = 0) {
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | moreFlags;
        HWND c = 0;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Frame", 0, 0, 0, &c);
        WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        EXPECT_TRUE(pumpUntil([&] { return viewable(frame) && wmState(frame) == NormalState; }))
            << "the frame never mapped: viewable " << viewable(frame) << ", WM_STATE "
            << wmState(frame);
        // The manager may still place the frame it has mapped: input aimed at it before it is
        // done would reach what is there when the program takes it.
        EXPECT_TRUE(managerDone(frame)) << "after mapping the frame";
        return frame;
    }

    // Dispatches the queue for a while: for input paced by time (a drag's steps, clicks kept
    // apart), never in place of a state.
    void pumpFor(std::chrono::milliseconds time) {
        pumpUntil([] { return false; }, time);
    }
    // A point on the frame's title bar, on the screen.
    POINTL onTitle(HWND frame) {
        POINTL p{40, 10};
        WinMapWindowPoints(WinWindowFromID(frame, FID_TITLEBAR), HWND_DESKTOP, &p, 1);
        return p;
    }
    // Whether nobody holds the pointer: a move the manager runs holds it until it ends.
    bool pointerFree() {
        x11->sync();
        const int grabbed =
            XGrabPointer(display, DefaultRootWindow(display), False, PointerMotionMask,
                         GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        if (grabbed == GrabSuccess) XUngrabPointer(display, CurrentTime);
        XSync(display, False);
        return grabbed == GrabSuccess;
    }
    // Whether the manager is done with the window, waiting up to twenty seconds for it: it has
    // handled everything sent to it so far (a loaded machine delivers the last move of a drag
    // well after the release), no move of its holds the pointer, and the layer has the window
    // where the server shows it.
    ::testing::AssertionResult managerDone(HWND hwnd) {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);;) {
            takeServerEvents();
            const SWP layer = posOf(hwnd), server = serverPlace(hwnd);
            const bool free = pointerFree();
            if (free && layer.x == server.x && layer.y == server.y && layer.cx == server.cx &&
                layer.cy == server.cy)
                return ::testing::AssertionSuccess();
            if (std::chrono::steady_clock::now() > end)
                return ::testing::AssertionFailure()
                       << (free ? "" : "a move still holds the pointer; ") << "the layer has "
                       << layer.x << "," << layer.y << " " << layer.cx << "x" << layer.cy
                       << ", the server " << server.x << "," << server.y << " " << server.cx << "x"
                       << server.cy;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The pointer wanders over the screen: the frame must stay where it is.
    void wanderAndExpectStill(HWND frame, const char* after) {
        ASSERT_TRUE(managerDone(frame)) << after;
        const SWP before = posOf(frame);
        for (int step = 0; step < 8; ++step) {
            pointerTo(600 + step * 20, 300 + step * 15);
            takeServerEvents();
        }
        EXPECT_TRUE(managerDone(frame)) << "after the pointer wandered " << after;
        EXPECT_EQ(posOf(frame).x, before.x) << "the frame follows the pointer " << after;
        EXPECT_EQ(posOf(frame).y, before.y) << "the frame follows the pointer " << after;
    }
};

TEST_F(X11WmTest, MinimisedFrameIsIconifiedAndRestoredThroughTheManager) {
    HWND frame = makeFrame(100, 200, 400, 300);
    const SWP before = posOf(frame);
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, 0));
    ASSERT_TRUE(pumpUntil([&] { return wmState(frame) == IconicState; }, std::chrono::seconds(20)))
        << "the manager did not iconify the frame";
    EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);

    // A task bar restores it: it asks the manager to activate the window.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = x11->xWindowOf(frame);
    ev.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2; // from a pager
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(display, False);
    ASSERT_TRUE(pumpUntil([&] { return !(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED); },
                          std::chrono::seconds(20)))
        << "restoring through the manager did not restore the frame";
    const SWP after = posOf(frame);
    EXPECT_EQ(after.cx, before.cx);
    EXPECT_EQ(after.cy, before.cy);
    EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(frame, FID_CLIENT)));
    EXPECT_TRUE(pumpUntil([&] { return viewable(frame); }));
    WinDestroyWindow(frame);
}

TEST_F(X11WmTest, TitleBarDragIsLeftToTheManager) {
    HWND frame = makeFrame(100, 200, 400, 300);
    const SWP before = posOf(frame);
    const POINTL p = onTitle(frame);
    pointerTo(p.x, p.y);
    button1(true);
    // The manager takes the pointer once it has the request.
    for (int step = 1; step <= 10; ++step) {
        pumpFor(std::chrono::milliseconds(30));
        pointerTo(p.x + step * 15, p.y - step * 5);
    }
    // A busy manager may take the pointer only after those steps, and then moves the frame with
    // the motions it sees from then on: the pointer keeps stirring at the end until the frame
    // follows, before the button goes up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int stir = 0;
         posOf(frame).x < before.x + 75 && std::chrono::steady_clock::now() < deadline; stir ^= 1) {
        pumpFor(std::chrono::milliseconds(30));
        pointerTo(p.x + 150 + stir, p.y - 50);
    }
    button1(false);
    EXPECT_TRUE(
        pumpUntil([&] { return posOf(frame).x >= before.x + 75; }, std::chrono::seconds(20)))
        << "the frame did not move: at " << posOf(frame).x;
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u); // the layer did not track it as well
    // The release ended the move.
    wanderAndExpectStill(frame, "after the release");
    WinDestroyWindow(frame);
}

// A click on the title bar (a press and a release without a drag) moves nothing, neither then
// nor when the pointer moves on; and the title bar still takes a double click.
TEST_F(X11WmTest, AClickOnTheTitleBarStartsNoMove) {
    HWND frame = makeFrame(100, 200, 400, 300);
    const SWP before = posOf(frame);
    const POINTL p = onTitle(frame);
    // A quick click (the release comes before the program has seen the press), and one held
    // until the program has taken the press.
    const std::chrono::milliseconds doubleClickTime(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME));
    for (const bool held : {false, true}) {
        // Apart from the click before: the two would make a double click.
        if (held) pumpFor(doubleClickTime + std::chrono::milliseconds(100));
        pointerTo(p.x, p.y);
        takeServerEvents();
        button1(true);
        if (held) takeServerEvents();
        button1(false);
        wanderAndExpectStill(frame, held ? "after a held click" : "after a quick click");
        EXPECT_EQ(posOf(frame).x, before.x)
            << (held ? "after a held click" : "after a quick click");
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    }

    pointerTo(p.x, p.y);
    takeServerEvents();
    // The four events of a pair go to the server in one request batch: a round trip after each
    // let a loaded machine space the clicks past the double-click time. A second pair is tried
    // before the test gives up. Each is apart from the clicks before.
    bool maximized = false;
    for (int pair = 0; pair < 2 && !maximized; ++pair) {
        pumpFor(doubleClickTime + std::chrono::milliseconds(100));
        for (int i = 0; i < 4; ++i) XTestFakeButtonEvent(display, 1, i % 2 ? False : True, 0);
        XSync(display, False);
        maximized =
            pumpUntil([&] { return (WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED) != 0; },
                      std::chrono::seconds(5));
    }
    EXPECT_TRUE(maximized) << "the double click did not reach the title bar";
    WinDestroyWindow(frame);
}

// A drag whose release comes before the program has seen the move (the press, the move and the
// release at once): the frame ends where the drag ended, and nothing follows the pointer after.
TEST_F(X11WmTest, AQuickDragEndsAtItsRelease) {
    HWND frame = makeFrame(100, 200, 400, 300);
    const SWP before = posOf(frame);
    const POINTL p = onTitle(frame);
    pointerTo(p.x, p.y);
    takeServerEvents();
    button1(true);
    pointerTo(p.x + 90, p.y - 40);
    button1(false);
    EXPECT_TRUE(pumpUntil(
        [&] { return posOf(frame).x == before.x + 90 && posOf(frame).y == before.y - 40; },
        std::chrono::seconds(10)))
        << "the frame is at " << posOf(frame).x << "," << posOf(frame).y;
    wanderAndExpectStill(frame, "after a quick drag");
    WinDestroyWindow(frame);
}

// Under a reparenting manager the window sits in the manager's frame: its own x and y are
// relative to that frame, and moving the frame sends the window no ConfigureNotify of its own.
// The layer must still know where the window is on the screen (menus are placed from it).
TEST_F(X11WmTest, PlaceFollowsTheManagersFrameInRootCoordinates) {
    HWND frame = makeFrame(100, 200, 400, 300);
    const ::Window w = x11->xWindowOf(frame);
    auto agrees = [&] {
        const SWP x = serverPlace(frame), s = posOf(frame);
        return s.x == x.x && s.y == x.y && s.cx == x.cx && s.cy == x.cy;
    };
    EXPECT_TRUE(pumpUntil(agrees, std::chrono::seconds(20)))
        << "the layer has the frame at " << posOf(frame).x << "," << posOf(frame).y
        << ", the server at " << serverPlace(frame).x << "," << serverPlace(frame).y;

    ::Window rootOut = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, w, &rootOut, &parent, &children, &count);
    if (children) XFree(children);
    if (parent == DefaultRootWindow(display)) GTEST_SKIP() << "the manager does not reparent";
    // The manager's frame moves (as the manager moves it when the user drags it).
    // A manager still settling the new window may put its frame back once: the move is repeated
    // until the server shows it.
    XWindowAttributes pa{};
    XGetWindowAttributes(display, parent, &pa);
    const LONG startX = serverPlace(frame).x;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool moved = false;
    while (!moved && std::chrono::steady_clock::now() < deadline) {
        XMoveWindow(display, parent, pa.x + 150, pa.y + 60);
        XSync(display, False);
        ASSERT_TRUE(managerCaughtUp()) << "the window manager did not answer";
        moved = serverPlace(frame).x != startX;
    }
    ASSERT_TRUE(moved) << "the server did not move the manager's frame";
    EXPECT_TRUE(pumpUntil(agrees, std::chrono::seconds(20)))
        << "the layer has the frame at " << posOf(frame).x << "," << posOf(frame).y
        << ", the server at " << serverPlace(frame).x << "," << serverPlace(frame).y;
    // A point of the client maps to where the server shows it.
    POINTL corner{0, 0};
    WinMapWindowPoints(frame, HWND_DESKTOP, &corner, 1);
    EXPECT_EQ(corner.x, serverPlace(frame).x);
    WinDestroyWindow(frame);
}

// A window the program opens while the user works in another of its windows opens in front and
// active: the manager must not take it for a stranger stealing the focus and put it behind.
TEST_F(X11WmTest, ANewWindowOpensInFrontAndActive) {
    HWND first = makeFrame(100, 200, 400, 300);
    clickAt(POINTL{200, 300});
    ASSERT_TRUE(pumpUntil([&] { return heard(WinWindowFromID(first, FID_CLIENT), WM_BUTTON1UP); }))
        << "the click in the first window never arrived";
    HWND second = makeFrame(150, 250, 400, 300);
    EXPECT_TRUE(pumpUntil([&] { return hasXFocus(second); }, std::chrono::seconds(10)))
        << "the manager kept the keyboard on the window before";
    EXPECT_TRUE(pumpUntil([&] { return rootIndex(second) > rootIndex(first); }))
        << "the new window opened behind";
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), second);
    WinDestroyWindow(second);
    WinDestroyWindow(first);
}

// A frame that opens while a message box asks (an experiment loaded meanwhile), and another frame
// clicked meanwhile, stand behind the box on the server as they do in the layer, and the box
// keeps the keyboard: the manager puts a window it maps, and one clicked, on top, and the
// program's order never reached it (the server refuses a restack of windows in the manager's
// frames, which are no siblings under the root). The window loaded had covered the question.
TEST_F(X11WmTest, FramesOpenedOrClickedWhileAMessageBoxAsksStayBehindIt) {
    HWND owner = makeFrame(100, 150, 500, 450);
    HWND other = makeFrame(700, 150, 400, 300);
    WinSetActiveWindow(HWND_DESKTOP, owner);
    const HWND otherClient = WinWindowFromID(other, FID_CLIENT);
    const std::vector<HWND> before = topLevelWindows();
    HWND opened = 0;
    kvwin::postCall(owner, [&] {
        const HWND box = windowOpenedSince(before);
        if (!box) {
            ADD_FAILURE() << "no message box opened, or more than one window";
            WinPostMsg(WinQueryActiveWindow(HWND_DESKTOP), WM_CLOSE, nullptr, nullptr);
            return;
        }
        EXPECT_TRUE(pumpUntil([&] { return viewable(box) && stackedAbove(box, owner); }));
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        HWND c = 0;
        opened = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Loaded", 0, 0, 0, &c);
        WinSetWindowPos(opened, HWND_TOP, 150, 200, 600, 400,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        EXPECT_TRUE(pumpUntil([&] { return viewable(opened) && wmState(opened) == NormalState; }));
        EXPECT_TRUE(managerDone(opened));
        EXPECT_TRUE(pumpUntil([&] { return stackedAbove(box, opened); }))
            << "the frame opened over the box";
        POINTL onOther{20, 20};
        WinMapWindowPoints(otherClient, HWND_DESKTOP, &onOther, 1);
        clickAt(onOther);
        EXPECT_TRUE(pumpUntil([&] { return heard(otherClient, WM_BUTTON1UP); }))
            << "the click on the other frame never arrived";
        EXPECT_TRUE(pumpUntil([&] {
            return stackedAbove(box, other) && WinQueryActiveWindow(HWND_DESKTOP) == box;
        })) << "the frame clicked came over the box: active "
            << WinQueryActiveWindow(HWND_DESKTOP) << " (box " << box << ")";
        WinPostMsg(box, WM_CLOSE, nullptr, nullptr);
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, WinWindowFromID(owner, FID_CLIENT), "Text", "Box", 0,
                            MB_OKCANCEL),
              ULONG{MBID_CANCEL});
    if (opened) WinDestroyWindow(opened);
    WinDestroyWindow(other);
    WinDestroyWindow(owner);
}

// The work of a dialog that went opens a new window, activated before it shows, while the
// manager hands the keyboard back to the window under the dialog: that report is older than the
// program's choice, and the new window shows in front and active.
TEST_F(X11WmTest, AWindowActivatedBeforeItShowsIsNotOvertakenByTheManagersFallback) {
    HWND main = makeFrame(100, 200, 500, 400);
    HWND dialog = makeFrame(200, 300, 200, 150);
    WinDestroyWindow(dialog);
    ASSERT_TRUE(pumpUntil([&] { return hasXFocus(main); }, std::chrono::seconds(10)));
    takeServerEvents();

    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND c = 0;
    HWND opened = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Opened", 0, 0, 0, &c);
    WinSetWindowPos(opened, HWND_TOP, 150, 250, 400, 300,
                    SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_ACTIVATE);
    // The manager focuses the window under the dialog again (as openbox does when the pointer
    // enters it) before the new window maps.
    XSetInputFocus(display, None, RevertToNone, CurrentTime);
    XSetInputFocus(display, x11->xWindowOf(main), RevertToParent, CurrentTime);
    XSync(display, False);
    takeServerEvents();
    WinShowWindow(opened, TRUE);
    EXPECT_TRUE(pumpUntil([&] { return hasXFocus(opened); }, std::chrono::seconds(10)))
        << "the keyboard stayed with the window under the dialog";
    // A late report of the server's would take the activation back by now.
    takeServerEvents();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), opened);
    EXPECT_GT(rootIndex(opened), rootIndex(main)) << "the new window opened behind";
    WinDestroyWindow(opened);
    WinDestroyWindow(main);
}

// The program activates one window and then, before the user does anything, another (a
// question's owner as the question before goes, then the next question); the manager carries out
// the first ask late, after the second window was reported focused. That report is the echo of
// an ask the program overtook: the second window stays active and takes the keyboard back.
TEST_F(X11WmTest, AManagersLateAnswerToAnOvertakenAskDoesNotActivateItsWindow) {
    HWND first = makeFrame(100, 200, 500, 400);
    HWND second = makeFrame(300, 300, 400, 300);
    ASSERT_TRUE(pumpUntil([&] { return hasXFocus(second); }, std::chrono::seconds(10)));
    WinSetActiveWindow(HWND_DESKTOP, first);
    WinSetActiveWindow(HWND_DESKTOP, second);
    ASSERT_TRUE(pumpUntil([&] { return hasXFocus(second); }, std::chrono::seconds(10)));
    takeServerEvents();
    // The late answer: the manager gives the first window the keyboard.
    XSetInputFocus(display, x11->xWindowOf(first), RevertToParent, CurrentTime);
    XSync(display, False);
    takeServerEvents();
    EXPECT_TRUE(pumpUntil([&] { return hasXFocus(second); }, std::chrono::seconds(10)))
        << "the keyboard stayed with the window the program had left";
    takeServerEvents();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), second);
    EXPECT_GT(rootIndex(second), rootIndex(first)) << "the left window came up in front";
    WinDestroyWindow(second);
    WinDestroyWindow(first);
}

// Clicks that switch between two frames side by side, each as soon as the one before took
// effect. The manager focuses the clicked frame before it lets the press through: that report
// comes while the program's ask for the frame clicked before is the latest, and looks like a
// late answer to an ask the program overtook. Each click activates its frame, and the keyboard
// never goes back to the frame left on the way.
TEST_F(X11WmTest, ClicksThatSwitchFramesActivateThemWithoutGoingBack) {
    HWND frames[2] = {makeFrame(60, 300, 400, 300), makeFrame(560, 300, 400, 300)};
    ::Window xws[2] = {x11->xWindowOf(frames[0]), x11->xWindowOf(frames[1])};
    for (::Window xw : xws) XSelectInput(display, xw, FocusChangeMask);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const int target = i % 2, left = 1 - target;
        XEvent ev{};
        takeServerEvents();
        XSync(display, False);
        while (XCheckMaskEvent(display, FocusChangeMask, &ev)) {
        }
        POINTL p{200, 150};
        WinMapWindowPoints(frames[target], HWND_DESKTOP, &p, 1);
        pointerTo(p.x, p.y);
        button1(true);
        button1(false);
        ASSERT_TRUE(pumpUntil([&] {
            return WinQueryActiveWindow(HWND_DESKTOP) == frames[target] &&
                   hasXFocus(frames[target]);
        })) << "the click did not activate its frame: active "
            << WinQueryActiveWindow(HWND_DESKTOP);
        // Whatever the program and the manager did on the way has reached the server.
        takeServerEvents();
        XSync(display, False);
        int back = 0;
        while (XCheckTypedWindowEvent(display, xws[left], FocusIn, &ev))
            if (ev.xfocus.detail < NotifyPointer) ++back;
        EXPECT_EQ(back, 0) << "the keyboard went back to the frame left";
    }
    WinDestroyWindow(frames[1]);
    WinDestroyWindow(frames[0]);
}

// A window shown and moved or sized at once, as a dialog placed after it shows or a window
// made the whole desktop's size: the manager, still placing it where it first showed, must not
// take it back there.
TEST_F(X11WmTest, APlaceGivenRightAfterShowingHolds) {
    const LONG cx = x11->desktopSize().cx, cy = x11->desktopSize().cy;
    for (int round = 0; round < 3; ++round) {
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        HWND c = 0;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Placed", 0, 0, 0, &c);
        WinSetWindowPos(frame, HWND_TOP, 40, 40, 300, 200,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        const bool whole = round == 1;
        const SWP want =
            whole ? SWP{0, 0, 0, cx, cy, 0, 0, 0, 0} : SWP{0, cx - 350, 30, 300, 200, 0, 0, 0, 0};
        WinSetWindowPos(frame, HWND_TOP, want.x, want.y, want.cx, want.cy,
                        SWP_MOVE | SWP_SIZE | SWP_ZORDER);
        ASSERT_TRUE(pumpUntil([&] { return viewable(frame) && wmState(frame) == NormalState; },
                              std::chrono::seconds(20)));
        // Every report of the manager's first placing has arrived.
        EXPECT_TRUE(managerDone(frame)) << "round " << round;
        const SWP now = posOf(frame);
        EXPECT_EQ(now.x, want.x) << "round " << round;
        EXPECT_EQ(now.y, want.y) << "round " << round;
        EXPECT_EQ(now.cx, want.cx) << "round " << round;
        EXPECT_EQ(now.cy, want.cy) << "round " << round;
        EXPECT_EQ(serverPlace(frame).x, want.x)
            << "round " << round << ": the server shows it elsewhere";
        WinDestroyWindow(frame);
    }
}

// A dialog centred over its owner as it shows (loaded at its template's place, shown, then moved
// by its placing, or moved before it shows), and one the manager still holds in its frame at the
// screen's corner when the program moves it: each stays where the program put it, on the server
// and in the layer, and its position hints name that place.
TEST_F(X11WmTest, ADialogCentredAsItShowsStaysWhereItWasPut) {
    HWND owner = makeFrame(100, 150, 800, 600);
    enum Round { MovedAfterShowing, MovedBeforeShowing, MovedWhileTheManagerHoldsIt };
    for (Round round : {MovedAfterShowing, MovedBeforeShowing, MovedWhileTheManagerHoldsIt}) {
        SCOPED_TRACE(round);
        HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, WinDefDlgProc, 0, DLG_PROMPT, nullptr);
        ASSERT_NE(dlg, 0u);
        SWP d = posOf(dlg);
        const SWP want{0, 100 + (800 - d.cx) / 2, 150 + (600 - d.cy) / 2, d.cx, d.cy, 0, 0, 0, 0};
        auto centre = [&] { WinSetWindowPos(dlg, 0, want.x, want.y, d.cx, d.cy, SWP_MOVE); };
        const ::Window xw = x11->xWindowOf(dlg);
        if (round == MovedBeforeShowing) centre();
        WinShowWindow(dlg, TRUE);
        if (round == MovedAfterShowing) centre();
        if (round == MovedWhileTheManagerHoldsIt) {
            ASSERT_TRUE(pumpUntil(
                [&] {
                    return viewable(dlg) && wmState(dlg) == NormalState &&
                           serverPlace(dlg).x == d.x && serverPlace(dlg).y == d.y;
                },
                std::chrono::seconds(20)));
            // The manager's frame at the corner of the screen, reported before the program
            // moves the dialog and heard by the layer only after it.
            ::Window rootOut = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            XQueryTree(display, xw, &rootOut, &parent, &children, &count);
            if (children) XFree(children);
            if (parent == rootOut) GTEST_SKIP() << "the manager does not reparent";
            // A manager still settling the window may put its frame back: the move is asked
            // again until the server shows it. The program's queue is not read meanwhile.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            bool moved = false;
            while (!moved && std::chrono::steady_clock::now() < deadline) {
                XMoveWindow(display, parent, 0, 0);
                XSync(display, False);
                ASSERT_TRUE(managerCaughtUp()) << "the window manager did not answer";
                moved = serverPlace(dlg).x != d.x;
            }
            ASSERT_TRUE(moved) << "the server did not move the manager's frame";
            for (int i = 0; i < 3; ++i) x11->sync();
            centre();
        }
        ASSERT_TRUE(pumpUntil([&] { return viewable(dlg) && wmState(dlg) == NormalState; },
                              std::chrono::seconds(20)));
        // Every report of the manager's first placing has arrived.
        EXPECT_TRUE(managerDone(dlg));
        const SWP now = posOf(dlg);
        EXPECT_EQ(now.x, want.x);
        EXPECT_EQ(now.y, want.y);
        const SWP shown = serverPlace(dlg);
        EXPECT_EQ(shown.x, want.x) << "the server shows it elsewhere";
        EXPECT_EQ(shown.y, want.y) << "the server shows it elsewhere";
        XSizeHints hints{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(display, xw, &hints, &supplied));
        EXPECT_TRUE(hints.flags & PPosition);
        EXPECT_EQ(hints.x, want.x);
        EXPECT_EQ(hints.y, screenCy - want.y - want.cy);
        WinDestroyWindow(dlg);
    }
    WinDestroyWindow(owner);
}

// Clicks on the window a modal dialog or message box blocks: the modal window stays in front on
// the server, keeps the keyboard and answers Esc; the blocked window's menu stays shut.
TEST_F(X11WmTest, AModalWindowStaysInFrontOfItsClickedOwnerAndAnswersEsc) {
    checkModalWindowsStayInFront();
}

// Under the manager too, a press on the vertical scroll bar of a frame behind another brings it
// forward with the keyboard, and the bar scrolls it a line.
TEST_F(X11WmTest, APressOnTheScrollBarOfAFrameBehindActivatesItAndScrolls) {
    HWND back = makeFrame(100, 100, 400, 300, FCF_VERTSCROLL | FCF_HORZSCROLL);
    HWND front = makeFrame(50, 200, 300, 300);
    checkScrollBarPressActivatesTheFrameBehind(back, front);
    WinDestroyWindow(front);
    WinDestroyWindow(back);
}

// Under the manager too: the caret after Enter at the end of a multi-line field, its thumb
// dragged, and the X clipboard both ways.
TEST_F(X11WmTest, AMultiLineFieldShowsItsCaretDragsItsThumbAndSharesTheClipboard) {
    HWND frame = makeFrame(100, 100, 400, 300);
    checkMultiLineFieldOnTheServer(frame);
    WinDestroyWindow(frame);
}

} // namespace
