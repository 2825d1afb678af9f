// The X11 backend against a real display (an Xvfb in CI); skipped without DISPLAY.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <cairo.h>

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/pssurface.h"
#include "platform/tests/data/testres.h"
#include "platform/tests/x11_fixture.h"
#include "platform/tests/x11_proxy.h"
#include "platform/winmgr.h"
#include "platform/winsurface.h"

// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/tests/x11keys.h"

namespace {

PFNWP recorderBase = nullptr;

// A recorder that paints a white window with a red bottom strip and a dark blue left strip.
MRESULT stripesProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r{};
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        RECTL lower{0, 0, 80, 10};
        RECTL left{0, 10, 20, 40};
        WinFillRect(hps, &r, -2);
        WinFillRect(hps, &lower, 2);
        WinFillRect(hps, &left, 9);
        WinEndPaint(hps);
        return nullptr;
    }
    return recorderBase(hwnd, msg, mp1, mp2);
}

class WmX11Test : public X11Test {
protected:
    WmX11Test() : X11Test(true) {}
    void TearDown() override {
        // The layer's connection closes with a round trip: nothing may wait in the proxy then.
        if (proxy) {
            proxy->holdAfter(0);
            proxy->letGo();
        }
        X11Test::TearDown();
    }

    // The layer reads the server through a proxy that can hold back what the server sends after
    // an event, as a loaded machine delivers it: late. Skips where that cannot be done.
    void throughProxy() {
        proxy = std::make_unique<X11Proxy>(std::getenv("DISPLAY"));
        if (proxy->name().empty()) GTEST_SKIP() << "the display cannot be reached through a proxy";
        auto viaProxy = kvwin::X11Driver::open(proxy->name().c_str());
        ASSERT_TRUE(viaProxy) << "cannot open the display through the proxy";
        x11 = viaProxy.get();
        kvwin::setDriver(std::move(viaProxy));
    }

    // Outlives the layer's connection through it, which TearDown closes.
    std::unique_ptr<X11Proxy> proxy;
};

TEST_F(WmX11Test, AWindowShowsWhatTheHeadlessRasterHolds) {
    HWND w = makeWindow(HWND_DESKTOP, 0, 50, 60, 80, 40);
    recorderBase = WinSubclassWindow(w, stripesProc);
    WinShowWindow(w, TRUE);
    WinSetWindowText(w, "Kalvor \xEE");
    ASSERT_TRUE(pumpUntil([&] { return viewable(w); })) << "the window never showed";
    ::Window xw = x11->xWindowOf(w);
    ASSERT_NE(xw, 0u);

    // Placed with the y axis flipped: PM's y = 60 is 60 pixels above the screen's bottom edge.
    const SWP shown = serverPlace(w);
    EXPECT_EQ(shown.x, 50);
    EXPECT_EQ(shown.y, 60);

    std::vector<ULONG> expected;
    LONG cx = 0, cy = 0;
    ASSERT_TRUE(kvwin::windowImage(w, expected, cx, cy));
    XImage* img = XGetImage(display, xw, 0, 0, 80, 40, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            if ((XGetPixel(img, x, y) & 0xFFFFFF) != expected[static_cast<size_t>(y * 80 + x)])
                ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(XGetPixel(img, 5, 39) & 0xFFFFFF, 0xFF0000u) << "the bottom row is red";
    EXPECT_EQ(XGetPixel(img, 5, 0) & 0xFFFFFF, 0x000080u);
    XDestroyImage(img);

    // A click through the X server arrives with PM coordinates.
    clearReceived();
    WinSetFocus(HWND_DESKTOP, w);
    clickAt(POINTL{50 + 30, 60 + 4});
    Received click{};
    EXPECT_TRUE(pumpUntil([&] {
        for (const Received& r : received())
            if (r.hwnd == w && r.msg == WM_BUTTON1CLICK) click = r;
        return click.hwnd != 0;
    })) << "the click never arrived";
    EXPECT_EQ(SHORT1FROMMP(click.mp1), 30);
    EXPECT_EQ(SHORT2FROMMP(click.mp1), 4);
    WinDestroyWindow(w);
    x11->sync();
}

} // namespace

