// Relations and attributes of windows: parent, owner, id, style, words, text, presentation
// parameters and enumeration.

#include <unistd.h>

#include <cstring>

#include "platform/driver.h"
#include "platform/pmstyles.h"
#include "platform/winmgr.h"

using namespace kvwin;

namespace {

// Looks a window up and, on a miss, records PMERR_INVALID_HWND, so each caller only has to return
// its failure value. Every caller in this file holds wmMutex.
Window* findOrError(HWND hwnd) {
    Window* w = findLocked(hwnd);
    if (!w) setError(PMERR_INVALID_HWND);
    return w;
}

// Returns the handle that lies step places away from w in its parent's children list, or 0 when w
// has no parent, is not in the list, or the step runs off either end. With children [A,B,C],
// sibling(B,1) is C and sibling(C,1) is 0.
HWND sibling(Window* w, int step) {
    if (!w->parent) return 0;
    auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    if (it == sib.end()) return 0;
    long i = (it - sib.begin()) + step;
    if (i < 0 || i >= static_cast<long>(sib.size())) return 0;
    return sib[static_cast<size_t>(i)]->hwnd;
}

} // namespace

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    if (!w) return 0;
    // Children are kept front to back, as insertChildLocked puts HWND_TOP at the front. So QW_TOP
    // is the first entry, QW_BOTTOM is the last, and QW_NEXT moves toward the back.
    switch (cmd) {
    case QW_NEXT:
        return sibling(w, 1);
    case QW_PREV:
        return sibling(w, -1);
    case QW_TOP:
        return w->children.empty() ? 0 : w->children.front()->hwnd;
    case QW_BOTTOM:
        return w->children.empty() ? 0 : w->children.back()->hwnd;
    case QW_OWNER:
        return w->owner;
    case QW_PARENT:
        return w->parent ? w->parent->hwnd : 0;
    // These step among the siblings of w's top-level ancestor rather than among w's own siblings.
    case QW_NEXTTOP:
    case QW_PREVTOP: {
        Window* top = topLevelOf(w);
        return top ? sibling(top, cmd == QW_NEXTTOP ? 1 : -1) : 0;
    }
    case QW_FRAMEOWNER:
        return w->owner;
    default:
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
}

// Moves hwnd to the front of the new parent's children; a parent of 0 means the desktop. A window
// without a parent cannot be moved, and neither can a window placed under itself or one of its own
// descendants.
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw) {
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    Window* np = findOrError(hwndNewParent ? hwndNewParent : HWND_DESKTOP);
    if (!w || !np || !w->parent) return FALSE;
    // Walks up from the new parent; meeting hwnd on the way means the move would make a cycle in
    // the tree.
    for (Window* a = np; a; a = a->parent)
        if (a == w) {
            setError(PMERR_INVALID_PARAMETER); // a window cannot go inside itself
            return FALSE;
        }
    // The same parent leaves everything as it was, including the z-order.
    if (np == w->parent) return TRUE;
    bool wasTop = isTopLevel(w);
    // The old spot is repainted in the parent while the window still sits there. A top-level
    // window is skipped, because its pixels are on its own surface.
    if (fRedraw && isShowingLocked(w) && !wasTop)
        invalidateLocked(w->parent, RectRegion(rectFromPosSize(w->x, w->y, w->cx, w->cy)), true);
    std::erase(w->parent->children, w);
    w->parent = np;
    np->children.insert(np->children.begin(), w);
    // Crossing the top-level boundary changes whether the window has a surface and whether the
    // driver lists it. The driver hears of a removal before the surface is dropped, and the
    // surface exists before the driver hears of an addition.
    if (wasTop && !isTopLevel(w)) {
        driver().topLevelRemoved(hwnd);
        w->surface.reset();
    } else if (!wasTop && isTopLevel(w)) {
        ensureSurfaceLocked(w);
        driver().topLevelAdded(hwnd);
    }
    if (fRedraw) invalidateLocked(w, RectRegion(rectFromPosSize(0, 0, w->cx, w->cy)), true);
    retargetAllLocked();
    return TRUE;
}

