#pragma once

// The look shared by the list controls: colours from presentation parameters, flat fills, thin
// frames and text in the space's default font; and the two habits every control has (reporting
// to its owner with WM_CONTROL, asking it for the pointer with WM_CONTROLPOINTER).

#include <string_view>

#include "platform/pmgpi.h"
#include "platform/pmwin.h"

namespace kvwin::ctl {

// The list controls keep their state behind a pointer at this word offset (word 0 stays free for
// the program); their classes register kWordsSize bytes of words.
constexpr LONG kDataWord = 8;
constexpr ULONG kWordsSize = kDataWord + sizeof(void*);
// Private list box messages of the combo box: make the box its drop-down list (no focus, no
// activation); handle a key the combo box passes on (answers TRUE when it used it).
constexpr ULONG kLmPopup = 0x016F;
constexpr ULONG kLmKey = 0x017F;
// Private list box message: the item under the point mp1 (MPFROM2SHORT(x, y)), or LIT_NONE when
// there is none there (the scroll strip, below the last item).
constexpr ULONG kLmItemAt = 0x017E;

template <typename T>
T* dataOf(HWND hwnd) {
    return static_cast<T*>(WinQueryWindowPtr(hwnd, kDataWord));
}

// Colours as 0xRRGGBB.
struct Colors {
    LONG fore;
    LONG back;
    LONG hiliteFore;
    LONG hiliteBack;
    LONG border;
    LONG disabledFore;
};

// The window's colours: its presentation parameters (RGB or index form, inherited from owners),
// else the system colours; back falls back to SYSCLR_ENTRYFIELD (lists) unless given.
Colors colorsOf(HWND hwnd, LONG defaultBack = SYSCLR_ENTRYFIELD);
// 0xRRGGBB of a colour index of the default table or a CLR_ value.
LONG rgbOfIndex(LONG index);

// Puts the space into RGB mode: the drawing calls below take 0xRRGGBB.
void useRgb(HPS hps);
void fill(HPS hps, const RECTL& r, LONG rgb);
// A one-pixel frame just inside r.
void frame(HPS hps, const RECTL& r, LONG rgb);
// Inverts every pixel of r (drawn twice it restores them).
void invert(HPS hps, const RECTL& r);
// Text with its baseline at (x, y).
void text(HPS hps, LONG x, LONG y, std::string_view s, LONG rgb);
LONG textWidth(HPS hps, std::string_view s);

// Height of a line of the default font and its descender, measured once.
LONG lineHeight();
LONG descender();

// The scroll strip a control draws at its right edge while the real scroll bar is not used.
constexpr LONG kScrollWidth = 14;
void drawScrollStrip(HPS hps, const RECTL& strip, LONG total, LONG shown, LONG first,
                     const Colors& c);
// Which part of the strip pt hits: -1 up arrow or above the thumb (page up when page), 1 below.
// Sets *page when the hit is in the trough rather than on an arrow.
int scrollStripHit(const RECTL& strip, POINTL pt, bool* page);

// WM_CONTROL(id, code) with mp2 to the owner; answers its answer.
MRESULT notify(HWND hwnd, USHORT code, MPARAM mp2);
// WM_CONTROLPOINTER(id, arrow) to the owner; shows the pointer it answers.
void controlPointer(HWND hwnd);
// The window's id (0 for a stale window).
USHORT idOf(HWND hwnd);

// The mouse position of a mouse message; KC_ flags of its mp2.
POINTL mousePos(MPARAM mp1);
USHORT mouseKc(MPARAM mp2);

} // namespace kvwin::ctl
