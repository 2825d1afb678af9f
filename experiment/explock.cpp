#include "experiment/explock.h"

#include "experiment/expwindow.h"
#include "platform/pmsem.h"
#include "platform/pmwin.h"

ExpLock::ExpLock(HMTX mutex) : mutex_(mutex) {
    acquire();
}

ExpLock::ExpLock(const ExpWindow* window) : mutex_(window ? window->mutex() : 0) {
    acquire();
}

ExpLock::ExpLock(HMTX mutex, const std::atomic<bool>& keepWaiting) : mutex_(mutex) {
    if (!mutex_) return;
    constexpr ULONG PollMs = 20;
    for (;;) {
        const APIRET rc = WinRequestMutexSem(mutex_, PollMs);
        if (rc == NO_ERROR) {
            held_ = true;
            return;
        }
        if (rc != ERROR_TIMEOUT || !keepWaiting) return;
    }
}

void ExpLock::acquire() {
    if (!mutex_) return;
    // WinRequestMutexSem serves sent messages only in a thread with a message queue; in a worker
    // it is the plain request.
    held_ = WinRequestMutexSem(mutex_, SEM_INDEFINITE_WAIT) == NO_ERROR;
}

ExpLock::~ExpLock() {
    if (held_) DosReleaseMutexSem(mutex_);
}
