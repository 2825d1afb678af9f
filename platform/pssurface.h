#pragma once

// The seam between the window manager and the graphics calls: a presentation space that draws on
// a window's part of a backing surface. The window manager owns the surfaces; the graphics side
// owns presentation spaces.

#include <mutex>
#include <vector>

#include "platform/pmdef.h"

typedef struct _cairo_surface cairo_surface_t;

struct PsTarget {
    cairo_surface_t* surface = nullptr;   // the top-level window's backing surface (or a bitmap's)
    std::recursive_mutex* lock = nullptr; // taken around each drawing call; may be null
    LONG surfaceHeight = 0;               // to flip y: surface rows count from the top
    POINTL origin{0, 0};                  // the window's lower-left corner in surface pixels, y up
    std::vector<RECTL> clip;  // visible parts, in window coordinates; empty: nothing visible
    bool clipAll = false;     // true: no clipping beyond the surface itself
    HWND window = NULLHANDLE; // the window the space belongs to (NULLHANDLE for memory)
    // Drawing outside WM_PAINT: the space tells the window manager (winDrewOutsidePaint) each time
    // it draws, so that the drawing is shown when the thread next reads its queue.
    bool showLater = false;
};

// A space drew on window hwnd outside WM_PAINT. Takes only a lock of its own: callable while the
// surface lock is held.
void winDrewOutsidePaint(HWND hwnd);

// A presentation space drawing on the target; answers NULLHANDLE on failure.
HPS psCreateOnSurface(const PsTarget& target);
// Replaces the target of an existing space (a window moved, its visible region changed).
bool psRetarget(HPS ps, const PsTarget& target);
// Frees the space; its surface is left alone.
bool psDestroy(HPS ps);
