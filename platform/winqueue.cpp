// Message queues: one per thread, posting from any thread, sending within and across threads,
// and retrieval in the order sent, posted and input, paint, timer.

#include <algorithm>
#include <new>

#include "platform/driver.h"
#include "platform/framepriv.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

std::map<HMQ, std::weak_ptr<ThreadQueue>>& queues() {
    static std::map<HMQ, std::weak_ptr<ThreadQueue>> q;
    return q;
}

bool isInside(Window* w, HWND ancestor) {
    for (; w; w = w->parent)
        if (w->hwnd == ancestor) return true;
    return false;
}

bool matches(HWND hwnd, ULONG msg, HWND filter, ULONG first, ULONG last) {
    if (filter) {
        Window* w = findLocked(hwnd);
        if (!w || !isInside(w, filter)) return false;
    }
    if (first == 0 && last == 0) return true;
    if (first <= last) return msg >= first && msg <= last;
    return msg >= first || msg <= last; // a reversed range excludes the values between
}

// The first window of the thread (parents before children) with something to paint.
Window* findPaintLocked(Window* root, ThreadQueue& q, HWND filter) {
    if (root->thread.get() == &q && !root->update.empty() && isShowingLocked(root) &&
        !paintSuppressedLocked(root) && (!filter || isInside(root, filter)))
        return root;
    // Lower siblings first, so that upper ones end up on top where they overlap.
    for (auto it = root->children.rbegin(); it != root->children.rend(); ++it)
        if (Window* w = findPaintLocked(*it, q, filter)) return w;
    return nullptr;
}

// Input another thread took and found to be q's goes in among q's messages at its place in the
// order in which everything was queued.
void handOverLocked(ThreadQueue& q, const QueuedMsg& m) {
    auto at = std::find_if(q.posted.begin(), q.posted.end(),
                           [&m](const QueuedMsg& other) { return other.order > m.order; });
    q.posted.insert(at, m);
    wakeLocked(&q);
}

void record(ThreadQueue& q, const QMSG& m) {
    q.last = m;
}

// The common retrieval of WinGetMsg, WinPeekMsg and WinWaitMsg. Answers whether a message was
// found (a WM_QUIT included).
bool retrieve(QMSG* out, HWND filter, ULONG first, ULONG last, bool wait, bool remove) {
    Lock lk(wmMutex());
    ThreadQueue& me = currentThread();
    // What the thread drew outside WM_PAINT and kept its spaces for shows before it waits.
    presentDrawnLocked();
    for (;;) {
        if (!me.sent.empty()) {
            serveOneSentLocked(lk, me);
            continue;
        }
        bool handedOver = false;
        for (auto it = me.posted.begin(); it != me.posted.end(); ++it) {
            if (!matches(0, it->msg, 0, first, last)) continue;
            // Input goes where the input handled before it (a press that took the capture, a
            // release that gave it back, a key that moved the focus) leaves it, as it is taken.
            if (it->input != InputKind::None) {
                Window* w = routeInputLocked(*it);
                if (!w || w->thread.get() != &me) {
                    // Queued there before it leaves here: the input stays when memory runs out.
                    if (w && w->thread && w->thread->alive) handOverLocked(*w->thread, *it);
                    me.posted.erase(it);
                    handedOver = true;
                    break;
                }
            }
            if (!matches(it->hwnd, it->msg, filter, first, last)) continue;
            QMSG m = *it;
            if (remove) {
                me.posted.erase(it);
                record(me, m);
            }
            if (out) *out = m;
            return true;
        }
        if (handedOver) continue;
        if (matches(0, WM_PAINT, 0, first, last)) {
            if (Window* w = findPaintLocked(desktopLocked(), me, filter)) {
                QMSG m{w->hwnd, WM_PAINT, nullptr, nullptr, nowMs(), pointerPosLocked(), 0};
                if (remove) record(me, m);
                if (out) *out = m;
                return true;
            }
        }
        std::chrono::steady_clock::time_point next{};
        if (matches(0, WM_TIMER, 0, first, last)) {
            QMSG m{};
            if (takeTimerLocked(me, filter, remove, m, &next)) {
                if (remove) record(me, m);
                if (out) *out = m;
                return true;
            }
        }
        if (!wait) return false;
        // A held clock moves only by advanceLayerClock, which wakes every queue.
        if (next != std::chrono::steady_clock::time_point{} && !layerClockHeld())
            me.cv.wait_until(lk, std::chrono::steady_clock::now() + (next - layerNow()));
        else
            me.cv.wait(lk);
    }
}