// An owner of 0 clears the owner, and a nonzero owner must exist now. Only the handle is kept;
// WinDestroyWindow clears owners that point at windows it destroys.
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    if (!w) return FALSE;
    if (hwndNewOwner && !findOrError(hwndNewOwner)) return FALSE;
    w->owner = hwndNewOwner;
    return TRUE;
}

// TRUE when hwndParent is hwnd itself or any of its ancestors. An unknown hwnd gives FALSE without
// setting an error.
BOOL WinIsChild(HWND hwnd, HWND hwndParent) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    for (; w; w = w->parent)
        if (w->hwnd == hwndParent) return TRUE;
    return FALSE;
}

// Searches direct children only, from the top. When ids repeat, the topmost match wins.
HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    Lock lk(wmMutex());
    Window* p = findOrError(hwndParent);
    if (!p) return 0;
    for (Window* c : p->children)
        if (c->id == id) return c->hwnd;
    return 0;
}

BOOL WinQueryWindowProcess(HWND hwnd, ULONG* ppid, TID* ptid) {
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    if (!w) return FALSE;
    // The process id is always this process's own. The thread id is 0 for a window with no owning
    // thread.
    if (ppid) *ppid = static_cast<ULONG>(getpid());
    if (ptid) *ptid = w->thread ? w->thread->tid : 0;
    return TRUE;
}

// ---- Window words ----

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
    // Window words are a byte array and index is a byte offset into it. QWP_PFNWP is tested first
    // because it names the window procedure, not a word.
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    if (!w) return nullptr;
    if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->proc);
    // The whole pointer must fit. With 16 bytes of words and 8-byte pointers, index 8 is the last
    // valid offset and index 9 fails.
    if (index < 0 || static_cast<size_t>(index) + sizeof(void*) > w->words.size()) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return nullptr;
    }
    PVOID p = nullptr;
    // memcpy is used because an offset need not be aligned.
    std::memcpy(&p, w->words.data() + index, sizeof p);
    return p;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    if (!w) return FALSE;
    if (index == QWP_PFNWP) {
        // A null procedure is refused without setting an error code.
        if (!p) return FALSE;
        w->proc = reinterpret_cast<PFNWP>(p);
        return TRUE;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(void*) > w->words.size()) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    std::memcpy(w->words.data() + index, &p, sizeof p);
    return TRUE;
}

// Style, id and message queue come from the window's own fields. Any other index reads
// sizeof(ULONG) bytes at that offset, with the same bounds rule as pointers.
ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    if (!w) return 0;
    switch (index) {
    case QWL_STYLE:
        return w->style;
    case QWS_ID:
        return w->id;
    case QWL_HMQ:
        return w->thread ? static_cast<ULONG>(w->thread->hmq) : 0;
    default:
        break;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(ULONG) > w->words.size()) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    ULONG v = 0;
    std::memcpy(&v, w->words.data() + index, sizeof v);
    return v;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    if (!w) return FALSE;
    if (index == QWL_STYLE) {
        // The desktop's style never changes, but the call still reports success.
        if (hwnd == HWND_DESKTOP) return TRUE;
        w->style = ul;
        retargetAllLocked(); // clipping styles may have changed
        return TRUE;
    }
    if (index == QWS_ID) {
        w->id = ul;
        return TRUE;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(ULONG) > w->words.size()) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    std::memcpy(w->words.data() + index, &ul, sizeof ul);
    return TRUE;
}

BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    if (!w) return FALSE;
    if (index == QWL_STYLE) {
        if (hwnd == HWND_DESKTOP) return TRUE;
        // Only the masked bits change. With style 1010, data 0101 and mask 0011 (binary), the
        // result is 1001.
        w->style = (w->style & ~flMask) | (flData & flMask);
        retargetAllLocked();
        return TRUE;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(ULONG) > w->words.size()) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    ULONG v = 0;
    std::memcpy(&v, w->words.data() + index, sizeof v);
    v = (v & ~flMask) | (flData & flMask);
    std::memcpy(w->words.data() + index, &v, sizeof v);
    return TRUE;
}

