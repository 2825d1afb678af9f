#pragma once
// What the probes of the sweeps of failing allocations share: the probe runs with tools/
// systemedge preloaded, which fails the allocation the test names, counting from where the probe
// says its work begins.

#include <cstdio>
#include <dlfcn.h>

#include "core/coreui.h"

namespace sweepprobe {

// Starts the count of allocations where the preloaded library offers it.
inline void countAllocations() {
    if (auto* start =
            reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "systemedgeCountAllocations")))
        start();
}

// The allocations counted so far; -1 where the library does not tell.
inline long allocationsCounted() {
    auto* counted =
        reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "systemedgeAllocationsCounted"));
    return counted ? counted() : -1;
}

// Makes every allocation that counts fail from now on (true) until called with false, where the
// preloaded library offers it: memory that stays short. False where it does not.
inline bool starveAllocations(bool on) {
    auto* starve =
        reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "systemedgeStarveAllocations"));
    if (starve) starve(on ? 1 : 0);
    return starve != nullptr;
}

// The boxes the core shows go to the standard error, where the test reads them.
class TellingUi : public ScriptedCoreUi {
public:
    void showError(const char* text) override { std::fprintf(stderr, "%s\n", text); }
};

} // namespace sweepprobe
