/*
 * Switches the windowing layer to a real X11 driver for each test and back to the headless driver
 * after it, and keeps a second Xlib connection of its own to read the server's state and fake
 * input. SetUp hands the opened driver to the layer and records the screen height that converts
 * between the layer's y-up coordinates and X's y-down ones. TearDown undoes this only when SetUp
 * got as far as taking the driver. The read-back helpers call x11->sync() first, so the driver's
 * requests have reached the server before this connection looks.
 */
#include "platform/tests/x11_fixture.h"

#include <cstdlib>
#include <thread>

#include "platform/winmgr.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace wmtest {

void X11Test::SetUp() {
    WmTest::SetUp();
    const char* d = std::getenv("DISPLAY");
    // Skipping here, before any driver is taken, leaves x11 null, so TearDown keeps the headless
    // backend.
    if (!d || !*d) GTEST_SKIP() << "no display";
    auto x = kvwin::X11Driver::open(d);
    if (!x) GTEST_SKIP() << "cannot open the display";
    // The raw pointer is taken before ownership moves into the layer; it stays usable until
    // TearDown replaces the driver.
    x11 = x.get();
    kvwin::setDriver(std::move(x));
    kvwin::desktopResized(x11->desktopSize());
    // Every conversion between the layer's y-up points and X's y-down ones uses this height.
    screenCy = x11->desktopSize().cy;
    display = XOpenDisplay(d);
    ASSERT_NE(display, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    // A skip here comes after the driver and the display are set up, so TearDown still restores
    // the headless driver and closes the display.
    if (needsXTest_ && !XTestQueryExtension(display, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTEST";
}

void X11Test::TearDown() {
    WmTest::TearDown();
    if (!x11) return; // skipped: the headless backend stayed
    probe_ = 0;       // closed with the connection
    // The X11 driver is replaced before the test's own connection closes, and the layer is told
    // the headless desktop's size again.
    kvwin::setDriver(std::make_unique<kvwin::HeadlessDriver>());
    kvwin::desktopResized(SIZEL{1024, 768});
    if (display) XCloseDisplay(display);
    x11 = nullptr;
    display = nullptr;
}

bool X11Test::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // The condition is checked only after a pump, and the loop sleeps 10 ms between rounds; with a
    // zero limit it never pumps and returns false.
    for (auto end = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < end;) {
        pumpMessages();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void X11Test::takeServerEvents() {
    // EXPECT rather than ASSERT, so the round trips below still run when the manager is slow.
    EXPECT_TRUE(managerCaughtUp()) << "the window manager did not answer within twenty seconds";
    // The first round trip brings what the server sent so far into the display thread's hands;
    // the display thread turns it into input before it takes the second one.
    x11->sync();
    x11->sync();
    // Dispatches what the display thread queued for this thread from those events.
    pumpMessages();
}

bool X11Test::viewable(HWND hwnd) {
    x11->sync();
    XWindowAttributes a{};
    ::Window xw = x11->xWindowOf(hwnd);
    // A window with no X window (0) is never viewable; IsViewable also needs every ancestor, such
    // as a manager's frame, mapped.
    return xw && XGetWindowAttributes(display, xw, &a) && a.map_state == IsViewable;
}

bool X11Test::hasXFocus(HWND hwnd) {
    x11->sync();
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The focus != 0 check keeps a window with no X window from matching a focus of None.
    return focus != 0 && focus == x11->xWindowOf(hwnd);
}

SWP X11Test::serverPlace(HWND hwnd) {
    x11->sync();
    SWP s{};
    const ::Window xw = x11->xWindowOf(hwnd);
    XWindowAttributes a{};
    if (!xw || !XGetWindowAttributes(display, xw, &a)) return s;
    int x = 0, y = 0;
    ::Window child = 0;
    // Translating the X window's origin to the root includes any offset of a manager's frame
    // around it.
    XTranslateCoordinates(display, xw, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    s.x = x;
    // Flips to y-up from the bottom edge: with screenCy 768, an X top of 100 and a height of 300,
    // y is 768 - 100 - 300 = 368.
    s.y = screenCy - y - a.height;
    s.cx = a.width;
    s.cy = a.height;
    return s;
}

bool X11Test::managerCaughtUp(std::chrono::milliseconds limit) {
    const ::Window root = DefaultRootWindow(display);
    XWindowAttributes a{};
    XGetWindowAttributes(display, root, &a);
    // No client holds SubstructureRedirect on the root, so no manager runs and there is nothing to
    // wait for.
    if (!(a.all_event_masks & SubstructureRedirectMask)) return true;
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool takes = false;
    // Reads up to 4096 atoms of _NET_SUPPORTED; only a manager that lists the request is asked.
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data) {
        for (unsigned long i = 0; i < count; ++i)
            if (reinterpret_cast<Atom*>(data)[i] == request) takes = true;
        XFree(data);
    }
    if (!takes) return true;
    if (!probe_) {
        // A 1x1 window that is never mapped; the manager answers by setting _NET_FRAME_EXTENTS on
        // it.
        probe_ = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, probe_, PropertyChangeMask);
    }
    XEvent ev{};
    // Property notices left from an earlier question are drained, so they are not taken for this
    // answer.
    XSync(display, False);
    while (XCheckWindowEvent(display, probe_, PropertyChangeMask, &ev)) {
    }
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = probe_;
    ask.xclient.message_type = request;
    ask.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
    XSync(display, False);
    for (auto end = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < end;) {
        // Other property changes on the probe are dropped; only the extents property ends the
        // wait, polled every 2 ms.
        while (XCheckWindowEvent(display, probe_, PropertyChangeMask, &ev))
            if (ev.xproperty.atom == extents) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

int X11Test::rootIndex(HWND hwnd) {
    x11->sync();
    ::Window xw = x11->xWindowOf(hwnd);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Climbs parents up to the root's child; the guard stops after 16 levels.
    for (int guard = 0; xw && guard < 16; ++guard) {
        if (!XQueryTree(display, xw, &root, &parent, &children, &count)) return -1;
        if (children) XFree(children);
        if (parent == root) break;
        xw = parent;
    }
    int index = -1;
    // XQueryTree lists the root's children bottom first, so the matching position is the stacking
    // place.
    if (xw && XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == xw) index = static_cast<int>(i);
        if (children) XFree(children);
    }
    return index;
}

bool X11Test::stackedAbove(HWND a, HWND b) {
    const int below = rootIndex(b);
    // A -1 for either window gives false; the two queries are separate round trips.
    return below >= 0 && rootIndex(a) > below;
}

void X11Test::pointerTo(LONG x, LONG y) {
    // Pixel rows flip with one less than the height: with screenCy 768, layer y 0 is X row 767.
    XTestFakeMotionEvent(display, -1, static_cast<int>(x), static_cast<int>(screenCy - 1 - y),
                         CurrentTime);
    XSync(display, False);
}

void X11Test::button1(bool down) {
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    // XSync makes the faked event reach the server before the caller goes on.
    XSync(display, False);
}

void X11Test::clickAt(POINTL p) {
    pointerTo(p);
    button1(true);
    button1(false);
}

} // namespace wmtest
