// The shared drawing style of the controls.

#include "platform/dlgstyle.h"

#include <cairo.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/drawtext.h"
#include "platform/pssurface.h"

namespace kvctl {

namespace {

constexpr LONG kFontLcid = 254;
constexpr LONG kDefaultPoints = 8;
constexpr const char* kDefaultFace = "Helv";

// A font request. A default-built one (8 points, kDefaultFace) is what fontSpecOf returns whenever
// the parameter is missing or cannot be parsed.
struct FontSpec {
    LONG points = kDefaultPoints;
    std::string face = kDefaultFace;
};

// "8.Helv" as a presentation parameter; anything unreadable gives the default font.
FontSpec fontSpecOf(HWND hwnd) {
    // For example, "12.Courier" gives 12 points and face "Courier". "x.Helv", ".Helv", "0.Helv",
    // "12." and sizes above 200 all fall back to the default. At most 63 bytes are read, so buf
    // keeps a terminating zero.
    FontSpec wanted;
    char buf[64] = {};
    ULONG found = 0;
    if (!hwnd || !WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &found, sizeof buf - 1, buf, 0))
        return wanted;
    std::string_view s(buf, strnlen(buf, sizeof buf));
    size_t dot = s.find('.');
    if (dot == std::string_view::npos || dot == 0) return wanted;
    LONG pts = 0;
    for (char c : s.substr(0, dot)) {
        if (c < '0' || c > '9') return wanted;
        pts = pts * 10 + (c - '0');
        if (pts > 200) return wanted;
    }
    if (pts == 0 || dot + 1 >= s.size()) return wanted;
    wanted.points = pts;
    wanted.face = std::string(s.substr(dot + 1));
    return wanted;
}

CtlFont selectFont(HPS hps, const FontSpec& wanted) {
    // The id is deselected before it is deleted and created again. The face comes from the FATTRS,
    // the size from the character box set afterwards.
    GpiSetCharSet(hps, 0);
    GpiDeleteSetId(hps, kFontLcid);
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    // fat is zero-initialised and only size - 1 bytes are copied, so a long face name is cut but
    // stays terminated.
    std::strncpy(fat.szFacename, wanted.face.c_str(), sizeof fat.szFacename - 1);
    GpiCreateLogFont(hps, nullptr, kFontLcid, &fat);
    GpiSetCharSet(hps, kFontLcid);
    // Points at 96 dots per inch, in 16.16 fixed point.
    const FIXED em = static_cast<FIXED>(wanted.points * 96 * 65536 / 72);
    SIZEF box{em, em};
    GpiSetCharBox(hps, &box);
    FONTMETRICS fm{};
    CtlFont f;
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        f.ascent = fm.lMaxAscender;
        f.descent = fm.lMaxDescender;
        // The height is at least ascent plus descent, even when the reported baseline extent is
        // smaller.
        f.height = std::max<LONG>(fm.lMaxBaselineExt, f.ascent + f.descent);
        f.aveWidth = std::max<LONG>(fm.lAveCharWidth, 1);
    }
    // Fixed fallback metrics are used when the metrics query fails or yields no positive height.
    if (f.height <= 0) f = CtlFont{10, 3, 13, 6};
    return f;
}

// A small surface of the process for measuring texts outside painting.
struct Measurer {
    // lock serialises each select-then-measure sequence, because the selected font is state of the
    // one shared HPS. surfaceLock is handed to the presentation space target.
    std::mutex lock;
    std::recursive_mutex surfaceLock;
    cairo_surface_t* surface = nullptr;
    HPS hps = 0;
    Measurer() {
        // A 4x4 surface with clipAll set is enough, since it is only used to select fonts and
        // measure text, never shown.
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
        PsTarget t;
        t.surface = surface;
        t.surfaceHeight = 4;
        t.clipAll = true;
        t.lock = &surfaceLock;
        hps = psCreateOnSurface(t);
    }
};

Measurer& measurer() {
    static Measurer* m = new Measurer(); // lives as long as the process
    return *m;
}

} // namespace

