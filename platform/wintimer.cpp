// Timers: WM_TIMER is made only when the thread's queue is otherwise empty, at most one per timer.

#include "platform/winmgr.h"

namespace kvwin {

// Removes all of the window's timers from q; a null q does nothing.
void stopWindowTimersLocked(HWND hwnd, ThreadQueue* q) {
    if (!q) return;
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

// Picks the earliest timer already due among those that match the filter (0 matches every window).
// When next is given, it gets the earliest due time of all the matching timers, due or not. A
// default time_point in next means none has been seen yet.
bool takeTimerLocked(ThreadQueue& q, HWND filter, bool remove, QMSG& out,
                     std::chrono::steady_clock::time_point* next) {
    auto now = layerNow();
    Timer* due = nullptr;
    for (Timer& t : q.timers) {
        if (filter && t.hwnd != filter) continue;
        if (t.due <= now && (!due || t.due < due->due)) due = &t;
        // For example, with matching timers due 5 ms and 8 ms from now and next still unset, next
        // ends at now+5 ms.
        if (next && (*next == std::chrono::steady_clock::time_point{} || t.due < *next))
            *next = t.due;
    }
    if (!due) return false;
    out = QMSG{due->hwnd, WM_TIMER, MPFROMSHORT(static_cast<SHORT>(due->id)),
               nullptr,   nowMs(),  pointerPosLocked(),
               0};
    // The new due time counts from now, not from the old due time, so a late read brings one
    // WM_TIMER rather than a burst. A peek leaves the timer due.
    if (remove) due->due = now + std::chrono::milliseconds(due->interval);
    return true;
}

} // namespace kvwin

using namespace kvwin;

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
    Lock lk(wmMutex());
    ThreadQueue* q = &currentThread();
    // A window's timer goes on its own thread's queue; a window with no thread fails.
    if (hwnd) {
        Window* w = findLocked(hwnd);
        if (!w || !w->thread) {
            setError(PMERR_INVALID_HWND);
            return 0;
        }
        q = w->thread.get();
    } else {
        // Timers without a window get ids of their own, counting down from the top.
        static ULONG nextId = 0x7FFF;
        // The caller's id is ignored here. Ids run 0x7FFF, 0x7FFE and so on; once 0x4000 is handed
        // out, the counter drops to 0x3FFF and is reset to 0x7FFF.
        idTimer = nextId--;
        if (nextId < 0x4000) nextId = 0x7FFF;
    }
    auto due = layerNow() + std::chrono::milliseconds(dtTimeout);
    // The same window and id restarts the existing timer with the new interval instead of adding a
    // second one.
    for (Timer& t : q->timers)
        if (t.hwnd == hwnd && t.id == idTimer) {
            t.interval = dtTimeout;
            t.due = due;
            wakeLocked(q);
            return idTimer;
        }
    q->timers.push_back(Timer{hwnd, idTimer, dtTimeout, due});
    wakeLocked(q);
    // Id 0 on a window still reports success, as TRUE.
    return idTimer ? idTimer : TRUE;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
    Lock lk(wmMutex());
    ThreadQueue* q = &currentThread();
    if (hwnd) {
        Window* w = findLocked(hwnd);
        if (!w || !w->thread) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        q = w->thread.get();
    }
    // For a timer with no window, idTimer must be the id that WinStartTimer returned.
    size_t removed =
        std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; });
    if (!removed) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    return TRUE;
}
