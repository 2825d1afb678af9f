#pragma once

// Messages, notifications and structures of the list controls: list box (LM_, LN_), combo box
// (CBM_, CBN_), multi-line edit (MLM_, MLN_) and value set (VM_, VN_), and the owner-draw record
// (OWNERITEM) list boxes pass with WM_DRAWITEM. The styles (LS_, CBS_, MLS_, VS_) and the class
// names are in pmstyles.h.
//
// Item indexes travel as signed 16-bit numbers: a list holds up to 32,000 items.

#include "platform/pmdef.h"
#include "platform/pmstyles.h"
#include "platform/pmwin.h"

// ---- List box messages (also understood by a combo box, which passes them to its list) ----
// mp1 = LIT_END, LIT_SORTASCENDING, LIT_SORTDESCENDING or an index; mp2 = text. Answers the
// index, LIT_MEMERROR when the list is full.
constexpr ULONG LM_INSERTITEM = 0x0160;
// Answers the number of items.
constexpr ULONG LM_QUERYITEMCOUNT = 0x0161;
// mp1 = index; answers the items left.
constexpr ULONG LM_DELETEITEM = 0x0162;
constexpr ULONG LM_DELETEALL = 0x0163;
// mp1 = index or LIT_NONE, mp2 = TRUE to select, FALSE to deselect (LIT_NONE + FALSE clears all).
// A single-selection box moves its selection; the others add to it. LN_SELECT follows a change.
constexpr ULONG LM_SELECTITEM = 0x0164;
// mp1 = LIT_FIRST or the index after which to search; answers the next selected index or LIT_NONE.
constexpr ULONG LM_QUERYSELECTION = 0x0165;
// mp1 = index, mp2 = text.
constexpr ULONG LM_SETITEMTEXT = 0x0166;
// mp1 = index; answers the text length (LIT_ERROR for a bad index).
constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167;
// mp1 = MPFROM2SHORT(index, buffer size), mp2 = buffer; answers the length copied.
constexpr ULONG LM_QUERYITEMTEXT = 0x0168;
// mp1 = index, mp2 = handle (any pointer-sized value the program keeps with the item).
constexpr ULONG LM_SETITEMHANDLE = 0x0169;
constexpr ULONG LM_QUERYITEMHANDLE = 0x016A;
// mp1 = MPFROM2SHORT(LSS_ flags, start index or LIT_FIRST), mp2 = text; answers the index or
// LIT_NONE.
constexpr ULONG LM_SEARCHSTRING = 0x016B;
// mp1 = height in pixels of every item.
constexpr ULONG LM_SETITEMHEIGHT = 0x016C;
// mp1 = index to show at the top; answers TRUE.
constexpr ULONG LM_SETTOPINDEX = 0x016D;
constexpr ULONG LM_QUERYTOPINDEX = 0x016E;

constexpr SHORT LIT_CURSOR = -4;
constexpr SHORT LIT_ERROR = -3;
constexpr SHORT LIT_MEMERROR = -2;
constexpr SHORT LIT_NONE = -1;
constexpr SHORT LIT_FIRST = -1;
constexpr SHORT LIT_END = -1;
constexpr SHORT LIT_SORTASCENDING = -2;
constexpr SHORT LIT_SORTDESCENDING = -3;
// The most items a list box holds.
constexpr LONG LIT_MAXITEMS = 32000;

constexpr USHORT LSS_SUBSTRING = 0x0001;
constexpr USHORT LSS_PREFIX = 0x0002;
constexpr USHORT LSS_CASESENSITIVE = 0x0004;

// ---- List box notifications (WM_CONTROL, SHORT2 of mp1; mp2 = the list box) ----
constexpr USHORT LN_SELECT = 1;
constexpr USHORT LN_SETFOCUS = 2;
constexpr USHORT LN_KILLFOCUS = 3;
constexpr USHORT LN_SCROLL = 4;
constexpr USHORT LN_ENTER = 5;

// ---- Owner drawing ----
// WM_MEASUREITEM: mp1 = control id, mp2 = item index; the answer (SHORT1) is the item height.
// WM_DRAWITEM: mp1 = control id, mp2 = POWNERITEM. The owner answers TRUE when it drew the item;
// then, when fsState differs from fsStateOld, the list box inverts the item's rectangle itself
// (clear both to draw the highlight your own way). FALSE: the list box draws the item.
struct OWNERITEM {
    HWND hwnd;
    HPS hps;
    ULONG fsState; // TRUE: the item is selected
    ULONG fsAttribute;
    ULONG fsStateOld; // the selection state shown before
    ULONG fsAttributeOld;
    RECTL rclItem;   // in the list box's coordinates
    LONG idItem;     // the item index
    uintptr_t hItem; // the item handle (LM_SETITEMHANDLE)
};
using POWNERITEM = OWNERITEM*;

