// Choosing the backend.

#include "platform/driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/headless.h"
#include "platform/x11driver.h"

namespace kvwin {
namespace {

// Guards the slot for driver() and setDriver, so threads asking at the same moment still create
// only one backend.
std::mutex driverMutex;
// A function-local static, so the slot is built on its first call whatever order the other globals
// start in.
std::unique_ptr<Driver>& slot() {
    static std::unique_ptr<Driver> d;
    return d;
}

// Defaults to 1024x768. A value such as "1280x1024" is used only when both numbers parse and each
// lies in 1..32767; anything else keeps the default.
SIZEL configuredSize() {
    SIZEL size{1024, 768};
    if (const char* s = std::getenv("KALVOR_DESKTOP_SIZE")) {
        long cx = 0, cy = 0;
        if (std::sscanf(s, "%ldx%ld", &cx, &cy) == 2 && cx > 0 && cy > 0 && cx < 32768 &&
            cy < 32768)
            size = SIZEL{static_cast<LONG>(cx), static_cast<LONG>(cy)};
    }
    return size;
}

std::unique_ptr<Driver> makeDefault() {
    // The display backend when DISPLAY names one and KALVOR_HEADLESS=1 does not forbid it.
    const char* headless = std::getenv("KALVOR_HEADLESS");
    const char* display = std::getenv("DISPLAY");
    // Any KALVOR_HEADLESS other than exactly "1" allows the display. An empty DISPLAY counts as
    // unset.
    if (!(headless && std::strcmp(headless, "1") == 0) && display && *display) {
        if (auto x = X11Driver::open(display)) return x;
        std::fprintf(stderr, "Cannot open display %s; running without one.\n", display);
    }
    return std::make_unique<HeadlessDriver>(configuredSize());
}

} // namespace

Driver& driver() {
    std::lock_guard<std::mutex> g(driverMutex);
    if (!slot()) slot() = makeDefault();
    return *slot();
}

void setDriver(std::unique_ptr<Driver> d) {
    std::lock_guard<std::mutex> g(driverMutex);
    slot() = std::move(d);
}

} // namespace kvwin