// CLR_WHITE, CLR_BLACK and CLR_DEFAULT are checked before the table. Indices 0 to 15 come from the
// table, and anything else gives black.
LONG ctlIndexToRgb(LONG index) {
    static constexpr LONG table[16] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF,
                                       0xFFFF00, 0x000000, 0x808080, 0x000080, 0x800000, 0x800080,
                                       0x008000, 0x008080, 0x808000, 0xCCCCCC};
    if (index == CLR_WHITE) return 0xFFFFFF;
    if (index == CLR_BLACK || index == CLR_DEFAULT) return 0x000000;
    if (index >= 0 && index < 16) return table[index];
    return 0x000000;
}

// A presentation parameter counts only when exactly four bytes come back. If the index form was
// found, it goes through ctlIndexToRgb; otherwise the RGB value is masked to 24 bits. Without one,
// a non-negative sysColor is already RGB (0x808080 is returned as is), and a negative one is
// queried as a system colour.
LONG ctlColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG sysColor) {
    ULONG found = 0;
    LONG value = 0;
    if (hwnd &&
        WinQueryPresParam(hwnd, ppRgb, ppIndex, &found, sizeof value, &value, 0) == sizeof value) {
        return found == ppIndex ? ctlIndexToRgb(value) : (value & 0xFFFFFF);
    }
    if (sysColor >= 0) return sysColor;
    return WinQuerySysColor(HWND_DESKTOP, sysColor, 0);
}

LONG ctlForeground(HWND hwnd, LONG sysColor) {
    return ctlColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, sysColor);
}

LONG ctlBackground(HWND hwnd, LONG sysColor) {
    return ctlColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, sysColor);
}

CtlFont ctlPrepare(HPS hps, HWND hwnd) {
    // The HPS is switched to RGB mode so the LONG colours passed to the drawing helpers are RGB
    // values. This must be called before drawing a control.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    return selectFont(hps, fontSpecOf(hwnd));
}

CtlFont ctlFontOf(HWND hwnd) {
    const FontSpec wanted = fontSpecOf(hwnd);
    Measurer& m = measurer();
    std::lock_guard<std::mutex> g(m.lock);
    // The font is selected and its metrics read under the same lock, so another thread cannot
    // change the shared HPS in between.
    return selectFont(m.hps, wanted);
}

LONG ctlMeasure(HWND hwnd, std::string_view text) {
    const FontSpec wanted = fontSpecOf(hwnd);
    Measurer& m = measurer();
    std::lock_guard<std::mutex> g(m.lock);
    selectFont(m.hps, wanted);
    return ctlTextWidth(m.hps, text);
}

LONG ctlTextWidth(HPS hps, std::string_view text) {
    return kvwin::textAdvance(hps, text);
}

void ctlFill(HPS hps, const RECTL& r, LONG rgb) {
    // Empty or inverted rectangles are skipped. Right and top are exclusive, so callers may pass
    // degenerate edges.
    if (r.xRight > r.xLeft && r.yTop > r.yBottom) gpiFillRect(hps, r, rgb);
}

