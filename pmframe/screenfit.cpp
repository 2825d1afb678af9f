#include "pmframe/screenfit.h"

#include <algorithm>

#include "platform/pmwin.h"

WindowRect fitToScreen(const WindowRect& r, int32_t screenCx, int32_t screenCy) {
    const int32_t cx = r.xRight - r.xLeft;
    const int32_t cy = r.yTop - r.yBottom;
    if (cx <= 0 || cy <= 0 || screenCx <= 0 || screenCy <= 0) return r;
    const int32_t width = std::min(cx, screenCx);
    const int32_t height = std::min(cy, screenCy);
    const int32_t x = std::clamp(r.xLeft, 0, screenCx - width);
    const int32_t y = std::clamp(r.yBottom, 0, screenCy - height);
    return {x, y, x + width, y + height};
}

WindowRect fitToScreen(const WindowRect& r) {
    return fitToScreen(r, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                       WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
}
