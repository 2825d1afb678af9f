#pragma once

// The one look of the layer's own window classes (frames and their controls, menus, message
// boxes, list controls and dialog controls): colours that honour presentation parameters, the
// default and the dialog font, fills, frames and 3D edges, the focus rectangle, texts with '~'
// mnemonics; and the habits every control shares (state behind window word 8, WM_CONTROL and
// WM_CONTROLPOINTER to the owner).

#include <string>
#include <string_view>
#include <utility>

#include "platform/gpilayer.h"
#include "platform/pmstyles.h"
#include "platform/pmwin.h"

namespace kvui {

// ---- Colours (0xRRGGBB) ----

// The RGB of an index of the default colour table, a CLR_ value or a SYSCLR_ value.
LONG rgbOfIndex(LONG index);
// The RGB of a system colour (SYSCLR_).
LONG sysRgb(LONG sysclr);
// The colour presentation parameter ppRgb or ppIndex of the window or its owners; else fallback:
// a system colour (SYSCLR_, negative) or, when not negative, an RGB value itself.
LONG presColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG fallback);
LONG foreground(HWND hwnd, LONG fallback = SYSCLR_WINDOWSTATICTEXT);
LONG background(HWND hwnd, LONG fallback = SYSCLR_DIALOGBACKGROUND);

// The colours of a list control, each from its presentation parameter or the system colour.
struct Colors {
    LONG fore;
    LONG back;
    LONG hiliteFore;
    LONG hiliteBack;
    LONG border;
    LONG disabledFore;
};
Colors colorsOf(HWND hwnd, LONG defaultBack = SYSCLR_ENTRYFIELD);

// ---- Fonts ----

struct Font {
    LONG ascent = 0;   // above the baseline
    LONG descent = 0;  // below it
    LONG height = 0;   // from one baseline to the next
    LONG aveWidth = 0; // average character width
};

// Puts the space into RGB mode: the drawing calls below take 0xRRGGBB.
void useRgb(HPS hps);
// The window's font (PP_FONTNAMESIZE on it or its owners, "8.Helv" by default) selected in hps,
// which is switched to RGB colours. Dialog units come from this font.
Font prepare(HPS hps, HWND hwnd);
// The metrics of the window's font, and a text's width in it, outside painting.
Font fontOf(HWND hwnd);
LONG measure(HWND hwnd, std::string_view text);
// The advance of a text in the space's current font.
LONG textWidth(HPS hps, std::string_view text);

// The default font of a fresh space (menus, frame controls, message boxes, list controls).
Font defaultFont();
// Width of a text in the default font ('~' marks not counted when mnemonics is set).
LONG textWidth(std::string_view text, bool mnemonics = true);
// A line of the default font (ascender and descender), and the descender alone.
LONG lineHeight();
LONG descender();
// A row of a list control: a line of the default font with a pixel of air above and below; its
// baseline this far above the row's bottom.
LONG rowHeight();
LONG rowBaseline();

// ---- Shapes (window coordinates, xRight and yTop exclusive; colours RGB) ----

void fill(HPS hps, const RECTL& r, LONG rgb);
// An axis-parallel line, both ends included, one pixel wide.
void line(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG rgb);
// A one-pixel frame just inside r.
void frame(HPS hps, const RECTL& r, LONG rgb);
// A 3D edge `width` pixels wide just inside r: light at the top and left when raised, at the bottom
// and right when sunken.
void edge(HPS hps, const RECTL& r, bool sunken, LONG width = 1);
// Inverts every pixel of r (drawn twice it restores them).
void invert(HPS hps, const RECTL& r);
// A dotted focus rectangle just inside r.
void focusRect(HPS hps, const RECTL& r);

// ---- Texts ----

// The mnemonic of a text: the lower-case character after the first single '~', or 0.
char mnemonicOf(std::string_view text);
// True when ch (any case) is the text's mnemonic.
bool matchesMnemonic(std::string_view text, unsigned ch);
// The text without its mnemonic marks ("~~" stays one '~').
std::string stripMnemonic(std::string_view text);
// Text with its baseline at (x, y) in the space's current font; with mnemonics, '~' marks the
// character to underline. Answers the advance.
LONG text(HPS hps, LONG x, LONG y, std::string_view s, LONG rgb, bool mnemonics = false);
// Draws text in r with the DT_ alignment flags; DT_MNEMONIC underlines the mnemonic character;
// DT_WORDBREAK breaks lines at spaces. Answers the bounding rectangle drawn.
RECTL drawText(HPS hps, const Font& font, const RECTL& r, std::string_view text, ULONG dt,
               LONG rgb);

