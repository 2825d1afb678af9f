/*
 * Moves and shrinks a window rectangle so it lies wholly on a screen of the given size. The
 * one-argument form reads the screen size from the desktop.
 */
#include "pmframe/screenfit.h"

#include <algorithm>
#include <cstdint>

#include "platform/pmwin.h"

WindowRect fitToScreen(const WindowRect& r, int32_t screenCx, int32_t screenCy) {
    // In 64 bits: the ends of a rectangle read from a damaged file may lie nearly 2^32 apart.
    const int64_t cx = int64_t{r.xRight} - r.xLeft;
    const int64_t cy = int64_t{r.yTop} - r.yBottom;
    // Empty or inverted rectangles and an unknown screen size come back unchanged.
    if (cx <= 0 || cy <= 0 || screenCx <= 0 || screenCy <= 0) return r;
    const auto width = static_cast<int32_t>(std::min<int64_t>(cx, screenCx));
    const auto height = static_cast<int32_t>(std::min<int64_t>(cy, screenCy));
    // width is at most screenCx, so the upper bound is never below 0. Example: screen 1024 wide,
    // xLeft 800, width 400 gives x = clamp(800, 0, 624) = 624, ending at 1024.
    const int32_t x = std::clamp(r.xLeft, 0, screenCx - width);
    const int32_t y = std::clamp(r.yBottom, 0, screenCy - height);
    return {x, y, x + width, y + height};
}

WindowRect fitToScreen(const WindowRect& r) {
    return fitToScreen(r, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                       WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
}
