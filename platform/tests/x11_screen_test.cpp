// What drawing outside WM_PAINT and loaded pointers look like on a real display (an Xvfb in CI);
// skipped without DISPLAY.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/gpilayer.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmlist.h"
#include "platform/pssurface.h"
#include "platform/tests/data/testres.h"
#include "platform/tests/x11_fixture.h"
#include "platform/winmgr.h"
#include "platform/winsurface.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace {

class X11ScreenTest : public wmtest::X11Test {
protected:
    static constexpr LONG kCx = 80, kCy = 40;
    HWND window = 0;

    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        window = makeWindow(HWND_DESKTOP, 0, 50, 60, kCx, kCy);
        paintAllIn(window, CLR_WHITE);
        WinShowWindow(window, TRUE);
        ASSERT_TRUE(pumpUntil([&] { return viewable(window); }));
        ASSERT_TRUE(pumpUntil([&] {
            x11->sync();
            return shown(40, 20) == 0xFFFFFFu;
        }));
    }

    // The pixel the server shows at window point x, y (lower-left origin).
    unsigned long shown(LONG x, LONG y) {
        XImage* img = XGetImage(display, x11->xWindowOf(window), static_cast<int>(x),
                                static_cast<int>(kCy - 1 - y), 1, 1, AllPlanes, ZPixmap);
        if (!img) return ~0ul;
        unsigned long px = XGetPixel(img, 0, 0) & 0xFFFFFF;
        XDestroyImage(img);
        return px;
    }

    // An inverted filled box from (x1, y1) to (x2, y2) inclusive.
    static void invertBox(HPS hps, LONG x1, LONG y1, LONG x2, LONG y2) {
        GpiSetMix(hps, FM_INVERT);
        POINTL from{x1, y1}, to{x2, y2};
        GpiMove(hps, &from);
        GpiBox(hps, DRO_FILL, &to, 0, 0);
    }
};

TEST_F(X11ScreenTest, InvertedDrawingOutsidePaintReachesTheScreen) {
    // A space from WinGetPS shows what it drew when released, with no WM_PAINT in between.
    HPS hps = WinGetPS(window);
    ASSERT_TRUE(hps);
    invertBox(hps, 10, 10, 29, 29);
    WinReleasePS(hps);
    x11->sync();
    EXPECT_EQ(shown(20, 20), 0x000000u) << "white inverted is black";
    EXPECT_EQ(shown(40, 20), 0xFFFFFFu);

    // A space kept for longer (a rubber band follows the pointer) shows when the thread goes
    // back to its queue; drawn again, the box is gone.
    HPS kept = WinGetPS(window);
    ASSERT_TRUE(kept);
    invertBox(kept, 40, 10, 59, 29);
    QMSG q{};
    WinPeekMsg(0, &q, 0, 0, 0, PM_NOREMOVE);
    x11->sync();
    EXPECT_EQ(shown(50, 20), 0x000000u);
    invertBox(kept, 40, 10, 59, 29);
    WinPeekMsg(0, &q, 0, 0, 0, PM_NOREMOVE);
    x11->sync();
    EXPECT_EQ(shown(50, 20), 0xFFFFFFu) << "erased by drawing it again";
    WinReleasePS(kept);

    // So does a space on the window's device context.
    HPS onContext = winCreateDCPs(WinOpenWindowDC(window));
    ASSERT_TRUE(onContext);
    invertBox(onContext, 60, 30, 69, 39);
    WinPeekMsg(0, &q, 0, 0, 0, PM_NOREMOVE);
    x11->sync();
    EXPECT_EQ(shown(65, 35), 0x000000u);
    winForgetPs(onContext);
    psDestroy(onContext);
}

TEST_F(X11ScreenTest, ALoadedPointerShowsItsImageAsTheCursor) {
    int event = 0, error = 0;
    if (!XFixesQueryExtension(display, &event, &error)) GTEST_SKIP() << "no XFIXES";
    HPOINTER pointer = WinLoadPointer(HWND_DESKTOP, 0, PTR_HAND);
    ASSERT_TRUE(pointer);
    cairo_surface_t* image = gpiBitmapSurface(kvwin::pointerImage(pointer));
    ASSERT_NE(image, nullptr);
    cairo_surface_flush(image);
    const int cx = cairo_image_surface_get_width(image), cy = cairo_image_surface_get_height(image);
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image));

    XWarpPointer(display, 0, x11->xWindowOf(window), 0, 0, 0, 0, 20, 20);
    XSync(display, False);
    auto cursor = [&] {
        x11->sync();
        XFixesCursorImage* c = XFixesGetCursorImage(display);
        std::vector<unsigned long> out;
        if (c) {
            out.push_back(c->width);
            out.push_back(c->height);
            out.push_back(c->xhot);
            out.push_back(c->yhot);
            out.push_back(c->width && c->height ? c->pixels[0] & 0xFFFFFFFFul : 0);
            XFree(c);
        }
        return out;
    };
    WinSetPointer(HWND_DESKTOP, pointer);
    std::vector<unsigned long> want{static_cast<unsigned long>(cx), static_cast<unsigned long>(cy),
                                    0, 0, row[0]};
    EXPECT_EQ(cursor(), want) << "the image's size, its top-left hot spot and its pixels";

    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    EXPECT_NE(cursor(), want) << "the system arrow again";
    WinSetPointer(HWND_DESKTOP, pointer);
    EXPECT_EQ(cursor(), want);

    // A window shown later shows it too.
    HWND later = makeWindow(HWND_DESKTOP, WS_VISIBLE, 300, 300, 60, 40);
    ASSERT_TRUE(pumpUntil([&] { return viewable(later); }));
    XWarpPointer(display, 0, x11->xWindowOf(later), 0, 0, 0, 0, 10, 10);
    XSync(display, False);
    EXPECT_EQ(cursor(), want);
    // Hidden, nothing of it shows.
    WinShowPointer(HWND_DESKTOP, FALSE);
    std::vector<unsigned long> hidden = cursor();
    ASSERT_EQ(hidden.size(), 5u);
    EXPECT_EQ(hidden[4] >> 24, 0u) << "a transparent pixel";
    WinShowPointer(HWND_DESKTOP, TRUE);
    EXPECT_EQ(cursor(), want);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    WinDestroyPointer(pointer);
}

} // namespace