namespace {

TEST_F(WmX11Test, ClipboardTextTravelsBetweenClients) {
    auto other = kvwin::X11Driver::open(std::getenv("DISPLAY"));
    ASSERT_TRUE(other);
    x11->setClipboardText("k = 1.5 \xC2\xB5s");
    x11->sync(); // the other client asks the server, which must know the owner by then
    EXPECT_EQ(other->clipboardText(), "k = 1.5 \xC2\xB5s");
    other->setClipboardText("from the other side");
    other->sync();
    EXPECT_EQ(x11->clipboardText(), "from the other side");
}

} // namespace

namespace {

TEST_F(WmX11Test, TheHostMovingAWindowMovesItInTheLayer) {
    HWND w = makeWindow(HWND_DESKTOP, WS_VISIBLE, 10, 10, 60, 30);
    HWND menu = makeWindow(HWND_DESKTOP, 0, 100, 100, 40, 40);
    x11->topLevelIsPopup(menu, true);
    pumpMessages();
    x11->sync();
    ::Window xw = x11->xWindowOf(w);
    LONG screenCy = x11->desktopSize().cy;
    XMoveResizeWindow(display, xw, 200, screenCy - 300 - 50, 80, 50);
    XSync(display, False);
    EXPECT_TRUE(pumpUntil([&] { return posOf(w).cx == 80; })) << "the layer never heard the move";
    const SWP swp = posOf(w);
    EXPECT_EQ(swp.x, 200);
    EXPECT_EQ(swp.y, 300);
    EXPECT_EQ(swp.cx, 80);
    EXPECT_EQ(swp.cy, 50);
    XWindowAttributes a{};
    XGetWindowAttributes(display, x11->xWindowOf(menu), &a);
    EXPECT_TRUE(a.override_redirect);
}

} // namespace

namespace {

// A held key is a press, repeats with KC_PREVDOWN and a release, however late the server's event
// after a repeat's release reaches the program: the layer must not take such a release for the
// key going up.
TEST_F(WmX11Test, AHeldKeyRepeatsWithPrevDownAndTheWheelScrolls) {
    throughProxy();
    if (IsSkipped() || HasFatalFailure()) return;
    HWND w = makeWindow(HWND_DESKTOP, WS_VISIBLE, 40, 40, 120, 80);
    ASSERT_TRUE(pumpUntil([&] { return viewable(w); }));
    WinSetFocus(HWND_DESKTOP, w);
    pumpMessages();
    x11->sync();
    clearReceived();
    auto count = [&](USHORT flag) {
        int n = 0;
        for (const Received& r : received())
            if (r.hwnd == w && r.msg == WM_CHAR && SHORT1FROMMP(r.mp2) == 'a' &&
                (SHORT1FROMMP(r.mp1) & flag))
                ++n;
        return n;
    };
    // Held down, the key repeats through the server (quickly, for the test's sake). Whatever the
    // server sends after a key's release waits until the layer has handled the release.
    unsigned delay = 0, interval = 0;
    XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval);
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 40, 20);
    proxy->holdAfter(KeyRelease);
    const KeyCode a = XKeysymToKeycode(display, XK_a);
    XTestFakeKeyEvent(display, a, True, CurrentTime);
    XFlush(display);
    EXPECT_TRUE(pumpUntil([&] { return count(KC_PREVDOWN) >= 3 || count(KC_KEYUP) > 0; }))
        << "the server never repeated the held key";
    // The held key went up only in the layer's eyes: its next repeat still shows how.
    proxy->holdAfter(0);
    proxy->letGo();
    const int upsBefore = count(KC_KEYUP);
    XTestFakeKeyEvent(display, a, False, CurrentTime);
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delay, interval);
    XFlush(display);
    EXPECT_TRUE(pumpUntil([&] { return count(KC_KEYUP) > upsBefore; })) << "the release never came";
    std::vector<USHORT> flags;
    for (const Received& r : received())
        if (r.hwnd == w && r.msg == WM_CHAR && SHORT1FROMMP(r.mp2) == 'a') {
            EXPECT_EQ(CHAR3FROMMP(r.mp1), 1);
            flags.push_back(SHORT1FROMMP(r.mp1) & (KC_PREVDOWN | KC_KEYUP));
        }
    ASSERT_GE(flags.size(), 3u) << "a press, repeats, a release";
    EXPECT_EQ(flags.front(), 0);
    for (size_t i = 1; i + 1 < flags.size(); ++i) EXPECT_EQ(flags[i], KC_PREVDOWN) << i;
    EXPECT_EQ(flags.back(), KC_KEYUP);

    // The wheel (buttons 4 and 5) over a window without scroll bars scrolls it a line.
    clearReceived();
    XTestFakeMotionEvent(display, -1, 40 + 60, screenCy - 40 - 40, CurrentTime);
    for (unsigned button : {4u, 5u}) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    XFlush(display);
    std::vector<USHORT> commands;
    EXPECT_TRUE(pumpUntil([&] {
        commands.clear();
        for (const Received& r : received())
            if (r.hwnd == w && r.msg == WM_VSCROLL) commands.push_back(SHORT2FROMMP(r.mp2));
        return commands.size() >= 2;
    }));
    EXPECT_EQ(commands, (std::vector<USHORT>{SB_LINEUP, SB_LINEDOWN}));
    for (const Received& r : received())
        EXPECT_TRUE(r.msg != WM_BUTTON1DOWN && r.msg != WM_BUTTON2DOWN && r.msg != WM_BUTTON3DOWN)
            << "the wheel is no button";
}

} // namespace

