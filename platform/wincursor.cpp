// The text cursor: drawn by inverting pixels, so drawing it twice removes it.

#include <cairo.h>

#include <cstring>

#include "platform/winmgr.h"

namespace kvwin {
namespace {

// The single cursor state shared by the whole process.
struct Cursor {
    HWND hwnd = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    ULONG fs = 0;
    RECTL clip{};
    bool hasClip = false;
    // TRUE calls of WinShowCursor minus FALSE calls. The cursor is drawn only while this is above
    // 0.
    int showLevel = 0;
    bool blinkOn = true;
    // The number of paints under way in the cursor's top-level window. The cursor stays lifted
    // while this is nonzero, so painting never meets inverted pixels.
    int paintHold = 0;
    // These record where the inversion was done, so the cursor can be removed by inverting the
    // same region again even after it has moved.
    bool drawn = false;
    HWND drawnOn = 0;
    RectRegion drawnRegion; // in the top-level window's coordinates
};

Cursor cursor;

// Inverts the region (top-level coordinates) of a top-level window's surface.
void invertOnTop(Window* top, const RectRegion& rgn) {
    // A window without a host surface is skipped.
    if (!top || !top->surface || !top->surface->surface) return;
    TopSurface& s = *top->surface;
    std::lock_guard<std::recursive_mutex> g(s.lock);
    cairo_surface_flush(s.surface);
    unsigned char* data = cairo_image_surface_get_data(s.surface);
    int stride = cairo_image_surface_get_stride(s.surface);
    for (const RECTL& r : rgn.rects()) {
        RECTL c = rectIntersect(r, RECTL{0, 0, s.cx, s.cy});
        for (LONG yy = c.yBottom; yy < c.yTop; ++yy) {
            // Rows are flipped: yy counts up from the bottom, surface rows count down from the
            // top. With cy 100, yy 0 is row 99.
            LONG row = s.cy - 1 - yy;
            for (LONG xx = c.xLeft; xx < c.xRight; ++xx) {
                uint32_t px;
                std::memcpy(&px, data + row * stride + xx * 4, 4);
                // Flips the low 24 bits and leaves the top byte alone; doing this twice restores
                // the pixel.
                px ^= 0x00FFFFFFu;
                std::memcpy(data + row * stride + xx * 4, &px, 4);
            }
        }
    }
    cairo_surface_mark_dirty(s.surface);
}

// The pixels the cursor covers now, in its top-level window's coordinates.
RectRegion cursorRegionLocked(Window* w) {
    // A zero or negative size draws one pixel.
    LONG cx = cursor.cx > 0 ? cursor.cx : 1;
    LONG cy = cursor.cy > 0 ? cursor.cy : 1;
    RectRegion shape;
    RECTL box = rectFromPosSize(cursor.x, cursor.y, cx, cy);
    if (cursor.fs & CURSOR_FRAME) {
        shape.add(box);
        // The box minus its inside leaves a one-pixel outline.
        shape.subtract(RECTL{box.xLeft + 1, box.yBottom + 1, box.xRight - 1, box.yTop - 1});
    } else if (cursor.fs & CURSOR_HALFTONE) {
        // Every other pixel, shifted by one on odd rows, which makes a checkerboard.
        for (LONG yy = box.yBottom; yy < box.yTop; ++yy)
            for (LONG xx = box.xLeft + (yy & 1); xx < box.xRight; xx += 2)
                shape.add(RECTL{xx, yy, xx + 1, yy + 1});
    } else {
        shape.add(box);
    }
    if (cursor.hasClip) shape.intersect(cursor.clip);
    // Clipped to the visible part of the window, then moved into top-level coordinates.
    shape.intersect(visibleRegionLocked(w, true));
    POINTL o = originInTopLocked(w);
    shape.offset(o.x, o.y);
    return shape;
}

// Always removes a drawn cursor first, then draws it again only if every condition holds. Each
// change to the cursor's state just calls this.
void syncLocked() {
    Window* w = cursor.hwnd ? findLocked(cursor.hwnd) : nullptr;
    bool want = w && cursor.showLevel > 0 && cursor.blinkOn && cursor.paintHold == 0 &&
                isShowingLocked(w) && !paintSuppressedLocked(w);
    if (cursor.drawn) {
        Window* old = findLocked(cursor.drawnOn);
        if (old) invertOnTop(topLevelOf(old), cursor.drawnRegion);
        cursor.drawn = false;
    }
    if (!want) return;
    Window* top = topLevelOf(w);
    if (!top || !isTopLevel(top)) return;
    cursor.drawnRegion = cursorRegionLocked(w);
    cursor.drawnOn = top->hwnd;
    invertOnTop(top, cursor.drawnRegion);
    cursor.drawn = true;
    presentLocked(top, cursor.drawnRegion);
}

bool sameTop(Window* a, HWND b) {
    Window* wb = b ? findLocked(b) : nullptr;
    return a && wb && topLevelOf(a) == topLevelOf(wb);
}

} // namespace

// Begin and end calls pair up per paint; end never takes the count below 0.
void cursorPaintBeginLocked(Window* w) {
    if (!sameTop(w, cursor.hwnd)) return;
    ++cursor.paintHold;
    syncLocked();
}

void cursorPaintEndLocked(Window* w) {
    if (!sameTop(w, cursor.hwnd) || cursor.paintHold == 0) return;
    --cursor.paintHold;
    syncLocked();
}

void cursorWindowGoneLocked(HWND hwnd) {
    // Resets the whole cursor state when either its window or the window it was drawn on goes.
    if (cursor.hwnd == hwnd || cursor.drawnOn == hwnd) cursor = Cursor{};
}

// Timer-driven: each tick flips the blink phase.
void cursorFlashLocked(HWND hwnd) {
    if (cursor.hwnd != hwnd) return;
    cursor.blinkOn = !cursor.blinkOn;
    syncLocked();
}

} // namespace kvwin

