#pragma once

// Graphics services for the rest of the layer (window manager, resources, headless backend) that
// have no call of their own in the old interface.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pmgpi.h"
#include "platform/pssurface.h"

// ---- Window device contexts -----------------------------------------------------------------

// Fills the current target of a window: its whole visible part on its top-level's surface.
// Answers false when the window has none (gone, or not yet shown).
using WindowTargetProvider = std::function<bool(HWND, PsTarget&)>;

// The window manager installs the provider once; window contexts ask it for their target.
void gpiSetWindowTargetProvider(WindowTargetProvider provider);
// A device context on a window (WinOpenWindowDC); a space created on it (GpiCreatePS) draws on the
// window wherever it is. NULLHANDLE for no window.
HDC gpiOpenWindowDC(HWND hwnd);
// The window of a window context, NULLHANDLE for other contexts.
HWND gpiWindowOfDC(HDC hdc);
// Windows moved, were resized, shown, hidden or restacked: spaces on window contexts fetch their
// target again before they next draw.
void gpiWindowTargetsChanged();

// The size of the screen (the desktop), which DevQueryCaps answers for screen contexts; 1024 x 768
// until the backend sets it.
void gpiSetScreenSize(LONG cx, LONG cy);

// ---- Presentation spaces --------------------------------------------------------------------

// Back to the state of a fresh space (attributes, default colour table, no logical fonts, no clip
// region, empty save stack); the target stays. For cached spaces handed out again.
bool psReset(HPS hps);
// A space on a window context fetches its target from the provider again before it next draws
// (after psRetarget narrowed it for a paint, say). False for other spaces.
bool psRefreshTarget(HPS hps);
// True when hps names a live presentation space.
bool psIsValid(HPS hps);
// Fills a rectangle (lower-left edge included, upper-right excluded) with a colour of the space's
// table (or RGB in RGB mode), ignoring the mix: the basis of WinFillRect.
bool gpiFillRect(HPS hps, const RECTL& rect, LONG color);

// ---- Regions --------------------------------------------------------------------------------

// The rectangles of a region (window coordinates); false for a handle that names no region.
bool gpiRegionRects(HRGN hrgn, std::vector<RECTL>& rects);
// Makes the region the union of the rectangles; false for a handle that names no region or the
// clip region of a space (which only its space may change).
bool gpiSetRegionRects(HRGN hrgn, const std::vector<RECTL>& rects);

// ---- Bitmaps --------------------------------------------------------------------------------

// A bitmap from a PNG file, scaled to cx x cy pixels (0, 0: its own size). NULLHANDLE on failure.
HBITMAP gpiBitmapFromPng(const std::string& path, LONG cx = 0, LONG cy = 0);
// A bitmap from width x height RGBA pixels (rows top-down, 4 bytes per pixel, not premultiplied),
// scaled to cx x cy (0, 0: its own size). NULLHANDLE on failure.
HBITMAP gpiBitmapFromRgba(const uint8_t* rgba, LONG width, LONG height, LONG cx = 0, LONG cy = 0);
// Makes the bitmap of a resource, stretched to cx x cy (0, 0: its own size), or answers NULLHANDLE.
using BitmapResourceLoader = std::function<HBITMAP(HMODULE hmod, ULONG id, LONG cx, LONG cy)>;
// The resources install the loader GpiLoadBitmap asks; without one every load fails.
void gpiSetBitmapLoader(BitmapResourceLoader loader);
// The bitmap's pixels as a Cairo image surface (ARGB32), owned by the bitmap; null when invalid.
cairo_surface_t* gpiBitmapSurface(HBITMAP hbm);
// Draws the part src of the bitmap (null: all of it; bitmap pixels, y up) into the rectangle dst,
// stretched when the sizes differ; an empty dst (a point) draws at the part's own size from its
// lower-left corner. invert draws the inverse colours. The mix does not apply.
bool gpiDrawBitmap(HPS hps, HBITMAP hbm, const RECTL* src, const RECTL& dst, bool invert);
// Writes the bitmap as a PNG file.
bool gpiWriteBitmapPng(HBITMAP hbm, const std::string& path);

// ---- Text log (for tests of the headless backend) -------------------------------------------

struct GpiTextLogEntry {
    std::string text; // as given, code page 437 bytes
    POINTL at;        // the reference point, in window coordinates
    GRADIENTL angle;
    std::string family; // the installed family drawn with
    double em;          // em height in pixels
    LONG alignHoriz;
    LONG alignVert;
    HWND window;
};

// Starts (or stops) recording every text drawn; starting clears the log.
void gpiRecordText(bool on);
std::vector<GpiTextLogEntry> gpiTextLog();