namespace {

// A press activates a frame behind while a focus report older than that activation waits to be
// read: a manager's late answer to an earlier ask for the front frame, which the layer reads only
// after it took the press (it was busy with a round trip meanwhile). The old report must not take
// the activation back.
TEST_F(WmX11Test, AFocusReportReadAfterAPressActivatedAFrameLeavesThatFrameActive) {
    throughProxy();
    if (IsSkipped() || HasFatalFailure()) return;
    auto frame = [](LONG x) {
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
        HWND client = 0;
        HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Frame", 0, 0, 0, &client);
        WinSetWindowPos(f, HWND_TOP, x, 300, 240, 160,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        return f;
    };
    HWND back = frame(100), front = frame(400);
    ASSERT_TRUE(pumpUntil([&] {
        return viewable(back) && viewable(front) && hasXFocus(front) &&
               WinQueryActiveWindow(HWND_DESKTOP) == front;
    }));
    // In the order the layer reads them: a press and release on the frame behind, a change of the
    // root's properties that the layer reads back (a round trip, whose answer waits), and the
    // focus report for the front frame.
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    constexpr int kGetProperty = 20; // X_GetProperty (Xproto.h's BOOL clashes with the layer's)
    proxy->holdAfter(PropertyNotify);
    XTestFakeMotionEvent(display, -1, 100 + 120, screenCy - 1 - (300 + 60), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XChangeProperty(display, DefaultRootWindow(display), supported, XA_ATOM, 32, PropModeReplace,
                    nullptr, 0);
    XSetInputFocus(display, None, RevertToNone, CurrentTime);
    XSetInputFocus(display, x11->xWindowOf(front), RevertToParent, CurrentTime);
    XSync(display, False);
    bool waiting = false;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !waiting && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(5)))
        waiting = proxy->requestedWhileHolding(kGetProperty);
    EXPECT_TRUE(waiting) << "the layer never read the properties back";
    // Meanwhile the layer takes the press.
    EXPECT_TRUE(pumpUntil([&] { return WinQueryActiveWindow(HWND_DESKTOP) == back; }))
        << "the press did not activate the frame behind";
    proxy->holdAfter(0);
    proxy->letGo();
    EXPECT_TRUE(pumpUntil([&] { return hasXFocus(back); }))
        << "the frame pressed on never got the keyboard";
    // Whatever the layer read before it asked for that frame has been handled by now.
    x11->sync();
    pumpMessages();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), back)
        << "the older report activated the front frame (" << front << ") again";
    EXPECT_TRUE(hasXFocus(back));
    XDeleteProperty(display, DefaultRootWindow(display), supported);
    XSync(display, False);
    WinDestroyWindow(front);
    WinDestroyWindow(back);
}

} // namespace

