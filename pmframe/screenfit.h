#pragma once

#include "core/coreui.h"

// Where a window restored from a saved rectangle goes on the screen it opens on. A rectangle saved
// on a larger screen (or another arrangement of screens) may lie partly or wholly off a smaller
// one, title bar and menus with it, where only a window manager's own moves could reach them.
//
// Window rectangles here have their origin at the screen's lower-left corner (y grows upwards):
// the top edge is yTop, which must not pass the screen's height.

// The rectangle moved, and made smaller where it is wider or taller than the screen, to lie wholly
// on a screen of screenCx by screenCy pixels; one that lies on it already is answered as it is.
// Its size is kept where the screen allows, and it moves no further than it must. A rectangle
// without area, or a screen without one, is answered as it is.
WindowRect fitToScreen(const WindowRect& r, int32_t screenCx, int32_t screenCy);

// The same on the screen the program's windows are shown on (SV_CXSCREEN by SV_CYSCREEN).
WindowRect fitToScreen(const WindowRect& r);