using namespace kvwin;

// CURSOR_SETPOS only moves the existing cursor, and only for the same window. Otherwise the old
// cursor is removed and replaced by one that starts hidden (showLevel 0), so WinShowCursor must
// follow.
BOOL WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, const RECTL* prclClip) {
    bool flash = false, stopOld = false;
    HWND old = 0;
    {
        Lock lk(wmMutex());
        if (!findLocked(hwnd)) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        if (fs & CURSOR_SETPOS) {
            if (cursor.hwnd != hwnd) {
                setError(PMERR_INVALID_PARAMETER);
                return FALSE;
            }
            cursor.x = x;
            cursor.y = y;
            syncLocked();
            return TRUE;
        }
        old = cursor.hwnd;
        cursor.showLevel = 0;
        syncLocked(); // removes the old cursor
        stopOld = old != 0;
        cursor = Cursor{};
        cursor.hwnd = hwnd;
        cursor.x = x;
        cursor.y = y;
        cursor.cx = cx;
        cursor.cy = cy;
        cursor.fs = fs;
        if (prclClip) {
            cursor.clip = *prclClip;
            cursor.hasClip = true;
        }
        flash = (fs & CURSOR_FLASH) != 0;
    }
    // The timer calls run after the lock is released. Stopping a timer that was never started
    // fails, and its error code is fetched and dropped.
    if (stopOld && !WinStopTimer(0, old, TID_CURSOR)) WinGetLastError(0); // it may not flash
    if (flash)
        WinStartTimer(0, hwnd, TID_CURSOR,
                      static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_CURSORRATE)));
    return TRUE;
}

BOOL WinShowCursor(HWND hwnd, BOOL fShow) {
    Lock lk(wmMutex());
    // Any window other than the cursor's, or 0, is an error.
    if (cursor.hwnd != hwnd || !hwnd) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    cursor.showLevel += fShow ? 1 : -1;
    // Each show or hide restarts the blink in its on phase.
    cursor.blinkOn = true;
    syncLocked();
    return TRUE;
}

BOOL WinDestroyCursor(HWND hwnd) {
    {
        Lock lk(wmMutex());
        if (cursor.hwnd != hwnd || !hwnd) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        cursor.showLevel = 0;
        syncLocked();
        cursor = Cursor{};
    }
    if (!WinStopTimer(0, hwnd, TID_CURSOR)) WinGetLastError(0); // it may not flash
    return TRUE;
}

// Fails without setting an error when there is no cursor. The HWND argument is ignored.
BOOL WinQueryCursorInfo(HWND, PCURSORINFO pci) {
    Lock lk(wmMutex());
    if (!pci || !cursor.hwnd) return FALSE;
    *pci =
        CURSORINFO{cursor.hwnd, cursor.x, cursor.y, cursor.cx, cursor.cy, cursor.fs, cursor.clip};
    return TRUE;
}
