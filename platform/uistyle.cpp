// The one look of the layer's own window classes.

#include "platform/uistyle.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/drawtext.h"
#include "platform/pssurface.h"

namespace kvui {

namespace {

// Id of the logical font selectFont makes; each selection deletes and recreates this same id.
constexpr LONG kFontLcid = 254;
constexpr LONG kDefaultPoints = 8;
constexpr const char* kDefaultFace = "Helv";

// A default-constructed spec is the fallback font that fontSpecOf returns for any reading it
// cannot use.
struct FontSpec {
    LONG points = kDefaultPoints;
    std::string face = kDefaultFace;
};

// "8.Helv" as a presentation parameter; anything unreadable gives the dialog font.
FontSpec fontSpecOf(HWND hwnd) {
    FontSpec wanted;
    // The query is limited to 63 bytes, so the zeroed last byte stays a terminator for strnlen.
    char buf[64] = {};
    ULONG found = 0;
    if (!hwnd || !WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &found, sizeof buf - 1, buf, 0))
        return wanted;
    std::string_view s(buf, strnlen(buf, sizeof buf));
    size_t dot = s.find('.');
    // "10.Helv" gives 10 points and face "Helv"; no dot, a leading dot, a non-digit, zero points
    // or an empty face give the defaults.
    if (dot == std::string_view::npos || dot == 0) return wanted;
    LONG pts = 0;
    for (char c : s.substr(0, dot)) {
        if (c < '0' || c > '9') return wanted;
        pts = pts * 10 + (c - '0');
        // Tested after each digit, so pts stays at most 2009 however long the digit string is.
        if (pts > 200) return wanted;
    }
    if (pts == 0 || dot + 1 >= s.size()) return wanted;
    wanted.points = pts;
    wanted.face = std::string(s.substr(dot + 1));
    return wanted;
}

// Height is at least ascent plus descent and the average width at least 1; a failed query or
// non-positive height gives fixed fallback metrics.
Font metricsOf(HPS hps) {
    FONTMETRICS fm{};
    Font f;
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        f.ascent = fm.lMaxAscender;
        f.descent = fm.lMaxDescender;
        f.height = std::max<LONG>(fm.lMaxBaselineExt, f.ascent + f.descent);
        f.aveWidth = std::max<LONG>(fm.lAveCharWidth, 1);
    }
    if (f.height <= 0) f = Font{10, 3, 13, 6};
    return f;
}

// Deselects the id before deleting and recreating it with the wanted face; the zeroed FATTRS and
// the size-1 bound keep the face terminated.
Font selectFont(HPS hps, const FontSpec& wanted) {
    GpiSetCharSet(hps, 0);
    GpiDeleteSetId(hps, kFontLcid);
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    std::strncpy(fat.szFacename, wanted.face.c_str(), sizeof fat.szFacename - 1);
    GpiCreateLogFont(hps, nullptr, kFontLcid, &fat);
    GpiSetCharSet(hps, kFontLcid);
    // Points at 96 dots per inch, in 16.16 fixed point.
    const FIXED em = static_cast<FIXED>(wanted.points * 96 * 65536 / 72);
    // 8 points gives 8*96*65536/72 = 699050, about 10.67 pixels; the 200-point cap keeps the
    // product within 32 bits.
    SIZEF box{em, em};
    GpiSetCharBox(hps, &box);
    return metricsOf(hps);
}

// A small surface of the process for measuring texts outside painting: one space for the fonts
// of windows, one that keeps the default font.
struct Measurer {
    // Held around every font selection and measurement on hps and plain.
    std::mutex lock;
    // Handed to both spaces through the target; being recursive, one thread may take it again
    // while holding it.
    std::recursive_mutex surfaceLock;
    cairo_surface_t* surface = nullptr;
    // Takes each window's font; plain never has one selected, so it keeps the default.
    HPS hps = 0;
    HPS plain = 0;
    Measurer() {
        // Both spaces are created on one 4x4 image surface with the same target.
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
        PsTarget t;
        t.surface = surface;
        t.surfaceHeight = 4;
        t.clipAll = true;
        t.lock = &surfaceLock;
        hps = psCreateOnSurface(t);
        plain = psCreateOnSurface(t);
    }
};

