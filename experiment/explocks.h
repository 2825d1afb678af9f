#pragma once

#include <memory>
#include <vector>

#include "experiment/explock.h"

// Holds the data mutexes of several experiment windows for a scope, for work that reads or writes
// the datasets of more than one experiment. They are requested in one fixed order (by handle),
// whatever order the windows are given in, and each once: two threads that lock overlapping sets
// of windows this way never each hold a mutex the other waits for. Released in the reverse order.
// Null windows and windows without a mutex lock nothing.
class ExpLocks {
public:
    explicit ExpLocks(const std::vector<const ExpWindow*>& windows);
    // The same over the mutexes themselves (0 locks nothing).
    explicit ExpLocks(std::vector<HMTX> mutexes);
    ExpLocks(const ExpLocks&) = delete;
    ExpLocks& operator=(const ExpLocks&) = delete;
    ~ExpLocks();

private:
    std::vector<std::unique_ptr<ExpLock>> held_;
};