// ---- Combo box ----
// Shows (mp1 TRUE) or hides the drop-down list.
constexpr ULONG CBM_SHOWLIST = 0x0170;
// TRUE while the drop-down list shows.
constexpr ULONG CBM_ISLISTSHOWING = 0x0171;
// mp1 = MPFROM2SHORT(first, last) of the entry text to select.
constexpr ULONG CBM_HILITE = 0x0172;

constexpr USHORT CBN_EFCHANGE = 1; // the entry text changed (typed, set, or an item picked)
constexpr USHORT CBN_EFSCROLL = 2;
constexpr USHORT CBN_MEMERROR = 3;
constexpr USHORT CBN_LBSELECT = 4; // the list selection changed
constexpr USHORT CBN_LBSCROLL = 5;
constexpr USHORT CBN_SHOWLIST = 6; // the list is about to drop down
constexpr USHORT CBN_ENTER = 7;    // an item was chosen (Enter, click in the list)

// ---- Multi-line edit ----
// Positions are character offsets into the text; "\n" ends a line. With MLS_WORDWRAP a line too
// wide for the field goes on in the next display line, and the line messages below count display
// lines (the text itself is unchanged: exporting every display line gives it back whole).
// mp1 = buffer, mp2 = its size: the buffer MLM_IMPORT reads and MLM_EXPORT writes.
constexpr ULONG MLM_SETIMPORTEXPORT = 0x01B0;
// mp1 = MLFIE_ format: how line ends are read and written.
constexpr ULONG MLM_FORMAT = 0x01B1;
// mp1 = LONG* position (advanced past the text), mp2 = count of bytes of the buffer; answers the
// count imported (0 when it would pass the text limit; a read-only view still imports).
constexpr ULONG MLM_IMPORT = 0x01B2;
// mp1 = LONG* position (advanced), mp2 = ULONG* count (reduced by what was copied); answers the
// bytes written to the buffer.
constexpr ULONG MLM_EXPORT = 0x01B3;
// Answers the number of lines: a final line end opens no line of its own; an empty text has one.
constexpr ULONG MLM_QUERYLINECOUNT = 0x01B4;
// mp1 = line (0-based; -1 the cursor's); answers the position where it starts.
constexpr ULONG MLM_CHARFROMLINE = 0x01B5;
// mp1 = position; answers the length of its line with its line end, so that exporting each line
// with that length gives back the whole text.
constexpr ULONG MLM_QUERYLINELENGTH = 0x01B6;
// mp1 = position; answers its line.
constexpr ULONG MLM_LINEFROMCHAR = 0x01B7;
constexpr ULONG MLM_QUERYTEXTLENGTH = 0x01B8;
// mp1 = position; the line holding it becomes the first shown.
constexpr ULONG MLM_SETFIRSTCHAR = 0x01B9;
constexpr ULONG MLM_QUERYFIRSTCHAR = 0x01BA;
// mp1 = start, mp2 = count; answers the count deleted.
constexpr ULONG MLM_DELETE = 0x01BB;
// mp1 = text inserted in place of the selection.
constexpr ULONG MLM_INSERT = 0x01BC;
// mp1 = anchor, mp2 = cursor.
constexpr ULONG MLM_SETSEL = 0x01BD;
// mp1 = MLFQS_ value.
constexpr ULONG MLM_QUERYSEL = 0x01BE;
// mp1 = limit in bytes (-1: none); answers FALSE when the text is already longer.
constexpr ULONG MLM_SETTEXTLIMIT = 0x01BF;
constexpr ULONG MLM_QUERYTEXTLIMIT = 0x01C0;
// mp1 = TRUE: the user cannot change the text (the program still can).
constexpr ULONG MLM_SETREADONLY = 0x01C1;
constexpr ULONG MLM_QUERYREADONLY = 0x01C2;
// mp1 = colour index (or a CLR_ value).
constexpr ULONG MLM_SETTEXTCOLOR = 0x01C3;
constexpr ULONG MLM_SETBACKCOLOR = 0x01C4;
constexpr ULONG MLM_QUERYCHANGED = 0x01C5;
constexpr ULONG MLM_SETCHANGED = 0x01C6;
// The clipboard: MLM_COPY puts the selection there (with "\r\n" line ends), MLM_CUT puts it there
// and deletes it, MLM_CLEAR deletes it, MLM_PASTE puts the clipboard's text in its place. Each
// answers the characters copied, deleted or inserted; a read-only field only copies.
constexpr ULONG MLM_CUT = 0x01C7;
constexpr ULONG MLM_COPY = 0x01C8;
constexpr ULONG MLM_PASTE = 0x01C9;
constexpr ULONG MLM_CLEAR = 0x01CA;

