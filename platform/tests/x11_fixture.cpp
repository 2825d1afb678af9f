#include "platform/tests/x11_fixture.h"

#include <cstdlib>
#include <thread>

#include "platform/winmgr.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace wmtest {

void X11Test::SetUp() {
    WmTest::SetUp();
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no display";
    auto x = kvwin::X11Driver::open(d);
    if (!x) GTEST_SKIP() << "cannot open the display";
    x11 = x.get();
    kvwin::setDriver(std::move(x));
    kvwin::desktopResized(x11->desktopSize());
    screenCy = x11->desktopSize().cy;
    display = XOpenDisplay(d);
    ASSERT_NE(display, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (needsXTest_ && !XTestQueryExtension(display, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTEST";
}

void X11Test::TearDown() {
    WmTest::TearDown();
    if (!x11) return; // skipped: the headless backend stayed
    kvwin::setDriver(std::make_unique<kvwin::HeadlessDriver>());
    kvwin::desktopResized(SIZEL{1024, 768});
    if (display) XCloseDisplay(display);
    x11 = nullptr;
    display = nullptr;
}

bool X11Test::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < end;) {
        pumpMessages();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool X11Test::viewable(HWND hwnd) {
    x11->sync();
    XWindowAttributes a{};
    ::Window xw = x11->xWindowOf(hwnd);
    return xw && XGetWindowAttributes(display, xw, &a) && a.map_state == IsViewable;
}

bool X11Test::hasXFocus(HWND hwnd) {
    x11->sync();
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus != 0 && focus == x11->xWindowOf(hwnd);
}

} // namespace wmtest
