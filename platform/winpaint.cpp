// Painting: the backing surfaces of top-level windows, visible regions, update regions, scrolling
// and update locks.

#include <cairo.h>

#include <cstring>

#include "platform/driver.h"
#include "platform/gpilayer.h"
#include "platform/gpiregion.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

HWND lockedWindow = 0;

// Beyond any window's edge.
constexpr LONG kFarAway = 1 << 28;

bool underLock(const Window* w) {
    for (; w; w = w->parent)
        if (w->updateDisabled || (lockedWindow && w->hwnd == lockedWindow)) return true;
    return false;
}

// A new surface is white; what the old one showed is kept where it was, and what the window
// gained stays white until it is painted.
void copyIntoNewSurface(cairo_surface_t* from, LONG oldCx, LONG oldCy, cairo_surface_t* to,
                        LONG newCy) {
    cairo_t* cr = cairo_create(to);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (from) {
        // Keep the lower-left corner in place (PM coordinates grow upwards). Only the old
        // surface's own area is copied: a source paints transparent (black) beyond its edges.
        cairo_set_source_surface(cr, from, 0, newCy - oldCy);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, 0, newCy - oldCy, oldCx, oldCy);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
}

} // namespace

bool paintSuppressedLocked(const Window* w) {
    return underLock(w);
}

void ensureSurfaceLocked(Window* top) {
    LONG cx = std::max<LONG>(top->cx, 1), cy = std::max<LONG>(top->cy, 1);
    if (!top->surface) top->surface = std::make_shared<TopSurface>();
    TopSurface& s = *top->surface;
    if (s.surface && s.cx == cx && s.cy == cy) return;
    cairo_surface_t* old = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(s.lock);
        cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cx, cy);
        copyIntoNewSurface(s.surface, s.cx, s.cy, fresh, cy);
        old = s.surface;
        s.surface = fresh;
        s.cx = cx;
        s.cy = cy;
    }
    // Spaces move to the new surface; the old one goes when no drawing call is on it (a space
    // that made its own reference keeps it alive).
    retargetAllLocked();
    if (old) {
        std::lock_guard<std::recursive_mutex> g(s.lock);
        cairo_surface_destroy(old);
    }
}

RectRegion visibleRegionLocked(Window* w, bool clipChildren) {
    RectRegion r;
    if (!isShowingLocked(w)) return r;
    r.add(RECTL{0, 0, w->cx, w->cy});
    // Walk up to the top-level window, keeping the offset of each ancestor in w's coordinates.
    LONG ox = 0, oy = 0;
    for (Window* c = w; c->parent && c->parent->parent; c = c->parent) {
        Window* p = c->parent;
        ox -= c->x;
        oy -= c->y;
        r.intersect(RECTL{ox, oy, ox + p->cx, oy + p->cy});
        if (c->style & WS_CLIPSIBLINGS) {
            for (Window* s : p->children) {
                if (s == c) break; // only the siblings above
                if (s->style & WS_VISIBLE)
                    r.subtract(rectFromPosSize(ox + s->x, oy + s->y, s->cx, s->cy));
            }
        }
    }
    if (clipChildren && (w->style & WS_CLIPCHILDREN))
        for (Window* c : w->children)
            if (c->style & WS_VISIBLE) r.subtract(rectFromPosSize(c->x, c->y, c->cx, c->cy));
    return r;
}

void invalidateLocked(Window* w, RectRegion rgn, bool includeDescendants) {
    if (!w || !w->parent || !isShowingLocked(w)) return;
    rgn.intersect(RECTL{0, 0, w->cx, w->cy});
    if (rgn.empty()) return;
    w->update.add(rgn);
    wakeLocked(w->thread.get());
    if (!includeDescendants && (w->style & WS_CLIPCHILDREN)) return;
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE)) continue;
        RectRegion part = rgn;
        part.offset(-c->x, -c->y);
        invalidateLocked(c, std::move(part), includeDescendants);
    }
}

void presentLocked(Window* w, const RectRegion& rgn) {
    Window* top = topLevelOf(w);
    if (!top || !isTopLevel(top) || rgn.empty()) return;
    POINTL o = originInTopLocked(w);
    driver().present(top->hwnd, rectOffset(rgn.bounds(), o.x, o.y));
}

