// The mouse pointer's shape.

#include "platform/driver.h"
#include "platform/winmgr.h"

using namespace kvwin;

namespace {
// System pointers have handles of their own, far from loaded ones.
constexpr HPOINTER kSystemPointerBase = 0x5F00;
// The pointer last set, starting as the system arrow. It is kept while the pointer is hidden, so
// showing it again brings the same shape back.
HPOINTER current = kSystemPointerBase + SPTR_ARROW;
bool shown = true;
} // namespace

// An index outside SPTR_ARROW..SPTR_ILLEGAL returns 0 and sets the error; any other index maps to
// the base plus the index.
HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
    if (iptr < SPTR_ARROW || iptr > SPTR_ILLEGAL) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    return kSystemPointerBase + static_cast<HPOINTER>(iptr);
}

BOOL WinSetPointer(HWND, HPOINTER hptr) {
    Lock lk(wmMutex());
    current = hptr;
    if (shown) driver().pointerChanged(hptr);
    return TRUE;
}

HPOINTER WinQueryPointer(HWND) {
    Lock lk(wmMutex());
    return current;
}

BOOL WinShowPointer(HWND, BOOL fShow) {
    Lock lk(wmMutex());
    shown = fShow != FALSE;
    // Hiding hands the driver 0, while the set shape stays in current; WinSetPointer only records
    // a shape while hidden.
    driver().pointerChanged(shown ? current : 0);
    return TRUE;
}
