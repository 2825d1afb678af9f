/*
 * Collects the data mutexes of windows and holds each one at most once. They are acquired in
 * ascending handle order through one ExpLock each, and released from the back.
 */
#include "experiment/explocks.h"

#include <algorithm>

#include "experiment/expwindow.h"

namespace {

std::vector<HMTX> mutexesOf(const std::vector<const ExpWindow*>& windows) {
    std::vector<HMTX> mutexes;
    for (const ExpWindow* w : windows)
        if (w) mutexes.push_back(w->mutex());
    return mutexes;
}

} // namespace

ExpLocks::ExpLocks(const std::vector<const ExpWindow*>& windows) : ExpLocks(mutexesOf(windows)) {}

// Zeros are dropped, then duplicates after sorting: {7,0,3,7} becomes {3,7}, locked 3 then 7.
ExpLocks::ExpLocks(std::vector<HMTX> mutexes) {
    std::erase(mutexes, HMTX{0});
    std::sort(mutexes.begin(), mutexes.end());
    mutexes.erase(std::unique(mutexes.begin(), mutexes.end()), mutexes.end());
    for (HMTX m : mutexes) held_.push_back(std::make_unique<ExpLock>(m));
}

ExpLocks::~ExpLocks() {
    while (!held_.empty()) held_.pop_back();
}