namespace {

// Paints nothing: what its surface holds is left as it is.
MRESULT quietProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        WinEndPaint(WinBeginPaint(hwnd, 0, nullptr));
        return nullptr;
    }
    return recorderBase(hwnd, msg, mp1, mp2);
}

TEST_F(WmX11Test, OnlyTheDamagedPartReachesTheScreen) {
    HWND w = makeWindow(HWND_DESKTOP, 0, 50, 60, 80, 40);
    recorderBase = WinSubclassWindow(w, quietProc);
    WinShowWindow(w, TRUE);
    ASSERT_TRUE(pumpUntil([&] { return viewable(w); }));
    ::Window xw = x11->xWindowOf(w);
    auto shown = [&](int x, int y) { // X coordinates: y down from the top edge
        XImage* img = XGetImage(display, xw, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img) return ~0ul;
        unsigned long px = XGetPixel(img, 0, 0) & 0xFFFFFF;
        XDestroyImage(img);
        return px;
    };
    // Whatever the mapping exposes has been shown before the test draws.
    ASSERT_TRUE(pumpUntil([&] {
        x11->sync();
        return shown(40, 20) == 0xFFFFFFu;
    }));
    // The surface turns green behind the layer's back: nothing shows by itself.
    HPS hps = winCreateDCPs(WinOpenWindowDC(w));
    ASSERT_TRUE(hps);
    PsTarget target;
    ASSERT_TRUE(winPsTarget(hps, &target));
    {
        std::lock_guard<std::recursive_mutex> g(*target.lock);
        cairo_t* cr = cairo_create(target.surface);
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_rectangle(cr, target.origin.x, target.surfaceHeight - target.origin.y - 40, 80, 40);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_mark_dirty(target.surface);
    }
    winForgetPs(hps);
    psDestroy(hps);
    // A paint of a part shows that part alone.
    RECTL part{30, 20, 40, 30};
    WinInvalidateRect(w, &part, FALSE);
    EXPECT_TRUE(pumpUntil([&] {
        x11->sync();
        return shown(35, 40 - 25) == 0x00FF00u;
    }));
    EXPECT_EQ(shown(30, 40 - 30), 0x00FF00u) << "the part's upper-left pixel";
    EXPECT_EQ(shown(39, 40 - 21), 0x00FF00u) << "its lower-right pixel";
    for (auto [x, y] : {std::pair{29, 15}, {40, 15}, {35, 9}, {35, 20}, {5, 35}})
        EXPECT_EQ(shown(x, y), 0xFFFFFFu) << x << "," << y << " is not damaged";
}

} // namespace

namespace {

// A property of an X window as bytes (format 8) or 32-bit items (format 32, as longs).
std::vector<long> property32(Display* d, ::Window w, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        if (format == 32)
            out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
    }
    return out;
}

