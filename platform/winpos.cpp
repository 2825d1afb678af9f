// Geometry, z-order and visibility.

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "platform/driver.h"
#include "platform/pmstyles.h"
#include "platform/winmgr.h"

using namespace kvwin;

namespace {

void notifyDriverLocked(Window* w) {
    if (!isTopLevel(w)) return;
    SWP s = swpOfLocked(w);
    driver().topLevelChanged(w->hwnd, s, (w->style & WS_VISIBLE) != 0);
}

// The message box that w stays behind while it asks: the box in front of w, a frame, or of the
// frame that owns w (a pull-down of its menu bar, which would take the frame along above the box).
const Window* boxToStayBehindLocked(Window* w) {
    Window* f = w;
    for (int depth = 0; f && depth < 32 && !(f->cls && f->cls->name == WC_FRAME); ++depth) {
        const HWND so = stackOwnerLocked(f);
        Window* o = so ? findLocked(so) : nullptr;
        f = o ? topLevelOf(o) : nullptr;
    }
    return f && isTopLevel(f) ? boxInFrontOfLocked(f) : nullptr;
}

bool reorderLocked(Window* w, HWND behind) {
    // A frame raised while a message box asks stays behind the box, and so does a window it owns.
    if (behind == HWND_TOP && w->parent == desktopLocked())
        if (const Window* box = boxToStayBehindLocked(w)) behind = box->hwnd;
    auto& sib = w->parent->children;
    auto before = sib;
    std::erase(sib, w);
    if (behind == HWND_BOTTOM) {
        sib.push_back(w);
    } else {
        auto it = sib.begin();
        if (behind != HWND_TOP) {
            it = std::find_if(sib.begin(), sib.end(), [&](Window* s) { return s->hwnd == behind; });
            it = it == sib.end() ? sib.begin() : it + 1;
        }
        sib.insert(it, w);
    }
    if (w->parent == desktopLocked()) keepOwnedAboveLocked(w->parent, w);
    return before != sib;
}

} // namespace

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    if (hwnd == HWND_DESKTOP) return TRUE; // harmless no-op
    SWP want{fl, x, y, cx, cy, hwndInsertBehind, hwnd, 0, 0};
    {
        Lock lk(wmMutex());
        if (!findLocked(hwnd)) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
    }
    if ((fl & (SWP_SIZE | SWP_MOVE)) && !(fl & SWP_NOADJUST))
        WinSendMsg(hwnd, WM_ADJUSTWINDOWPOS, &want, nullptr);

    ULONG changed = 0;
    bool placedBehind = false; // below a sibling (or at the bottom), as asked
    bool openedBehindBox = false;
    SWP pair[2]{};
    if (want.fl & SWP_HIDE) focusLeaving(hwnd);
    {
        Lock lk(wmMutex());
        Window* w = findLocked(hwnd);
        if (!w) return FALSE;
        pair[1] = swpOfLocked(w);
        bool wasShowing = isShowingLocked(w);
        RECTL oldRect = rectFromPosSize(w->x, w->y, w->cx, w->cy);
        if ((want.fl & SWP_SIZE) && (want.cx != w->cx || want.cy != w->cy)) {
            w->cx = std::max<LONG>(want.cx, 0);
            w->cy = std::max<LONG>(want.cy, 0);
            changed |= SWP_SIZE;
        }
        if ((want.fl & SWP_MOVE) && (want.x != w->x || want.y != w->y)) {
            w->x = want.x;
            w->y = want.y;
            changed |= SWP_MOVE;
        }
        if (want.fl & SWP_ZORDER) {
            const HWND b = want.hwndInsertBehind;
            const Window* sibling = b == HWND_TOP || b == HWND_BOTTOM ? nullptr : findLocked(b);
            placedBehind = b == HWND_BOTTOM || (sibling && sibling->parent == w->parent);
            if (reorderLocked(w, b)) changed |= SWP_ZORDER;
        }
        if ((want.fl & SWP_SHOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            changed |= SWP_SHOW;
        }
        // A frame that opens while a message box asks opens behind the box, without the
        // activation, which it takes when the box ends: the question stays in front.
        if (changed & SWP_SHOW)
            if (Window* box = boxInFrontOfLocked(w)) {
                if (reorderLocked(w, box->hwnd)) changed |= SWP_ZORDER;
                if ((want.fl & SWP_ACTIVATE) || w->activateOnShow) box->deferredActivation = hwnd;
                w->activateOnShow = false;
                openedBehindBox = true;
            }
        if ((want.fl & SWP_HIDE) && (w->style & WS_VISIBLE)) {
            w->style &= ~WS_VISIBLE;
            changed |= SWP_HIDE;
        }
        ULONG state = want.fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE);
        if (state) {
            w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
            if (state & SWP_MINIMIZE) w->style |= WS_MINIMIZED;
            if (state & SWP_MAXIMIZE) w->style |= WS_MAXIMIZED;
            changed |= state;
        }
        bool showing = isShowingLocked(w);
        bool top = isTopLevel(w);
        if (changed & SWP_SIZE && top) ensureSurfaceLocked(w);
        if (!(want.fl & SWP_NOREDRAW) &&
            (changed & (SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_HIDE))) {
            if (wasShowing && !top && (changed & (SWP_SIZE | SWP_MOVE | SWP_HIDE)))
                invalidateLocked(w->parent, RectRegion(oldRect), true);
            bool needsPaint = top ? (changed & (SWP_SIZE | SWP_SHOW)) != 0 : true;
            if (showing && needsPaint)
                invalidateLocked(w, RectRegion(rectFromPosSize(0, 0, w->cx, w->cy)), true);
        }
        if (changed) {
            notifyDriverLocked(w);
            if (top && (changed & SWP_ZORDER)) driver().zOrderChanged();
            retargetAllLocked();
        }
        pair[0] = swpOfLocked(w);
        pair[0].fl = changed;
    }
    if (changed & (SWP_SIZE | SWP_MOVE | SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))
        WinSendMsg(hwnd, WM_WINDOWPOSCHANGED, pair, MPFROMLONG(static_cast<LONG>(changed)));
    if (changed & (SWP_SHOW | SWP_HIDE))
        WinSendMsg(hwnd, WM_SHOW, MPFROMSHORT((changed & SWP_SHOW) ? TRUE : FALSE), nullptr);
    bool activate = (want.fl & SWP_ACTIVATE) != 0 && !openedBehindBox;
    if (changed & SWP_SHOW) {
        // A dialog loaded hidden takes the activation when it first shows (see WinLoadDlg), in
        // front; shown behind another window it leaves the keyboard to the one in front.
        Lock lk(wmMutex());
        Window* w = findLocked(hwnd);
        if (w && w->activateOnShow && isTopLevel(w) && isShowingLocked(w)) {
            w->activateOnShow = false;
            if (!(want.fl & SWP_DEACTIVATE) && !placedBehind) activate = true;
        }
    }
    if (activate)
        WinSetActiveWindow(HWND_DESKTOP, hwnd);
    else if ((want.fl & SWP_DEACTIVATE) && WinQueryActiveWindow(HWND_DESKTOP) == hwnd)
        WinSetFocus(HWND_DESKTOP, 0);
    else if (placedBehind)
        // The active window stands in front: placed behind another, it hands the activation on.
        activationToWindowInFront(hwnd,
                                  want.hwndInsertBehind == HWND_BOTTOM ? 0 : want.hwndInsertBehind);
    return TRUE;
}

