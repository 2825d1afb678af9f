// The X11 backend against a real display (an Xvfb in CI); skipped without DISPLAY.

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/tests/x11_fixture.h"
#include "platform/winmgr.h"

// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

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
};

TEST_F(WmX11Test, AWindowShowsWhatTheHeadlessRasterHolds) {
    HWND w = makeWindow(HWND_DESKTOP, 0, 50, 60, 80, 40);
    recorderBase = WinSubclassWindow(w, stripesProc);
    WinShowWindow(w, TRUE);
    WinSetWindowText(w, "Kalvor \xEE");
    pumpMessages();
    x11->sync();
    ::Window xw = x11->xWindowOf(w);
    ASSERT_NE(xw, 0u);

    // Placed with the y axis flipped: PM's y = 60 is 60 pixels above the screen's bottom edge.
    int rx = 0, ry = 0;
    ::Window child;
    XTranslateCoordinates(display, xw, DefaultRootWindow(display), 0, 0, &rx, &ry, &child);
    EXPECT_EQ(rx, 50);
    EXPECT_EQ(ry, x11->desktopSize().cy - 60 - 40);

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
    XTestFakeMotionEvent(display, -1, 50 + 30, x11->desktopSize().cy - 60 - 5, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    bool clicked = false;
    for (int i = 0; i < 200 && !clicked; ++i) {
        pumpMessages();
        for (const Received& r : received())
            if (r.hwnd == w && r.msg == WM_BUTTON1CLICK) {
                clicked = true;
                EXPECT_EQ(SHORT1FROMMP(r.mp1), 30);
                EXPECT_EQ(SHORT2FROMMP(r.mp1), 4);
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(clicked);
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
    SWP swp{};
    for (int i = 0; i < 200; ++i) {
        pumpMessages();
        WinQueryWindowPos(w, &swp);
        if (swp.cx == 80) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(swp.x, 200);
    EXPECT_EQ(swp.y, 300);
    EXPECT_EQ(swp.cx, 80);
    EXPECT_EQ(swp.cy, 50);
    XWindowAttributes a{};
    XGetWindowAttributes(display, x11->xWindowOf(menu), &a);
    EXPECT_TRUE(a.override_redirect);
}

} // namespace
