// The default handling of messages.

#include <cstring>
#include <new>

#include "platform/driver.h"
#include "platform/winmgr.h"

using namespace kvwin;

namespace {

MRESULT setParams(HWND hwnd, const WNDPARAMS* wp) {
    if (!wp) return nullptr;
    if (wp->fsStatus & WPM_TEXT) {
        Lock lk(wmMutex());
        Window* w = findLocked(hwnd);
        if (!w) return nullptr;
        w->text.assign(wp->pszText ? wp->pszText : "",
                       wp->pszText ? strnlen(wp->pszText, wp->cchText) : 0);
        if (isTopLevel(w) && !hasSwitchEntryLocked(hwnd)) driver().titleChanged(hwnd, w->text);
    }
    return reinterpret_cast<MRESULT>(TRUE);
}

MRESULT queryParams(HWND hwnd, WNDPARAMS* wp) {
    if (!wp) return nullptr;
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w) return nullptr;
    if ((wp->fsStatus & WPM_TEXT) && wp->pszText && wp->cchText > 0) {
        size_t n = std::min<size_t>(w->text.size(), wp->cchText - 1);
        std::memcpy(wp->pszText, w->text.data(), n);
        wp->pszText[n] = 0;
        wp->cchText = static_cast<ULONG>(n);
    } else if (wp->fsStatus & WPM_CCHTEXT) {
        wp->cchText = static_cast<ULONG>(w->text.size());
    }
    if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
    if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
    return reinterpret_cast<MRESULT>(TRUE);
}

bool hasMoveNotify(HWND hwnd) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    return w && (w->cls->style & CS_MOVENOTIFY);
}

HWND keyOwnerOf(HWND hwnd) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w || isTopLevel(w) || !w->owner || w->owner == HWND_DESKTOP) return 0;
    return findLocked(w->owner) ? w->owner : 0;
}

} // namespace

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    case WM_PAINT: {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        if (hps) WinEndPaint(hps);
        return nullptr;
    }
    case WM_WINDOWPOSCHANGED: {
        const SWP* pair = static_cast<const SWP*>(mp1);
        if (!pair) return nullptr;
        ULONG changed = pair[0].fl;
        if (changed & SWP_SIZE)
            WinSendMsg(
                hwnd, WM_SIZE,
                MPFROM2SHORT(static_cast<SHORT>(pair[1].cx), static_cast<SHORT>(pair[1].cy)),
                MPFROM2SHORT(static_cast<SHORT>(pair[0].cx), static_cast<SHORT>(pair[0].cy)));
        if ((changed & SWP_MOVE) && hasMoveNotify(hwnd))
            WinSendMsg(hwnd, WM_MOVE, nullptr, nullptr);
        return nullptr;
    }
    case WM_SETWINDOWPARAMS:
        return setParams(hwnd, static_cast<const WNDPARAMS*>(mp1));
    case WM_QUERYWINDOWPARAMS:
        return queryParams(hwnd, static_cast<WNDPARAMS*>(mp1));
    case WM_CHAR:
        // Keys nobody handled travel up the owner chain (dialogs see their items' keys), but not
        // from one top-level window to another.
        if (HWND owner = keyOwnerOf(hwnd)) return WinSendMsg(owner, msg, mp1, mp2);
        return nullptr;
    case WM_CONTEXTMENU:
        // A window with no pop-up menu of its own leaves it to its owner, as keys go; a pointer
        // position goes along in the owner's coordinates.
        if (HWND owner = keyOwnerOf(hwnd)) {
            if (!SHORT2FROMMP(mp2)) {
                POINTL at{static_cast<SHORT>(SHORT1FROMMP(mp1)),
                          static_cast<SHORT>(SHORT2FROMMP(mp1))};
                WinMapWindowPoints(hwnd, owner, &at, 1);
                mp1 = MPFROM2SHORT(static_cast<SHORT>(at.x), static_cast<SHORT>(at.y));
            }
            return WinSendMsg(owner, msg, mp1, mp2);
        }
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: {
        // A press activates the top-level window it lands in.
        HWND top = hwnd;
        {
            Lock lk(wmMutex());
            Window* w = findLocked(hwnd);
            Window* t = w ? topLevelOf(w) : nullptr;
            top = t && isTopLevel(t) ? t->hwnd : 0;
        }
        if (top && WinQueryActiveWindow(HWND_DESKTOP) != top) WinSetActiveWindow(HWND_DESKTOP, top);
        return nullptr;
    }
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) == TID_CURSOR) {
            Lock lk(wmMutex());
            cursorFlashLocked(hwnd);
        }
        return nullptr;
    case WM_CONTROLPOINTER:
        return mp2;
    case WM_MENUSELECT:
        // A chosen menu item posts its WM_COMMAND unless the owner answers otherwise.
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_ADJUSTWINDOWPOS:
    case WM_ERASEBACKGROUND:
    case WM_HITTEST:
    case WM_QUERYDLGCODE:
    default:
        return nullptr;
    }
}

BOOL WinAlarm(HWND, ULONG rgfType) {
    static const ULONG freq[3] = {1000, 1500, 800};
    ULONG f = rgfType < 3 ? freq[rgfType] : 1000;
    Lock lk(wmMutex());
    // Memory short for the request: no sound, and the caller hears of it, as of any alarm that
    // cannot sound. The alarm is what tells a failure where nothing else can be shown.
    try {
        driver().beep(f, 100);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}
