// A stand-in for the graphics side's presentation spaces, for these tests only: it remembers each
// space's target so tests can check clipping.

#include <map>
#include <mutex>

#include "platform/pssurface.h"
#include "platform/tests/ps_stub_for_platcore.h"

namespace {
std::mutex stubMutex;
std::map<HPS, PsTarget>& spaces() {
    static std::map<HPS, PsTarget> s;
    return s;
}
HPS nextPs = 0x5000;
} // namespace

HPS psCreateOnSurface(const PsTarget& target) {
    std::lock_guard<std::mutex> g(stubMutex);
    HPS h = ++nextPs;
    spaces()[h] = target;
    return h;
}

bool psRetarget(HPS ps, const PsTarget& target) {
    std::lock_guard<std::mutex> g(stubMutex);
    auto it = spaces().find(ps);
    if (it == spaces().end()) return false;
    it->second = target;
    return true;
}

bool psDestroy(HPS ps) {
    std::lock_guard<std::mutex> g(stubMutex);
    return spaces().erase(ps) > 0;
}

bool stubPsTarget(HPS ps, PsTarget* out) {
    std::lock_guard<std::mutex> g(stubMutex);
    auto it = spaces().find(ps);
    if (it == spaces().end()) return false;
    *out = it->second;
    return true;
}

size_t stubPsCount() {
    std::lock_guard<std::mutex> g(stubMutex);
    return spaces().size();
}
