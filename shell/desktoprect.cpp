/*
 * Copies the desktop window's RECTL into a WindowRect, field by field.
 */
#include "shell/desktoprect.h"

#include "platform/pmwin.h"

WindowRect desktopRect() {
    RECTL r{};
    WinQueryWindowRect(HWND_DESKTOP, &r);
    return {r.xLeft, r.yBottom, r.xRight, r.yTop};
}
