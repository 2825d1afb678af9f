#pragma once

// Standard frame windows, menus, message boxes and the clipboard. The constants (FCF_, FID_, MIS_,
// MIA_, MS_, PU_, SC_, MB_, MBID_, CF_) come from the resource table through pmstyles.h; the
// messages and structures of these classes are declared here.

#include <string>
#include <vector>

#include "platform/pmstyles.h"
#include "platform/pmwin.h"

// ---- Frame windows ----

// Control data of WC_FRAME (WinCreateWindow's pCtlData): the FCF_ flags of the frame controls to
// make and where their resources (menu) come from.
struct FRAMECDATA {
    USHORT cb;
    ULONG flCreateFlags;
    HMODULE hmodResources;
    USHORT idResources;
};

// Title bar messages: TBM_SETHILITE(fActive) redraws it active or inactive; TBM_QUERYHILITE
// answers whether it is drawn active.
constexpr ULONG TBM_SETHILITE = 0x01E3;
constexpr ULONG TBM_QUERYHILITE = 0x01E4;

// Creates a frame with the frame controls of *pflCreateFlags and a client of pszClientClass (a
// registered class or a system one such as WC_LISTBOX; none when null or empty) with the id
// FID_CLIENT, owned by the frame. The client's WM_CREATE is sent inside the call. idResources
// names the menu (FCF_MENU) in module hmod. WS_VISIBLE in flStyle shows the frame (activated);
// FCF_SHELLPOSITION gives it a size and place of the system's choice. Answers the frame and the
// client in *phwndClient, or 0 with the error set.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                        HWND* phwndClient);

// The client rectangle of a frame rectangle (fClient TRUE) or the frame rectangle around a
// client rectangle (fClient FALSE), *prcl in and out: the frame's border, title bar, menu and
// scroll bars as its controls are laid out (WM_FORMATFRAME, through any subclass) take their
// room. A frame without a client window (a dialog) counts the area its items live in. FALSE with
// PMERR_INVALID_HWND for a window that is not there.
BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);

// ---- Menus ----

// A menu item as MM_QUERYITEM, MM_INSERTITEM and MM_SETITEM carry it.
struct MENUITEM {
    SHORT iPosition;
    USHORT afStyle;
    USHORT afAttribute;
    USHORT id;
    HWND hwndSubMenu;
    uintptr_t hItem; // MIS_BITMAP: the HBITMAP; otherwise the program's own value
};
using PMENUITEM = MENUITEM*;

// Positions and the error answer of the menu messages.
constexpr SHORT MIT_END = -1;
constexpr SHORT MIT_NONE = -1;
constexpr SHORT MIT_MEMERROR = -1;
constexpr SHORT MIT_ERROR = -1;
constexpr SHORT MIT_FIRST = -2;
constexpr SHORT MIT_LAST = -3;

