#pragma once

// Dialogs and the basic controls of the layer: the dialog calls (WinDlgBox, WinLoadDlg,
// WinProcessDlg, WinDismissDlg, WinDefDlgProc), the messages and notifications of static texts,
// buttons, entry fields, spin buttons, sliders and scroll bars, and the file dialog. Style bits
// and class names come from platform/pmstyles.h.

#include <functional>
#include <string>
#include <vector>

#include "platform/pmstyles.h"

// ---- Dialog codes (WM_QUERYDLGCODE answers) ----
constexpr ULONG DLGC_ENTRYFIELD = 0x0001;
constexpr ULONG DLGC_BUTTON = 0x0002;
constexpr ULONG DLGC_RADIOBUTTON = 0x0004;
constexpr ULONG DLGC_STATIC = 0x0008;
constexpr ULONG DLGC_DEFAULT = 0x0010;
constexpr ULONG DLGC_PUSHBUTTON = 0x0020;
constexpr ULONG DLGC_CHECKBOX = 0x0040;
constexpr ULONG DLGC_SCROLLBAR = 0x0080;
constexpr ULONG DLGC_MENU = 0x0100;
constexpr ULONG DLGC_TABONCLICK = 0x0200;
constexpr ULONG DLGC_MLE = 0x0400;

// ---- Buttons ----
constexpr ULONG BM_CLICK = 0x0120;           // mp1 TRUE: as a release only
constexpr ULONG BM_QUERYCHECKINDEX = 0x0121; // the 0-based index of the checked radio in the group
constexpr ULONG BM_QUERYHILITE = 0x0122;
constexpr ULONG BM_SETHILITE = 0x0123;
constexpr ULONG BM_QUERYCHECK = 0x0124; // 0, 1, or 2 (three-state)
constexpr ULONG BM_SETCHECK = 0x0125;   // answers the previous state; siblings are left alone
constexpr ULONG BM_SETDEFAULT = 0x0126;
// Notification codes (WM_CONTROL SHORT2 of mp1).
constexpr USHORT BN_CLICKED = 1;
constexpr USHORT BN_DBLCLICKED = 2;
constexpr USHORT BN_PAINT = 3;
// The state bits of a user button in USERBUTTON.
constexpr ULONG BDS_HILITED = 0x0100;
constexpr ULONG BDS_DISABLED = 0x0200;
constexpr ULONG BDS_DEFAULT = 0x0400;
// WM_CONTROL(id, BN_PAINT)'s mp2: the owner paints the button face in hps.
struct USERBUTTON {
    HWND hwnd;
    HPS hps;
    ULONG fsState;
    ULONG fsStateOld;
};
using PUSERBUTTON = USERBUTTON*;

// ---- Entry fields ----
constexpr ULONG EM_QUERYCHANGED = 0x0140;
constexpr ULONG EM_QUERYSEL = 0x0141;     // MRFROM2SHORT(start, end)
constexpr ULONG EM_SETSEL = 0x0142;       // MPFROM2SHORT(start, end); end is the cursor
constexpr ULONG EM_SETTEXTLIMIT = 0x0143; // a limit below the text keeps the text
constexpr ULONG EM_CUT = 0x0144;
constexpr ULONG EM_COPY = 0x0145;
constexpr ULONG EM_CLEAR = 0x0146;
constexpr ULONG EM_PASTE = 0x0147;
constexpr ULONG EM_QUERYFIRSTCHAR = 0x0148;
constexpr ULONG EM_SETFIRSTCHAR = 0x0149;
constexpr ULONG EM_QUERYREADONLY = 0x014A;
constexpr ULONG EM_SETREADONLY = 0x014B;
constexpr ULONG EM_SETINSERTMODE = 0x014C;
constexpr USHORT EN_SETFOCUS = 0x0001;
constexpr USHORT EN_KILLFOCUS = 0x0002;
constexpr USHORT EN_CHANGE = 0x0004;
constexpr USHORT EN_SCROLL = 0x0008;
constexpr USHORT EN_MEMERROR = 0x0010;
constexpr USHORT EN_OVERFLOW = 0x0020;
// The text limit of a new entry field.
constexpr LONG ENTRY_DEFAULT_LIMIT = 32;

