// The slider, as the program uses it: a horizontal (or vertical) shaft whose arm position is set
// and queried in increments through SLM_ messages; read-only sliders serve as progress bars.

#include <algorithm>
#include <cstring>

#include "platform/ctlclasses.h"
#include "platform/uistyle.h"

namespace kvctl {

namespace {

struct SliderState {
    LONG increments = 2; // positions 0 .. increments - 1
    LONG position = 0;
};

bool vertical(HWND hwnd) {
    return kvui::styleOf(hwnd) & SLS_VERTICAL;
}

RECTL shaft(HWND hwnd) {
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    return {rc.xLeft + 1, rc.yBottom + 1, rc.xRight - 1, rc.yTop - 1};
}

// Pixels of the shaft filled for a position.
LONG filled(const SliderState& s, LONG length) {
    if (s.increments <= 1) return 0;
    return static_cast<LONG>(static_cast<long long>(length) * s.position / (s.increments - 1));
}

void setPosition(HWND hwnd, SliderState& s, LONG pos, bool notify) {
    pos = std::clamp<LONG>(pos, 0, std::max<LONG>(s.increments - 1, 0));
    if (pos == s.position) return;
    s.position = pos;
    WinInvalidateRect(hwnd, nullptr, FALSE);
    if (notify) kvui::notify(hwnd, SLN_CHANGE, MPFROMLONG(pos));
}

void paintSlider(HWND hwnd, const SliderState& s) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    if (!hps) return;
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    kvui::prepare(hps, hwnd);
    kvui::fill(hps, rc, kvui::background(hwnd, SYSCLR_WINDOW));
    kvui::edge(hps, rc, true);
    const RECTL in = shaft(hwnd);
    const LONG bar =
        kvui::presColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND);
    if (vertical(hwnd))
        kvui::fill(hps,
                   {in.xLeft, in.yBottom, in.xRight, in.yBottom + filled(s, in.yTop - in.yBottom)},
                   bar);
    else
        kvui::fill(hps, {in.xLeft, in.yBottom, in.xLeft + filled(s, in.xRight - in.xLeft), in.yTop},
                   bar);
    WinEndPaint(hps);
}

} // namespace

MRESULT sliderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    SliderState* s = kvui::stateOf<SliderState>(hwnd);
    if (!s && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE: {
        s = kvui::attachState<SliderState>(hwnd);
        // Control data: cbSize (4 bytes) then the scale's increments (2 bytes), little-endian.
        if (const BYTE* data = static_cast<const BYTE*>(mp1)) {
            ULONG cb = 0;
            std::memcpy(&cb, data, sizeof cb);
            if (cb >= 6) {
                USHORT inc = 0;
                std::memcpy(&inc, data + 4, sizeof inc);
                if (inc > 0) s->increments = inc;
            }
        }
        return nullptr;
    }
    case WM_DESTROY:
        kvui::detachState<SliderState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paintSlider(hwnd, *s);
        return nullptr;
    case WM_PRESPARAMCHANGED:
    case WM_ENABLE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case SLM_SETSLIDERINFO:
        if (SHORT1FROMMP(mp1) == SMA_SLIDERARMPOSITION) {
            LONG pos = LONGFROMMP(mp2);
            if (SHORT2FROMMP(mp1) == SMA_RANGEVALUE) {
                const RECTL in = shaft(hwnd);
                const LONG length = vertical(hwnd) ? in.yTop - in.yBottom : in.xRight - in.xLeft;
                pos = length > 0 ? static_cast<LONG>(static_cast<long long>(pos) *
                                                     (s->increments - 1) / length)
                                 : 0;
            }
            setPosition(hwnd, *s, pos, false);
            return reinterpret_cast<MRESULT>(TRUE);
        }
        return nullptr;
    case SLM_QUERYSLIDERINFO:
        if (SHORT1FROMMP(mp1) == SMA_SLIDERARMPOSITION) {
            if (SHORT2FROMMP(mp1) == SMA_RANGEVALUE) {
                const RECTL in = shaft(hwnd);
                const LONG length = vertical(hwnd) ? in.yTop - in.yBottom : in.xRight - in.xLeft;
                // Low word the arm's offset in pixels, high word the shaft's length (the range).
                return MRFROM2SHORT(static_cast<USHORT>(filled(*s, length)),
                                    static_cast<USHORT>(std::max<LONG>(length, 0)));
            }
            return MRFROMLONG(s->position);
        }
        return nullptr;
    case WM_BUTTON1DOWN: {
        if (kvui::styleOf(hwnd) & SLS_READONLY) return reinterpret_cast<MRESULT>(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        const RECTL in = shaft(hwnd);
        const LONG at = vertical(hwnd) ? static_cast<SHORT>(SHORT2FROMMP(mp1)) - in.yBottom
                                       : static_cast<SHORT>(SHORT1FROMMP(mp1)) - in.xLeft;
        const LONG length = vertical(hwnd) ? in.yTop - in.yBottom : in.xRight - in.xLeft;
        if (length > 0)
            setPosition(
                hwnd, *s,
                static_cast<LONG>((static_cast<long long>(at) * (s->increments - 1) + length / 2) /
                                  length),
                true);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case WM_CHAR: {
        const USHORT fl = SHORT1FROMMP(mp1);
        if ((kvui::styleOf(hwnd) & SLS_READONLY) || !(fl & KC_VIRTUALKEY) || (fl & KC_KEYUP)) break;
        const USHORT vk = SHORT2FROMMP(mp2);
        if (vk == VK_LEFT || vk == VK_DOWN) {
            setPosition(hwnd, *s, s->position - 1, true);
            return reinterpret_cast<MRESULT>(TRUE);
        }
        if (vk == VK_RIGHT || vk == VK_UP) {
            setPosition(hwnd, *s, s->position + 1, true);
            return reinterpret_cast<MRESULT>(TRUE);
        }
        break;
    }
    case WM_MOUSEMOVE:
        kvui::pointerMoved(hwnd);
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_QUERYDLGCODE:
        return nullptr;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace kvctl
