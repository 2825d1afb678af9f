// A window's first showing on a real display (an Xvfb in CI): the server maps it once its thread
// has painted it, at the place it has then; skipped without DISPLAY.

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/pmgpi.h"
#include "platform/tests/x11_fixture.h"
#include "platform/winmgr.h"

// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class X11FirstPaintTest : public wmtest::X11Test {
protected:
    // A red window shown from its creation at one place and moved and sized at once to another,
    // as a frame placed after it was made (the thread has not painted it).
    HWND showMoved() {
        HWND w = makeWindow(HWND_DESKTOP, 0, 20, 20, 60, 30);
        paintAllIn(w, CLR_RED);
        WinShowWindow(w, TRUE);
        WinSetWindowPos(w, 0, 100, 120, 200, 150, SWP_MOVE | SWP_SIZE);
        return w;
    }
    // From now on the display thread judges how long a window has waited for its paint by a
    // clock that moves only as the test moves it on: a stall of a loaded machine takes no time.
    void holdTheClock() {
        x11->setFirstPaintClock([this] {
            return std::chrono::steady_clock::time_point(
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::milliseconds(clockMs_.load())));
        });
    }
    // Moves the held clock on, once the display thread has taken what was asked before, and
    // waits until it has looked at the windows waiting for their paint at the new time.
    void advance(std::chrono::milliseconds time) {
        x11->sync();
        clockMs_ += time.count();
        x11->sync();
    }
    std::chrono::milliseconds heldTime() const { return std::chrono::milliseconds(clockMs_); }
    // The server's pixels of the window that are not red.
    int notRed(HWND w) {
        XImage* img = XGetImage(display, x11->xWindowOf(w), 0, 0, 200, 150, AllPlanes, ZPixmap);
        if (!img) return -1;
        int other = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if ((XGetPixel(img, x, y) & 0xFFFFFF) != 0xFF0000u) ++other;
        XDestroyImage(img);
        return other;
    }

private:
    std::atomic<long long> clockMs_{0};
};

TEST_F(X11FirstPaintTest, AWindowMapsOncePaintedAtThePlaceItHasThen) {
    holdTheClock();
    HWND w = showMoved();
    // Its thread takes no message for a while: nothing of it shows meanwhile, at no place.
    advance(std::chrono::milliseconds(900));
    if (viewable(w)) {
        const SWP s = serverPlace(w);
        ADD_FAILURE() << "mapped unpainted at " << s.x << "," << s.y << " " << s.cx << "x" << s.cy;
    }

    ASSERT_TRUE(pumpUntil([&] { return viewable(w); }));
    const SWP s = serverPlace(w);
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 120);
    EXPECT_EQ(s.cx, 200);
    EXPECT_EQ(s.cy, 150);
    EXPECT_EQ(notRed(w), 0);
    WinDestroyWindow(w);
    x11->sync();
}

// The display may lag behind the program: a window placed again and painted while the display
// was still busy with its first place maps at the new place.
TEST_F(X11FirstPaintTest, AWindowPlacedAgainWhileTheDisplayLagsMapsAtItsNewPlace) {
    HWND w = makeWindow(HWND_DESKTOP, 0, 20, 20, 60, 30);
    paintAllIn(w, CLR_RED);
    x11->sync(); // the X window exists on the server
    const ::Window xw = x11->xWindowOf(w);
    XSelectInput(display, xw, StructureNotifyMask);
    // With the server grabbed the display thread takes the showing, then waits in the round trip
    // of a clipboard question (which gives up on this side after a second) until the ungrab.
    XGrabServer(display);
    XSync(display, False);
    WinShowWindow(w, TRUE);
    x11->clipboardText();
    WinSetWindowPos(w, 0, 100, 120, 200, 150, SWP_MOVE | SWP_SIZE);
    WinUpdateWindow(w);
    XUngrabServer(display);
    XSync(display, False);

    // The size the window had when the server mapped it.
    int width = 0, height = 0;
    bool mapped = false;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !mapped && std::chrono::steady_clock::now() < end;) {
        while (!mapped && XPending(display)) {
            XEvent ev{};
            XNextEvent(display, &ev);
            if (ev.type == ConfigureNotify && ev.xconfigure.window == xw) {
                width = ev.xconfigure.width;
                height = ev.xconfigure.height;
            }
            mapped = ev.type == MapNotify && ev.xmap.window == xw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(mapped) << "the window never mapped";
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 150);
    WinDestroyWindow(w);
    x11->sync();
}

// A window whose thread paints it part by part, more slowly in all than a busy thread's window
// waits (a loaded machine), maps once every part is painted, never before.
TEST_F(X11FirstPaintTest, AWindowItsThreadPaintsSlowlyMapsOncePainted) {
    holdTheClock();
    HWND w = showMoved();
    std::vector<HWND> parts;
    for (LONG x = 0; x < 200; x += 50) {
        parts.push_back(makeWindow(w, WS_VISIBLE, x, 0, 50, 150));
        paintAllIn(parts.back(), CLR_RED);
    }
    parts.push_back(w); // the window itself last: its paint would take its children's along
    for (size_t i = 0; i < parts.size(); ++i) {
        // Its thread paints nothing for a while (less than a window whose thread paints none of
        // it waits): the window must not show.
        advance(std::chrono::milliseconds(600));
        ASSERT_FALSE(viewable(w)) << "mapped with " << parts.size() - i << " of " << parts.size()
                                  << " parts unpainted, " << heldTime().count() << " ms after";
        WinUpdateWindow(parts[i]);
    }
    ASSERT_TRUE(pumpUntil([&] { return viewable(w); }));
    EXPECT_EQ(serverPlace(w).cx, 200);
    EXPECT_EQ(notRed(w), 0);
    WinDestroyWindow(w);
    x11->sync();
}

// A window one part of which its thread paints again and again, while another waits unpainted
// (held back), still shows in the end: the steady painting keeps it off the screen for a while,
// not for ever.
TEST_F(X11FirstPaintTest, AWindowWithAPartThatNeverPaintsShowsInTheEnd) {
    holdTheClock();
    HWND w = showMoved();
    const HWND busy = makeWindow(w, WS_VISIBLE, 0, 0, 100, 150);
    paintAllIn(busy, CLR_RED);
    makeWindow(w, WS_VISIBLE, 100, 0, 100, 150); // never painted
    // The busy part waits a while, then is painted: the display thread sees the window painted
    // further every 600 ms.
    bool shown = false;
    while (!shown && heldTime() < std::chrono::minutes(1)) {
        WinInvalidateRect(busy, nullptr, FALSE);
        advance(std::chrono::milliseconds(300));
        WinUpdateWindow(busy);
        advance(std::chrono::milliseconds(300));
        shown = viewable(w);
    }
    EXPECT_TRUE(shown) << "a window with a part never painted stayed off the screen";
    EXPECT_GT(heldTime(), std::chrono::seconds(2))
        << "the steady painting did not keep it back longer than a window whose thread paints "
           "none of it";
    WinDestroyWindow(w);
    x11->sync();
}

// A window whose thread is busy elsewhere shows all the same, unpainted.
TEST_F(X11FirstPaintTest, AWindowWhoseThreadDoesNotPaintShowsAfterAWhile) {
    HWND w = showMoved();
    bool shown = false;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !shown && std::chrono::steady_clock::now() < end;) {
        shown = viewable(w);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(serverPlace(w).cx, 200);
    WinDestroyWindow(w);
    x11->sync();
}

} // namespace