// ---- Spin buttons ----
constexpr ULONG SPBM_OVERRIDESETLIMITS = 0x0200;
constexpr ULONG SPBM_QUERYLIMITS = 0x0201; // mp1 LONG* upper, mp2 LONG* lower
constexpr ULONG SPBM_SETTEXTLIMIT = 0x0202;
constexpr ULONG SPBM_SPINUP = 0x0203; // mp1 steps
constexpr ULONG SPBM_SPINDOWN = 0x0204;
constexpr ULONG SPBM_QUERYVALUE = 0x0205; // mp1 LONG*, mp2 MPFROM2SHORT(0, SPBQ_*)
constexpr ULONG SPBM_SETLIMITS = 0x0207;  // mp1 upper, mp2 lower
constexpr ULONG SPBM_SETCURRENTVALUE = 0x0208;
constexpr USHORT SPBQ_UPDATEIFVALID = 0;
constexpr USHORT SPBQ_ALWAYSUPDATE = 1;
constexpr USHORT SPBQ_DONOTUPDATE = 3;
constexpr USHORT SPBN_UPARROW = 0x020A;
constexpr USHORT SPBN_DOWNARROW = 0x020B;
constexpr USHORT SPBN_ENDSPIN = 0x020C;
constexpr USHORT SPBN_CHANGE = 0x020D;
constexpr USHORT SPBN_SETFOCUS = 0x020E;
constexpr USHORT SPBN_KILLFOCUS = 0x020F;

// ---- Sliders ----
constexpr ULONG SLM_QUERYSLIDERINFO = 0x0369; // mp1 MPFROM2SHORT(SMA_ attribute, SMA_ unit)
constexpr ULONG SLM_SETSLIDERINFO = 0x036A;   // mp1 as above, mp2 the value
constexpr USHORT SMA_SLIDERARMPOSITION = 0x0001;
constexpr USHORT SMA_SHAFTDIMENSIONS = 0x0000;
constexpr USHORT SMA_RANGEVALUE = 0x0000;
constexpr USHORT SMA_INCREMENTVALUE = 0x0001;
constexpr USHORT SLN_CHANGE = 1;
constexpr USHORT SLN_SLIDERTRACK = 2;
// A slider's control data: the scale's increments (positions 0 .. increments - 1).
struct SLDCDATA {
    ULONG cbSize;
    USHORT usScale1Increments;
    USHORT usScale1Spacing;
    USHORT usScale2Increments;
    USHORT usScale2Spacing;
};

// ---- Scroll bars ----
constexpr ULONG SBM_SETSCROLLBAR = 0x01A0; // mp1 position, mp2 MPFROM2SHORT(first, last)
constexpr ULONG SBM_SETPOS = 0x01A1;
constexpr ULONG SBM_QUERYPOS = 0x01A2;
constexpr ULONG SBM_QUERYRANGE = 0x01A3;   // MRFROM2SHORT(first, last)
constexpr ULONG SBM_SETTHUMBSIZE = 0x01A6; // mp1 MPFROM2SHORT(visible, total)
constexpr USHORT SB_LINEUP = 1;
constexpr USHORT SB_LINEDOWN = 2;
constexpr USHORT SB_PAGEUP = 3;
constexpr USHORT SB_PAGEDOWN = 4;
constexpr USHORT SB_SLIDERTRACK = 5;
constexpr USHORT SB_SLIDERPOSITION = 6;
constexpr USHORT SB_ENDSCROLL = 7;
constexpr USHORT SB_LINELEFT = SB_LINEUP;
constexpr USHORT SB_LINERIGHT = SB_LINEDOWN;
constexpr USHORT SB_PAGELEFT = SB_PAGEUP;
constexpr USHORT SB_PAGERIGHT = SB_PAGEDOWN;

// ---- Dialogs ----
// Registers the layer's control classes (static, button, entry field, spin button, slider, scroll
// bar) and the dialog class; called by WinInitialize, harmless to call again.
void registerControlClasses();

