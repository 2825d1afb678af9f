// Creating and destroying windows, subclassing.

#include <cstring>
#include <new>

#include "platform/driver.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

// Class style bits that every window of the class gets.
constexpr ULONG kClassWindowBits =
    CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_PARENTCLIP | CS_SAVEBITS | CS_SYNCPAINT;

// Places w in the list, where the front is the top. HWND_BOTTOM appends, HWND_TOP or an unknown
// handle goes to the front, and any other handle puts w just after that sibling. With [A,B,C] and
// behind B, the list becomes [A,B,w,C].
void insertChildLocked(Window* parent, Window* w, HWND behind) {
    auto& ch = parent->children;
    if (behind == HWND_BOTTOM) {
        ch.push_back(w);
        return;
    }
    if (behind != HWND_TOP)
        for (size_t i = 0; i < ch.size(); ++i)
            if (ch[i]->hwnd == behind) {
                ch.insert(ch.begin() + static_cast<long>(i) + 1, w);
                return;
            }
    ch.insert(ch.begin(), w);
}

// Parses a ULONG byte count followed by records, each a 4-byte id, a 4-byte length and that many
// bytes; the count covers only the records. With a total of 13 and one record of cb 5, it stores 5
// bytes and stops at pos 13.
void readPresParams(Window* w, const void* pp) {
    if (!pp) return;
    ULONG total = 0;
    std::memcpy(&total, pp, sizeof total);
    const auto* p = static_cast<const unsigned char*>(pp) + sizeof(ULONG);
    ULONG pos = 0;
    while (pos + 8 <= total) {
        ULONG id = 0, cb = 0;
        std::memcpy(&id, p + pos, 4);
        std::memcpy(&cb, p + pos + 4, 4);
        // Written as a subtraction, which the loop test keeps from going negative, so a huge cb
        // cannot wrap a sum.
        if (cb > total - pos - 8) break; // malformed: ignore the rest
        w->presParams[id].assign(p + pos + 8, p + pos + 8 + cb);
        pos += 8 + cb;
    }
}

} // namespace
} // namespace kvwin

using namespace kvwin;

// Builds the Window under the lock. With the lock released it then sends WM_CREATE, an optional
// WM_SIZE and the show. A nonzero WM_CREATE result destroys the window and fails the creation.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams) {
    auto me = currentThreadShared();
    HWND hwnd = 0;
    {
        Lock lk(wmMutex());
        Window* parent = findLocked(hwndParent ? hwndParent : HWND_DESKTOP);
        if (!parent) {
            setError(PMERR_INVALID_HWND);
            return 0;
        }
        const WindowClass* cls = findClassLocked(pszClass);
        if (!cls) {
            setError(PMERR_INVALID_CLASS);
            return 0;
        }
        auto* w = new Window;
        w->hwnd = hwnd = newHandleLocked();
        w->cls = cls;
        w->proc = cls->proc;
        w->parent = parent;
        // An owner that does not exist becomes 0 instead of failing the creation.
        w->owner = (hwndOwner && findLocked(hwndOwner)) ? hwndOwner : 0;
        w->id = id;
        // Chosen class style bits are added. WS_VISIBLE is held back so that WinShowWindow shows
        // the window only after WM_CREATE.
        w->style = (flStyle | (cls->style & kClassWindowBits)) & ~WS_VISIBLE;
        w->x = x;
        w->y = y;
        w->cx = std::max<LONG>(cx, 0);
        w->cy = std::max<LONG>(cy, 0);
        if (pszName) w->text = pszName;
        // Word 0 is pointer-sized in every class; the class's own words follow the same offsets.
        size_t bytes = std::max<size_t>(cls->cbWords, sizeof(void*));
        // Rounded up to a multiple of 8, so cbWords 12 gives 16 bytes.
        w->words.assign((bytes + 7) / 8 * 8, 0);
        // The creating thread owns the window, and WinDestroyWindow hands destruction over to that
        // thread.
        w->thread = me;
        readPresParams(w, pPresParams);
        insertLocked(w);
        insertChildLocked(parent, w, hwndInsertBehind);
        if (isTopLevel(w)) {
            ensureSurfaceLocked(w);
            driver().topLevelAdded(hwnd);
            // The host names the window from the start (a message box is never given its text
            // again).
            if (!w->text.empty()) driver().titleChanged(hwnd, w->text);
        }
    }
    CREATESTRUCT cs{pPresParams, pCtlData, id,      hwndInsertBehind, hwndOwner, cy,        cx,
                    y,           x,        flStyle, pszName,          pszClass,  hwndParent};
    MRESULT refused = WinSendMsg(hwnd, WM_CREATE, pCtlData, &cs);
    // The WM_CREATE handler may already have destroyed the window. That counts as a refusal, with
    // no second destroy.
    if (!WinIsWindow(0, hwnd)) {
        setError(PMERR_CREATE_REFUSED);
        return 0;
    }
    if (refused) {
        WinDestroyWindow(hwnd);
        setError(PMERR_CREATE_REFUSED);
        return 0;
    }
    // Sent only when some size was given, with the old size reported as 0,0.
    if (cx > 0 || cy > 0)
        WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(0, 0),
                   MPFROM2SHORT(static_cast<SHORT>(cx), static_cast<SHORT>(cy)));
    if (flStyle & WS_VISIBLE) WinShowWindow(hwnd, TRUE);
    return hwnd;
}