TEST_F(WmX11Test, TopLevelWindowsCarryTheirTitleOwnerAndNoDecorations) {
    HWND owner = makeWindow(HWND_DESKTOP, WS_VISIBLE, 10, 10, 60, 40);
    pumpMessages();
    x11->sync();
    HWND owned = makeWindow(HWND_DESKTOP, 0, 100, 10, 60, 40, owner);
    WinSetWindowText(owned, "k \xEE 1");
    WinShowWindow(owned, TRUE);
    ASSERT_TRUE(pumpUntil([&] { return viewable(owned); }));
    ::Window xw = x11->xWindowOf(owned);

    // The title, in UTF-8 (0xEE is the code page's epsilon), is what the switch list shows.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, xw, XInternAtom(display, "_NET_WM_NAME", False), 0, 64,
                                 False, XInternAtom(display, "UTF8_STRING", False), &type, &format,
                                 &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "k \xCE\xB5 1");
    XFree(data);

    // A Linux file name in a title is UTF-8 already: it reaches the manager as it is, in
    // _NET_WM_NAME and in WM_NAME (Latin-1 where that suffices, else compound text).
    for (const std::string title :
         {"Plot: units_\xC2\xB5\xC2\xB0.expm", "Plot: \xE2\x82\xAC.expm"}) {
        WinSetWindowText(owned, title.c_str());
        x11->sync();
        data = nullptr;
        ASSERT_EQ(XGetWindowProperty(display, xw, XInternAtom(display, "_NET_WM_NAME", False), 0,
                                     64, False, XInternAtom(display, "UTF8_STRING", False), &type,
                                     &format, &count, &after, &data),
                  Success);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), title);
        XFree(data);
        XTextProperty wmName{};
        ASSERT_TRUE(XGetWMName(display, xw, &wmName));
        char** list = nullptr;
        int listCount = 0;
        ASSERT_GE(Xutf8TextPropertyToTextList(display, &wmName, &list, &listCount), Success);
        ASSERT_EQ(listCount, 1);
        EXPECT_EQ(std::string(list[0]), title);
        XFreeStringList(list);
        XFree(wmName.value);
    }

    ::Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(display, xw, &transientFor));
    EXPECT_EQ(transientFor, x11->xWindowOf(owner));

    std::vector<long> hints = property32(display, xw, "_MOTIF_WM_HINTS");
    ASSERT_GE(hints.size(), 3u);
    EXPECT_TRUE(hints[0] & 2) << "decorations are given";
    EXPECT_EQ(hints[2], 0) << "and there are none";
}

// Task bars and managers group and recognise the program's windows by their class: frames,
// dialogs, message boxes and the menus' own top-level windows all carry it.
TEST_F(WmX11Test, EveryTopLevelWindowCarriesTheProgramsClass) {
    auto classOf = [&](HWND hwnd) {
        x11->sync();
        const ::Window xw = x11->xWindowOf(hwnd);
        XClassHint hint{};
        if (!xw || !XGetClassHint(display, xw, &hint)) return std::string("none");
        std::string out = std::string(hint.res_name) + " " + hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
        return out;
    };
    const std::string program = "kalvor Kalvor";
    HWND client = 0;
    HWND frame = makeMenuFrame("Frame", 80, 120, 500, 400, &client);
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(pumpUntil([&] { return viewable(frame); }));
    EXPECT_EQ(classOf(frame), program) << "frame";

    MENUITEM file{};
    WinSendMsg(WinWindowFromID(frame, FID_MENU), MM_QUERYITEM, MPFROM2SHORT(IDM_FILE, FALSE),
               &file);
    ASSERT_TRUE(file.hwndSubMenu);
    EXPECT_EQ(classOf(file.hwndSubMenu), program) << "pull-down";

    HWND dlg = WinLoadDlg(HWND_DESKTOP, client, WinDefDlgProc, 0, DLG_PROMPT, nullptr);
    ASSERT_NE(dlg, 0u);
    WinShowWindow(dlg, TRUE);
    ASSERT_TRUE(pumpUntil([&] { return viewable(dlg); }));
    EXPECT_EQ(classOf(dlg), program) << "dialog";
    WinDestroyWindow(dlg);

    // The box is read while its modal loop runs, then closed.
    std::string boxClass;
    const std::vector<HWND> before = topLevelWindows();
    kvwin::postCall(frame, [&] {
        const HWND box = windowOpenedSince(before);
        if (!box) {
            ADD_FAILURE() << "no message box opened";
            WinPostMsg(0, WM_QUIT, nullptr, nullptr); // ends the box's loop all the same
            return;
        }
        EXPECT_TRUE(pumpUntil([&] { return viewable(box); })) << "the message box never showed";
        boxClass = classOf(box);
        WinPostMsg(box, WM_CLOSE, nullptr, nullptr);
    });
    WinMessageBox(HWND_DESKTOP, client, "Text", "Box", 0, MB_OKCANCEL);
    EXPECT_EQ(boxClass, program) << "message box";
    WinDestroyWindow(frame);
    x11->sync();
}