void ctlFrame(HPS hps, const RECTL& r, LONG rgb) {
    // These are four one-pixel edges lying just inside r.
    ctlFill(hps, {r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, rgb);
    ctlFill(hps, {r.xLeft, r.yTop - 1, r.xRight, r.yTop}, rgb);
    ctlFill(hps, {r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, rgb);
    ctlFill(hps, {r.xRight - 1, r.yBottom, r.xRight, r.yTop}, rgb);
}

void ctl3DFrame(HPS hps, const RECTL& r, bool sunken, LONG width) {
    const LONG light = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0);
    const LONG dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
    const LONG topLeft = sunken ? dark : light;
    const LONG bottomRight = sunken ? light : dark;
    // Ring i is inset by i pixels, so a width of 2 draws two nested rings. The bottom edge starts
    // at xLeft + 1 and the right edge stops at yTop - 1, so the corners take the top-left colour.
    // sunken swaps the two colours.
    for (LONG i = 0; i < width; ++i) {
        const RECTL q{r.xLeft + i, r.yBottom + i, r.xRight - i, r.yTop - i};
        ctlFill(hps, {q.xLeft, q.yTop - 1, q.xRight, q.yTop}, topLeft);
        ctlFill(hps, {q.xLeft, q.yBottom, q.xLeft + 1, q.yTop}, topLeft);
        ctlFill(hps, {q.xLeft + 1, q.yBottom, q.xRight, q.yBottom + 1}, bottomRight);
        ctlFill(hps, {q.xRight - 1, q.yBottom, q.xRight, q.yTop - 1}, bottomRight);
    }
}

void ctlFocusRect(HPS hps, const RECTL& r) {
    const LONG c = 0x000000;
    // A dotted outline: every second pixel, starting at the corner.
    for (LONG x = r.xLeft; x < r.xRight; x += 2) {
        ctlFill(hps, {x, r.yBottom, x + 1, r.yBottom + 1}, c);
        ctlFill(hps, {x, r.yTop - 1, x + 1, r.yTop}, c);
    }
    for (LONG y = r.yBottom; y < r.yTop; y += 2) {
        ctlFill(hps, {r.xLeft, y, r.xLeft + 1, y + 1}, c);
        ctlFill(hps, {r.xRight - 1, y, r.xRight, y + 1}, c);
    }
}

char ctlMnemonic(std::string_view text) {
    // "~~" is a literal tilde and is skipped. The first lone "~" marks the next character,
    // lowercased if ASCII. For example, "a~~b~Cd" gives 'c'. A trailing "~" gives 0.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '~') continue;
        if (text[i + 1] == '~') {
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[i + 1]);
        return static_cast<char>(c < 128 ? std::tolower(c) : c);
    }
    return 0;
}

bool ctlMatchesMnemonic(std::string_view text, unsigned ch) {
    const char m = ctlMnemonic(text);
    // A ch of 0 or above 255 never matches. ASCII is compared case-insensitively, other bytes as
    // they are.
    if (!m || ch == 0 || ch > 255) return false;
    const unsigned lower =
        ch < 128 ? static_cast<unsigned>(std::tolower(static_cast<int>(ch))) : ch;
    return static_cast<unsigned char>(m) == lower;
}