// Works in three locked phases: mark and hide the whole subtree, send WM_DESTROY to each window
// with the lock released, then unlink and erase. The destroying flag makes a nested destroy of a
// window already on its way out return FALSE.
BOOL WinDestroyWindow(HWND hwnd) {
    if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return FALSE; // harmless
    {
        Lock lk(wmMutex());
        Window* w = findLocked(hwnd);
        if (!w) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        if (w->destroying) return FALSE;
        // The lock is dropped before handing over, because the handed-over call locks wmMutex
        // itself. Its BOOL comes back as a nonzero or null MRESULT.
        if (w->thread && w->thread.get() != &currentThread()) {
            lk.unlock();
            // Windows are destroyed by the thread that owns them.
            return callOnWindowThread(hwnd, [hwnd] {
                       return reinterpret_cast<MRESULT>(
                           static_cast<uintptr_t>(WinDestroyWindow(hwnd)));
                   }) != nullptr;
        }
    }
    focusLeaving(hwnd);

    std::vector<HWND> doomed;
    {
        Lock lk(wmMutex());
        // Looked up again, because the window may have gone while the lock was released.
        Window* w = findLocked(hwnd);
        if (!w) return FALSE;
        // The list is had whole before anything is marked: without memory for it the window
        // stays, a destruction refused (FALSE), where the exception left its windows half marked
        // and, out of a window object's destructor, ended the program.
        std::size_t count = 0;
        forEachWindowLocked(w, [&](Window*) { ++count; });
        try {
            doomed.reserve(count);
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
        forEachWindowLocked(w, [&](Window* d) {
            d->destroying = true;
            doomed.push_back(d->hwnd);
        });
        releaseCaptureIfInsideLocked(w);
        if (isShowingLocked(w) && !isTopLevel(w))
            invalidateLocked(w->parent, RectRegion(rectFromPosSize(w->x, w->y, w->cx, w->cy)),
                             true);
        w->style &= ~WS_VISIBLE; // nothing of it is drawn any more
        retargetAllLocked();
    }
    // Parent first, then its children; each still exists while it hears of its end.
    for (HWND h : doomed) WinSendMsg(h, WM_DESTROY, nullptr, nullptr);

    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    // A WM_DESTROY handler may have destroyed the window already; that still counts as success.
    if (!w) return TRUE;
    // Only the root of the subtree is unlinked from its parent. Its descendants leave when their
    // handles are erased below.
    auto& sib = w->parent->children;
    std::erase(sib, w);
    bool top = isTopLevel(w);
    // Per-handle cleanup runs before any erase, while every doomed window can still be found.
    for (HWND h : doomed) {
        Window* d = findLocked(h);
        if (!d) continue;
        stopWindowTimersLocked(h, d->thread.get());
        forgetWindowPsLocked(h);
        cursorWindowGoneLocked(h);
        switchWindowGoneLocked(h);
    }
    // Any window in either tree whose owner is doomed loses its owner, so no owner handle is left
    // naming an erased window.
    for (auto root : {desktopLocked(), objectLocked()})
        forEachWindowLocked(root, [&](Window* o) {
            if (o->owner && std::find(doomed.begin(), doomed.end(), o->owner) != doomed.end())
                o->owner = 0;
        });
    for (HWND h : doomed) eraseLocked(h);
    if (top) driver().topLevelRemoved(hwnd);
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) {
    Lock lk(wmMutex());
    return findLocked(hwnd) != nullptr;
}

// Returns the old procedure so that the new one can chain to it. The desktop and object windows
// cannot be subclassed.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w || !pfnwp || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) {
        setError(w ? PMERR_INVALID_PARAMETER : PMERR_INVALID_HWND);
        return nullptr;
    }
    PFNWP old = w->proc;
    w->proc = pfnwp;
    return old;
}

namespace kvwin {

// Erases thread q's windows without sending any messages. It finds each window of q whose parent
// belongs to another thread and drops it together with everything below it.
void dropThreadWindowsLocked(ThreadQueue* q) {
    std::vector<Window*> roots;
    for (Window* root : {desktopLocked(), objectLocked()})
        forEachWindowLocked(root, [&](Window* w) {
            // Roots are collected in full before anything is erased, so the tree walk never meets
            // a window that is being removed.
            if (w->thread.get() == q && w->parent && w->parent->thread.get() != q)
                roots.push_back(w);
        });
    for (Window* w : roots) {
        std::vector<HWND> doomed;
        forEachWindowLocked(w, [&](Window* d) { doomed.push_back(d->hwnd); });
        std::erase(w->parent->children, w);
        if (isTopLevel(w)) driver().topLevelRemoved(w->hwnd);
        for (HWND h : doomed) {
            forgetWindowPsLocked(h);
            cursorWindowGoneLocked(h);
            switchWindowGoneLocked(h);
            eraseLocked(h);
        }
    }
    if (!roots.empty()) retargetAllLocked();
}

} // namespace kvwin
