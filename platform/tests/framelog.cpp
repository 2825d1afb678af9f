/*
 * Logs the messages of subclassed windows into one process-wide list guarded by a single mutex.
 * logWindow swaps in loggingProc and remembers each window's previous procedure. loggingProc
 * records a message and then passes it on, loggedMessages filters the list by window, and clearLog
 * empties it.
 */
#include "platform/tests/framelog.h"

#include <map>
#include <mutex>

namespace {

std::mutex logMutex;
std::vector<LoggedMsg> logged;
std::map<HWND, PFNWP> previous;
bool menuSelectAnswer = true;

MRESULT loggingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP old = nullptr;
    bool agree = true;
    {
        std::lock_guard<std::mutex> g(logMutex);
        if (msg != WM_PAINT && msg != WM_MOUSEMOVE && msg != WM_CONTROLPOINTER) {
            LoggedMsg m{hwnd, msg, mp1, mp2};
            if ((msg == WM_ADJUSTWINDOWPOS || msg == WM_MINMAXFRAME) && mp1)
                m.swp = *static_cast<const SWP*>(mp1);
            logged.push_back(m);
        }
        // The previous procedure and the menu answer are read under the lock, but the calls run
        // after it is released, so a procedure that sends messages back to a logged window does
        // not block on the mutex.
        old = previous[hwnd];
        agree = menuSelectAnswer;
    }
    // A WM_MENUSELECT whose high word is nonzero is answered here and never reaches the previous
    // procedure.
    if (msg == WM_MENUSELECT && SHORT2FROMMP(mp1)) return reinterpret_cast<MRESULT>(agree ? 1 : 0);
    return old ? old(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

void logWindow(HWND hwnd) {
    PFNWP old = WinSubclassWindow(hwnd, loggingProc);
    std::lock_guard<std::mutex> g(logMutex);
    previous[hwnd] = old;
}

std::vector<LoggedMsg> loggedMessages(HWND hwnd) {
    std::lock_guard<std::mutex> g(logMutex);
    std::vector<LoggedMsg> out;
    for (const auto& m : logged)
        if (m.hwnd == hwnd) out.push_back(m);
    return out;
}

void clearLog() {
    std::lock_guard<std::mutex> g(logMutex);
    logged.clear();
    menuSelectAnswer = true;
}

void setMenuSelectAnswer(bool agree) {
    std::lock_guard<std::mutex> g(logMutex);
    menuSelectAnswer = agree;
}
