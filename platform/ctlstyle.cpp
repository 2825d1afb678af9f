// The look shared by the list controls.

#include "platform/ctlstyle.h"

#include <algorithm>

#include "platform/gpilayer.h"

namespace kvwin::ctl {
namespace {

// Measures the default font once on a space of its own.
struct FontMetrics {
    // These defaults stay when no presentation space can be made or no usable metrics come back.
    LONG height = 16;
    LONG descender = 4;
    FontMetrics() {
        HPS hps = GpiCreatePS(0, 0, nullptr, 0);
        if (!hps) return;
        FONTMETRICS fm{};
        if (GpiQueryFontMetrics(hps, sizeof fm, &fm) && fm.lMaxBaselineExt > 0) {
            // Adds two pixels to the line height and one to the descender as spacing.
            height = fm.lMaxBaselineExt + 2;
            descender = fm.lMaxDescender + 1;
        }
        GpiDestroyPS(hps);
    }
};

// The function-local static measures the font once, on the first call.
const FontMetrics& metrics() {
    static const FontMetrics m;
    return m;
}

// A colour presentation parameter in either form, or -1.
LONG presColor(HWND hwnd, ULONG rgbId, ULONG indexId) {
    // found tells which of the two ids was set. An index is converted through rgbOfIndex, and an
    // RGB value is masked to 24 bits. Every success path is therefore non-negative, so -1 cannot
    // collide with a real colour.
    ULONG found = 0;
    LONG value = 0;
    if (!WinQueryPresParam(hwnd, rgbId, indexId, &found, sizeof value, &value, 0)) return -1;
    return found == indexId ? rgbOfIndex(value) : (value & 0xFFFFFF);
}

// Uses the window's presentation parameter when set, otherwise the given system colour.
LONG pick(HWND hwnd, ULONG rgbId, ULONG indexId, LONG sysColor) {
    LONG c = presColor(hwnd, rgbId, indexId);
    return c >= 0 ? c : WinQuerySysColor(HWND_DESKTOP, sysColor, 0);
}

} // namespace

// CLR_WHITE and CLR_BACKGROUND map to white, and CLR_BLACK and CLR_DEFAULT to black. Indices 0 to
// 15 are looked up in the table.
LONG rgbOfIndex(LONG index) {
    static const LONG table[16] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF,
                                   0xFFFF00, 0x000000, 0x808080, 0x000080, 0x800000, 0x800080,
                                   0x008000, 0x008080, 0x808000, 0xCCCCCC};
    if (index == CLR_WHITE || index == CLR_BACKGROUND) return 0xFFFFFF;
    if (index == CLR_BLACK || index == CLR_DEFAULT) return 0x000000;
    if (index >= 0 && index < 16) return table[index];
    // Indices at or below SYSCLR_ACTIVETITLETEXT are asked of the system. A negative answer, like
    // any index no branch covers, falls through to black.
    if (index <= SYSCLR_ACTIVETITLETEXT) {
        LONG rgb = WinQuerySysColor(HWND_DESKTOP, index, 0);
        if (rgb >= 0) return rgb;
    }
    return 0x000000;
}