TEST_F(WmX11Test, TheDragButtonDragsAWindowOfAnotherThread) {
    // The window lives on a thread of its own: its input goes to that thread's queue.
    std::atomic<HWND> w{0};
    HMQ hmq = 0;
    std::thread owner([&] {
        HAB hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        w = makeWindow(HWND_DESKTOP, WS_VISIBLE, 200, 200, 100, 100);
        QMSG q{};
        while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
        WinDestroyWindow(w);
        WinDestroyMsgQueue(hmq);
    });
    ASSERT_TRUE(pumpUntil([&] { return w && viewable(w); }));
    const ULONG interesting[] = {WM_BUTTON2DOWN, WM_BEGINDRAG,    WM_BUTTON2UP,
                                 WM_ENDDRAG,     WM_BUTTON2CLICK, WM_CONTEXTMENU,
                                 WM_BUTTON3DOWN, WM_BUTTON3UP,    WM_BUTTON3CLICK};
    auto seen = [&] {
        std::vector<ULONG> out;
        for (const Received& r : received())
            if (r.hwnd == w && std::find(std::begin(interesting), std::end(interesting), r.msg) !=
                                   std::end(interesting))
                out.push_back(r.msg);
        return out;
    };
    clearReceived();
    // X button 3, moved while down: a drag. Then X button 2 clicked: PM's button 3.
    const int x = 250, y = screenCy - 1 - 250;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 3, True, CurrentTime);
    XTestFakeMotionEvent(display, -1, x + 20, y, CurrentTime);
    XTestFakeButtonEvent(display, 3, False, CurrentTime);
    XTestFakeButtonEvent(display, 2, True, CurrentTime);
    XTestFakeButtonEvent(display, 2, False, CurrentTime);
    XFlush(display);
    const std::vector<ULONG> expected = {WM_BUTTON2DOWN, WM_BEGINDRAG, WM_BUTTON2UP,   WM_ENDDRAG,
                                         WM_BUTTON3DOWN, WM_BUTTON3UP, WM_BUTTON3CLICK};
    EXPECT_TRUE(pumpUntil([&] { return seen().size() >= expected.size(); }));
    std::vector<std::string> got, want;
    for (ULONG m : seen()) got.push_back(messageName(m));
    for (ULONG m : expected) want.push_back(messageName(m));
    EXPECT_EQ(got, want);
    WinPostQueueMsg(hmq, WM_QUIT, nullptr, nullptr);
    owner.join();
}

} // namespace

namespace {

// The keyboard's Menu key and Shift+F10, typed on the server, ask the focus window for its pop-up
// menu from the keyboard.
TEST_F(WmX11Test, TheMenuKeyAndShiftF10AskForThePopUpMenu) {
    if (!XKeysymToKeycode(display, XK_Menu))
        GTEST_SKIP() << "the server's keyboard has no Menu key";
    HWND w = makeWindow(HWND_DESKTOP, WS_VISIBLE, 40, 40, 120, 80);
    WinSetFocus(HWND_DESKTOP, w);
    ASSERT_TRUE(pumpUntil([&] { return viewable(w) && hasXFocus(w); }));
    clearReceived();
    typeOnServer(display, XK_Menu);
    typeOnServer(display, XK_F10, XK_Shift_L);
    const auto asked = [&] {
        int n = 0;
        for (const Received& r : received())
            if (r.hwnd == w && r.msg == WM_CONTEXTMENU && SHORT2FROMMP(r.mp2)) ++n;
        return n;
    };
    EXPECT_TRUE(pumpUntil([&] { return asked() == 2; })) << asked() << " of 2 asked";
}

} // namespace