// A space prepared for the layer's look while it lives: RGB colours, the default font, normal
// text alignment; the space's state is restored afterwards.
class Painter {
public:
    explicit Painter(HPS hps);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void fill(const RECTL& r, LONG rgb) { kvui::fill(hps_, r, rgb); }
    void line(LONG x0, LONG y0, LONG x1, LONG y1, LONG rgb) {
        kvui::line(hps_, x0, y0, x1, y1, rgb);
    }
    void edge(const RECTL& r, bool raised) { kvui::edge(hps_, r, !raised); }
    LONG text(LONG x, LONG y, std::string_view s, LONG rgb, bool mnemonics = true) {
        return kvui::text(hps_, x, y, s, rgb, mnemonics);
    }
    // Text vertically centred in r, from its left edge (or centred with center).
    void textIn(const RECTL& r, std::string_view s, LONG rgb, bool center = false,
                bool mnemonics = true);
    HPS hps() const { return hps_; }

private:
    HPS hps_;
};

// ---- The scroll strip a list control draws at its right edge ----

constexpr LONG kScrollWidth = 14;
void drawScrollStrip(HPS hps, const RECTL& strip, LONG total, LONG shown, LONG first,
                     const Colors& c);
// Which part of the strip pt hits: -1 up arrow or above the thumb (page up when page), 1 below.
// Sets *page when the hit is in the trough rather than on an arrow.
int scrollStripHit(const RECTL& strip, POINTL pt, bool* page);
// The same strip lying along a control's bottom edge: arrows at the left and right ends, the thumb
// placed by first among total - shown positions (none when all of total is shown).
void drawHorzScrollStrip(HPS hps, const RECTL& strip, LONG total, LONG shown, LONG first,
                         const Colors& c);
// Which way a point of that strip scrolls: -1 the left arrow or the trough left of the thumb, 1 the
// right. Sets *page when the hit is in the trough rather than on an arrow.
int horzScrollStripHit(const RECTL& strip, POINTL pt, LONG total, LONG shown, LONG first,
                       bool* page);
// The thumb of a vertical strip: its bottom and top (exclusive) y, placed by first among
// total - shown positions; {0, 0} when all of total is shown (no thumb is drawn).
std::pair<LONG, LONG> scrollThumb(const RECTL& strip, LONG total, LONG shown, LONG first);
// The first position whose thumb's top lies nearest to top: where a thumb dragged there scrolls
// to, within 0 and total - shown.
LONG scrollFirstAt(const RECTL& strip, LONG total, LONG shown, LONG top);
// The same for a strip along the bottom edge: the thumb's left and right (exclusive) x, and the
// first position whose thumb's left lies nearest to left.
std::pair<LONG, LONG> horzScrollThumb(const RECTL& strip, LONG total, LONG shown, LONG first);
LONG horzScrollFirstAt(const RECTL& strip, LONG total, LONG shown, LONG left);

// ---- Shared control behaviour ----

// A control keeps its state behind a pointer at this word offset (word 0 stays the program's);
// control classes register kControlWords bytes of words.
constexpr LONG kStateWord = 8;
constexpr ULONG kControlWords = kStateWord + sizeof(void*);
template <typename T>
T* stateOf(HWND hwnd) {
    return static_cast<T*>(WinQueryWindowPtr(hwnd, kStateWord));
}
template <typename T>
T* attachState(HWND hwnd) {
    T* s = new T();
    WinSetWindowPtr(hwnd, kStateWord, s);
    return s;
}
template <typename T>
void detachState(HWND hwnd) {
    delete stateOf<T>(hwnd);
    WinSetWindowPtr(hwnd, kStateWord, nullptr);
}

// WM_CONTROL(id, code, mp2) to the owner; answers its answer (0 without an owner).
MRESULT notify(HWND hwnd, USHORT code, MPARAM mp2 = nullptr);
// WM_CONTROLPOINTER(id, the system pointer iptr) to the owner; shows the pointer it answers.
void pointerMoved(HWND hwnd, LONG iptr = SPTR_ARROW);
ULONG styleOf(HWND hwnd);
USHORT idOf(HWND hwnd);
// The owner, 0 for none or the desktop.
HWND ownerOf(HWND hwnd);
std::string textOf(HWND hwnd);
// The mouse position of a mouse message; KC_ flags of its mp2.
POINTL mousePos(MPARAM mp1);
USHORT mouseKc(MPARAM mp2);

} // namespace kvui
