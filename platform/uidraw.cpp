// Drawing helpers of the layer's own window classes.

#include "platform/uidraw.h"

#include <cctype>
#include <mutex>

#include "platform/pmgpi.h"

namespace kvui {

namespace {

// A space on no device, for measuring text outside painting; guarded by its own mutex.
std::mutex& measureMutex() {
    // Created on first call; textWidth and the one-time metrics query both take it before touching
    // the shared space.
    static std::mutex m;
    return m;
}

// Made once, on first call, with no device context; both callers here hold measureMutex while
// using it.
HPS measureSpace() {
    static HPS hps = [] {
        SIZEL size{1, 1};
        return GpiCreatePS(0, 0, &size, PU_PELS | GPIT_MICRO);
    }();
    return hps;
}

// Queried once and cached; no font is ever selected on the measuring space, so these are its
// default font's metrics.
FONTMETRICS defaultMetrics() {
    static FONTMETRICS fm = [] {
        FONTMETRICS m{};
        std::lock_guard<std::mutex> g(measureMutex());
        GpiQueryFontMetrics(measureSpace(), sizeof(m), &m);
        return m;
    }();
    return fm;
}

} // namespace

ULONG sysRgb(LONG sysclr) {
    return static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, sysclr, 0));
}

// Saves the state first, so the destructor's restore undoes the RGB colour table, character set
// and alignment set here.
Painter::Painter(HPS hps) : hps_(hps) {
    GpiSavePS(hps_);
    GpiCreateLogColorTable(hps_, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    GpiSetCharSet(hps_, 0);
    GpiSetTextAlignment(hps_, TA_NORMAL_HORIZ, TA_NORMAL_VERT);
}

Painter::~Painter() {
    GpiRestorePS(hps_, -1);
}

// Right and top are exclusive; rectangles with no width or height are skipped.
void Painter::fill(const RECTL& r, ULONG rgb) {
    if (r.xRight > r.xLeft && r.yTop > r.yBottom) WinFillRect(hps_, &r, static_cast<LONG>(rgb));
}

// Both endpoints are inclusive: (3,5) to (3,9) fills {3,5,4,10}, one pixel wide and five high.
void Painter::line(LONG x0, LONG y0, LONG x1, LONG y1, ULONG rgb) {
    // Axis-parallel lines as fills keep them exactly one pixel wide.
    RECTL r{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
    fill(r, rgb);
}

// Top and left are drawn first, so the bottom-left and top-right corner pixels end in the
// bottom-right colour.
void Painter::edge(const RECTL& r, bool raised) {
    ULONG light = sysRgb(SYSCLR_BUTTONLIGHT), dark = sysRgb(SYSCLR_BUTTONDARK);
    ULONG tl = raised ? light : dark, br = raised ? dark : light;
    line(r.xLeft, r.yTop - 1, r.xRight - 1, r.yTop - 1, tl);
    line(r.xLeft, r.yBottom, r.xLeft, r.yTop - 1, tl);
    line(r.xLeft, r.yBottom, r.xRight - 1, r.yBottom, br);
    line(r.xRight - 1, r.yBottom, r.xRight - 1, r.yTop - 1, br);
}

// Widths come from the measuring space, not hps_. For "Save ~As" the underline starts after the
// width of "Save ", spans the width of 'A' and lies two pixels below the baseline.
LONG Painter::text(LONG x, LONG y, std::string_view s, ULONG rgb, bool mnemonics) {
    GpiSetColor(hps_, static_cast<LONG>(rgb));
    std::string plain = mnemonics ? stripMnemonic(s) : std::string(s);
    POINTL at{x, y};
    if (!plain.empty()) GpiCharStringAt(hps_, &at, static_cast<LONG>(plain.size()), plain.data());
    LONG width = textWidth(plain, false);
    if (mnemonics) {
        size_t tilde = s.find('~');
        if (tilde != std::string_view::npos && tilde + 1 < s.size()) {
            std::string before = stripMnemonic(s.substr(0, tilde));
            LONG ux = x + textWidth(before, false);
            LONG uw = textWidth(s.substr(tilde + 1, 1), false);
            line(ux, y - 2, ux + uw - 1, y - 2, rgb);
        }
    }
    return width;
}

void Painter::textIn(const RECTL& r, std::string_view s, ULONG rgb, bool center, bool mnemonics) {
    LONG h = lineHeight();
    LONG y = r.yBottom + (r.yTop - r.yBottom - h) / 2 + descender();
    LONG x = r.xLeft;
    if (center) x = r.xLeft + (r.xRight - r.xLeft - textWidth(s, mnemonics)) / 2;
    text(x, y, s, rgb, mnemonics);
}

// TXTBOX_CONCAT's x is where a following string would start, the text's advance.
LONG textWidth(std::string_view s, bool mnemonics) {
    std::string plain = mnemonics ? stripMnemonic(s) : std::string(s);
    if (plain.empty()) return 0;
    std::lock_guard<std::mutex> g(measureMutex());
    POINTL box[TXTBOX_COUNT]{};
    GpiQueryTextBox(measureSpace(), static_cast<LONG>(plain.size()), plain.data(), TXTBOX_COUNT,
                    box);
    return box[TXTBOX_CONCAT].x;
}

LONG lineHeight() {
    FONTMETRICS fm = defaultMetrics();
    return fm.lMaxAscender + fm.lMaxDescender;
}

LONG descender() {
    return defaultMetrics().lMaxDescender;
}

// "a~~b~c" gives "a~bc"; a trailing '~' has no next character and is kept.
std::string stripMnemonic(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '~' && i + 1 < s.size() && s[i + 1] != '~') continue;
        if (s[i] == '~' && i + 1 < s.size()) ++i; // "~~" is a plain tilde
        out += s[i];
    }
    return out;
}

// Pairs of '~' are skipped whole and a last '~' is not a mark: "~~a~B" gives 'b'.
char mnemonicOf(std::string_view s) {
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '~') continue;
        if (s[i + 1] == '~') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 1])));
    }
    return 0;
}

} // namespace kvui