// Keys named in the accelerator table of the active frame (else of the queue) become their
// commands before the focus window sees them; not while a window holds the keyboard (menu mode).
void translateAccelerators(QMSG& m) {
    if (m.msg != WM_CHAR) return;
    HWND active = 0;
    {
        Lock lk(wmMutex());
        if (keyGrabbedLocked()) return;
        Window* w = findLocked(m.hwnd);
        Window* top = w ? topLevelOf(w) : nullptr;
        active = top ? top->hwnd : 0;
    }
    if (active != WinQueryActiveWindow(HWND_DESKTOP)) active = 0;
    if (!WinTranslateAccel(0, active ? active : m.hwnd, 0, &m)) return;
    if (active) frameKeyTaken(active);
}

} // namespace

namespace {

// The layer's clock: the real one moved ahead by what tests asked, or, while a test holds it, the
// moment it was held moved ahead by what the test asked since. Its readings in milliseconds count
// from start, taken when the clock first comes into use, before any hold can begin: every reading
// lies at or after it, so one moved by whole milliseconds reads exactly that many more, wherever
// within a millisecond the hold began and whenever the clock was first read.
struct LayerClock {
    std::mutex mutex;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration ahead{};
    int holds = 0;
    std::chrono::steady_clock::time_point heldAt{};
};

LayerClock& layerClock() {
    static LayerClock c;
    return c;
}

// Every waiting thread looks at its timers again.
void wakeAllQueues() {
    Lock lk(wmMutex());
    for (auto& [hmq, weak] : queues())
        if (auto q = weak.lock()) q->cv.notify_all();
}

} // namespace

std::chrono::steady_clock::time_point layerNow() {
    LayerClock& c = layerClock();
    std::lock_guard<std::mutex> g(c.mutex);
    return (c.holds ? c.heldAt : std::chrono::steady_clock::now()) + c.ahead;
}

bool layerClockHeld() {
    LayerClock& c = layerClock();
    std::lock_guard<std::mutex> g(c.mutex);
    return c.holds > 0;
}

void advanceLayerClock(ULONG ms) {
    {
        LayerClock& c = layerClock();
        std::lock_guard<std::mutex> g(c.mutex);
        c.ahead += std::chrono::milliseconds(ms);
    }
    wakeAllQueues();
}

void holdLayerClock(bool hold) {
    {
        LayerClock& c = layerClock();
        std::lock_guard<std::mutex> g(c.mutex);
        const auto now = std::chrono::steady_clock::now();
        if (hold) {
            if (c.holds++ == 0) c.heldAt = now;
        } else if (c.holds > 0 && --c.holds == 0) {
            // The clock goes on from where it stood: the real time it was held does not count.
            c.ahead -= now - c.heldAt;
        }
    }
    wakeAllQueues();
}

ULONG nowMs() {
    // Whole milliseconds since the start, from 1 (a message time of 0 stands for "now").
    const auto since = layerNow() - layerClock().start;
    return static_cast<ULONG>(std::chrono::floor<std::chrono::milliseconds>(since).count() + 1);
}

void wakeLocked(ThreadQueue* q) {
    if (q) q->cv.notify_all();
}

void serveOneSentLocked(Lock& lk, ThreadQueue& me) {
    SentMessage* sm = me.sent.front();
    me.sent.pop_front();
    PFNWP proc = nullptr;
    if (!sm->call)
        if (Window* w = findLocked(sm->hwnd)) proc = w->proc;
    ++me.inSend;
    lk.unlock();
    MRESULT r = nullptr;
    try {
        if (sm->call)
            r = sm->call();
        else if (proc)
            r = proc(sm->hwnd, sm->msg, sm->mp1, sm->mp2);
    } catch (const std::bad_alloc&) {
        // The sender has its answer (0) and goes on; the receiver's loop hears of the failure.
        lk.lock();
        --me.inSend;
        sm->done = true;
        if (sm->sender) sm->sender->cv.notify_all();
        throw;
    }
    lk.lock();
    --me.inSend;
    sm->result = r;
    sm->done = true;
    if (sm->sender) sm->sender->cv.notify_all();
}

