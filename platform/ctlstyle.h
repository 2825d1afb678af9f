#pragma once

// The one drawing style of the layer's controls: colours that honour presentation parameters, the
// dialog font, 3D borders, the focus rectangle, texts with '~' mnemonics, and the few helpers every
// control shares (the pointer protocol, state kept in the window words).

#include <string>
#include <string_view>

#include "platform/gpilayer.h"
#include "platform/pmdlg.h"

namespace kvctl {

// ---- Colours (0xRRGGBB) ----
// The colour of presentation parameter ppRgb or ppIndex on the window or its owners, else the
// system colour sysColor (a SYSCLR_ value) or, when sysColor >= 0, sysColor itself as RGB.
LONG ctlColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG sysColor);
LONG ctlForeground(HWND hwnd, LONG sysColor = SYSCLR_WINDOWSTATICTEXT);
LONG ctlBackground(HWND hwnd, LONG sysColor = SYSCLR_DIALOGBACKGROUND);
// The RGB of an index of the default colour table (CLR_ values included).
LONG ctlIndexToRgb(LONG index);

// ---- Fonts ----
struct CtlFont {
    LONG ascent = 0;   // above the baseline
    LONG descent = 0;  // below it
    LONG height = 0;   // line height
    LONG aveWidth = 0; // average character width
};
// The window's font (PP_FONTNAMESIZE on it or its owners, "8.Helv" by default) selected in hps,
// which is switched to RGB colours.
CtlFont ctlPrepare(HPS hps, HWND hwnd);
// The metrics of a window's font without drawing (dialog units come from these).
CtlFont ctlFontOf(HWND hwnd);
LONG ctlTextWidth(HPS hps, std::string_view text);
// The width of a text in the window's font, measured outside painting.
LONG ctlMeasure(HWND hwnd, std::string_view text);

// ---- Shapes (window coordinates, xRight and yTop exclusive) ----
void ctlFill(HPS hps, const RECTL& r, LONG rgb);
// A frame `width` pixels wide: light at the top and left when raised, at the bottom and right when
// sunken.
void ctl3DFrame(HPS hps, const RECTL& r, bool sunken, LONG width = 1);
void ctlFrame(HPS hps, const RECTL& r, LONG rgb);
// A dotted focus rectangle just inside r.
void ctlFocusRect(HPS hps, const RECTL& r);

// ---- Texts ----
// The mnemonic of a text: the lower-case character after the first single '~', or 0.
char ctlMnemonic(std::string_view text);
// True when ch (any case) is the text's mnemonic.
bool ctlMatchesMnemonic(std::string_view text, unsigned ch);
// The text without its mnemonic marks ("~~" stays one '~').
std::string ctlStripMnemonic(std::string_view text);
// Draws text in r with the DT_ alignment flags; DT_MNEMONIC underlines the mnemonic character;
// DT_WORDBREAK breaks lines at spaces. Answers the bounding rectangle drawn.
RECTL ctlDrawText(HPS hps, const CtlFont& font, const RECTL& r, std::string_view text, ULONG dt,
                  LONG rgb);

// ---- Shared control behaviour ----
// Sends WM_CONTROLPOINTER(id, the system pointer iptr) to the owner and shows the answer.
void ctlPointerMoved(HWND hwnd, LONG iptr = SPTR_ARROW);
// Sends WM_CONTROL(id, code, mp2) to the owner.
MRESULT ctlNotify(HWND hwnd, USHORT code, MPARAM mp2 = nullptr);
ULONG ctlStyle(HWND hwnd);
ULONG ctlId(HWND hwnd);
HWND ctlOwner(HWND hwnd);
std::string ctlText(HWND hwnd);

// The state of a control lives behind window word 8 (word 0 stays the program's).
constexpr LONG kStateWord = 8;
constexpr ULONG kStateWords = 16;
template <typename T>
T* ctlState(HWND hwnd) {
    return static_cast<T*>(WinQueryWindowPtr(hwnd, kStateWord));
}
template <typename T>
T* ctlAttach(HWND hwnd) {
    T* s = new T();
    WinSetWindowPtr(hwnd, kStateWord, s);
    return s;
}
template <typename T>
void ctlDetach(HWND hwnd) {
    delete ctlState<T>(hwnd);
    WinSetWindowPtr(hwnd, kStateWord, nullptr);
}

// Procedures of the classes (registered by registerControlClasses).
MRESULT staticProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT buttonProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT entryProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT spinProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT sliderProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT scrollProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT dialogFrameProc(HWND, ULONG, MPARAM, MPARAM);
// The class of the layer's dialog windows.
constexpr const char* kDialogClass = "#kvdialog";

// The text the entry fields paste from and copy to: the system clipboard once it exists, until
// then a buffer of the process (single-byte code-page text).
bool ctlClipboardText(std::string& out);
void ctlSetClipboardText(std::string_view text);

} // namespace kvctl