namespace {
// Maps indexes from QWS_YMINIMIZE up to QWS_XRESTORE onto restore[] slots, counting down from
// QWS_XRESTORE as slot 0, so QWS_XRESTORE - 2 is slot 2. Any other index gives -1.
int restoreSlot(LONG index) {
    if (index <= QWS_XRESTORE && index >= QWS_YMINIMIZE) return QWS_XRESTORE - index;
    return -1;
}
} // namespace

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    if (!w) return 0;
    // The id is cut to its low 16 bits. Restore slots are checked before the words.
    if (index == QWS_ID) return static_cast<USHORT>(w->id);
    if (int slot = restoreSlot(index); slot >= 0) return w->restore[slot];
    if (index < 0 || static_cast<size_t>(index) + sizeof(USHORT) > w->words.size()) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    USHORT v = 0;
    std::memcpy(&v, w->words.data() + index, sizeof v);
    return v;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    if (!w) return FALSE;
    if (index == QWS_ID) {
        w->id = us;
        return TRUE;
    }
    if (int slot = restoreSlot(index); slot >= 0) {
        w->restore[slot] = us;
        return TRUE;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(USHORT) > w->words.size()) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    std::memcpy(w->words.data() + index, &us, sizeof us);
    return TRUE;
}

// ---- Text ----

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
    // Nothing is stored here. The text goes to the window procedure as WM_SETWINDOWPARAMS, so the
    // class decides what it does with it, and a null text is sent as empty.
    if (hwnd == HWND_DESKTOP) return TRUE; // harmless no-op
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.pszText = const_cast<PSZ>(pszText ? pszText : "");
    wp.cchText = static_cast<ULONG>(std::strlen(wp.pszText));
    {
        // The lock covers only the existence check and is released before the message is sent.
        Lock lk(wmMutex());
        if (!findOrError(hwnd)) return FALSE;
    }
    return WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, nullptr) ? TRUE : FALSE;
}

// The length comes from the window procedure through WPM_CCHTEXT. If the procedure does not fill
// cchText, the zeroed struct gives 0.
LONG WinQueryWindowTextLength(HWND hwnd) {
    {
        Lock lk(wmMutex());
        if (!findOrError(hwnd)) return 0;
    }
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CCHTEXT;
    WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr);
    return static_cast<LONG>(wp.cchText);
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) {
    if (!pchBuffer || cchBufferMax <= 0) return 0;
    // Starting with an empty string means a procedure that writes nothing still leaves a valid
    // string.
    pchBuffer[0] = 0;
    {
        Lock lk(wmMutex());
        if (!findOrError(hwnd)) return 0;
    }
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.cchText = static_cast<ULONG>(cchBufferMax);
    wp.pszText = pchBuffer;
    WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr);
    // A terminator is forced into the last byte whatever the procedure wrote, so strlen stays
    // inside the buffer. With cchBufferMax 5, at most 4 characters are returned.
    pchBuffer[cchBufferMax - 1] = 0;
    return static_cast<LONG>(std::strlen(pchBuffer));
}

// ---- Presentation parameters ----

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
    {
        // Copies the bytes into the window's map under the lock, replacing any earlier value for
        // id; cbParam 0 stores an empty value. The change notice is sent after the lock is
        // dropped.
        Lock lk(wmMutex());
        Window* w = findOrError(hwnd);
        if (!w) return FALSE;
        if (cbParam && !pbParam) {
            setError(PMERR_INVALID_PARAMETER);
            return FALSE;
        }
        auto* p = static_cast<const unsigned char*>(pbParam);
        w->presParams[id].assign(p, p + cbParam);
    }
    WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(static_cast<LONG>(id)), nullptr);
    return TRUE;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id) {
    {
        Lock lk(wmMutex());
        Window* w = findOrError(hwnd);
        // Removing an id that was never set returns FALSE, sets no error and sends no notice.
        if (!w || !w->presParams.erase(id)) return FALSE;
    }
    WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(static_cast<LONG>(id)), nullptr);
    return TRUE;
}

