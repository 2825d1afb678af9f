// Moving and sizing a frame by the pointer when the host does not do it: the press on the title
// bar or the sizing border captures the pointer, each move places the frame, the release ends.

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/driver.h"
#include "platform/framepriv.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

struct Drag {
    int direction = -1; // 0-7 from the top-left clockwise: sizing; 8: moving
    HWND captured = 0;  // the window that holds the pointer: the title bar or the frame
    POINTL from{};      // where the press was, on the screen
    SWP start{};        // the frame then
};

std::mutex& dragMutex() {
    static std::mutex m;
    return m;
}
std::map<HWND, Drag>& drags() {
    static std::map<HWND, Drag> m;
    return m;
}

LONG pointerFor(int direction) {
    switch (direction) {
    case 0:
    case 4:
        return SPTR_SIZENWSE;
    case 2:
    case 6:
        return SPTR_SIZENESW;
    case 1:
    case 5:
        return SPTR_SIZENS;
    case 3:
    case 7:
        return SPTR_SIZEWE;
    default:
        return SPTR_MOVE;
    }
}

// The frame's place for the pointer at pt during a drag.
SWP dragPlace(const Drag& d, POINTL pt) {
    const LONG dx = pt.x - d.from.x, dy = pt.y - d.from.y;
    SWP s = d.start;
    if (d.direction == 8) {
        s.x += dx;
        s.y += dy;
        keepTitleReachable(s);
        return s;
    }
    const int dir = d.direction;
    const bool left = dir == 0 || dir == 6 || dir == 7, right = dir >= 2 && dir <= 4;
    const bool top = dir <= 2, bottom = dir >= 4 && dir <= 6;
    const LONG minimum = 2 * WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    const LONG cys = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG x0 = s.x, x1 = s.x + s.cx, y0 = s.y, y1 = s.y + s.cy;
    if (left) x0 = std::min(x0 + dx, x1 - minimum);
    if (right) x1 = std::max(x1 + dx, x0 + minimum);
    if (bottom) y0 = std::min(y0 + dy, y1 - minimum);
    if (top) y1 = std::max(std::min(y1 + dy, std::max(cys, s.y + s.cy)), y0 + minimum);
    s.x = x0;
    s.y = y0;
    s.cx = x1 - x0;
    s.cy = y1 - y0;
    return s;
}

} // namespace

void keepTitleReachable(SWP& s) {
    const LONG cxs = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG cys = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    const LONG th = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    // The top edge stays on the screen and a title bar's height above its bottom; a strip of
    // the width of two title-bar heights stays on each side.
    const LONG reach = std::min<LONG>(2 * th, std::max<LONG>(s.cx, 1));
    s.y = std::clamp<LONG>(s.y, std::min<LONG>(th - s.cy, cys - s.cy), cys - s.cy);
    s.x = std::clamp<LONG>(s.x, reach - s.cx, std::max<LONG>(cxs - reach, reach - s.cx));
}

bool frameDragStart(HWND frame, HWND captured, int direction, POINTL screen) {
    if (direction < 0 || direction > 8) return false;
    if (WinQueryWindowULong(frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED)) return false;
    {
        Lock lk(wmMutex());
        if (driver().beginMoveResize(frame, direction, screen)) return true;
    }
    Drag d{direction, captured, screen, {}};
    if (!WinQueryWindowPos(frame, &d.start)) return false;
    {
        std::lock_guard<std::mutex> g(dragMutex());
        drags()[frame] = d;
    }
    WinSetCapture(HWND_DESKTOP, captured);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, pointerFor(direction), FALSE));
    return true;
}

bool frameDragMouse(HWND frame, ULONG msg) {
    Drag d;
    {
        std::lock_guard<std::mutex> g(dragMutex());
        auto it = drags().find(frame);
        if (it == drags().end()) return false;
        d = it->second;
    }
    if (msg != WM_MOUSEMOVE && msg != WM_BUTTON1UP) return msg == WM_BUTTON1DOWN;
    // The pointer as it is now: moves queued behind this one need not be replayed.
    POINTL pt{};
    WinQueryPointerPos(HWND_DESKTOP, &pt);
    const SWP s = dragPlace(d, pt);
    WinSetWindowPos(frame, 0, s.x, s.y, s.cx, s.cy, SWP_MOVE | SWP_SIZE);
    if (msg == WM_BUTTON1UP || WinQueryCapture(HWND_DESKTOP) != d.captured) {
        frameDragEnd(frame);
    } else {
        WinSetPointer(HWND_DESKTOP,
                      WinQuerySysPointer(HWND_DESKTOP, pointerFor(d.direction), FALSE));
    }
    return true;
}

void frameDragEnd(HWND frame) {
    HWND captured = 0;
    {
        std::lock_guard<std::mutex> g(dragMutex());
        auto it = drags().find(frame);
        if (it == drags().end()) return;
        captured = it->second.captured;
        drags().erase(it);
    }
    if (captured && WinQueryCapture(HWND_DESKTOP) == captured) WinSetCapture(HWND_DESKTOP, 0);
}

} // namespace kvwin