namespace {

// Sends to a window of another thread and waits, handling messages sent to the caller meanwhile.
MRESULT sendAcross(Lock& lk, ThreadQueue& target, SentMessage& sm) {
    ThreadQueue& me = currentThread();
    sm.sender = &me;
    if (!target.alive) return nullptr;
    target.sent.push_back(&sm);
    target.cv.notify_all();
    // A message served meanwhile that runs out of memory is told once the answer has come: the
    // target holds sm until then.
    bool outOfMemory = false;
    while (!sm.done) {
        if (!me.sent.empty()) {
            try {
                serveOneSentLocked(lk, me);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
            continue;
        }
        me.cv.wait(lk);
    }
    if (outOfMemory) throw std::bad_alloc();
    return sm.result;
}

} // namespace

MRESULT callOnWindowThread(HWND hwnd, std::function<MRESULT()> fn) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w) return nullptr;
    std::shared_ptr<ThreadQueue> target = w->thread;
    if (!target || target.get() == &currentThread()) {
        lk.unlock();
        return fn();
    }
    SentMessage sm;
    sm.hwnd = hwnd;
    sm.call = std::move(fn);
    return sendAcross(lk, *target, sm);
}

bool postCall(HWND hwnd, std::function<void()> fn) {
    Lock lk(wmMutex());
    return postCallLocked(hwnd, std::move(fn));
}

bool postCallLocked(HWND hwnd, std::function<void()> fn) {
    Window* w = findLocked(hwnd);
    if (!w || !w->thread || !w->thread->alive) return false;
    auto* heap = new std::function<void()>(std::move(fn));
    w->thread->posted.push_back(
        QMSG{hwnd, kPostedCall, heap, nullptr, nowMs(), pointerPosLocked(), 0});
    wakeLocked(w->thread.get());
    return true;
}

void freePostedCalls(std::deque<QueuedMsg>& posted) {
    for (const QueuedMsg& m : posted)
        if (m.msg == kPostedCall) delete static_cast<std::function<void()>*>(m.mp1);
    posted.clear();
}

void postInputLocked(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG time, POINTL screen,
                     InputKind kind, POINTL at) {
    if (!w->thread || !w->thread->alive) return;
    w->thread->posted.push_back(QueuedMsg(QMSG{w->hwnd, msg, mp1, mp2, time, screen, 0}, kind, at));
    wakeLocked(w->thread.get());
}

} // namespace kvwin

using namespace kvwin;

HAB WinInitialize(ULONG) {
    driver();
    // The standard control classes exist for every program that starts the layer.
    registerControlClasses();
    registerListControls();
    ThreadQueue& me = currentThread();
    Lock lk(wmMutex());
    desktopLocked();
    if (!me.hab) me.hab = me.tid;
    return me.hab;
}

BOOL WinTerminate(HAB) {
    ThreadQueue& me = currentThread();
    if (!me.hab) {
        setError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    me.hab = 0;
    return TRUE;
}

HAB WinQueryAnchorBlock(HWND) {
    return currentThread().hab;
}

HMQ WinCreateMsgQueue(HAB, LONG) {
    auto me = currentThreadShared();
    Lock lk(wmMutex());
    if (me->hmq) {
        setError(PMERR_MSG_QUEUE_ALREADY_EXISTS);
        return 0;
    }
    me->hmq = 0x100000 + me->tid;
    queues()[me->hmq] = me;
    return me->hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    ThreadQueue& me = currentThread();
    std::vector<HWND> mine;
    {
        Lock lk(wmMutex());
        if (!hmq || hmq != me.hmq) {
            setError(PMERR_INVALID_HMQ);
            return FALSE;
        }
        const auto ownRoot = [&](const Window* w) {
            return w->thread.get() == &me && w->parent && w->parent->thread.get() != &me;
        };
        // The list is had whole before it is filled: without memory for it the thread's windows
        // stay until the thread ends, which drops them, and the queue still ends (a program's
        // end, a destructor, calls this and cannot hear of a failure).
        std::size_t count = 0;
        for (Window* root : {desktopLocked(), objectLocked()})
            forEachWindowLocked(root, [&](Window* w) { count += ownRoot(w) ? 1 : 0; });
        try {
            mine.reserve(count);
            for (Window* root : {desktopLocked(), objectLocked()})
                forEachWindowLocked(root, [&](Window* w) {
                    if (ownRoot(w)) mine.push_back(w->hwnd);
                });
        } catch (const std::bad_alloc&) {
            mine.clear();
        }
    }
    for (HWND h : mine) WinDestroyWindow(h);
    {
        Lock lk(wmMutex());
        queues().erase(me.hmq);
        me.hmq = 0;
        me.leftAtEnd.swap(me.posted);
        me.timers.clear();
    }
    freePostedCalls(me.leftAtEnd);
    return TRUE;
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast) {
    QMSG m{};
    retrieve(&m, hwndFilter, msgFirst, msgLast, true, true);
    translateAccelerators(m);
    if (pqmsg) *pqmsg = m;
    return m.msg != WM_QUIT;
}

BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast, ULONG fl) {
    QMSG m{};
    if (!retrieve(&m, hwndFilter, msgFirst, msgLast, false, (fl & PM_REMOVE) != 0)) return FALSE;
    if (fl & PM_REMOVE) translateAccelerators(m);
    if (pqmsg) *pqmsg = m;
    return TRUE;
}

