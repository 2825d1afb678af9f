#pragma once

// The fixture of the tests against a real display (an Xvfb in CI): the layer switches to the X11
// backend for the test and back to headless after it. Skipped without DISPLAY.
//
// Include Xlib's headers after this one (and after the layer's): its macros (None, Bool) clash
// with names in the layer's headers.

#include <chrono>
#include <functional>

#include "platform/tests/wm_recorder.h"
#include "platform/x11driver.h"

struct _XDisplay;

namespace wmtest {

class X11Test : public WmTest {
protected:
    // needsXTest: skip when the server cannot fake input.
    explicit X11Test(bool needsXTest = false) : needsXTest_(needsXTest) {}
    void SetUp() override;
    void TearDown() override;

    // Dispatches the queue until the condition holds, for at most twenty seconds (a loaded
    // machine may take seconds over a window's round trip through the server).
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Waits until the window manager, where one runs, has handled everything the server sent it
    // so far (the input the test faked, the program's requests), then until the layer has taken
    // every event the server sent it, and dispatches what that queued for this thread. Fails the
    // test when the manager does not answer within twenty seconds.
    void takeServerEvents();
    // Whether the server shows the window.
    bool viewable(HWND hwnd);
    // Whether the server's keyboard focus is on the window.
    bool hasXFocus(HWND hwnd);
    // Where the server has the window's X window (inside a manager's frame or not), in the
    // layer's coordinates (y up), once the layer's requests so far have reached it; all zero
    // when the window has no X window.
    SWP serverPlace(HWND hwnd);
    // The place among the root's children, bottom first, of the one that holds the window's X
    // window (a manager's frame around it, or the window itself); -1 when there is none.
    int rootIndex(HWND hwnd);
    // Whether the server stacks a's window above b's.
    bool stackedAbove(HWND a, HWND b);
    // Input faked through the server, at the layer's coordinates: the pointer moved to a point,
    // button 1 pressed or released, a click (the pointer moved, button 1 pressed and released).
    void pointerTo(LONG x, LONG y);
    void pointerTo(POINTL p) { pointerTo(p.x, p.y); }
    void button1(bool down);
    void clickAt(POINTL p);

    kvwin::X11Driver* x11 = nullptr;
    // A connection of the test's own, to read back and to fake input.
    _XDisplay* display = nullptr;
    LONG screenCy = 0;

    // Asks the window manager for the frame extents of a window of the test's own that it does
    // not manage (_NET_REQUEST_FRAME_EXTENTS), and waits for its answer: it handles what it is
    // sent in turn, so everything the server sent it before the question is handled by then.
    // True at once where no manager runs, or one that does not take the question; false when it
    // does not answer within the limit.
    bool managerCaughtUp(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    bool needsXTest_;
    unsigned long probe_ = 0; // the window of the question; made when first asked
};

} // namespace wmtest
