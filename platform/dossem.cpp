// Mutex and event semaphores. They share the window manager's lock so that WinRequestMutexSem
// can wait for the mutex and for sent messages at once.

#include <unistd.h>

#include <algorithm>

#include "platform/pmsem.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

using Clock = std::chrono::steady_clock;

struct MutexSem {
    std::shared_ptr<ThreadQueue> owner; // kept alive so a finished owner can be recognised
    TID ownerTid = 0;
    // Nesting depth of the owner's requests; tryTake caps it at 0xFFFF.
    ULONG count = 0;
    // Threads blocked in either request function; DosCloseMutexSem refuses while it is nonzero.
    int waiters = 0;
    // Wakes DosRequestMutexSem waiters; WinRequestMutexSem waiters sleep on their own queue's cv
    // and are woken through winWaiters instead.
    std::condition_variable cv;
    std::vector<ThreadQueue*> winWaiters; // threads in WinRequestMutexSem
};

struct EventSem {
    bool posted = false;
    // Posts since the last reset, including repeated posts that find the event already posted.
    ULONG postCount = 0;
    int waiters = 0;
    std::condition_variable cv;
};

// Both tables and nextSem are read and changed only while wmMutex is held.
std::map<LHANDLE, std::unique_ptr<MutexSem>>& mutexes() {
    static std::map<LHANDLE, std::unique_ptr<MutexSem>> m;
    return m;
}
std::map<LHANDLE, std::unique_ptr<EventSem>>& events() {
    static std::map<LHANDLE, std::unique_ptr<EventSem>> e;
    return e;
}
// Mutex and event handles come from this one counter, so a handle is in at most one table; the
// first handle is 0x20001.
LHANDLE nextSem = 0x20000;

template <typename T>
T* findSem(std::map<LHANDLE, std::unique_ptr<T>>& table, LHANDLE h) {
    auto it = table.find(h);
    return it == table.end() ? nullptr : it->second.get();
}

// Takes the mutex when free or already ours; answers NO_ERROR or a failure, or 1 to keep waiting.
APIRET tryTake(MutexSem& m, const std::shared_ptr<ThreadQueue>& me) {
    // A request by the owner only raises the count, for example from 1 to 2, and needs as many
    // releases.
    if (m.owner == me) {
        if (m.count == 0xFFFF) return ERROR_TOO_MANY_SEM_REQUESTS;
        ++m.count;
        return NO_ERROR;
    }
    if (!m.owner || !m.owner->alive) { // a finished owner leaves the mutex free
        m.owner = me;
        m.ownerTid = me->tid;
        m.count = 1;
        return NO_ERROR;
    }
    // Callers read 1 as "held by another live thread, wait"; it must not be returned as a real
    // result.
    return 1;
}

// Callers compute this once before looping, so repeated wakeups do not extend the wait.
Clock::time_point deadline(ULONG timeout) {
    return Clock::now() + std::chrono::milliseconds(timeout);
}

} // namespace

int semaphoreWaiters(LHANDLE sem) {
    Lock lk(wmMutex());
    if (MutexSem* m = findSem(mutexes(), sem)) return m->waiters;
    if (EventSem* e = findSem(events(), sem)) return e->waiters;
    return 0;
}

} // namespace kvwin

using namespace kvwin;

APIRET DosCreateMutexSem(PCSZ, HMTX* phmtx, ULONG, BOOL fState) {
    if (!phmtx) return ERROR_INVALID_PARAMETER;
    auto me = currentThreadShared();
    Lock lk(wmMutex());
    auto m = std::make_unique<MutexSem>();
    // A mutex created owned starts at count 1 for the creating thread.
    if (fState) {
        m->owner = me;
        m->ownerTid = me->tid;
        m->count = 1;
    }
    *phmtx = ++nextSem;
    mutexes()[*phmtx] = std::move(m);
    return NO_ERROR;
}

APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout) {
    auto me = currentThreadShared();
    Lock lk(wmMutex());
    MutexSem* m = findSem(mutexes(), hmtx);
    if (!m) return ERROR_INVALID_HANDLE;
    auto until = deadline(ulTimeout);
    for (;;) {
        APIRET rc = tryTake(*m, me);
        if (rc != 1) return rc;
        // With SEM_IMMEDIATE_RETURN a held mutex fails at once without counting as a waiter.
        if (ulTimeout == SEM_IMMEDIATE_RETURN) return ERROR_TIMEOUT;
        ++m->waiters;
        if (ulTimeout == SEM_INDEFINITE_WAIT)
            m->cv.wait(lk);
        else if (m->cv.wait_until(lk, until) == std::cv_status::timeout && m->owner &&
                 m->owner != me && m->owner->alive) {
            --m->waiters;
            return ERROR_TIMEOUT;
        }
        --m->waiters;
    }
}

APIRET WinRequestMutexSem(HMTX hmtx, ULONG ulTimeout) {
    auto meShared = currentThreadShared();
    ThreadQueue& me = *meShared;
    Lock lk(wmMutex());
    auto until = deadline(ulTimeout);
    for (;;) {
        // Looked up again on each pass rather than kept, so a handle closed between passes ends in
        // ERROR_INVALID_HANDLE.
        MutexSem* m = findSem(mutexes(), hmtx);
        if (!m) return ERROR_INVALID_HANDLE;
        APIRET rc = tryTake(*m, meShared);
        if (rc != 1) return rc;
        if (!me.sent.empty()) { // keep sent messages flowing while we wait
            // One sent message is served, then the mutex is tried again before serving more.
            serveOneSentLocked(lk, me);
            continue;
        }
        if (ulTimeout == SEM_IMMEDIATE_RETURN) return ERROR_TIMEOUT;
        // Timed waits check the deadline here because the result of wait_until below is not
        // examined.
        if (ulTimeout != SEM_INDEFINITE_WAIT && Clock::now() >= until) return ERROR_TIMEOUT;
        // Registered so that DosReleaseMutexSem wakes this thread through its own queue's cv.
        m->winWaiters.push_back(&me);
        ++m->waiters;
        if (ulTimeout == SEM_INDEFINITE_WAIT)
            me.cv.wait(lk);
        else
            me.cv.wait_until(lk, until);
        // After waking, the thread removes its entry and its waiter count if the mutex still
        // exists, then loops to retry.
        if (MutexSem* again = findSem(mutexes(), hmtx)) {
            auto& ww = again->winWaiters;
            if (auto it = std::find(ww.begin(), ww.end(), &me); it != ww.end()) ww.erase(it);
            --again->waiters;
        }
    }
}