// Menu messages. "Search" is the TRUE second short of mp1: submenus are searched too.
// MM_INSERTITEM(PMENUITEM, text) answers the position or MIT_ERROR.
constexpr ULONG MM_INSERTITEM = 0x0180;
// MM_DELETEITEM(id, search) removes the item and destroys its submenu; answers the items left.
constexpr ULONG MM_DELETEITEM = 0x0181;
// MM_QUERYITEM(id, search; PMENUITEM) answers TRUE and fills the item.
constexpr ULONG MM_QUERYITEM = 0x0182;
// MM_SETITEM(0, search; PMENUITEM) replaces style, attribute and submenu of the item with its id.
constexpr ULONG MM_SETITEM = 0x0183;
constexpr ULONG MM_QUERYITEMCOUNT = 0x0184;
// MM_STARTMENUMODE(fShowSubmenu, fResumeMenu): an action bar enters keyboard menu mode.
constexpr ULONG MM_STARTMENUMODE = 0x0185;
// MM_ENDMENUMODE(fDismiss): leaves menu mode, closing every pull-down.
constexpr ULONG MM_ENDMENUMODE = 0x0186;
// MM_REMOVEITEM(id, search): like MM_DELETEITEM but the submenu window is kept.
constexpr ULONG MM_REMOVEITEM = 0x0188;
// MM_SELECTITEM(id, search; MPFROM2SHORT(0, fDismissed)): highlights the item (MIT_NONE: none) and
// answers TRUE when it exists. In menu mode the pull-downs on the way and the item's own open, as
// with the keyboard; with fDismissed a plain item is then chosen (WM_MENUSELECT, WM_COMMAND).
constexpr ULONG MM_SELECTITEM = 0x0189;
// MM_QUERYSELITEMID(0, search): the id of the highlighted item, MIT_NONE when none.
constexpr ULONG MM_QUERYSELITEMID = 0x018A;
// MM_QUERYITEMTEXT(id, cch; buffer): answers the length copied.
constexpr ULONG MM_QUERYITEMTEXT = 0x018B;
constexpr ULONG MM_QUERYITEMTEXTLENGTH = 0x018C;
// MM_SETITEMHANDLE(id; handle): the bitmap of a MIS_BITMAP item, the program's value otherwise.
constexpr ULONG MM_SETITEMHANDLE = 0x018D;
// MM_SETITEMTEXT(id; text); the item searched for in submenus too.
constexpr ULONG MM_SETITEMTEXT = 0x018E;
// MM_ITEMPOSITIONFROMID(id, search) / MM_ITEMIDFROMPOSITION(position).
constexpr ULONG MM_ITEMPOSITIONFROMID = 0x018F;
constexpr ULONG MM_ITEMIDFROMPOSITION = 0x0190;
// MM_QUERYITEMATTR(id, search; mask) answers the attributes under mask.
constexpr ULONG MM_QUERYITEMATTR = 0x0191;
// MM_SETITEMATTR(id, search; MPFROM2SHORT(mask, values)).
constexpr ULONG MM_SETITEMATTR = 0x0192;
constexpr ULONG MM_ISITEMVALID = 0x0193;
// MM_QUERYITEMRECT(id, search; PRECTL): the item's rectangle in its menu window.
constexpr ULONG MM_QUERYITEMRECT = 0x0194;

// A menu window from menu template idMenu of module hmod: a hidden pop-up menu (its submenus are
// hidden menu windows too) owned by hwndOwner. 0 with PMERR_RESOURCE_NOT_FOUND when missing.
HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
// An empty menu window of the given style (MS_ACTIONBAR for an action bar).
HWND WinCreateMenu(HWND hwndParent, ULONG flStyle, HWND hwndOwner, ULONG id);
// Shows a pop-up menu at (x, y) in hwndParent's coordinates, owned by hwndOwner, which gets the
// WM_INITMENU, WM_MENUSELECT, WM_MENUEND and WM_COMMAND messages. With PU_POSITIONONITEM the item
// idItem is put at the point; PU_SELECTITEM highlights it; PU_HCONSTRAIN and PU_VCONSTRAIN keep
// the menu on the screen. Returns at once; the menu works through the owner's message loop.
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                  ULONG fs);
// WinSendMsg(MM_SETITEMATTR) shorthands.
BOOL WinEnableMenuItem(HWND hwndMenu, USHORT id, BOOL fEnable);
BOOL WinCheckMenuItem(HWND hwndMenu, USHORT id, BOOL fCheck);
BOOL WinIsMenuItemChecked(HWND hwndMenu, USHORT id);
BOOL WinIsMenuItemEnabled(HWND hwndMenu, USHORT id);

// ---- Accelerator tables ----

// One key of a table (AF_ flags, the key, the command) and a table as WinCreateAccelTable takes it
// and WinCopyAccelTable gives it: cAccel entries from aaccel on.
struct ACCEL {
    USHORT fs;
    USHORT key;
    USHORT cmd;
};
using PACCEL = ACCEL*;
struct ACCELTABLE {
    USHORT cAccel;
    USHORT codepage;
    ACCEL aaccel[1];
};
using PACCELTABLE = ACCELTABLE*;

