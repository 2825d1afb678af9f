// Moving and sizing a frame by the pointer: the press on the title bar or the sizing border
// captures the pointer. Where the host does not move windows, each move places the frame and the
// release ends. Where it does, the press only waits: a drag past the motion threshold hands the
// move to the host while the button is still down, and a release before that is a click.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/driver.h"
#include "platform/framepriv.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

struct Drag {
    // Own: the layer places the frame; Waiting: a press the host may take over once it drags;
    // Host: handed to the host (kept in case the host drops it, until the next press).
    enum class Stage { Own, Waiting, Host };
    int direction = -1; // 0-7 from the top-left clockwise: sizing; 8: moving
    HWND captured = 0;  // the window that holds the pointer: the title bar or the frame
    POINTL from{};      // where the press was, on the screen
    SWP start{};        // the frame then
    Stage stage = Stage::Own;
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

namespace {

// Whether the release of button 1 is still to come to this thread: the button is down, or its
// release waits in the queue. A press handled only after its release was taken (a loaded machine
// may deliver both at once) starts no drag: none would ever end it, and the frame would follow
// the pointer with no button held.
bool releaseToCome() {
    if (WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000) return true;
    QMSG m{};
    return WinPeekMsg(0, &m, 0, WM_BUTTON1UP, WM_BUTTON1UP, PM_NOREMOVE);
}

} // namespace

bool frameDragStart(HWND frame, HWND captured, int direction, POINTL screen) {
    if (direction < 0 || direction > 8) return false;
    if (!releaseToCome()) return false;
    if (WinQueryWindowULong(frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED)) return false;
    Drag d{direction, captured, screen, {}};
    if (!WinQueryWindowPos(frame, &d.start)) return false;
    {
        Lock lk(wmMutex());
        if (driver().hostMovesWindows()) d.stage = Drag::Stage::Waiting;
    }
    {
        std::lock_guard<std::mutex> g(dragMutex());
        drags()[frame] = d;
    }
    WinSetCapture(HWND_DESKTOP, captured);
    if (d.stage == Drag::Stage::Own)
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, pointerFor(direction), FALSE));
    return true;
}

namespace {

void storeDrag(HWND frame, const Drag& d) {
    std::lock_guard<std::mutex> g(dragMutex());
    drags()[frame] = d;
}

void forgetDrag(HWND frame) {
    std::lock_guard<std::mutex> g(dragMutex());
    drags().erase(frame);
}

// The frame where the pointer is now, for the drag.
void placeAtPointer(HWND frame, const Drag& d) {
    POINTL pt{};
    WinQueryPointerPos(HWND_DESKTOP, &pt);
    const SWP s = dragPlace(d, pt);
    WinSetWindowPos(frame, 0, s.x, s.y, s.cx, s.cy, SWP_MOVE | SWP_SIZE);
}

// A press waiting for the host: a click ends it; a drag past the motion threshold is handed to
// the host while the button is still down, and otherwise (the release is already on its way
// here, or the host declines) goes on as the layer's own, which that release ends.
bool waitingDragMouse(HWND frame, Drag d, ULONG msg) {
    if (msg == WM_BUTTON1UP || WinQueryCapture(HWND_DESKTOP) != d.captured) {
        frameDragEnd(frame);
        return true;
    }
    if (msg != WM_MOUSEMOVE) return msg == WM_BUTTON1DOWN;
    POINTL pt{};
    WinQueryPointerPos(HWND_DESKTOP, &pt);
    if (std::abs(pt.x - d.from.x) < WinQuerySysValue(HWND_DESKTOP, SV_CXMOTIONSTART) &&
        std::abs(pt.y - d.from.y) < WinQuerySysValue(HWND_DESKTOP, SV_CYMOTIONSTART))
        return true;
    if (!releaseToCome()) {
        // The release went elsewhere: nothing would end a drag now.
        frameDragEnd(frame);
        return true;
    }
    d.stage = Drag::Stage::Own;
    storeDrag(frame, d);
    if (WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000) {
        // The host needs the pointer: the layer lets it go first.
        frameDragEnd(frame);
        d.stage = Drag::Stage::Host;
        storeDrag(frame, d);
        bool handed = false;
        {
            Lock lk(wmMutex());
            handed = driver().beginMoveResize(frame, d.direction, d.from);
        }
        if (handed) return true;
        d.stage = Drag::Stage::Own;
        storeDrag(frame, d);
        WinSetCapture(HWND_DESKTOP, d.captured);
    }
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, pointerFor(d.direction), FALSE));
    return frameDragMouse(frame, msg);
}

} // namespace

bool frameDragMouse(HWND frame, ULONG msg) {
    Drag d;
    {
        std::lock_guard<std::mutex> g(dragMutex());
        auto it = drags().find(frame);
        if (it == drags().end()) return false;
        d = it->second;
    }
    if (d.stage == Drag::Stage::Waiting) return waitingDragMouse(frame, d, msg);
    if (d.stage == Drag::Stage::Host) {
        // The host's move ended under its own grab: a new press starts afresh.
        if (msg == WM_BUTTON1DOWN) forgetDrag(frame);
        return false;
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

void hostMoveDropped(HWND frame) {
    postCall(frame, [frame] {
        Drag d;
        {
            std::lock_guard<std::mutex> g(dragMutex());
            auto it = drags().find(frame);
            if (it == drags().end() || it->second.stage != Drag::Stage::Host) return;
            d = it->second;
            drags().erase(it);
        }
        placeAtPointer(frame, d);
    });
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
