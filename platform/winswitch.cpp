// The switch list: an entry per top-level window whose title the backend shows.

#include <unistd.h>

#include <cstring>

#include "platform/driver.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

// Every switch entry, keyed by its handle; each caller shown here holds wmMutex while it reads or
// changes the map.
std::map<HSWITCH, SWCNTRL>& entries() {
    static std::map<HSWITCH, SWCNTRL> e;
    return e;
}
// Handles are pre-incremented, so the first entry gets 0x3001 and the 0 that reports failure is
// not handed out.
HSWITCH nextSwitch = 0x3000;

// Ends the title at MAXNAMEL characters, even when the caller's copy carries no terminator of its
// own.
void cutTitle(SWCNTRL& s) {
    s.szSwtitle[MAXNAMEL] = 0;
}

} // namespace

bool hasSwitchEntryLocked(HWND hwnd) {
    for (auto& [h, s] : entries())
        if (s.hwnd == hwnd) return true;
    return false;
}

void switchWindowGoneLocked(HWND hwnd) {
    // Drops every entry that belongs to the window; the caller must already hold wmMutex.
    std::erase_if(entries(), [&](const auto& kv) { return kv.second.hwnd == hwnd; });
}

} // namespace kvwin

using namespace kvwin;

HSWITCH WinAddSwitchEntry(const SWCNTRL* pswctl) {
    Lock lk(wmMutex());
    // Fails on a null pointer, on a window the table does not know, or on a window that already
    // has an entry.
    if (!pswctl || !findLocked(pswctl->hwnd) || hasSwitchEntryLocked(pswctl->hwnd)) {
        setError(PMERR_INVALID_PARAMETER);
        return 0;
    }
    HSWITCH h = ++nextSwitch;
    SWCNTRL s = *pswctl;
    cutTitle(s);
    // An idProcess of 0 is filled in with the calling process's id.
    if (!s.idProcess) s.idProcess = static_cast<ULONG>(getpid());
    entries()[h] = s;
    driver().titleChanged(s.hwnd, s.szSwtitle);
    return h;
}

ULONG WinRemoveSwitchEntry(HSWITCH hsw) {
    Lock lk(wmMutex());
    // Returns 0 when an entry went, or 1 for an unknown handle.
    return entries().erase(hsw) ? 0 : 1;
}

HSWITCH WinQuerySwitchHandle(HWND hwnd, ULONG pid) {
    Lock lk(wmMutex());
    for (auto& [h, s] : entries())
        if (s.hwnd == hwnd && (!pid || pid == s.idProcess)) return h;
    return 0;
}

ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl) {
    Lock lk(wmMutex());
    auto it = entries().find(hsw);
    if (it == entries().end() || !pswctl) return 1;
    *pswctl = it->second;
    return 0;
}

ULONG WinChangeSwitchEntry(HSWITCH hsw, const SWCNTRL* pswctl) {
    Lock lk(wmMutex());
    auto it = entries().find(hsw);
    if (it == entries().end() || !pswctl) return 1;
    SWCNTRL s = *pswctl;
    s.hwnd = it->second.hwnd; // an entry stays with its window
    s.idProcess = it->second.idProcess;
    cutTitle(s);
    it->second = s;
    // The window may have gone since the entry was made; no title is passed on then.
    if (findLocked(s.hwnd)) driver().titleChanged(s.hwnd, s.szSwtitle);
    return 0;
}

HWND WinQueryDesktopWindow(HAB, HDC) {
    return HWND_DESKTOP;
}
HWND WinQueryObjectWindow(HWND) {
    return HWND_OBJECT;
}