namespace {

class X11KeysTest : public wmtest::X11Test {
protected:
    X11KeysTest() : X11Test(true) {}

    HWND frame = 0, bar = 0;

    // A frame with the test menu over a list box, active and holding the server's keyboard.
    void openFrame() {
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER;
        HWND client = 0;
        frame =
            WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, WC_LISTBOX, "Keys", 0, 0, MENU_MAIN, &client);
        ASSERT_NE(frame, 0u);
        WinSetWindowPos(frame, HWND_TOP, 100, 100, 300, 200,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        WinSetFocus(HWND_DESKTOP, client);
        ASSERT_TRUE(pumpUntil([&] { return viewable(frame); }));
        // The server gives the keyboard to the window the layer activated.
        ASSERT_TRUE(pumpUntil([&] { return hasXFocus(frame); }));
        bar = WinWindowFromID(frame, FID_MENU);
    }

    HWND pullDown(USHORT id) {
        MENUITEM item{};
        WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(static_cast<SHORT>(id), FALSE), &item);
        return item.hwndSubMenu;
    }

    // Fakes a key pressed and released, with Alt held around it when alt.
    void tap(KeySym sym, bool alt = false) {
        const KeyCode a = XKeysymToKeycode(display, XK_Alt_L), k = XKeysymToKeycode(display, sym);
        if (alt) XTestFakeKeyEvent(display, a, True, CurrentTime);
        XTestFakeKeyEvent(display, k, True, CurrentTime);
        XTestFakeKeyEvent(display, k, False, CurrentTime);
        if (alt) XTestFakeKeyEvent(display, a, False, CurrentTime);
        XSync(display, False);
    }

    // Waits until the layer has seen Alt go up again and handled what came before.
    void waitForAltUp() {
        EXPECT_TRUE(pumpUntil([] { return !(WinGetKeyState(HWND_DESKTOP, VK_ALT) & 0x8000); }));
        pumpMessages();
    }
};

TEST_F(X11KeysTest, AltAndAMnemonicOpenThePullDownOverAListBoxClient) {
    openFrame();
    HWND file = pullDown(IDM_FILE);
    ASSERT_TRUE(file);
    tap(XK_f, true);
    EXPECT_TRUE(pumpUntil([&] { return WinIsWindowVisible(file) != FALSE; }));
    // The release of Alt arrives after the pull-down opened: it stays open once it is handled.
    waitForAltUp();
    EXPECT_TRUE(WinIsWindowVisible(file));
    tap(XK_Escape);
    tap(XK_Escape);
    EXPECT_TRUE(pumpUntil([&] { return !WinIsWindowVisible(file); }));
    WinDestroyWindow(frame);
}

// Escape closes the pull-down and leaves the bar selected: Alt with another letter opens that
// letter's pull-down at the first press, and it stays open when Alt goes up.
TEST_F(X11KeysTest, AltAndAMnemonicOpenTheirPullDownAfterEscapeLeftTheBarSelected) {
    openFrame();
    HWND file = pullDown(IDM_FILE), window = pullDown(IDM_WINDOW);
    ASSERT_TRUE(file && window);
    tap(XK_f, true);
    EXPECT_TRUE(pumpUntil([&] { return WinIsWindowVisible(file) != FALSE; }));
    tap(XK_Escape);
    EXPECT_TRUE(pumpUntil([&] { return !WinIsWindowVisible(file); }));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)), IDM_FILE);
    tap(XK_w, true);
    EXPECT_TRUE(pumpUntil([&] { return WinIsWindowVisible(window) != FALSE; }));
    waitForAltUp();
    EXPECT_TRUE(WinIsWindowVisible(window)) << "open after Alt's release";
    EXPECT_TRUE(pumpUntil([&] { return viewable(window); }));
    WinDestroyWindow(frame);
}

} // namespace