Measurer& measurer() {
    // Initialised once, even across threads, as a function-local static; never deleted.
    static Measurer* m = new Measurer(); // lives as long as the process
    return *m;
}

} // namespace

// ---- Colours ----

LONG rgbOfIndex(LONG index) {
    static constexpr LONG table[16] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF,
                                       0xFFFF00, 0x000000, 0x808080, 0x000080, 0x800000, 0x800080,
                                       0x008000, 0x008080, 0x808000, 0xCCCCCC};
    // Special indices are tested before the table, so they win over a table entry of the same
    // value.
    if (index == CLR_WHITE || index == CLR_BACKGROUND) return 0xFFFFFF;
    if (index == CLR_BLACK || index == CLR_DEFAULT) return 0x000000;
    if (index >= 0 && index < 16) return table[index];
    // Indices at or below SYSCLR_ACTIVETITLETEXT are looked up as system colours; a negative
    // answer falls through to black.
    if (index <= SYSCLR_ACTIVETITLETEXT) {
        LONG rgb = WinQuerySysColor(HWND_DESKTOP, index, 0);
        if (rgb >= 0) return rgb;
    }
    return 0x000000;
}

LONG sysRgb(LONG sysclr) {
    return WinQuerySysColor(HWND_DESKTOP, sysclr, 0);
}

// found tells which id answered: an index goes through rgbOfIndex, an RGB value is cut to 24 bits;
// answers of another size are ignored. A fallback of 0 or more is RGB, a negative one a system
// colour index.
LONG presColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG fallback) {
    ULONG found = 0;
    LONG value = 0;
    if (hwnd &&
        WinQueryPresParam(hwnd, ppRgb, ppIndex, &found, sizeof value, &value, 0) == sizeof value)
        return found == ppIndex ? rgbOfIndex(value) : (value & 0xFFFFFF);
    return fallback >= 0 ? fallback : sysRgb(fallback);
}

LONG foreground(HWND hwnd, LONG fallback) {
    return presColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, fallback);
}

LONG background(HWND hwnd, LONG fallback) {
    return presColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, fallback);
}

Colors colorsOf(HWND hwnd, LONG defaultBack) {
    // Only the background's default comes from the caller; the rest fall back to fixed system
    // colours.
    Colors c{};
    c.fore = foreground(hwnd, SYSCLR_WINDOWTEXT);
    c.back = background(hwnd, defaultBack);
    c.hiliteFore = presColor(hwnd, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX,
                             SYSCLR_HILITEFOREGROUND);
    c.hiliteBack = presColor(hwnd, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX,
                             SYSCLR_HILITEBACKGROUND);
    c.border = presColor(hwnd, PP_BORDERCOLOR, PP_BORDERCOLORINDEX, SYSCLR_BUTTONDARK);
    c.disabledFore = presColor(hwnd, PP_DISABLEDFOREGROUNDCOLOR, PP_DISABLEDFOREGROUNDCOLORINDEX,
                               SYSCLR_DISABLEDTEXT);
    return c;
}

// ---- Fonts ----

void useRgb(HPS hps) {
    // Afterwards colour values passed to hps are 0xRRGGBB.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
}

Font prepare(HPS hps, HWND hwnd) {
    useRgb(hps);
    return selectFont(hps, fontSpecOf(hwnd));
}

Font fontOf(HWND hwnd) {
    // The spec is read before the lock is taken, so the window query runs outside it.
    const FontSpec wanted = fontSpecOf(hwnd);
    Measurer& m = measurer();
    std::lock_guard<std::mutex> g(m.lock);
    return selectFont(m.hps, wanted);
}

LONG measure(HWND hwnd, std::string_view text) {
    const FontSpec wanted = fontSpecOf(hwnd);
    Measurer& m = measurer();
    // Selection and measurement share one lock hold, so no other thread can select a different
    // font between them.
    std::lock_guard<std::mutex> g(m.lock);
    selectFont(m.hps, wanted);
    return textWidth(m.hps, text);
}

