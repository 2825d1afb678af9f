#pragma once

#include <vector>

#include "dataedit/ops/datasetlock.h"
#include "platform/pmdef.h"

class ExpWindow;

// The dataset lock of an experiment window: its mutex, requested with an indefinite wait that
// keeps sent messages flowing in the window's thread. The mutex counts nested requests of one
// thread, so the lock may be taken again by a thread that already holds it. A window without a
// mutex (or none at all) locks nothing.
class ExpDatasetLock : public DatasetLock {
public:
    explicit ExpDatasetLock(const ExpWindow* window);
    void lock() override;
    void unlock() override;
    // The number of requests of this lock not yet released.
    int depth() const { return static_cast<int>(granted_.size()); }

private:
    HMTX mutex_;
    // One entry per open request: whether the mutex granted it (and unlock must release it).
    std::vector<bool> granted_;
};
