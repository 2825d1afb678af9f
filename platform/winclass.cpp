// Window classes: registered once per process, found by name.

#include <cstring>

#include "platform/winmgr.h"

namespace kvwin {
namespace {

// The class table, keyed by name, owns each WindowClass. Nothing in this file removes an entry, so
// the pointers that findClassLocked hands out stay valid.
std::map<std::string, std::unique_ptr<WindowClass>>& classes() {
    static std::map<std::string, std::unique_ptr<WindowClass>> c;
    return c;
}

// A duplicate name leaves the existing class untouched and returns false. The caller must hold
// wmMutex.
bool addClassLocked(const char* name, PFNWP proc, ULONG style, ULONG cb) {
    auto& c = classes();
    if (c.count(name)) return false;
    auto wc = std::make_unique<WindowClass>();
    wc->name = name;
    wc->proc = proc;
    wc->style = style;
    wc->cbWords = cb;
    c.emplace(name, std::move(wc));
    return true;
}

} // namespace

const WindowClass* findClassLocked(const char* name) {
    if (!name) return nullptr;
    auto& c = classes();
    auto it = c.find(name);
    return it == c.end() ? nullptr : it->second.get();
}

// A duplicate name is ignored silently here, unlike in WinRegisterClass.
void registerSystemClass(const char* name, PFNWP proc, ULONG style, ULONG cbWords) {
    Lock lk(wmMutex());
    addClassLocked(name, proc, style, cbWords);
}

} // namespace kvwin

using namespace kvwin;

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
    // The HAB is ignored. An empty name or a null procedure is rejected before the lock is taken.
    if (!pszClassName || !*pszClassName || !pfnWndProc) {
        setError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    Lock lk(wmMutex());
    if (!addClassLocked(pszClassName, pfnWndProc, flStyle, cbWindowData)) {
        setError(PMERR_CLASS_ALREADY_REGISTERED);
        return FALSE;
    }
    return TRUE;
}

BOOL WinQueryClassInfo(HAB, PCSZ pszClassName, CLASSINFO* pci) {
    Lock lk(wmMutex());
    const WindowClass* wc = findClassLocked(pszClassName);
    if (!wc || !pci) {
        setError(PMERR_INVALID_CLASS);
        return FALSE;
    }
    pci->flClassStyle = wc->style;
    pci->pfnWindowProc = wc->proc;
    pci->cbWindowData = wc->cbWords;
    return TRUE;
}

LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w || !pch || cchMax <= 0) {
        setError(PMERR_INVALID_HWND);
        return 0;
    }
    // Copies at most cchMax-1 characters and always terminates. With cchMax 4 and a six-letter
    // class name, 3 characters are copied and 3 is returned.
    size_t n = std::min<size_t>(w->cls->name.size(), static_cast<size_t>(cchMax - 1));
    std::memcpy(pch, w->cls->name.data(), n);
    pch[n] = 0;
    return static_cast<LONG>(n);
}