// A table made from the entries given, or from accelerator table idAccelTable of module hmod (0
// with PMERR_RESOURCE_NOT_FOUND when missing). Tables live until WinDestroyAccelTable.
HACCEL WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable);
HACCEL WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
BOOL WinDestroyAccelTable(HACCEL haccel);
// Copies the table into pAccelTable (cbCopyMax bytes at most; the whole table when null) and
// answers the bytes it takes.
ULONG WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax);
// Makes haccel the table of frame hwndFrame (0: of the calling thread's queue); 0 removes it.
// FCF_ACCELTABLE gives a frame the table of its resource id when it is created.
BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame);
// When *pqmsg is a WM_CHAR that a key of haccel (0: the table of the frame hwnd, then the queue's)
// matches, turns it into WM_COMMAND, WM_SYSCOMMAND (AF_SYSCOMMAND) or WM_HELP (AF_HELP) for hwnd
// with the command in mp1 and MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE) in mp2, and answers TRUE. A
// key whose command is a disabled item of the frame's menus is left as it is (FALSE). A frame
// translates the keys that reach it this way (those its windows leave) and posts the command.
BOOL WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg);

// ---- Pointers from resources ----

// A pointer from pointer resource idres of module hmod (an icon of that id will do), 0 with
// PMERR_RESOURCE_NOT_FOUND when there is neither. WinSetPointer takes it: the X11 backend shows its
// image (hot spot at the top-left corner), the headless one records the handle
// (kvwin::pointerImage gives the image).
HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
BOOL WinDestroyPointer(HPOINTER hptr);

// ---- Message boxes ----

// Shows a modal message box owned by hwndOwner (0: the active window) with the buttons and icon of
// flStyle; its owner is disabled meanwhile. Answers MBID_OK, MBID_YES, MBID_NO, MBID_CANCEL ...;
// Escape answers MBID_CANCEL when the box has a Cancel button (MBID_OK for MB_OK). Callable from
// any thread, also one without a queue: the box then runs on the owner's thread (or the active
// window's), which serves it even while it waits in WinRequestMutexSem or a modal loop, and the
// caller waits for the answer. MBID_ERROR when it cannot be shown. The box is never taller than
// the screen: a text of more lines than fit shows the first of them and "..." in place of the rest.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

// ---- Clipboard ----

// Opens the clipboard for the calling thread; waits while another thread has it open.
BOOL WinOpenClipbrd(HAB hab);
BOOL WinCloseClipbrd(HAB hab);
// Removes what the clipboard holds (while open).
BOOL WinEmptyClipbrd(HAB hab);
// CF_TEXT with CFI_POINTER: ulData points at a zero-terminated code-page text, which is copied
// (CR LF line ends become LF) and handed to the host's clipboard as UTF-8.
BOOL WinSetClipbrdData(HAB hab, LHANDLE ulData, ULONG fmt, ULONG rgfFmtInfo);
// CF_TEXT: a pointer to the host's clipboard text in the code page (LF line ends), valid until the
// clipboard is closed; 0 when there is none or the clipboard is not open.
LHANDLE WinQueryClipbrdData(HAB hab, ULONG fmt);
BOOL WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, ULONG* prgfFmtInfo);

namespace kvwin {

// Registers the frame, title bar, min/max, menu and message box classes (done by the calls above
// on first use; idempotent).
void registerFrameClasses();
// Makes GpiLoadBitmap read the bitmap resources unless a loader of its own is installed
// (WinInitialize and frame creation do it).
void installResourceImages();
// A new bitmap of icon resource id (a pointer of that id will do), stretched to cx x cy (0, 0: its
// own size); NULLHANDLE when there is neither.
HBITMAP loadIconImage(HMODULE hmod, ULONG id, LONG cx, LONG cy);
// The image of a pointer WinLoadPointer made; NULLHANDLE for others.
HBITMAP pointerImage(HPOINTER hptr);

// ---- Message boxes in tests ----
// What a message box showed, and how it was answered.
struct MessageBoxRecord {
    HWND owner;
    std::string title;
    std::string text;
    ULONG style;
    ULONG answer;
};
// The next message box answers at once, without showing (answers are used in order).
void scriptMessageBoxAnswer(ULONG mbid);
// The next message box shows, and then the key (a virtual key with its character, as the headless
// backend types it) is pressed in it.
void scriptMessageBoxKey(USHORT vk, UCHAR ch = 0);
// The boxes shown since the last clear, in order.
std::vector<MessageBoxRecord> messageBoxesShown();
void clearMessageBoxes();

} // namespace kvwin