LONG textWidth(HPS hps, std::string_view text) {
    return kvwin::textAdvance(hps, text);
}

Font defaultFont() {
    // Measured once on plain, which keeps its default font.
    static const Font f = [] {
        Measurer& m = measurer();
        std::lock_guard<std::mutex> g(m.lock);
        return metricsOf(m.plain);
    }();
    return f;
}

LONG textWidth(std::string_view text, bool mnemonics) {
    // Empty text answers 0 without touching the measuring spaces.
    const std::string plain = mnemonics ? stripMnemonic(text) : std::string(text);
    if (plain.empty()) return 0;
    Measurer& m = measurer();
    std::lock_guard<std::mutex> g(m.lock);
    return textWidth(m.plain, plain);
}

LONG lineHeight() {
    const Font f = defaultFont();
    // Unlike rowHeight, which builds on height, this is just ascent plus descent.
    return f.ascent + f.descent;
}

LONG descender() {
    return defaultFont().descent;
}

LONG rowHeight() {
    // Ascent 11, descent 3, height 14: rows are 16 high, and rowBaseline puts the baseline 4 up,
    // one pixel above the row's bottom plus descender.
    return defaultFont().height + 2;
}

LONG rowBaseline() {
    return defaultFont().descent + 1;
}

// ---- Shapes ----

void fill(HPS hps, const RECTL& r, LONG rgb) {
    if (r.xRight > r.xLeft && r.yTop > r.yBottom) gpiFillRect(hps, r, rgb);
}

// Both endpoints inclusive: (2,7) to (9,7) fills {2,7,10,8}, eight pixels in one row.
void line(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG rgb) {
    // As a fill, the line stays exactly one pixel wide.
    fill(hps, RECTL{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1},
         rgb);
}