BOOL WinSetMultWindowPos(HAB, const SWP* pswp, ULONG cswp) {
    if (!pswp) return FALSE;
    BOOL ok = TRUE;
    for (ULONG i = 0; i < cswp; ++i) {
        const SWP& s = pswp[i];
        if (!s.hwnd) continue;
        if (!WinSetWindowPos(s.hwnd, s.hwndInsertBehind, s.x, s.y, s.cx, s.cy, s.fl)) ok = FALSE;
    }
    return ok;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w || !pswp) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    *pswp = swpOfLocked(w);
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w || !prcl) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    *prcl = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
    if (hwnd == HWND_DESKTOP) return TRUE; // harmless no-op
    return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL WinIsWindowVisible(HWND hwnd) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    return w && isShowingLocked(w);
}

BOOL WinIsWindowShowing(HWND hwnd) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    return w && isShowingLocked(w) && !visibleRegionLocked(w, false).empty();
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL pptl, LONG cwpt) {
    Lock lk(wmMutex());
    Window* from = findLocked(hwndFrom ? hwndFrom : HWND_DESKTOP);
    Window* to = findLocked(hwndTo ? hwndTo : HWND_DESKTOP);
    if (!from || !to || (!pptl && cwpt > 0)) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    POINTL a = originOnScreenLocked(from), b = originOnScreenLocked(to);
    for (LONG i = 0; i < cwpt; ++i) {
        pptl[i].x += a.x - b.x;
        pptl[i].y += a.y - b.y;
    }
    return TRUE;
}

