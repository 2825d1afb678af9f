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
    // Whether the server shows the window.
    bool viewable(HWND hwnd);
    // Whether the server's keyboard focus is on the window.
    bool hasXFocus(HWND hwnd);

    kvwin::X11Driver* x11 = nullptr;
    // A connection of the test's own, to read back and to fake input.
    _XDisplay* display = nullptr;
    LONG screenCy = 0;

private:
    bool needsXTest_;
};

} // namespace wmtest