// defaultBack is a SYSCLR_ value, used when the window sets no background presentation parameter.
Colors colorsOf(HWND hwnd, LONG defaultBack) {
    Colors c{};
    c.fore = pick(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
    c.back = pick(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, defaultBack);
    c.hiliteFore = pick(hwnd, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX,
                        SYSCLR_HILITEFOREGROUND);
    c.hiliteBack = pick(hwnd, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX,
                        SYSCLR_HILITEBACKGROUND);
    c.border = pick(hwnd, PP_BORDERCOLOR, PP_BORDERCOLORINDEX, SYSCLR_BUTTONDARK);
    c.disabledFore = pick(hwnd, PP_DISABLEDFOREGROUNDCOLOR, PP_DISABLEDFOREGROUNDCOLORINDEX,
                          SYSCLR_DISABLEDTEXT);
    return c;
}

// Puts the space into RGB mode, so the colours passed to the helpers are 0xRRGGBB values rather
// than indices.
void useRgb(HPS hps) {
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
}

// Empty or inverted rectangles draw nothing.
void fill(HPS hps, const RECTL& r, LONG rgb) {
    if (r.xRight > r.xLeft && r.yTop > r.yBottom) gpiFillRect(hps, r, rgb);
}

// Four strips one pixel wide along the edges. The corners are drawn twice, and a rectangle too
// thin for a strip skips it through fill.
void frame(HPS hps, const RECTL& r, LONG rgb) {
    fill(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, rgb);
    fill(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, rgb);
    fill(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, rgb);
    fill(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, rgb);
}

// GpiBox takes inclusive corners, hence the -1 on the exclusive right and top. Example: 0..10 wide
// boxes pixels 0 through 9. The previous mix is restored afterwards.
void invert(HPS hps, const RECTL& r) {
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
    LONG mix = GpiQueryMix(hps);
    GpiSetMix(hps, FM_INVERT);
    POINTL a{r.xLeft, r.yBottom};
    POINTL b{r.xRight - 1, r.yTop - 1};
    GpiMove(hps, &a);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
    GpiSetMix(hps, mix);
}

void text(HPS hps, LONG x, LONG y, std::string_view s, LONG rgb) {
    if (s.empty()) return;
    GpiSetColor(hps, rgb);
    POINTL at{x, y};
    // Draws from the point x, y in the colour set just before.
    GpiCharStringAt(hps, &at, static_cast<LONG>(s.size()), s.data());
}

LONG textWidth(HPS hps, std::string_view s) {
    if (s.empty()) return 0;
    POINTL box[TXTBOX_COUNT]{};
    if (!GpiQueryTextBox(hps, static_cast<LONG>(s.size()), s.data(), TXTBOX_COUNT, box)) return 0;
    // TXTBOX_CONCAT is where a following character would start, so its x is the advance width of
    // the string. A failed query gives 0.
    return box[TXTBOX_CONCAT].x;
}

LONG lineHeight() {
    return metrics().height;
}

LONG descender() {
    return metrics().descender;
}

// The end buttons are squares as tall as the strip is wide. Each arrow head has w/3 rows, 2i+1
// pixels wide, starting one third of w in from the outer end.
void drawScrollStrip(HPS hps, const RECTL& strip, LONG total, LONG shown, LONG first,
                     const Colors& c) {
    LONG w = strip.xRight - strip.xLeft;
    fill(hps, strip, WinQuerySysColor(HWND_DESKTOP, SYSCLR_SCROLLBAR, 0));
    frame(hps, strip, c.border);
    RECTL up{strip.xLeft, strip.yTop - w, strip.xRight, strip.yTop};
    RECTL down{strip.xLeft, strip.yBottom, strip.xRight, strip.yBottom + w};
    for (const RECTL& r : {up, down}) {
        fill(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1},
             WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
        frame(hps, r, c.border);
    }
    // Arrow heads: a few rows of shrinking width.
    for (LONG i = 0; i < w / 3; ++i) {
        LONG cx = strip.xLeft + w / 2;
        fill(hps, RECTL{cx - i, up.yTop - w / 3 - i, cx + i + 1, up.yTop - w / 3 - i + 1}, c.fore);
        fill(hps, RECTL{cx - i, down.yBottom + w / 3 + i, cx + i + 1, down.yBottom + w / 3 + i + 1},
             c.fore);
    }
    LONG trough = up.yBottom - down.yTop;
    // No thumb is drawn when everything is shown or the trough is 4 pixels or less.
    if (total <= shown || total <= 0 || trough <= 4) return;
    // The thumb is proportional, but at least 8 pixels and never more than the trough. Example: a
    // 100-pixel trough with total 50, shown 10 and first 20 gives a 20-pixel thumb whose top is
    // 80*20/40 = 40 below the up button.
    LONG thumb = std::max<LONG>(8, trough * shown / total);
    thumb = std::min(thumb, trough);
    LONG top = up.yBottom - (trough - thumb) * first / std::max<LONG>(1, total - shown);
    fill(hps, RECTL{strip.xLeft + 2, top - thumb, strip.xRight - 2, top},
         WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
}

// Answers -1 for the upper half and 1 for the lower. *page is set when the point lies between the
// two end buttons, so page must not be null. Example: strip 0..200, 16 wide, y 150 gives -1 with
// page true.
int scrollStripHit(const RECTL& strip, POINTL pt, bool* page) {
    LONG w = strip.xRight - strip.xLeft;
    LONG mid = (strip.yTop + strip.yBottom) / 2;
    *page = pt.y < strip.yTop - w && pt.y >= strip.yBottom + w;
    return pt.y >= mid ? -1 : 1;
}

USHORT idOf(HWND hwnd) {
    return WinQueryWindowUShort(hwnd, QWS_ID);
}

// Packs the id into the low word and the code into the high word. Without an owner nothing is sent
// and null comes back.
MRESULT notify(HWND hwnd, USHORT code, MPARAM mp2) {
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (!owner) return nullptr;
    return WinSendMsg(owner, WM_CONTROL,
                      MPFROM2SHORT(static_cast<SHORT>(idOf(hwnd)), static_cast<SHORT>(code)), mp2);
}

// The arrow is offered in mp2; the owner may answer another pointer. Without an owner the arrow is
// shown.
void controlPointer(HWND hwnd) {
    HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    MRESULT answer = reinterpret_cast<MRESULT>(arrow);
    if (owner)
        answer = WinSendMsg(owner, WM_CONTROLPOINTER, MPFROMSHORT(static_cast<SHORT>(idOf(hwnd))),
                            reinterpret_cast<MPARAM>(arrow));
    WinSetPointer(HWND_DESKTOP, reinterpret_cast<HPOINTER>(answer));
}

POINTL mousePos(MPARAM mp1) {
    // Casting through SHORT keeps negative coordinates negative, as happens when the pointer is
    // outside the window.
    return POINTL{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

// For mouse messages the high word of mp2 holds the KC_ key flags.
USHORT mouseKc(MPARAM mp2) {
    return SHORT2FROMMP(mp2);
}

} // namespace kvwin::ctl
