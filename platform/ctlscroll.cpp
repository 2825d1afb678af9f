// The scroll bar: arrows, a shaft and a thumb. It never moves itself: it tells its owner what the
// user asked for (WM_VSCROLL / WM_HSCROLL with the command and the position), and the owner sets
// the new position. Virtual keys sent to it as WM_CHAR are translated the same way.

#include <algorithm>

#include "platform/ctlclasses.h"
#include "platform/uistyle.h"

namespace kvctl {

namespace {

struct ScrollState {
    SHORT pos = 0;
    SHORT first = 0;
    SHORT last = 0;
    USHORT visible = 0; // thumb size: visible part of total
    USHORT total = 0;
    bool tracking = false;
    LONG grabOffset = 0; // from the thumb's start to the pointer
    SHORT trackPos = 0;
};

bool isVertical(HWND hwnd) {
    return kvui::styleOf(hwnd) & SBS_VERT;
}

// Lengths along the bar: the arrow size, the shaft, and the thumb's start and length.
struct Geometry {
    LONG length = 0;
    LONG arrow = 0;
    LONG thumbStart = 0;
    LONG thumbLength = 0;
};

Geometry geometry(HWND hwnd, const ScrollState& s, SHORT pos) {
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    Geometry g;
    const bool v = isVertical(hwnd);
    g.length = v ? rc.yTop : rc.xRight;
    const LONG thickness = v ? rc.xRight : rc.yTop;
    g.arrow = std::min(thickness, g.length / 3);
    const LONG shaft = std::max<LONG>(g.length - 2 * g.arrow, 0);
    g.thumbLength = shaft;
    if (s.total > 0 && s.visible < s.total)
        g.thumbLength = std::max<LONG>(shaft * s.visible / s.total, std::min<LONG>(8, shaft));
    else if (s.last > s.first)
        g.thumbLength = std::min<LONG>(std::max<LONG>(thickness, 8), shaft);
    const LONG range = s.last - s.first;
    const LONG free = shaft - g.thumbLength;
    g.thumbStart = g.arrow + (range > 0 ? free * (pos - s.first) / range : 0);
    return g;
}

// A position along the bar, measured from the top (vertical) or the left (horizontal).
LONG along(HWND hwnd, MPARAM mp1) {
    if (!isVertical(hwnd)) return static_cast<SHORT>(SHORT1FROMMP(mp1));
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    return rc.yTop - 1 - static_cast<SHORT>(SHORT2FROMMP(mp1));
}

void tell(HWND hwnd, USHORT cmd, SHORT pos) {
    HWND owner = kvui::ownerOf(hwnd);
    if (!owner) return;
    WinSendMsg(owner, isVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL,
               MPFROMSHORT(static_cast<SHORT>(kvui::idOf(hwnd))),
               MPFROM2SHORT(pos, static_cast<SHORT>(cmd)));
}

void paintScroll(HWND hwnd, const ScrollState& s) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    if (!hps) return;
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    kvui::prepare(hps, hwnd);
    const bool v = isVertical(hwnd);
    const Geometry g = geometry(hwnd, s, s.tracking ? s.trackPos : s.pos);
    // Converts a span along the bar (from the top or left) to a rectangle.
    auto span = [&](LONG from, LONG len) {
        return v ? RECTL{0, rc.yTop - from - len, rc.xRight, rc.yTop - from}
                 : RECTL{from, 0, from + len, rc.yTop};
    };
    kvui::fill(hps, rc, kvui::background(hwnd, SYSCLR_SCROLLBAR));
    const LONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0);
    const bool enabled = WinIsWindowEnabled(hwnd) && s.last > s.first;
    const LONG ink = enabled ? WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0)
                             : WinQuerySysColor(HWND_DESKTOP, SYSCLR_DISABLEDTEXT, 0);
    for (int end = 0; end < 2; ++end) {
        const RECTL a = span(end == 0 ? 0 : g.length - g.arrow, g.arrow);
        kvui::fill(hps, a, face);
        kvui::edge(hps, a, false);
        // A triangle pointing away from the shaft.
        const LONG cx = (a.xLeft + a.xRight) / 2, cy = (a.yBottom + a.yTop) / 2;
        const LONG h = std::max<LONG>(g.arrow / 4, 1);
        for (LONG i = 0; i < h; ++i) {
            const LONG w = (end == 0) ? i : h - 1 - i;
            if (v)
                kvui::fill(hps, {cx - w, cy + h / 2 - i, cx + w + 1, cy + h / 2 - i + 1}, ink);
            else
                kvui::fill(hps, {cx - h / 2 + i, cy - w, cx - h / 2 + i + 1, cy + w + 1}, ink);
        }
    }
    if (enabled && g.thumbLength > 0) {
        const RECTL t = span(g.thumbStart, g.thumbLength);
        kvui::fill(hps, t, face);
        kvui::edge(hps, t, false);
    }
    WinEndPaint(hps);
}

} // namespace

