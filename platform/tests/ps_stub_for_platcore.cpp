// A trivial stand-in for the graphics side's presentation spaces, for these tests only.

#include <atomic>

#include "platform/pssurface.h"

namespace {
std::atomic<HPS> nextPs{0x5000};
}

HPS psCreateOnSurface(const PsTarget&) {
    return ++nextPs;
}
bool psRetarget(HPS, const PsTarget&) {
    return true;
}
bool psDestroy(HPS) {
    return true;
}
