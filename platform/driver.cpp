// Choosing the backend.

#include "platform/driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/headless.h"

namespace kvwin {
namespace {

std::mutex driverMutex;
std::unique_ptr<Driver>& slot() {
    static std::unique_ptr<Driver> d;
    return d;
}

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
    // The display backend is chosen by DISPLAY unless KALVOR_HEADLESS=1; until it exists the
    // headless backend serves both cases.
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
