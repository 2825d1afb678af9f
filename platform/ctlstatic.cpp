// Static controls: texts with DT_ alignment and mnemonics, group boxes, rectangles, frames and
// icons. They take no pointer input: the pointer passes through them to what lies beneath, so
// the controls a group box frames (lying beneath it, after it in the template) take the clicks.

#include "platform/ctlclasses.h"
#include "platform/pmframewin.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

namespace kvctl {

namespace {

// Keeps a group box's painting off its visible siblings: the controls it frames lie inside its
// rectangle, and may be beneath it in the z-order, so it paints around them (its frame, its
// text and the background between them) and never over them.
void excludeSiblings(HPS hps, HWND hwnd) {
    SWP self{};
    WinQueryWindowPos(hwnd, &self);
    const RECTL box{self.x, self.y, self.x + self.cx, self.y + self.cy};
    HENUM e = WinBeginEnumWindows(WinQueryWindow(hwnd, QW_PARENT));
    while (HWND sib = WinGetNextWindow(e)) {
        if (sib == hwnd || !WinIsWindowVisible(sib)) continue;
        SWP s{};
        WinQueryWindowPos(sib, &s);
        RECTL r{s.x, s.y, s.x + s.cx, s.y + s.cy};
        RECTL both{};
        if (!WinIntersectRect(0, &both, &r, &box)) continue;
        RECTL local{both.xLeft - box.xLeft, both.yBottom - box.yBottom, both.xRight - box.xLeft,
                    both.yTop - box.yBottom};
        GpiExcludeClipRectangle(hps, &local);
    }
    WinEndEnumWindows(e);
}

void paintStatic(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    if (!hps) return;
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    const kvui::Font font = kvui::prepare(hps, hwnd);
    const ULONG style = kvui::styleOf(hwnd);
    const ULONG kind = style & 0x000F;
    const LONG back = kvui::background(hwnd);
    const LONG fore = WinIsWindowEnabled(hwnd)
                          ? kvui::foreground(hwnd)
                          : WinQuerySysColor(HWND_DESKTOP, SYSCLR_DISABLEDTEXT, 0);
    const std::string text = kvui::textOf(hwnd);
    switch (kind) {
    case SS_TEXT:
        kvui::fill(hps, rc, back);
        kvui::drawText(hps, font, rc, text, style & 0xFF00 & ~DT_ERASERECT, fore);
        break;
    case SS_GROUPBOX: {
        excludeSiblings(hps, hwnd);
        kvui::fill(hps, rc, back);
        const LONG mid = rc.yTop - font.height / 2;
        const RECTL frame{rc.xLeft, rc.yBottom, rc.xRight, mid + 1};
        kvui::edge(hps, frame, true);
        kvui::edge(hps, {frame.xLeft + 1, frame.yBottom + 1, frame.xRight - 1, frame.yTop - 1},
                   false);
        if (!text.empty()) {
            const LONG w = kvui::textWidth(hps, kvui::stripMnemonic(text));
            const RECTL label{rc.xLeft + 6, rc.yTop - font.height, rc.xLeft + 10 + w, rc.yTop};
            kvui::fill(hps, label, back);
            kvui::drawText(hps, font, {label.xLeft + 2, label.yBottom, label.xRight, label.yTop},
                           text, DT_LEFT | DT_TOP | DT_MNEMONIC, fore);
        }
        break;
    }
    case SS_FGNDRECT:
        kvui::fill(hps, rc, fore);
        break;
    case SS_BKGNDRECT:
        kvui::fill(hps, rc, back);
        break;
    case SS_HALFTONERECT:
        kvui::fill(hps, rc, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
        break;
    case SS_FGNDFRAME:
        kvui::frame(hps, rc, fore);
        break;
    case SS_BKGNDFRAME:
        kvui::frame(hps, rc, back);
        break;
    case SS_HALFTONEFRAME:
        kvui::frame(hps, rc, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
        break;
    case SS_ICON:
    case SS_SYSICON:
    case SS_BITMAP: {
        kvui::fill(hps, rc, back);
        // "#<id>": a bitmap resource of that id, drawn at its size (or the control's).
        ULONG id = 0;
        if (text.size() > 1 && text[0] == '#') id = static_cast<ULONG>(std::atol(text.c_str() + 1));
        const LONG cx = rc.xRight > 1 ? rc.xRight : 0;
        const LONG cy = rc.yTop > 1 ? rc.yTop : 0;
        // An icon item shows the icon (or pointer) of that id; a bitmap item the bitmap.
        HBITMAP bm = !id                 ? 0
                     : kind == SS_BITMAP ? GpiLoadBitmap(hps, 0, id, cx, cy)
                                         : kvwin::loadIconImage(0, id, cx, cy);
        if (bm) {
            gpiDrawBitmap(hps, bm, nullptr, RECTL{0, 0, 0, 0}, false);
            GpiDeleteBitmap(bm);
        } else {
            kvui::frame(hps, rc, fore);
        }
        break;
    }
    default:
        kvui::fill(hps, rc, back);
        break;
    }
    WinEndPaint(hps);
}

} // namespace

MRESULT staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        kvwin::setPointerTransparent(hwnd, true);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PAINT:
        paintStatic(hwnd);
        return nullptr;
    case WM_SETWINDOWPARAMS:
    case WM_PRESPARAMCHANGED:
    case WM_ENABLE: {
        MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_MATCHMNEMONIC: {
        const ULONG style = kvui::styleOf(hwnd);
        const ULONG kind = style & 0x000F;
        if ((kind != SS_TEXT || !(style & DT_MNEMONIC)) && kind != SS_GROUPBOX) return nullptr;
        return reinterpret_cast<MRESULT>(
            kvui::matchesMnemonic(kvui::textOf(hwnd), SHORT1FROMMP(mp1)) ? TRUE : FALSE);
    }
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_STATIC);
    case WM_MOUSEMOVE:
        kvui::pointerMoved(hwnd);
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_HITTEST:
        return MRFROMLONG(HT_TRANSPARENT);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace kvctl