MRESULT scrollProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ScrollState* s = kvui::stateOf<ScrollState>(hwnd);
    if (!s && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE:
        kvui::attachState<ScrollState>(hwnd);
        return nullptr;
    case WM_DESTROY:
        kvui::detachState<ScrollState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paintScroll(hwnd, *s);
        return nullptr;
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case SBM_SETSCROLLBAR:
        s->first = static_cast<SHORT>(SHORT1FROMMP(mp2));
        s->last = static_cast<SHORT>(SHORT2FROMMP(mp2));
        if (s->last < s->first) std::swap(s->first, s->last);
        s->pos = std::clamp<SHORT>(static_cast<SHORT>(SHORT1FROMMP(mp1)), s->first, s->last);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return reinterpret_cast<MRESULT>(TRUE);
    case SBM_SETPOS:
        s->pos = std::clamp<SHORT>(static_cast<SHORT>(SHORT1FROMMP(mp1)), s->first, s->last);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return reinterpret_cast<MRESULT>(TRUE);
    case SBM_QUERYPOS:
        return MRFROMSHORT(s->pos);
    case SBM_QUERYRANGE:
        return MRFROM2SHORT(s->first, s->last);
    case SBM_SETTHUMBSIZE:
        s->visible = SHORT1FROMMP(mp1);
        s->total = SHORT2FROMMP(mp1);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_CHAR: {
        const USHORT fl = SHORT1FROMMP(mp1);
        if (!(fl & KC_VIRTUALKEY) || (fl & KC_KEYUP)) break;
        const bool v = isVertical(hwnd);
        switch (SHORT2FROMMP(mp2)) {
        case VK_UP:
            if (!v) break;
            tell(hwnd, SB_LINEUP, s->pos);
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_DOWN:
            if (!v) break;
            tell(hwnd, SB_LINEDOWN, s->pos);
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_LEFT:
            if (v) break;
            tell(hwnd, SB_LINELEFT, s->pos);
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_RIGHT:
            if (v) break;
            tell(hwnd, SB_LINERIGHT, s->pos);
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_PAGEUP:
            tell(hwnd, SB_PAGEUP, s->pos);
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_PAGEDOWN:
            tell(hwnd, SB_PAGEDOWN, s->pos);
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_HOME:
            tell(hwnd, SB_SLIDERPOSITION, s->first);
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_END:
            tell(hwnd, SB_SLIDERPOSITION, s->last);
            return reinterpret_cast<MRESULT>(TRUE);
        default:
            break;
        }
        break;
    }
    case WM_BUTTON1DOWN: {
        // The press activates the frame first (a bar of a frame behind another), then acts.
        WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (s->last <= s->first) return reinterpret_cast<MRESULT>(TRUE);
        const Geometry g = geometry(hwnd, *s, s->pos);
        const LONG at = along(hwnd, mp1);
        if (at < g.arrow) {
            tell(hwnd, SB_LINEUP, s->pos);
        } else if (at >= g.length - g.arrow) {
            tell(hwnd, SB_LINEDOWN, s->pos);
        } else if (at < g.thumbStart) {
            tell(hwnd, SB_PAGEUP, s->pos);
        } else if (at >= g.thumbStart + g.thumbLength) {
            tell(hwnd, SB_PAGEDOWN, s->pos);
        } else {
            s->tracking = true;
            s->grabOffset = at - g.thumbStart;
            s->trackPos = s->pos;
            WinSetCapture(HWND_DESKTOP, hwnd);
        }
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case WM_MOUSEMOVE:
        if (s->tracking) {
            const Geometry g = geometry(hwnd, *s, s->pos);
            const LONG free = g.length - 2 * g.arrow - g.thumbLength;
            const LONG start = along(hwnd, mp1) - s->grabOffset - g.arrow;
            const LONG range = s->last - s->first;
            SHORT p = s->first;
            if (free > 0)
                p = static_cast<SHORT>(
                    s->first + std::clamp<LONG>((start * range + free / 2) / free, 0, range));
            if (p != s->trackPos) {
                s->trackPos = p;
                WinInvalidateRect(hwnd, nullptr, FALSE);
                tell(hwnd, SB_SLIDERTRACK, p);
            }
        }
        kvui::pointerMoved(hwnd);
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_BUTTON1UP:
        if (s->tracking) {
            s->tracking = false;
            WinSetCapture(HWND_DESKTOP, 0);
            tell(hwnd, SB_SLIDERPOSITION, s->trackPos);
        }
        tell(hwnd, SB_ENDSCROLL, s->pos);
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_SCROLLBAR);
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace kvctl