// Loads dialog template id of module hmod (NULLHANDLE: the program's own) as a child of hwndParent
// owned by hwndOwner, with pfnDlgProc as its procedure: every item of the template is created
// first (in template order, which is the tab order), then WM_INITDLG(mp2 = pCreateParams) is sent;
// an answer of FALSE puts the focus on the first tab-stop item. Answers the dialog, or 0 with
// PMERR_RESOURCE_NOT_FOUND. Items of classes nobody registered are left out and reported with
// PMERR_INVALID_CLASS, the dialog is still made.
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
// Shows the dialog and runs a modal loop dispatching every message of the thread, with the owner's
// top-level window disabled, until WinDismissDlg; answers its value (DID_ERROR for a bad window).
ULONG WinProcessDlg(HWND hwndDlg);
// WinLoadDlg, WinProcessDlg, then destroys the dialog. DID_ERROR when the template is missing.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
// Ends the modal loop with the value (or hides a modeless dialog).
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
// The default dialog procedure: WM_COMMAND dismisses with the command id; Tab, arrows, Enter,
// Escape and mnemonics move between and press the items.
MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Dialog units of the dialog's font to pixels (fCalcWindowCoords TRUE) or back.
BOOL WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
// The next or previous item of the dialog (EDI_*).
constexpr ULONG EDI_FIRSTTABITEM = 0;
constexpr ULONG EDI_LASTTABITEM = 1;
constexpr ULONG EDI_NEXTTABITEM = 2;
constexpr ULONG EDI_PREVTABITEM = 3;
constexpr ULONG EDI_FIRSTGROUPITEM = 4;
constexpr ULONG EDI_LASTGROUPITEM = 5;
constexpr ULONG EDI_NEXTGROUPITEM = 6;
constexpr ULONG EDI_PREVGROUPITEM = 7;
HWND WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code);

// ---- File dialog ----
constexpr ULONG FDS_CENTER = 0x00000001;
constexpr ULONG FDS_OPEN_DIALOG = 0x00000100;
constexpr ULONG FDS_SAVEAS_DIALOG = 0x00000200;
// Long enough for Linux paths.
constexpr size_t FILEDLG_CCHFULLFILE = 4096;
struct FILEDLG {
    ULONG cbSize;
    ULONG fl; // FDS_OPEN_DIALOG or FDS_SAVEAS_DIALOG, FDS_CENTER
    ULONG ulUser;
    LONG lReturn;                         // DID_OK or DID_CANCEL
    LONG lSRC;                            // 0, or an error code
    PSZ pszTitle;                         // null: "Open" / "Save As"
    PSZ pszOKButton;                      // null: "~OK"; a ~ marks the mnemonic
    CHAR szFullFile[FILEDLG_CCHFULLFILE]; // in: a name, a pattern or a directory plus a pattern
};
using PFILEDLG = FILEDLG*;
// Shows the modal file dialog. Answers the dialog window handle's truth (non-zero) when it was
// shown; lReturn says DID_OK (szFullFile holds the fully qualified name) or DID_CANCEL (szFullFile
// as it was). No overwrite question is asked. Answers 0 with lSRC set for a bad FILEDLG.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);

namespace kvwin {
// What a file dialog showed (recorded on every backend; tests read it).
struct FileDlgShown {
    std::string title;
    std::string okText;               // with its '~'
    std::string directory;            // the directory it listed
    std::string pattern;              // the filter
    std::vector<std::string> entries; // directories (with a trailing '/') then files, sorted
    std::string initialName;          // the name field as it opened
    bool saveAs = false;
};
std::vector<FileDlgShown> fileDialogsShown();
void clearFileDialogsShown();
// Headless: the next file dialog answers by itself. An empty name with ok false is Cancel; a name
// (relative to the listed directory, or absolute) with ok true is typed and OK pressed.
void scriptFileDialog(bool ok, const std::string& name);
// Headless: the next file dialog runs this inside its modal loop instead (it may send keys).
void scriptFileDialog(std::function<void(HWND dialog)> user);
} // namespace kvwin
