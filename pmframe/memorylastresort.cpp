#include "pmframe/memorylastresort.h"

#include <new>

#include "foundation/unfinishedsave.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"

namespace {

// Whether the thread shows the box of a failure now: the box's own modal loop dispatches the
// messages of the thread's windows, whose work may fail again.
thread_local bool telling = false;

} // namespace

MRESULT answerOutOfMemory(HWND hwnd, ULONG msg) {
    if (msg == WM_PAINT) WinValidateRect(hwnd, nullptr, FALSE);
    if (telling) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
    } else {
        telling = true;
        try {
            if (showError(NotEnoughMemory) == MBID_ERROR) WinAlarm(HWND_DESKTOP, WA_ERROR);
        } catch (const std::bad_alloc&) {
            WinAlarm(HWND_DESKTOP, WA_ERROR);
        }
        telling = false;
    }
    return msg == WM_CREATE ? MRFROMLONG(TRUE) : nullptr;
}