bool windowImagePart(HWND hwnd, RECTL& part, std::vector<ULONG>& pixels, LONG* windowCy) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w) return false;
    if (windowCy) *windowCy = w->cy;
    part = rectIntersect(part, RECTL{0, 0, w->cx, w->cy});
    const LONG cx = part.xRight - part.xLeft, cy = part.yTop - part.yBottom;
    pixels.assign(static_cast<size_t>(cx) * static_cast<size_t>(cy), 0xFFFFFF);
    Window* top = topLevelOf(w);
    if (!top || !isTopLevel(top) || !top->surface || pixels.empty()) return true;
    TopSurface& s = *top->surface;
    std::lock_guard<std::recursive_mutex> g(s.lock);
    cairo_surface_flush(s.surface);
    const unsigned char* data = cairo_image_surface_get_data(s.surface);
    int stride = cairo_image_surface_get_stride(s.surface);
    POINTL o = originInTopLocked(w);
    // Row 0 of pixels is the part's top row, as in an image file.
    for (LONG row = 0; row < cy; ++row) {
        LONG sy = s.cy - 1 - (o.y + part.yTop - 1 - row);
        if (sy < 0 || sy >= s.cy) continue;
        for (LONG col = 0; col < cx; ++col) {
            LONG sx = o.x + part.xLeft + col;
            if (sx < 0 || sx >= s.cx) continue;
            uint32_t px;
            std::memcpy(&px, data + sy * stride + sx * 4, 4);
            pixels[static_cast<size_t>(row) * static_cast<size_t>(cx) + static_cast<size_t>(col)] =
                px & 0xFFFFFF;
        }
    }
    return true;
}

size_t windowsWaitingForPaint(HWND hwnd) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    size_t waiting = 0;
    if (w)
        forEachWindowLocked(w, [&](Window* x) {
            if (!x->update.empty() && isShowingLocked(x)) ++waiting;
        });
    return waiting;
}

bool windowImage(HWND hwnd, std::vector<ULONG>& pixels, LONG& cx, LONG& cy) {
    RECTL part{0, 0, kFarAway, kFarAway};
    if (!windowImagePart(hwnd, part, pixels)) return false;
    cx = part.xRight - part.xLeft;
    cy = part.yTop - part.yBottom;
    return true;
}

} // namespace kvwin

using namespace kvwin;

// ---- Update regions ----

namespace {

// Adds rgn (window coordinates; null: the whole window) to the update regions. On the desktop the
// region is in screen coordinates and reaches every top-level window under it, children included.
BOOL invalidate(HWND hwnd, const RectRegion* rgn, BOOL fIncludeDescendants) {
    std::vector<HWND> sync;
    {
        Lock lk(wmMutex());
        Window* w = findLocked(hwnd);
        if (!w) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        std::vector<Window*> targets;
        if (hwnd == HWND_DESKTOP)
            targets = w->children; // everything on the screen
        else
            targets.push_back(w);
        for (Window* t : targets) {
            RectRegion r = rgn ? *rgn : RectRegion(RECTL{0, 0, t->cx, t->cy});
            if (rgn && hwnd == HWND_DESKTOP) r.offset(-t->x, -t->y);
            invalidateLocked(t, std::move(r), fIncludeDescendants || hwnd == HWND_DESKTOP);
            if ((t->style & WS_SYNCPAINT) && t->thread.get() == &currentThread())
                sync.push_back(t->hwnd);
        }
    }
    for (HWND h : sync) WinUpdateWindow(h);
    return TRUE;
}

RectRegion regionOfRects(const std::vector<RECTL>& rects) {
    RectRegion r;
    for (const RECTL& rc : rects) r.add(rc);
    return r;
}

} // namespace

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeDescendants) {
    if (!prcl) return invalidate(hwnd, nullptr, fIncludeDescendants);
    RectRegion r(*prcl);
    return invalidate(hwnd, &r, fIncludeDescendants);
}

BOOL WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeDescendants) {
    if (!hrgn) return invalidate(hwnd, nullptr, fIncludeDescendants);
    std::vector<RECTL> rects;
    if (!gpiRegionRects(hrgn, rects)) {
        setError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    RectRegion r = regionOfRects(rects);
    return invalidate(hwnd, &r, fIncludeDescendants);
}

BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeDescendants) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // The whole window: its update region goes, without memory for the pieces of a cut (the
    // last resort against memory that ran out validates a paint that failed this way).
    if (!prcl && !fIncludeDescendants) {
        w->update.clear();
        return TRUE;
    }
    RECTL r = prcl ? *prcl : RECTL{0, 0, w->cx, w->cy};
    std::function<void(Window*, RECTL)> validate = [&](Window* x, RECTL rr) {
        x->update.subtract(rr);
        if (!fIncludeDescendants) return;
        for (Window* c : x->children) validate(c, rectOffset(rr, -c->x, -c->y));
    };
    validate(w, r);
    return TRUE;
}

BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    if (prcl) *prcl = w->update.bounds();
    return !w->update.empty();
}