constexpr ULONG MLFIE_CFTEXT = 0;  // "\r\n" line ends outside, "\n" inside
constexpr ULONG MLFIE_NOTRANS = 1; // "\n" line ends, unchanged
constexpr ULONG MLFIE_WINFMT = 2;  // as MLFIE_CFTEXT

constexpr ULONG MLFQS_MINMAXSEL = 0;
constexpr ULONG MLFQS_MINSEL = 1;
constexpr ULONG MLFQS_MAXSEL = 2;
constexpr ULONG MLFQS_ANCHORSEL = 3;
constexpr ULONG MLFQS_CURSORSEL = 4;

constexpr USHORT MLN_OVERFLOW = 1; // the text limit stopped a change
constexpr USHORT MLN_HSCROLL = 3;  // the view scrolled sideways
constexpr USHORT MLN_VSCROLL = 4;
constexpr USHORT MLN_CHANGE = 7; // the text changed
constexpr USHORT MLN_SETFOCUS = 8;
constexpr USHORT MLN_KILLFOCUS = 9;

// ---- Value set ----
// Control data (WinCreateWindow's pCtlData).
struct VSCDATA {
    ULONG cbSize;
    USHORT usRowCount;
    USHORT usColumnCount;
};
// Positions are MPFROM2SHORT(row, column), both from 1.
// mp1 = position, mp2 = value (text pointer, RGB, colour index, bitmap handle).
constexpr ULONG VM_SETITEM = 0x0375;
// mp1 = position; answers the value. Text items: mp2 = PVSTEXT, whose buffer receives the text
// (cut to fit, ended by a zero), and the answer is the text's full length.
constexpr ULONG VM_QUERYITEM = 0x0376;
// Answers MRFROM2SHORT(row, column) of the selected item, 0 when none.
constexpr ULONG VM_QUERYSELECTEDITEM = 0x0377;
// mp1 = position; selects it (VN_SELECT follows).
constexpr ULONG VM_SELECTITEM = 0x0378;
// mp1 = position, mp2 = MPFROM2SHORT(VIA_ attributes, TRUE to set / FALSE to clear).
constexpr ULONG VM_SETITEMATTR = 0x0379;
// mp1 = position; answers the VIA_ attributes.
constexpr ULONG VM_QUERYITEMATTR = 0x037A;
// Text items of VM_QUERYITEM: mp2 points to a VSTEXT the control fills; answers the length.
struct VSTEXT {
    PSZ pszItemText;
    ULONG ulBufLen;
};

constexpr USHORT VIA_BITMAP = 0x0001;
constexpr USHORT VIA_ICON = 0x0002;
constexpr USHORT VIA_TEXT = 0x0004;
constexpr USHORT VIA_RGB = 0x0008;
constexpr USHORT VIA_COLORINDEX = 0x0010;
constexpr USHORT VIA_OWNERDRAW = 0x0020;
constexpr USHORT VIA_DISABLED = 0x0040;
constexpr USHORT VIA_DRAGGABLE = 0x0080;
constexpr USHORT VIA_DROPONABLE = 0x0100;

// WM_CONTROL notifications; mp2 = MPFROM2SHORT(row, column) for VN_SELECT and VN_ENTER, a
// PVSDRAGINIT for VN_INITDRAG.
constexpr USHORT VN_SELECT = 120;
constexpr USHORT VN_ENTER = 121;
constexpr USHORT VN_DRAGLEAVE = 122;
constexpr USHORT VN_DRAGOVER = 123;
constexpr USHORT VN_DROP = 124;
constexpr USHORT VN_INITDRAG = 125;
constexpr USHORT VN_SETFOCUS = 126;
constexpr USHORT VN_KILLFOCUS = 127;

// The drag the user starts (the drag button) on a draggable item.
struct VSDRAGINIT {
    HWND hwnd;
    LONG x; // pointer, in the value set's coordinates
    LONG y;
    LONG cx; // offset of the pointer inside the item
    LONG cy;
    USHORT usRow;
    USHORT usColumn;
};
using PVSDRAGINIT = VSDRAGINIT*;

namespace kvwin {
// Registers the list box, combo box, multi-line edit and value set classes (done by
// WinInitialize; harmless when repeated).
void registerListControls();
} // namespace kvwin