APIRET DosReleaseMutexSem(HMTX hmtx) {
    ThreadQueue& me = currentThread();
    Lock lk(wmMutex());
    MutexSem* m = findSem(mutexes(), hmtx);
    if (!m) return ERROR_INVALID_HANDLE;
    // Only the owning thread may release; ownership compares queue objects, not TIDs.
    if (m->owner.get() != &me) return ERROR_NOT_OWNER;
    // Only the release that ends the outermost request frees the mutex and wakes both kinds of
    // waiter.
    if (--m->count == 0) {
        m->owner.reset();
        m->ownerTid = 0;
        m->cv.notify_all();
        for (ThreadQueue* q : m->winWaiters) q->cv.notify_all();
    }
    return NO_ERROR;
}

APIRET DosCloseMutexSem(HMTX hmtx) {
    ThreadQueue& me = currentThread();
    Lock lk(wmMutex());
    MutexSem* m = findSem(mutexes(), hmtx);
    if (!m) return ERROR_INVALID_HANDLE;
    // A mutex held by another live thread, or with blocked waiters, cannot be closed; one held by
    // the caller or by a finished thread can.
    if ((m->owner && m->owner.get() != &me && m->owner->alive) || m->waiters > 0)
        return ERROR_SEM_BUSY;
    mutexes().erase(hmtx);
    return NO_ERROR;
}

APIRET DosQueryMutexSem(HMTX hmtx, ULONG* ppid, TID* ptid, ULONG* pulCount) {
    Lock lk(wmMutex());
    MutexSem* m = findSem(mutexes(), hmtx);
    if (!m) return ERROR_INVALID_HANDLE;
    // The process id is this process's for any owned mutex and 0 for a free one.
    if (ppid) *ppid = m->owner ? static_cast<ULONG>(getpid()) : 0;
    if (ptid) *ptid = m->owner ? m->ownerTid : 0;
    if (pulCount) *pulCount = m->count;
    return NO_ERROR;
}

APIRET DosCreateEventSem(PCSZ, HEV* phev, ULONG, BOOL fState) {
    if (!phev) return ERROR_INVALID_PARAMETER;
    Lock lk(wmMutex());
    auto e = std::make_unique<EventSem>();
    e->posted = fState != FALSE;
    *phev = ++nextSem;
    events()[*phev] = std::move(e);
    return NO_ERROR;
}

APIRET DosPostEventSem(HEV hev) {
    Lock lk(wmMutex());
    EventSem* e = findSem(events(), hev);
    if (!e) return ERROR_INVALID_HANDLE;
    // Every post counts, even one answered with ERROR_ALREADY_POSTED, so two posts leave the count
    // at 2.
    ++e->postCount;
    if (e->posted) return ERROR_ALREADY_POSTED;
    e->posted = true;
    e->cv.notify_all();
    return NO_ERROR;
}

APIRET DosResetEventSem(HEV hev, ULONG* pulPostCt) {
    Lock lk(wmMutex());
    EventSem* e = findSem(events(), hev);
    if (!e) return ERROR_INVALID_HANDLE;
    // The count is reported before it is cleared, even when the event is already reset.
    if (pulPostCt) *pulPostCt = e->postCount;
    if (!e->posted) return ERROR_ALREADY_RESET;
    e->posted = false;
    e->postCount = 0;
    return NO_ERROR;
}

APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout) {
    Lock lk(wmMutex());
    EventSem* e = findSem(events(), hev);
    if (!e) return ERROR_INVALID_HANDLE;
    // An event that is already posted returns at once, whatever the timeout.
    if (e->posted) return NO_ERROR;
    if (ulTimeout == SEM_IMMEDIATE_RETURN) return ERROR_TIMEOUT;
    ++e->waiters;
    bool ok = true;
    // The predicate makes the wait end only once posted is true, so spurious wakeups are absorbed.
    if (ulTimeout == SEM_INDEFINITE_WAIT)
        e->cv.wait(lk, [&] { return e->posted; });
    else
        ok = e->cv.wait_until(lk, deadline(ulTimeout), [&] { return e->posted; });
    --e->waiters;
    return ok ? NO_ERROR : ERROR_TIMEOUT;
}

APIRET DosQueryEventSem(HEV hev, ULONG* pulPostCt) {
    Lock lk(wmMutex());
    EventSem* e = findSem(events(), hev);
    if (!e) return ERROR_INVALID_HANDLE;
    if (pulPostCt) *pulPostCt = e->postCount;
    return NO_ERROR;
}

APIRET DosCloseEventSem(HEV hev) {
    Lock lk(wmMutex());
    EventSem* e = findSem(events(), hev);
    if (!e) return ERROR_INVALID_HANDLE;
    // A waiter still uses the EventSem through its pointer, so erasing it under a waiter is
    // refused.
    if (e->waiters > 0) return ERROR_SEM_BUSY;
    events().erase(hev);
    return NO_ERROR;
}