// Searches the window and then its chain of owners (not parents), trying id1 before id2 at each
// window. It copies at most cbBuf bytes of the first value found and returns how many; 0 means
// nothing was found or cbBuf was 0. The walk stops after 64 windows, which also ends a cycle of
// owners, since WinSetOwner does not forbid one.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* pulId, ULONG cbBuf, PVOID pbBuf,
                        ULONG fs) {
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    for (int depth = 0; w && depth < 64; ++depth) {
        for (ULONG id : {id1, id2}) {
            // A zero id is a slot that was not asked for.
            if (!id) continue;
            auto it = w->presParams.find(id);
            if (it == w->presParams.end()) continue;
            bool asIndex =
                (id == id1 && (fs & QPF_ID1COLORINDEX)) || (id == id2 && (fs & QPF_ID2COLORINDEX));
            // Only a stored value of exactly sizeof(LONG) bytes is taken as an index. Values of
            // other sizes come back raw even when the flag is set.
            if (asIndex && it->second.size() == sizeof(LONG)) {
                // A colour index answered as the RGB it stands for.
                LONG index = 0;
                std::memcpy(&index, it->second.data(), sizeof index);
                LONG rgb = defaultColorRgb(index);
                ULONG n = std::min<ULONG>(cbBuf, sizeof rgb);
                if (pbBuf && n) std::memcpy(pbBuf, &rgb, n);
                if (pulId) *pulId = id;
                return n;
            }
            ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(it->second.size()));
            if (pbBuf && n) std::memcpy(pbBuf, it->second.data(), n);
            if (pulId) *pulId = id;
            return n;
        }
        // QPF_NOINHERIT limits the search to the window itself.
        if (fs & QPF_NOINHERIT) break;
        // A frame on the desktop (a main window, a dialog) starts a look of its own: it does not
        // take the colours and fonts of the window that owns it, often another window's client.
        if (w->parent == desktopLocked() && w->cls && w->cls->name == WC_FRAME) break;
        // An owner handle that no longer exists ends the search.
        w = w->owner ? findLocked(w->owner) : nullptr;
    }
    return 0;
}

// ---- Enumeration ----

namespace {
// A snapshot of the children's handles taken at begin time, with next as the read position in it.
struct Enumeration {
    std::vector<HWND> list;
    size_t next = 0;
};
std::map<HENUM, Enumeration>& enumerations() {
    // Never destroyed, like the window table: the display thread restacks windows through an
    // enumeration while the program exits.
    static auto* e = new std::map<HENUM, Enumeration>;
    return *e;
}
// Starts at 1 so that 0 stays free as the failure value.
HENUM nextEnum = 1;
} // namespace

HENUM WinBeginEnumWindows(HWND hwnd) {
    Lock lk(wmMutex());
    Window* w = findOrError(hwnd);
    if (!w) return 0;
    Enumeration e;
    // Direct children only, front to back. Later changes to the tree do not alter the list.
    for (Window* c : w->children) e.list.push_back(c->hwnd);
    HENUM h = nextEnum++;
    enumerations()[h] = std::move(e);
    return h;
}

HWND WinGetNextWindow(HENUM henum) {
    Lock lk(wmMutex());
    auto it = enumerations().find(henum);
    if (it == enumerations().end()) return 0;
    // Each call moves past any handle whose window is gone. It returns 0 at the end and for an
    // unknown henum.
    while (it->second.next < it->second.list.size()) {
        HWND h = it->second.list[it->second.next++];
        if (findLocked(h)) return h; // skips windows destroyed since
    }
    return 0;
}

BOOL WinEndEnumWindows(HENUM henum) {
    Lock lk(wmMutex());
    // Ending an unknown or already ended enumeration returns FALSE.
    return enumerations().erase(henum) ? TRUE : FALSE;
}
