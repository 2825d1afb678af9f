// The minimised form of a frame: its title row alone, in a free place along the bottom of the
// screen.

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/framepriv.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

// The frame controls each minimised frame hid, to show again when it is restored.
std::mutex& hiddenMutex() {
    // A function-local static is built on first use, so the lock exists before any caller can
    // reach it.
    static std::mutex m;
    return m;
}
// Keyed by frame handle; a frame has an entry only while at least one of its controls is recorded
// as hidden.
std::map<HWND, std::vector<HWND>>& hiddenControls() {
    static std::map<HWND, std::vector<HWND>> m;
    return m;
}

} // namespace

// Gathers the rectangles of every other visible minimised top-level window, then tries slots in
// order from the origin, filling each row before the next, and returns the first one that overlaps
// none of them.
POINTL minimizedSlot(HWND frame, LONG cx, LONG cy) {
    std::vector<RECTL> taken;
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    while (HWND h = WinGetNextWindow(e)) {
        if (h == frame) continue;
        const ULONG style = WinQueryWindowULong(h, QWL_STYLE);
        if (!(style & WS_MINIMIZED) || !(style & WS_VISIBLE)) continue;
        SWP p{};
        WinQueryWindowPos(h, &p);
        taken.push_back(RECTL{p.x, p.y, p.x + p.cx, p.y + p.cy});
    }
    WinEndEnumWindows(e);
    const LONG cxs = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG cys = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    const LONG gap = 2;
    // Slots per row. For example, a 640-wide screen with cx 158 gives (640 + 2) / (158 + 2) = 4.
    // The floor of 1 keeps the modulo below from dividing by zero.
    const LONG perRow = std::max<LONG>(1, (cxs + gap) / (cx + gap));
    for (LONG slot = 0;; ++slot) {
        const LONG x = (slot % perRow) * (cx + gap), y = (slot / perRow) * (cy + gap);
        const RECTL r{x, y, x + cx, y + cy};
        const bool free = std::none_of(taken.begin(), taken.end(), [&](const RECTL& t) {
            // The comparisons are strict, so slots that only share an edge do not count as
            // overlapping.
            return r.xLeft < t.xRight && t.xLeft < r.xRight && r.yBottom < t.yTop &&
                   t.yBottom < r.yTop;
        });
        // Once a slot's top passes the screen height, it is returned even if it is taken, so the
        // loop always ends.
        if (free || y + cy > cys) return POINTL{x, y};
    }
}

// Edits the n control placements that will be applied for the frame. When the frame is minimised,
// every control except the system menu, title and min/max buttons is hidden and recorded. When it
// is not, the recorded controls are shown again.
void showTitleRowOnly(HWND frame, SWP* swp, LONG n, LONG border) {
    const bool minimized = (WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED) != 0;
    std::vector<HWND> hidden;
    {
        std::lock_guard<std::mutex> g(hiddenMutex());
        auto it = hiddenControls().find(frame);
        // The list is copied under the lock, so the loops below run without holding it.
        if (it != hiddenControls().end()) hidden = it->second;
    }
    auto wasHidden = [&](HWND h) {
        return std::find(hidden.begin(), hidden.end(), h) != hidden.end();
    };
    std::vector<HWND> nowHidden;
    for (LONG i = 0; i < n; ++i) {
        SWP& s = swp[i];
        const USHORT id = static_cast<USHORT>(WinQueryWindowUShort(s.hwnd, QWS_ID));
        if (id == FID_SYSMENU || id == FID_TITLEBAR || id == FID_MINMAX) continue;
        if (minimized) {
            // A control that is already hidden stays in the record, so a second minimised layout
            // pass does not lose it.
            if (wasHidden(s.hwnd) || (WinQueryWindowULong(s.hwnd, QWL_STYLE) & WS_VISIBLE)) {
                s.fl |= SWP_HIDE;
                nowHidden.push_back(s.hwnd);
            }
        } else if (wasHidden(s.hwnd)) {
            s.fl |= SWP_SHOW;
        }
    }
    // Controls hidden then that the frame no longer places come back too.
    // The title takes the whole row between the system menu and the buttons, where a subclass
    // may have put controls of its own (a clock).
    if (minimized) {
        SWP *sys = nullptr, *title = nullptr, *minmax = nullptr;
        for (LONG i = 0; i < n; ++i) {
            const USHORT id = static_cast<USHORT>(WinQueryWindowUShort(swp[i].hwnd, QWS_ID));
            if (id == FID_SYSMENU) sys = &swp[i];
            if (id == FID_TITLEBAR) title = &swp[i];
            if (id == FID_MINMAX) minmax = &swp[i];
        }
        if (title) {
            RECTL r{};
            WinQueryWindowRect(frame, &r);
            // For example, a system menu at x 4 with cx 20 puts the title's left edge at 24.
            // Without a system menu, the border width is used.
            const LONG left = sys ? sys->x + sys->cx : border;
            const LONG right = minmax ? minmax->x : r.xRight - border;
            title->x = left;
            // Clamped so the title never gets a negative width on a frame narrower than its
            // buttons.
            title->cx = std::max<LONG>(right - left, 0);
            title->fl |= SWP_MOVE | SWP_SIZE;
        }
    }
    // The WinIsWindow check skips handles whose windows no longer exist.
    if (!minimized)
        for (HWND h : hidden)
            if (std::none_of(swp, swp + n, [h](const SWP& s) { return s.hwnd == h; }) &&
                WinIsWindow(0, h))
                WinShowWindow(h, TRUE);
    std::lock_guard<std::mutex> g(hiddenMutex());
    // The record is replaced on every pass, so a restored frame ends up with no entry.
    if (nowHidden.empty())
        hiddenControls().erase(frame);
    else
        hiddenControls()[frame] = std::move(nowHidden);
}

// Drops the frame's record without showing any of its controls again.
void forgetMinimizedForm(HWND frame) {
    std::lock_guard<std::mutex> g(hiddenMutex());
    hiddenControls().erase(frame);
}

} // namespace kvwin