BOOL WinUpdateWindow(HWND hwnd) {
    std::vector<HWND> dirty;
    {
        Lock lk(wmMutex());
        Window* w = findLocked(hwnd);
        if (!w) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        forEachWindowPaintOrderLocked(w, [&](Window* x) {
            if (!x->update.empty() && isShowingLocked(x) && !paintSuppressedLocked(x))
                dirty.push_back(x->hwnd);
        });
    }
    for (HWND h : dirty) {
        Lock lk(wmMutex());
        Window* x = findLocked(h);
        if (!x || x->update.empty()) continue;
        lk.unlock();
        WinSendMsg(h, WM_PAINT, nullptr, nullptr);
    }
    return TRUE;
}

LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* prclScroll, const RECTL* prclClip,
                     HRGN hrgnUpdate, PRECTL prclUpdate, ULONG fs) {
    std::vector<RECTL> unused;
    if (hrgnUpdate && !gpiRegionRects(hrgnUpdate, unused)) {
        setError(PMERR_INVALID_PARAMETER);
        return RGN_ERROR;
    }
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return RGN_ERROR;
    }
    RECTL area = prclScroll ? rectIntersect(*prclScroll, RECTL{0, 0, w->cx, w->cy})
                            : RECTL{0, 0, w->cx, w->cy};
    if (prclClip) area = rectIntersect(area, *prclClip);
    RectRegion vis = visibleRegionLocked(w, true);
    RectRegion shown(area); // the part of the area on the screen
    shown.intersect(vis);
    Window* top = topLevelOf(w);
    // Only pixels that were on the screen move; where they land inside the shown area they are
    // kept, everything else there is uncovered.
    RectRegion moved = shown;
    moved.offset(dx, dy);
    moved.intersect(shown);
    if (top && isTopLevel(top) && top->surface && !moved.empty() && !paintSuppressedLocked(w)) {
        TopSurface& s = *top->surface;
        std::lock_guard<std::recursive_mutex> g(s.lock);
        POINTL o = originInTopLocked(w);
        cairo_surface_t* copy =
            cairo_surface_create_similar_image(s.surface, CAIRO_FORMAT_RGB24, s.cx, s.cy);
        cairo_t* cc = cairo_create(copy);
        cairo_set_source_surface(cc, s.surface, 0, 0);
        cairo_paint(cc);
        cairo_destroy(cc);
        cairo_t* cr = cairo_create(s.surface);
        for (const RECTL& r : moved.rects())
            cairo_rectangle(cr, o.x + r.xLeft, s.cy - (o.y + r.yTop), r.xRight - r.xLeft,
                            r.yTop - r.yBottom);
        cairo_clip(cr);
        cairo_set_source_surface(cr, copy, dx, -dy);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(copy);
    }
    // What was waiting to be painted moves with the pixels.
    RectRegion pending = w->update;
    pending.intersect(area);
    w->update.subtract(area);
    pending.offset(dx, dy);
    pending.intersect(area);
    w->update.add(pending);
    RectRegion uncovered = shown;
    uncovered.subtract(moved);
    if (prclUpdate) *prclUpdate = uncovered.bounds();
    if (fs & SW_SCROLLCHILDREN)
        for (Window* c : w->children) {
            c->x += dx;
            c->y += dy;
        }
    if (fs & SW_INVALIDATERGN) invalidateLocked(w, uncovered, false);
    presentLocked(w, RectRegion(area));
    retargetAllLocked();
    lk.unlock();
    // The region side keeps its own lock; it is filled after the window manager's is released.
    const gpi::Region canonical(uncovered.rects());
    if (hrgnUpdate) gpiSetRegionRects(hrgnUpdate, canonical.rects());
    return canonical.complexity();
}

BOOL WinLockWindowUpdate(HWND, HWND hwndLockUpdate) {
    HWND unlocked = 0;
    {
        Lock lk(wmMutex());
        if (hwndLockUpdate && !findLocked(hwndLockUpdate)) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        unlocked = lockedWindow;
        lockedWindow = hwndLockUpdate;
        retargetAllLocked();
        if (unlocked && unlocked != hwndLockUpdate)
            if (Window* w = findLocked(unlocked))
                invalidateLocked(w, RectRegion(RECTL{0, 0, w->cx, w->cy}), true);
    }
    return TRUE;
}

BOOL WinEnableWindowUpdate(HWND hwnd, BOOL fEnable) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    bool wasDisabled = w->updateDisabled;
    w->updateDisabled = !fEnable;
    retargetAllLocked();
    if (fEnable && wasDisabled) invalidateLocked(w, RectRegion(RECTL{0, 0, w->cx, w->cy}), true);
    return TRUE;
}

BOOL WinIsWindowUpdateEnabled(HWND hwnd) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    return w && !paintSuppressedLocked(w);
}