namespace {
// A window transparent to the pointer is passed over with its children, so a group box over
// the controls it frames lets them take the pointer.
Window* childAt(Window* p, LONG x, LONG y, bool deep) {
    for (Window* c : p->children) {
        if (!(c->style & WS_VISIBLE) || c->pointerTransparent) continue;
        if (x >= c->x && x < c->x + c->cx && y >= c->y && y < c->y + c->cy) {
            if (!deep) return c;
            Window* d = childAt(c, x - c->x, y - c->y, true);
            return d ? d : c;
        }
    }
    return nullptr;
}
} // namespace

namespace kvwin {

namespace {

// Whether b stands above w through owners: w owns it, directly or through windows owned in turn.
bool ownedThroughLocked(const Window* b, const Window* w) {
    for (int depth = 0; b && depth < 32; ++depth) { // a ring of owners ends somewhere
        const HWND h = stackOwnerLocked(b);
        Window* owner = h ? findLocked(h) : nullptr;
        owner = owner ? topLevelOf(owner) : nullptr;
        if (!owner || owner == b) return false;
        if (owner == w) return true;
        b = owner;
    }
    return false;
}

} // namespace

Window* boxInFrontOfLocked(Window* w) {
    if (!isTopLevel(w) || !w->cls || w->cls->name != WC_FRAME) return nullptr;
    Window* lowest = nullptr;
    for (Window* c : w->parent->children)
        if (c->modalBox && isShowingLocked(c)) {
            // A window the box stands on (its owner) or one that stands on the box goes with it.
            if (ownedThroughLocked(c, w) || ownedThroughLocked(w, c)) return nullptr;
            lowest = c;
        }
    return lowest;
}

bool keepOwnedAboveLocked(Window* parent, Window* moved) {
    auto& sib = parent->children;
    const size_t n = sib.size();
    std::map<Window*, size_t> index;
    for (size_t i = 0; i < n; ++i) index[sib[i]] = i;
    // The sibling each window's owner belongs to (itself a child of parent), or none.
    std::map<Window*, Window*> ownerIn;
    for (Window* s : sib) {
        const HWND so = stackOwnerLocked(s);
        Window* o = so ? findLocked(so) : nullptr;
        while (o && o->parent && o->parent != parent) o = o->parent;
        ownerIn[s] = o && o->parent == parent && o != s ? o : nullptr;
    }
    // A chain of owners that comes back on itself is cut once, so that every chain ends: below
    // the window just moved when it is in the ring, so that it stays on top.
    for (Window* s : sib) {
        std::vector<Window*> path;
        Window* o = s;
        while (o && std::find(path.begin(), path.end(), o) == path.end()) {
            path.push_back(o);
            o = ownerIn[o];
        }
        if (!o) continue;
        Window* cut = o;
        for (auto it = std::find(path.begin(), path.end(), o); it != path.end(); ++it)
            if (ownerIn[*it] == moved) cut = *it;
        ownerIn[cut] = nullptr;
    }
    // A window and those it owns move as one group: the group stands where its highest member
    // stands, or where the window just moved went.
    std::map<Window*, size_t> rank;
    for (Window* s : sib) rank[s] = index[s];
    for (Window* s : sib)
        for (Window* o = ownerIn[s]; o; o = ownerIn[o]) rank[o] = std::min(rank[o], index[s]);
    if (moved && index.count(moved))
        for (Window* o = moved; o; o = ownerIn[o]) rank[o] = index[moved];
    auto byRank = [&](Window* a, Window* b) { return rank[a] < rank[b]; };
    std::vector<Window*> out;
    out.reserve(n);
    std::set<Window*> placed;
    std::function<void(Window*)> emit = [&](Window* x) {
        if (!placed.insert(x).second) return;
        std::vector<Window*> owned;
        for (Window* s : sib)
            if (ownerIn[s] == x) owned.push_back(s);
        std::stable_sort(owned.begin(), owned.end(), byRank);
        for (Window* s : owned) emit(s);
        out.push_back(x);
    };
    std::vector<Window*> roots;
    for (Window* s : sib)
        if (!ownerIn[s]) roots.push_back(s);
    std::stable_sort(roots.begin(), roots.end(), byRank);
    for (Window* s : roots) emit(s);
    if (out == sib) return false;
    sib = std::move(out);
    return true;
}

Window* windowFromPointLocked(Window* parent, POINTL pt, bool deep) {
    if (pt.x < 0 || pt.y < 0 || pt.x >= parent->cx || pt.y >= parent->cy) return nullptr;
    Window* c = childAt(parent, pt.x, pt.y, deep);
    return c ? c : parent;
}

void setPointerTransparent(HWND hwnd, bool transparent) {
    Lock lk(wmMutex());
    if (Window* w = findLocked(hwnd)) w->pointerTransparent = transparent;
}

void desktopResized(SIZEL size) {
    Lock lk(wmMutex());
    desktopLocked()->cx = size.cx;
    desktopLocked()->cy = size.cy;
}
} // namespace kvwin