void frame(HPS hps, const RECTL& r, LONG rgb) {
    // Four one-pixel strips just inside r; corners are filled twice in the same colour.
    fill(hps, {r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, rgb);
    fill(hps, {r.xLeft, r.yTop - 1, r.xRight, r.yTop}, rgb);
    fill(hps, {r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, rgb);
    fill(hps, {r.xRight - 1, r.yBottom, r.xRight, r.yTop}, rgb);
}

void edge(HPS hps, const RECTL& r, bool sunken, LONG width) {
    const LONG light = sysRgb(SYSCLR_BUTTONLIGHT);
    const LONG dark = sysRgb(SYSCLR_BUTTONDARK);
    const LONG topLeft = sunken ? dark : light;
    const LONG bottomRight = sunken ? light : dark;
    // Ring i is r inset by i. The bottom strip starts one pixel right and the right strip stops
    // one pixel low, so the bottom-left and top-right corners keep the top-left colour.
    for (LONG i = 0; i < width; ++i) {
        const RECTL q{r.xLeft + i, r.yBottom + i, r.xRight - i, r.yTop - i};
        fill(hps, {q.xLeft, q.yTop - 1, q.xRight, q.yTop}, topLeft);
        fill(hps, {q.xLeft, q.yBottom, q.xLeft + 1, q.yTop}, topLeft);
        fill(hps, {q.xLeft + 1, q.yBottom, q.xRight, q.yBottom + 1}, bottomRight);
        fill(hps, {q.xRight - 1, q.yBottom, q.xRight, q.yTop - 1}, bottomRight);
    }
}

void invert(HPS hps, const RECTL& r) {
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
    // The previous mix is restored afterwards; the far corner is the last pixel inside r.
    const LONG mix = GpiQueryMix(hps);
    GpiSetMix(hps, FM_INVERT);
    POINTL a{r.xLeft, r.yBottom};
    POINTL b{r.xRight - 1, r.yTop - 1};
    GpiMove(hps, &a);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
    GpiSetMix(hps, mix);
}

void focusRect(HPS hps, const RECTL& r) {
    const LONG c = 0x000000;
    // Every other pixel from the left and bottom: width 5 dots x = xLeft, +2 and +4.
    for (LONG x = r.xLeft; x < r.xRight; x += 2) {
        fill(hps, {x, r.yBottom, x + 1, r.yBottom + 1}, c);
        fill(hps, {x, r.yTop - 1, x + 1, r.yTop}, c);
    }
    for (LONG y = r.yBottom; y < r.yTop; y += 2) {
        fill(hps, {r.xLeft, y, r.xLeft + 1, y + 1}, c);
        fill(hps, {r.xRight - 1, y, r.xRight, y + 1}, c);
    }
}

// ---- Texts ----

char mnemonicOf(std::string_view text) {
    const kvwin::MarkedText marked = kvwin::stripMarks(text, true);
    if (marked.mnemonic < 0) return 0;
    // mnemonic indexes the stripped text, negative when absent; only ASCII is lowered, higher
    // bytes stay as they are.
    const unsigned char c = static_cast<unsigned char>(marked.text[marked.mnemonic]);
    return static_cast<char>(c < 128 ? std::tolower(c) : c);
}

bool matchesMnemonic(std::string_view text, unsigned ch) {
    const char m = mnemonicOf(text);
    // Zero, values above 255 and unmarked texts never match; "~Open" matches both 'O' and 'o'.
    if (!m || ch == 0 || ch > 255) return false;
    const unsigned lower =
        ch < 128 ? static_cast<unsigned>(std::tolower(static_cast<int>(ch))) : ch;
    return static_cast<unsigned char>(m) == lower;
}

std::string stripMnemonic(std::string_view text) {
    return kvwin::stripMarks(text, true).text;
}

LONG text(HPS hps, LONG x, LONG y, std::string_view s, LONG rgb, bool mnemonics) {
    const kvwin::MarkedText marked = kvwin::stripMarks(s, mnemonics);
    // Answers the stripped text's advance in hps's current font.
    kvwin::drawLine(hps, marked.text, marked.mnemonic, {x, y}, rgb);
    return textWidth(hps, marked.text);
}

// The bounds start with left and right swapped, so the first line's min and max replace them;
// their height is the whole block's.
RECTL drawText(HPS hps, const Font& font, const RECTL& r, std::string_view text, ULONG dt,
               LONG rgb) {
    // The lines are laid out first, since the vertical alignment places the whole block.
    struct Line {
        std::string_view text;
        // Index into this line's text; -1 when the mnemonic is absent or on another line.
        long mnemonic = -1;
    };
    const kvwin::MarkedText marked = kvwin::stripMarks(text, (dt & DT_MNEMONIC) != 0);
    const std::string_view all = marked.text;
    std::vector<Line> lines;
    if (!(dt & DT_WORDBREAK)) {
        lines.push_back({all, marked.mnemonic});
    } else {
        // Spaces after each break are skipped, so no wrapped line begins with one.
        size_t start = 0;
        while (start < all.size()) {
            const size_t end = kvwin::breakLine(hps, all, start, r.xRight - r.xLeft);
            const long m = marked.mnemonic;
            // The mnemonic stays only on the line whose range holds it, rebased to that line's
            // start.
            const bool here = m >= static_cast<long>(start) && m < static_cast<long>(end);
            lines.push_back(
                {all.substr(start, end - start), here ? m - static_cast<long>(start) : -1});
            start = end;
            while (start < all.size() && all[start] == ' ') ++start;
        }
        // Empty text still yields one empty line, one font height tall.
        if (lines.empty()) lines.push_back({});
    }
    const LONG blockHeight = font.height * static_cast<LONG>(lines.size());
    LONG top = r.yTop;
    // r 40 high with two 14-high lines: block 28, top 6 below yTop; DT_BOTTOM sets the block's
    // bottom on yBottom.
    if (dt & DT_VCENTER)
        top = r.yTop - ((r.yTop - r.yBottom) - blockHeight) / 2;
    else if (dt & DT_BOTTOM)
        top = r.yBottom + blockHeight;
    RECTL bounds{r.xRight, top - blockHeight, r.xLeft, top};
    LONG lineTop = top;
    for (const Line& line : lines) {
        const LONG w = textWidth(hps, line.text);
        LONG x = r.xLeft;
        if (dt & DT_CENTER)
            x = r.xLeft + ((r.xRight - r.xLeft) - w) / 2;
        else if (dt & DT_RIGHT)
            x = r.xRight - w;
        // Baseline is the line's top minus the ascent; lines step down by the font height.
        kvwin::drawLine(hps, line.text, line.mnemonic, {x, lineTop - font.ascent}, rgb);
        bounds.xLeft = std::min(bounds.xLeft, x);
        bounds.xRight = std::max(bounds.xRight, x + w);
        lineTop -= font.height;
    }
    return bounds;
}

// Saves the state first, so the destructor's restore undoes the RGB table, character set and
// alignment.
Painter::Painter(HPS hps) : hps_(hps) {
    GpiSavePS(hps_);
    GpiCreateLogColorTable(hps_, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    GpiSetCharSet(hps_, 0);
    GpiSetTextAlignment(hps_, TA_NORMAL_HORIZ, TA_NORMAL_VERT);
}

Painter::~Painter() {
    GpiRestorePS(hps_, -1);
}

void Painter::textIn(const RECTL& r, std::string_view s, LONG rgb, bool center, bool mnemonics) {
    const LONG y = r.yBottom + (r.yTop - r.yBottom - lineHeight()) / 2 + descender();
    LONG x = r.xLeft;
    if (center) x = r.xLeft + (r.xRight - r.xLeft - kvui::textWidth(s, mnemonics)) / 2;
    text(x, y, s, rgb, mnemonics);
}

// ---- The scroll strip ----

namespace {

// A thumb of length thumb placed by first among range + 1 positions in a trough of length trough:
// how far its start lies from the trough's start.
LONG thumbOffset(LONG trough, LONG thumb, LONG range, LONG first) {
    // Called only with a thumb, which needs total > shown, so range is at least 1. Trough 100,
    // thumb 20, range 40, first 10: 80*10/40 = 20.
    return (trough - thumb) * std::clamp<LONG>(first, 0, range) / range;
}

// The inverse: the position whose thumb starts nearest to offset.
LONG firstAtOffset(LONG trough, LONG thumb, LONG range, LONG offset) {
    const LONG free = trough - thumb;
    if (free <= 0) return 0;
    // Adding free/2 rounds to nearest: free 80, range 40, offset 21 gives 880/80 = 11.
    return std::clamp<LONG>((offset * range + free / 2) / free, 0, range);
}

// The thumb's length in a trough, or 0 when there is none.
LONG thumbLength(LONG trough, LONG total, LONG shown) {
    // Trough 100 showing 50 of 200 gives 25; the 8-pixel minimum is cut to a shorter trough.
    if (total <= shown || total <= 0 || trough <= 4) return 0;
    return std::min(std::max<LONG>(8, trough * shown / total), trough);
}

} // namespace

// Arrow boxes are squares of the strip's width; the thumb is measured down from the trough's top,
// so first 0 sits at the top. Strip 16 by 200: trough 16 to 184. Answers {bottom, top}, or {0, 0}.
std::pair<LONG, LONG> scrollThumb(const RECTL& strip, LONG total, LONG shown, LONG first) {
    const LONG w = strip.xRight - strip.xLeft;
    const LONG troughTop = strip.yTop - w;
    const LONG trough = troughTop - (strip.yBottom + w);
    const LONG thumb = thumbLength(trough, total, shown);
    if (!thumb) return {0, 0};
    const LONG top = troughTop - thumbOffset(trough, thumb, total - shown, first);
    return {top - thumb, top};
}

LONG scrollFirstAt(const RECTL& strip, LONG total, LONG shown, LONG top) {
    const LONG w = strip.xRight - strip.xLeft;
    const LONG troughTop = strip.yTop - w;
    const LONG trough = troughTop - (strip.yBottom + w);
    const LONG thumb = thumbLength(trough, total, shown);
    // The offset is how far top lies below the trough's top.
    return thumb ? firstAtOffset(trough, thumb, total - shown, troughTop - top) : 0;
}

// Across instead of down: the arrow boxes are squares of the strip's height and the offset runs
// right from the left box.
std::pair<LONG, LONG> horzScrollThumb(const RECTL& strip, LONG total, LONG shown, LONG first) {
    const LONG h = strip.yTop - strip.yBottom;
    const LONG from = strip.xLeft + h, trough = strip.xRight - h - from;
    const LONG thumb = thumbLength(trough, total, shown);
    if (!thumb) return {0, 0};
    const LONG left = from + thumbOffset(trough, thumb, total - shown, first);
    return {left, left + thumb};
}

LONG horzScrollFirstAt(const RECTL& strip, LONG total, LONG shown, LONG left) {
    const LONG h = strip.yTop - strip.yBottom;
    const LONG from = strip.xLeft + h, trough = strip.xRight - h - from;
    const LONG thumb = thumbLength(trough, total, shown);
    return thumb ? firstAtOffset(trough, thumb, total - shown, left - from) : 0;
}

void drawScrollStrip(HPS hps, const RECTL& strip, LONG total, LONG shown, LONG first,
                     const Colors& c) {
    // Layers background, border, arrow boxes, arrows, then the thumb, inset 2 pixels at each side.
    const LONG w = strip.xRight - strip.xLeft;
    fill(hps, strip, sysRgb(SYSCLR_SCROLLBAR));
    frame(hps, strip, c.border);
    const RECTL up{strip.xLeft, strip.yTop - w, strip.xRight, strip.yTop};
    const RECTL down{strip.xLeft, strip.yBottom, strip.xRight, strip.yBottom + w};
    for (const RECTL& r : {up, down}) {
        fill(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1},
             sysRgb(SYSCLR_BUTTONMIDDLE));
        frame(hps, r, c.border);
    }
    // Arrow heads: a few rows of shrinking width.
    for (LONG i = 0; i < w / 3; ++i) {
        const LONG cx = strip.xLeft + w / 2;
        // Row i is 2i+1 wide, widening from w/3 inside each box's outer end, so both heads point
        // outward; w 15 gives 5 rows.
        fill(hps, RECTL{cx - i, up.yTop - w / 3 - i, cx + i + 1, up.yTop - w / 3 - i + 1}, c.fore);
        fill(hps, RECTL{cx - i, down.yBottom + w / 3 + i, cx + i + 1, down.yBottom + w / 3 + i + 1},
             c.fore);
    }
    const auto [bottom, top] = scrollThumb(strip, total, shown, first);
    if (top > bottom)
        fill(hps, RECTL{strip.xLeft + 2, bottom, strip.xRight - 2, top}, sysRgb(SYSCLR_BUTTONDARK));
}

// page covers the trough between the boxes; the direction is -1 in the strip's upper half and 1 in
// the lower, whatever the thumb's position.
int scrollStripHit(const RECTL& strip, POINTL pt, bool* page) {
    const LONG w = strip.xRight - strip.xLeft;
    const LONG mid = (strip.yTop + strip.yBottom) / 2;
    *page = pt.y < strip.yTop - w && pt.y >= strip.yBottom + w;
    return pt.y >= mid ? -1 : 1;
}

void drawHorzScrollStrip(HPS hps, const RECTL& strip, LONG total, LONG shown, LONG first,
                         const Colors& c) {
    const LONG h = strip.yTop - strip.yBottom;
    fill(hps, strip, sysRgb(SYSCLR_SCROLLBAR));
    frame(hps, strip, c.border);
    const RECTL left{strip.xLeft, strip.yBottom, strip.xLeft + h, strip.yTop};
    const RECTL right{strip.xRight - h, strip.yBottom, strip.xRight, strip.yTop};
    for (const RECTL& r : {left, right}) {
        fill(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1},
             sysRgb(SYSCLR_BUTTONMIDDLE));
        frame(hps, r, c.border);
    }
    // Arrow heads: a few columns of growing height.
    const LONG cy = strip.yBottom + h / 2;
    // Column i is 2i+1 high around cy, growing inward from h/3 inside the outer ends, so the heads
    // point outward.
    for (LONG i = 0; i < h / 3; ++i) {
        fill(hps, RECTL{left.xLeft + h / 3 + i, cy - i, left.xLeft + h / 3 + i + 1, cy + i + 1},
             c.fore);
        fill(hps, RECTL{right.xRight - h / 3 - i - 1, cy - i, right.xRight - h / 3 - i, cy + i + 1},
             c.fore);
    }
    const auto [x0, x1] = horzScrollThumb(strip, total, shown, first);
    if (x1 > x0)
        fill(hps, RECTL{x0, strip.yBottom + 2, x1, strip.yTop - 2}, sysRgb(SYSCLR_BUTTONDARK));
}

// Outside the trough, -1 on the left box and 1 on the right; inside, -1 left of the thumb, else 1;
// without a thumb the trough's halves decide.
int horzScrollStripHit(const RECTL& strip, POINTL pt, LONG total, LONG shown, LONG first,
                       bool* page) {
    const LONG h = strip.yTop - strip.yBottom;
    const LONG from = strip.xLeft + h, to = strip.xRight - h;
    *page = pt.x >= from && pt.x < to;
    if (!*page) return pt.x < from ? -1 : 1;
    const auto [x0, x1] = horzScrollThumb(strip, total, shown, first);
    if (x1 <= x0) return pt.x < (from + to) / 2 ? -1 : 1;
    return pt.x < x0 ? -1 : 1;
}

// ---- Shared control behaviour ----

MRESULT notify(HWND hwnd, USHORT code, MPARAM mp2) {
    // Id and code go as shorts in mp1; without an owner nothing is sent and the answer is null.
    HWND owner = ownerOf(hwnd);
    if (!owner) return nullptr;
    return WinSendMsg(owner, WM_CONTROL,
                      MPFROM2SHORT(static_cast<SHORT>(idOf(hwnd)), static_cast<SHORT>(code)), mp2);
}

void pointerMoved(HWND hwnd, LONG iptr) {
    const HPOINTER def = WinQuerySysPointer(HWND_DESKTOP, iptr, FALSE);
    HWND owner = ownerOf(hwnd);
    // The owner gets the default pointer in mp2 and may answer another; a zero answer or no owner
    // keeps the default.
    MRESULT r =
        owner ? WinSendMsg(owner, WM_CONTROLPOINTER, MPFROMSHORT(static_cast<SHORT>(idOf(hwnd))),
                           reinterpret_cast<MPARAM>(def))
              : reinterpret_cast<MRESULT>(def);
    HPOINTER shown = reinterpret_cast<HPOINTER>(r);
    WinSetPointer(HWND_DESKTOP, shown ? shown : def);
}

ULONG styleOf(HWND hwnd) {
    return WinQueryWindowULong(hwnd, QWL_STYLE);
}

USHORT idOf(HWND hwnd) {
    return WinQueryWindowUShort(hwnd, QWS_ID);
}

HWND ownerOf(HWND hwnd) {
    // The desktop as owner counts as none, so notify and pointerMoved send nothing there.
    HWND o = WinQueryWindow(hwnd, QW_OWNER);
    return o == HWND_DESKTOP ? 0 : o;
}

std::string textOf(HWND hwnd) {
    const LONG n = WinQueryWindowTextLength(hwnd);
    // One extra byte for the terminator; resizing to the copied count drops it, and negative
    // counts give an empty string.
    std::string s(static_cast<size_t>(std::max<LONG>(n, 0)) + 1, '\0');
    const LONG got = WinQueryWindowText(hwnd, static_cast<LONG>(s.size()), s.data());
    s.resize(static_cast<size_t>(std::max<LONG>(got, 0)));
    return s;
}

POINTL mousePos(MPARAM mp1) {
    // The SHORT casts sign-extend, so points left of or below the window come out negative.
    return POINTL{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

USHORT mouseKc(MPARAM mp2) {
    return SHORT2FROMMP(mp2);
}

} // namespace kvui