// "~~" becomes "~" and a lone "~" is dropped, so "~Save ~~x" gives "Save ~x".
std::string ctlStripMnemonic(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~') {
            if (i + 1 < text.size() && text[i + 1] == '~') {
                out += '~';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

RECTL ctlDrawText(HPS hps, const CtlFont& font, const RECTL& r, std::string_view text, ULONG dt,
                  LONG rgb) {
    // The lines are laid out first, since the vertical alignment places the whole block.
    struct Line {
        std::string_view text;
        long mnemonic = -1;
    };
    const kvwin::MarkedText marked = kvwin::stripMarks(text, (dt & DT_MNEMONIC) != 0);
    const std::string_view all = marked.text;
    std::vector<Line> lines;
    if (!(dt & DT_WORDBREAK)) {
        lines.push_back({all, marked.mnemonic});
    } else {
        size_t start = 0;
        while (start < all.size()) {
            // Each line breaks at the rectangle's width, and spaces at the start of the next line
            // are skipped. The mnemonic index is kept only for the line that holds it, made
            // relative to that line's start.
            const size_t end = kvwin::breakLine(hps, all, start, r.xRight - r.xLeft);
            const long m = marked.mnemonic;
            const bool here = m >= static_cast<long>(start) && m < static_cast<long>(end);
            lines.push_back(
                {all.substr(start, end - start), here ? m - static_cast<long>(start) : -1});
            start = end;
            while (start < all.size() && all[start] == ' ') ++start;
        }
        // Empty text under DT_WORDBREAK still gets one line, so the block has one line's height.
        if (lines.empty()) lines.push_back({});
    }
    const LONG blockHeight = font.height * static_cast<LONG>(lines.size());
    LONG top = r.yTop;
    if (dt & DT_VCENTER)
        top = r.yTop - ((r.yTop - r.yBottom) - blockHeight) / 2;
    else if (dt & DT_BOTTOM)
        top = r.yBottom + blockHeight;
    // The bounds start inverted (left at xRight, right at xLeft) so that the min and max below
    // shrink them to the drawn lines.
    RECTL bounds{r.xRight, top - blockHeight, r.xLeft, top};
    LONG lineTop = top;
    for (const Line& line : lines) {
        const LONG w = ctlTextWidth(hps, line.text);
        LONG x = r.xLeft;
        if (dt & DT_CENTER)
            x = r.xLeft + ((r.xRight - r.xLeft) - w) / 2;
        else if (dt & DT_RIGHT)
            x = r.xRight - w;
        kvwin::drawLine(hps, line.text, line.mnemonic, {x, lineTop - font.ascent}, rgb);
        bounds.xLeft = std::min(bounds.xLeft, x);
        bounds.xRight = std::max(bounds.xRight, x + w);
        lineTop -= font.height;
    }
    return bounds;
}

void ctlPointerMoved(HWND hwnd, LONG iptr) {
    // The owner may answer WM_CONTROLPOINTER with a pointer of its own. The system default is
    // passed in mp2, which WinDefDlgProc returns unchanged. A zero answer shows the default.
    const HPOINTER def = WinQuerySysPointer(HWND_DESKTOP, iptr, FALSE);
    HWND owner = ctlOwner(hwnd);
    MRESULT r =
        owner ? WinSendMsg(owner, WM_CONTROLPOINTER, MPFROMSHORT(static_cast<SHORT>(ctlId(hwnd))),
                           reinterpret_cast<MPARAM>(def))
              : reinterpret_cast<MRESULT>(def);
    HPOINTER shown = reinterpret_cast<HPOINTER>(r);
    WinSetPointer(HWND_DESKTOP, shown ? shown : def);
}

MRESULT ctlNotify(HWND hwnd, USHORT code, MPARAM mp2) {
    HWND owner = ctlOwner(hwnd);
    if (!owner) return nullptr;
    // mp1 carries the control id in its low half and the notification code in its high half. With
    // no owner nothing is sent and null is returned.
    return WinSendMsg(owner, WM_CONTROL,
                      MPFROM2SHORT(static_cast<SHORT>(ctlId(hwnd)), static_cast<SHORT>(code)), mp2);
}

ULONG ctlStyle(HWND hwnd) {
    return WinQueryWindowULong(hwnd, QWL_STYLE);
}

ULONG ctlId(HWND hwnd) {
    return WinQueryWindowUShort(hwnd, QWS_ID);
}

HWND ctlOwner(HWND hwnd) {
    HWND o = WinQueryWindow(hwnd, QW_OWNER);
    // An owner that is the desktop counts as none, so notifications and pointer queries are not
    // sent to it.
    return o == HWND_DESKTOP ? 0 : o;
}

std::string ctlText(HWND hwnd) {
    LONG n = WinQueryWindowTextLength(hwnd);
    // The buffer has one extra byte for the terminating zero and is then cut to the length
    // actually copied.
    std::string s(static_cast<size_t>(std::max<LONG>(n, 0)) + 1, '\0');
    LONG got = WinQueryWindowText(hwnd, static_cast<LONG>(s.size()), s.data());
    s.resize(static_cast<size_t>(std::max<LONG>(got, 0)));
    return s;
}

namespace {
// The clipboard text is a string held in this process, guarded by clipMutex.
std::mutex clipMutex;
std::string& clipBuffer() {
    static std::string buffer;
    return buffer;
}
} // namespace

bool ctlClipboardText(std::string& out) {
    std::lock_guard<std::mutex> g(clipMutex);
    out = clipBuffer();
    // Returns false for empty text, so setting "" reads back as no clipboard text.
    return !out.empty();
}

void ctlSetClipboardText(std::string_view text) {
    std::lock_guard<std::mutex> g(clipMutex);
    clipBuffer().assign(text);
}

} // namespace kvctl
