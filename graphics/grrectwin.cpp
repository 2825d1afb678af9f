/*
 * Connects GrRect with the window manager: it fills a rectangle from a window's own rectangle or
 * from the window's position and size in its parent, and it moves and sizes a window from a
 * rectangle.
 */
#include "graphics/grrectwin.h"

GrRect grRectOfWindow(HWND window) {
    GrRect r;
    fromWindowRect(r, window);
    return r;
}

bool fromWindowPos(GrRect& r, HWND window) {
    SWP swp{};
    if (!WinQueryWindowPos(window, &swp)) return false;
    r = GrRect(swp.x, swp.y, swp.cx, swp.cy);
    return true;
}

bool fromWindowRect(GrRect& r, HWND window) {
    RECTL rc{};
    if (!WinQueryWindowRect(window, &rc)) return false;
    r.assignRectl(&rc);
    return true;
}

bool setWindowPos(const GrRect& r, HWND window, ULONG flags, HWND behind) {
    return WinSetWindowPos(window, behind, r.x, r.y, r.width(), r.height(), flags) != FALSE;
}
