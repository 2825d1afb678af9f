#pragma once

// The window operations of GrRect: they need the window manager, so they live here and not with
// the rectangle itself.

#include "foundation/grrect.h"
#include "platform/pmwin.h"

// The window's own rectangle: (0, 0) to (width, height); both corners (0, 0) when the query fails.
GrRect grRectOfWindow(HWND window);
// Corner 1 = the window's position in its parent, corner 2 = position + size; false (rectangle
// unchanged) when the query fails.
bool fromWindowPos(GrRect& r, HWND window);
// The window's own rectangle (corner 1 is (0, 0)); false (unchanged) when the query fails.
bool fromWindowRect(GrRect& r, HWND window);
// Moves and sizes the window to the rectangle with the given WinSetWindowPos flags.
bool setWindowPos(const GrRect& r, HWND window, ULONG flags, HWND behind);
