#include "dataedit/expdatasetlock.h"

#include "experiment/expwindow.h"
#include "platform/pmsem.h"
#include "platform/pmwin.h"

ExpDatasetLock::ExpDatasetLock(const ExpWindow* window) : mutex_(window ? window->mutex() : 0) {}

void ExpDatasetLock::lock() {
    // WinRequestMutexSem serves sent messages while it waits in a thread with a message queue.
    granted_.push_back(mutex_ && WinRequestMutexSem(mutex_, SEM_INDEFINITE_WAIT) == NO_ERROR);
}

void ExpDatasetLock::unlock() {
    if (granted_.empty()) return;
    const bool granted = granted_.back();
    granted_.pop_back();
    if (granted) DosReleaseMutexSem(mutex_);
}
