#pragma once

#include <atomic>

#include "platform/pmdef.h"

class ExpWindow;

// Holds an experiment window's data mutex for a scope: whoever changes the experiment's datasets
// (the modal dialogs of the window's thread included) or reads them off the window's thread makes
// one first. In the window's thread the request keeps sent messages flowing
// (WinRequestMutexSem); in a worker it is a plain request. Requests of one thread nest: the mutex
// counts them, so a dialog may lock while its caller already holds the lock. A mutex of 0 (a
// window without one) locks nothing.
class ExpLock {
public:
    explicit ExpLock(HMTX mutex);
    explicit ExpLock(const ExpWindow* window);
    // Waits only while keepWaiting is true (looked at every few milliseconds): a worker that
    // another thread may stop, and wait for, while that thread holds the mutex gives up instead
    // of blocking both. held() tells whether the lock was taken.
    ExpLock(HMTX mutex, const std::atomic<bool>& keepWaiting);
    ExpLock(const ExpLock&) = delete;
    ExpLock& operator=(const ExpLock&) = delete;
    ~ExpLock();

    // Whether the request succeeded (false only for a closed or invalid mutex).
    bool held() const { return held_; }

private:
    void acquire();

    HMTX mutex_ = 0;
    bool held_ = false;
};