BOOL WinWaitMsg(HAB, ULONG msgFirst, ULONG msgLast) {
    return retrieve(nullptr, 0, msgFirst, msgLast, true, false) ? TRUE : FALSE;
}

MRESULT WinDispatchMsg(HAB, const QMSG* pqmsg) {
    if (!pqmsg || !pqmsg->hwnd) return nullptr;
    if (pqmsg->msg == kPostedCall && pqmsg->mp1) {
        std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(pqmsg->mp1));
        (*fn)();
        return nullptr;
    }
    PFNWP proc = nullptr;
    {
        Lock lk(wmMutex());
        Window* w = findLocked(pqmsg->hwnd);
        if (!w) {
            setError(PMERR_INVALID_HWND);
            return nullptr;
        }
        proc = w->proc;
    }
    return proc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ThreadQueue& me = currentThread();
    Lock lk(wmMutex());
    ThreadQueue* target = &me;
    if (hwnd) {
        Window* w = findLocked(hwnd);
        if (!w || !w->thread) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        target = w->thread.get();
    }
    if (!target->alive) {
        setError(PMERR_NO_MSG_QUEUE);
        return FALSE;
    }
    target->posted.push_back(QMSG{hwnd, msg, mp1, mp2, nowMs(), pointerPosLocked(), 0});
    wakeLocked(target);
    return TRUE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Lock lk(wmMutex());
    auto it = queues().find(hmq);
    std::shared_ptr<ThreadQueue> target = it == queues().end() ? nullptr : it->second.lock();
    if (!target || !target->alive) {
        setError(PMERR_INVALID_HMQ);
        return FALSE;
    }
    target->posted.push_back(QMSG{0, msg, mp1, mp2, nowMs(), pointerPosLocked(), 0});
    wakeLocked(target.get());
    return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ThreadQueue& me = currentThread();
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return nullptr;
    }
    // A send within the thread calls the procedure at once, without taking a share of the queue.
    const ThreadQueue* owner = w->thread.get();
    if (!owner || owner == &me) {
        PFNWP proc = w->proc;
        lk.unlock();
        return proc(hwnd, msg, mp1, mp2);
    }
    std::shared_ptr<ThreadQueue> target = w->thread;
    SentMessage sm;
    sm.hwnd = hwnd;
    sm.msg = msg;
    sm.mp1 = mp1;
    sm.mp2 = mp2;
    return sendAcross(lk, *target, sm);
}

BOOL WinInSendMsg(HAB) {
    return currentThread().inSend > 0;
}

BOOL WinQueryMsgPos(HAB, PPOINTL pptl) {
    if (!pptl) return FALSE;
    *pptl = currentThread().last.ptl;
    return TRUE;
}

ULONG WinQueryMsgTime(HAB) {
    return currentThread().last.time;
}

ULONG WinGetCurrentTime(HAB) {
    return nowMs();
}

ULONG WinQueryQueueStatus(HWND) {
    ThreadQueue& me = currentThread();
    Lock lk(wmMutex());
    ULONG s = 0;
    if (!me.sent.empty()) s |= QS_SENDMSG;
    for (const QMSG& m : me.posted) {
        if (m.msg == WM_CHAR)
            s |= QS_KEY;
        else if (m.msg >= WM_MOUSEFIRST && m.msg <= WM_MOUSELAST)
            s |= QS_MOUSE;
        else
            s |= QS_POSTMSG;
    }
    if (findPaintLocked(desktopLocked(), me, 0)) s |= QS_PAINT;
    if (!me.timers.empty()) s |= QS_TIMER;
    return s;
}