HWND WinWindowFromPoint(HWND hwndParent, const POINTL* pptl, BOOL fChildren) {
    Lock lk(wmMutex());
    Window* p = findLocked(hwndParent ? hwndParent : HWND_DESKTOP);
    if (!p || !pptl) {
        setError(PMERR_INVALID_HWND);
        return 0;
    }
    Window* w = windowFromPointLocked(p, *pptl, fChildren != FALSE);
    return w ? w->hwnd : 0;
}

LONG WinQuerySysValue(HWND, LONG iSysValue) {
    LONG cx, cy;
    {
        Lock lk(wmMutex());
        cx = desktopLocked()->cx;
        cy = desktopLocked()->cy;
    }
    switch (iSysValue) {
    case SV_CXSCREEN:
    case SV_CXFULLSCREEN:
        return cx;
    case SV_CYSCREEN:
        return cy;
    case SV_CYFULLSCREEN:
        return cy - 22;
    case SV_CYTITLEBAR:
        return 22;
    case SV_CYMENU:
        return 20;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER:
        return 4;
    case SV_CXBORDER:
    case SV_CYBORDER:
        return 1;
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME:
        return 3;
    case SV_CXVSCROLL:
    case SV_CYHSCROLL:
    case SV_CYVSCROLLARROW:
    case SV_CXHSCROLLARROW:
        return 16;
    case SV_CXICON:
    case SV_CYICON:
    case SV_CXPOINTER:
    case SV_CYPOINTER:
        return 32;
    case SV_CXMINMAXBUTTON:
    case SV_CYMINMAXBUTTON:
        return 20;
    case SV_DBLCLKTIME:
        return 500;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK:
        return 4;
    case SV_CXMOTIONSTART:
    case SV_CYMOTIONSTART:
        return 4;
    case SV_CMOUSEBUTTONS:
        return 3;
    case SV_CURSORRATE:
        return 500;
    case SV_ALARM:
        return 1;
    default:
        return 0;
    }
}
