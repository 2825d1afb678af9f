#pragma once

// The window manager calls of the layer: windows and classes, message queues and threads,
// painting, input, focus, timers and the per-thread last error. Coordinates are pixels with the
// origin at the lower left and y up, relative to the parent (the desktop for top-level windows).

#include "platform/pmdef.h"

// ---- Special window handles ----
constexpr HWND HWND_DESKTOP = 1;
constexpr HWND HWND_OBJECT = 2;
constexpr HWND HWND_TOP = 3;
constexpr HWND HWND_BOTTOM = 4;

// ---- Window styles (high 16 bits; the low 16 bits belong to the window's class) ----
constexpr ULONG WS_VISIBLE = 0x80000000;
constexpr ULONG WS_DISABLED = 0x40000000;
constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
constexpr ULONG WS_PARENTCLIP = 0x08000000;
constexpr ULONG WS_SAVEBITS = 0x04000000;
constexpr ULONG WS_SYNCPAINT = 0x02000000;
constexpr ULONG WS_MINIMIZED = 0x01000000;
constexpr ULONG WS_MAXIMIZED = 0x00800000;
constexpr ULONG WS_ANIMATE = 0x00400000;
constexpr ULONG WS_GROUP = 0x00200000;
constexpr ULONG WS_TABSTOP = 0x00100000;
constexpr ULONG WS_MULTISELECT = 0x00080000;

// Class styles. The CS_ bits that share a WS_ bit's value are given to every window of the class.
constexpr ULONG CS_MOVENOTIFY = 0x00000001;
constexpr ULONG CS_SIZEREDRAW = 0x00000004;
constexpr ULONG CS_HITTEST = 0x00000008;
constexpr ULONG CS_PUBLIC = 0x00000010;
constexpr ULONG CS_FRAME = 0x00000020;
constexpr ULONG CS_CLIPCHILDREN = WS_CLIPCHILDREN;
constexpr ULONG CS_CLIPSIBLINGS = WS_CLIPSIBLINGS;
constexpr ULONG CS_PARENTCLIP = WS_PARENTCLIP;
constexpr ULONG CS_SAVEBITS = WS_SAVEBITS;
constexpr ULONG CS_SYNCPAINT = WS_SYNCPAINT;

// ---- Window words ----
// Offset 0 is a pointer-sized word free for the program in every window of every class.
constexpr LONG QWL_USER = 0;
constexpr LONG QWP_USER = 0;
constexpr LONG QWS_ID = -1;
constexpr LONG QWL_STYLE = -2;
constexpr LONG QWP_PFNWP = -3;
constexpr LONG QWL_HMQ = -4;
constexpr LONG QWS_XRESTORE = -5;
constexpr LONG QWS_YRESTORE = -6;
constexpr LONG QWS_CXRESTORE = -7;
constexpr LONG QWS_CYRESTORE = -8;
constexpr LONG QWS_XMINIMIZE = -9;
constexpr LONG QWS_YMINIMIZE = -10;

// WinQueryWindow relations.
constexpr LONG QW_NEXT = 0;
constexpr LONG QW_PREV = 1;
constexpr LONG QW_TOP = 2;
constexpr LONG QW_BOTTOM = 3;
constexpr LONG QW_OWNER = 4;
constexpr LONG QW_PARENT = 5;
constexpr LONG QW_NEXTTOP = 6;
constexpr LONG QW_PREVTOP = 7;
constexpr LONG QW_FRAMEOWNER = 8;

// ---- Messages ----
constexpr ULONG WM_NULL = 0x0000;
constexpr ULONG WM_CREATE = 0x0001;
constexpr ULONG WM_DESTROY = 0x0002;
constexpr ULONG WM_ENABLE = 0x0003;
constexpr ULONG WM_SHOW = 0x0004;
constexpr ULONG WM_MOVE = 0x0005;
constexpr ULONG WM_SIZE = 0x0006;
constexpr ULONG WM_ADJUSTWINDOWPOS = 0x0007;
constexpr ULONG WM_WINDOWPOSCHANGED = 0x0008;
constexpr ULONG WM_SETWINDOWPARAMS = 0x0009;
constexpr ULONG WM_QUERYWINDOWPARAMS = 0x000A;
constexpr ULONG WM_ACTIVATE = 0x000B;
constexpr ULONG WM_SETFOCUS = 0x000C;
constexpr ULONG WM_SETSELECTION = 0x000D;
constexpr ULONG WM_PRESPARAMCHANGED = 0x000E;
constexpr ULONG WM_HITTEST = 0x000F;
// Answers to WM_HITTEST. A window answering HT_TRANSPARENT lets the pointer through to what lies
// beneath it.
constexpr LONG HT_NORMAL = 0;
constexpr LONG HT_TRANSPARENT = -1;
constexpr LONG HT_DISCARD = -2;
constexpr LONG HT_ERROR = -3;
constexpr ULONG WM_COMMAND = 0x0010;
constexpr ULONG WM_SYSCOMMAND = 0x0011;
constexpr ULONG WM_HELP = 0x0012;
constexpr ULONG WM_CONTROL = 0x0013;
constexpr ULONG WM_PAINT = 0x0014;
constexpr ULONG WM_ERASEBACKGROUND = 0x0015;
constexpr ULONG WM_TIMER = 0x0016;
constexpr ULONG WM_VSCROLL = 0x0017;
constexpr ULONG WM_HSCROLL = 0x0018;
constexpr ULONG WM_INITMENU = 0x0019;
constexpr ULONG WM_MENUSELECT = 0x001A;
constexpr ULONG WM_MENUEND = 0x001B;
constexpr ULONG WM_DRAWITEM = 0x001C;
constexpr ULONG WM_MEASUREITEM = 0x001D;
constexpr ULONG WM_CONTROLPOINTER = 0x001E;
constexpr ULONG WM_INITDLG = 0x001F;
constexpr ULONG WM_MATCHMNEMONIC = 0x0020;
constexpr ULONG WM_QUERYDLGCODE = 0x0021;
constexpr ULONG WM_FORMATFRAME = 0x0022;
constexpr ULONG WM_UPDATEFRAME = 0x0023;
constexpr ULONG WM_QUERYFRAMECTLCOUNT = 0x0024;
constexpr ULONG WM_MINMAXFRAME = 0x0025;
constexpr ULONG WM_TRACKFRAME = 0x0026;
constexpr ULONG WM_SETBORDERSIZE = 0x0027;
constexpr ULONG WM_SAVEAPPLICATION = 0x0028;
constexpr ULONG WM_CLOSE = 0x0029;
constexpr ULONG WM_QUIT = 0x002A;
constexpr ULONG WM_SYSCOLORCHANGE = 0x002B;
constexpr ULONG WM_SYSVALUECHANGED = 0x002C;
constexpr ULONG WM_CHAR = 0x0030;
constexpr ULONG WM_MOUSEMOVE = 0x0040;
constexpr ULONG WM_BUTTON1DOWN = 0x0041;
constexpr ULONG WM_BUTTON1UP = 0x0042;
constexpr ULONG WM_BUTTON1DBLCLK = 0x0043;
constexpr ULONG WM_BUTTON2DOWN = 0x0044;
constexpr ULONG WM_BUTTON2UP = 0x0045;
constexpr ULONG WM_BUTTON2DBLCLK = 0x0046;
constexpr ULONG WM_BUTTON3DOWN = 0x0047;
constexpr ULONG WM_BUTTON3UP = 0x0048;
constexpr ULONG WM_BUTTON3DBLCLK = 0x0049;
constexpr ULONG WM_BUTTON1CLICK = 0x004A;
constexpr ULONG WM_BUTTON2CLICK = 0x004B;
constexpr ULONG WM_BUTTON3CLICK = 0x004C;
constexpr ULONG WM_BEGINDRAG = 0x004D;
constexpr ULONG WM_ENDDRAG = 0x004E;
constexpr ULONG WM_BEGINSELECT = 0x004F;
constexpr ULONG WM_ENDSELECT = 0x0050;
constexpr ULONG WM_CONTEXTMENU = 0x0051;
constexpr ULONG WM_MOUSEFIRST = WM_MOUSEMOVE;
constexpr ULONG WM_MOUSELAST = WM_CONTEXTMENU;
// The program's own messages start here; the layer never uses values at or above it.
constexpr ULONG WM_USER = 0x1000;

// WM_COMMAND sources (SHORT1 of mp2).
constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_MENU = 2;
constexpr USHORT CMDSRC_ACCELERATOR = 3;
constexpr USHORT CMDSRC_FONTDLG = 4;
constexpr USHORT CMDSRC_FILEDLG = 5;
constexpr USHORT CMDSRC_OTHER = 0;

// ---- Keyboard ----
// WM_CHAR: mp1 SHORT1 = KC_ flags, CHAR3 = repeat count, CHAR4 = scan code; mp2 SHORT1 = character,
// SHORT2 = virtual key.
constexpr USHORT KC_CHAR = 0x0001;
constexpr USHORT KC_VIRTUALKEY = 0x0002;
constexpr USHORT KC_SCANCODE = 0x0004;
constexpr USHORT KC_SHIFT = 0x0008;
constexpr USHORT KC_CTRL = 0x0010;
constexpr USHORT KC_ALT = 0x0020;
constexpr USHORT KC_KEYUP = 0x0040;
constexpr USHORT KC_PREVDOWN = 0x0080;
constexpr USHORT KC_INVALIDCHAR = 0x0100;
constexpr USHORT KC_INVALIDCOMP = 0x0200;
constexpr USHORT KC_DEADKEY = 0x0400;
constexpr USHORT KC_COMPOSITE = 0x0800;
constexpr USHORT KC_LONEKEY = 0x1000;
constexpr USHORT KC_TOGGLE = 0x2000;

enum : USHORT {
    VK_BUTTON1 = 1,
    VK_BUTTON2,
    VK_BUTTON3,
    VK_BREAK,
    VK_BACKSPACE,
    VK_TAB,
    VK_BACKTAB,
    VK_NEWLINE,
    VK_SHIFT,
    VK_CTRL,
    VK_ALT,
    VK_ALTGRAF,
    VK_PAUSE,
    VK_CAPSLOCK,
    VK_ESC,
    VK_SPACE,
    VK_PAGEUP,
    VK_PAGEDOWN,
    VK_END,
    VK_HOME,
    VK_LEFT,
    VK_UP,
    VK_RIGHT,
    VK_DOWN,
    VK_PRINTSCRN,
    VK_INSERT,
    VK_DELETE,
    VK_SCRLLOCK,
    VK_NUMLOCK,
    VK_ENTER,
    VK_SYSRQ,
    VK_F1,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
    // The keyboard's Menu key (the application key): it asks for the pop-up menu of the focus
    // window, as Shift+F10 does.
    VK_MENUKEY
};

// ---- Structures ----
// A queued message, with the time and pointer position (screen coordinates) it was queued with.
struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};
using PQMSG = QMSG*;

// A window position: x, y relative to the parent.
struct SWP {
    ULONG fl;
    LONG x;
    LONG y;
    LONG cx;
    LONG cy;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
using PSWP = SWP*;

// WM_CREATE's mp2.
struct CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
};
using PCREATESTRUCT = CREATESTRUCT*;

// WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS (mp1 = PWNDPARAMS).
struct WNDPARAMS {
    ULONG fsStatus;
    ULONG cchText;
    PSZ pszText;
    ULONG cbPresParams;
    PVOID pPresParams;
    ULONG cbCtlData;
    PVOID pCtlData;
};
using PWNDPARAMS = WNDPARAMS*;
constexpr ULONG WPM_TEXT = 0x0001;
constexpr ULONG WPM_CTLDATA = 0x0002;
constexpr ULONG WPM_PRESPARAMS = 0x0004;
constexpr ULONG WPM_CCHTEXT = 0x0008;
constexpr ULONG WPM_CBCTLDATA = 0x0010;
constexpr ULONG WPM_CBPRESPARAMS = 0x0020;

// ---- WinSetWindowPos flags ----
constexpr ULONG SWP_SIZE = 0x0001;
constexpr ULONG SWP_MOVE = 0x0002;
constexpr ULONG SWP_ZORDER = 0x0004;
constexpr ULONG SWP_SHOW = 0x0008;
constexpr ULONG SWP_HIDE = 0x0010;
constexpr ULONG SWP_NOREDRAW = 0x0020;
constexpr ULONG SWP_NOADJUST = 0x0040;
constexpr ULONG SWP_ACTIVATE = 0x0080;
constexpr ULONG SWP_DEACTIVATE = 0x0100;
constexpr ULONG SWP_EXTSTATECHANGE = 0x0200;
constexpr ULONG SWP_MINIMIZE = 0x0400;
constexpr ULONG SWP_MAXIMIZE = 0x0800;
constexpr ULONG SWP_RESTORE = 0x1000;
constexpr ULONG SWP_FOCUSACTIVATE = 0x2000;
constexpr ULONG SWP_FOCUSDEACTIVATE = 0x4000;
constexpr ULONG SWP_NOAUTOCLOSE = 0x8000;

// ---- Message retrieval ----
constexpr ULONG PM_NOREMOVE = 0;
constexpr ULONG PM_REMOVE = 1;

// ---- Errors (WinGetLastError: severity in the high 16 bits, the code in the low 16 bits) ----
using ERRORID = ULONG;
constexpr ULONG SEVERITY_NOERROR = 0;
constexpr ULONG SEVERITY_WARNING = 2;
constexpr ULONG SEVERITY_ERROR = 4;
constexpr ULONG SEVERITY_SEVERE = 8;
constexpr USHORT PMERR_OK = 0;
constexpr USHORT PMERR_INVALID_HWND = 0x1001;
constexpr USHORT PMERR_INVALID_HMQ = 0x1002;
constexpr USHORT PMERR_PARAMETER_OUT_OF_RANGE = 0x1003;
constexpr USHORT PMERR_INVALID_FLAG = 0x1004;
constexpr USHORT PMERR_NO_MSG_QUEUE = 0x1005;
constexpr USHORT PMERR_INVALID_HPS = 0x1006;
constexpr USHORT PMERR_RESOURCE_NOT_FOUND = 0x1007;
constexpr USHORT PMERR_CLASS_ALREADY_REGISTERED = 0x1008;
constexpr USHORT PMERR_INVALID_CLASS = 0x1009;
constexpr USHORT PMERR_WINDOW_NOT_LOCKED = 0x100A;
constexpr USHORT PMERR_INVALID_PARAMETER = 0x100B;
constexpr USHORT PMERR_MSG_QUEUE_ALREADY_EXISTS = 0x100C;
constexpr USHORT PMERR_CREATE_REFUSED = 0x100D;
constexpr USHORT PMERR_INVALID_HMTX = 0x100E;
constexpr USHORT PMERR_TIMEOUT = 0x100F;
inline USHORT ERRORIDERROR(ERRORID id) {
    return static_cast<USHORT>(id & 0xFFFF);
}
inline USHORT ERRORIDSEV(ERRORID id) {
    return static_cast<USHORT>(id >> 16);
}

// ---- System values ----
enum : LONG {
    SV_SWAPBUTTON = 0,
    SV_DBLCLKTIME,
    SV_CXDBLCLK,
    SV_CYDBLCLK,
    SV_CXSIZEBORDER,
    SV_CYSIZEBORDER,
    SV_ALARM,
    SV_CURSORRATE,
    SV_FIRSTSCROLLRATE,
    SV_SCROLLRATE,
    SV_CXSCREEN,
    SV_CYSCREEN,
    SV_CXFULLSCREEN,
    SV_CYFULLSCREEN,
    SV_CXBORDER,
    SV_CYBORDER,
    SV_CXDLGFRAME,
    SV_CYDLGFRAME,
    SV_CXVSCROLL,
    SV_CYHSCROLL,
    SV_CYVSCROLLARROW,
    SV_CXHSCROLLARROW,
    SV_CXICON,
    SV_CYICON,
    SV_CXPOINTER,
    SV_CYPOINTER,
    SV_CYMENU,
    SV_CXMINMAXBUTTON,
    SV_CYMINMAXBUTTON,
    SV_CMOUSEBUTTONS,
    SV_CYTITLEBAR = 30,
    SV_CXMOTIONSTART,
    SV_CYMOTIONSTART,
    SV_CXALIGN,
    SV_CYALIGN,
    SV_CSYSVALUES
};

// ---- Presentation parameters ----
enum : ULONG {
    PP_FOREGROUNDCOLOR = 1,
    PP_FOREGROUNDCOLORINDEX,
    PP_BACKGROUNDCOLOR,
    PP_BACKGROUNDCOLORINDEX,
    PP_HILITEFOREGROUNDCOLOR,
    PP_HILITEFOREGROUNDCOLORINDEX,
    PP_HILITEBACKGROUNDCOLOR,
    PP_HILITEBACKGROUNDCOLORINDEX,
    PP_DISABLEDFOREGROUNDCOLOR,
    PP_DISABLEDFOREGROUNDCOLORINDEX,
    PP_DISABLEDBACKGROUNDCOLOR,
    PP_DISABLEDBACKGROUNDCOLORINDEX,
    PP_BORDERCOLOR,
    PP_BORDERCOLORINDEX,
    PP_FONTNAMESIZE,
    PP_USER = 0x8000
};
// A list of presentation parameters (WinCreateWindow's pPresParams): cb bytes of entries, each an
// id, a size and that many bytes, packed.
struct PARAM {
    ULONG id;
    ULONG cb;
    BYTE ab[1];
};
struct PRESPARAMS {
    ULONG cb;
    PARAM aparam[1];
};
constexpr ULONG QPF_NOINHERIT = 0x0001;
constexpr ULONG QPF_ID1COLORINDEX = 0x0002;
constexpr ULONG QPF_ID2COLORINDEX = 0x0004;
constexpr ULONG QPF_PURERGBCOLOR = 0x0008;

// WinScrollWindow flags.
constexpr ULONG SW_SCROLLCHILDREN = 0x0001;
constexpr ULONG SW_INVALIDATERGN = 0x0002;

// WinQueryMsgStatus / WinQueryQueueStatus bits.
constexpr ULONG QS_KEY = 0x0001;
constexpr ULONG QS_MOUSE = 0x0002;
constexpr ULONG QS_TIMER = 0x0004;
constexpr ULONG QS_PAINT = 0x0008;
constexpr ULONG QS_POSTMSG = 0x0010;
constexpr ULONG QS_SENDMSG = 0x0020;

// ---- Anchor blocks and queues ----
// Each thread that uses windows calls WinInitialize; the result is the thread's anchor block.
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
// One queue per thread; a second call on the same thread fails (PMERR_MSG_QUEUE_ALREADY_EXISTS).
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
// Destroys the calling thread's queue: its windows are destroyed and waiting senders answered 0.
BOOL WinDestroyMsgQueue(HMQ hmq);
// The anchor block of the calling thread (0 before WinInitialize).
HAB WinQueryAnchorBlock(HWND hwnd);

// ---- Message passing ----
// Waits for a message of the calling thread: sent messages are handled inside; then posted messages
// and input in order, then WM_PAINT for windows with an update region, then due WM_TIMER. Answers
// FALSE for WM_QUIT. A hwndFilter or a message range restricts which posted messages are taken.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast);
// Like WinGetMsg without waiting; PM_REMOVE takes the message. Answers FALSE when there is none.
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast, ULONG fl);
// Calls the procedure of pqmsg->hwnd; answers its result (0 for a stale window).
MRESULT WinDispatchMsg(HAB hab, const QMSG* pqmsg);
// Queues the message for the thread owning hwnd; works from any thread. hwnd 0 posts to the
// calling thread's queue.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Queues a message for the thread whose queue is hmq (hwnd 0 in the message).
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
// Calls the window procedure: directly in the owning thread; from another thread it waits for
// the answer while handling messages sent to the caller's own windows.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// TRUE while the calling thread handles a message sent from another thread.
BOOL WinInSendMsg(HAB hab);
// Waits until the calling thread's queue has a message (sent messages are handled meanwhile).
BOOL WinWaitMsg(HAB hab, ULONG msgFirst, ULONG msgLast);
// Pointer position (screen) and time of the last message taken from the queue.
BOOL WinQueryMsgPos(HAB hab, PPOINTL pptl);
ULONG WinQueryMsgTime(HAB hab);
// QS_ bits for what is waiting in the calling thread's queue.
ULONG WinQueryQueueStatus(HWND hwndDesktop);

// ---- Classes and windows ----
// Registers a class for the whole process. A name already registered fails with
// PMERR_CLASS_ALREADY_REGISTERED, and the first registration stays.
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData);
// Creates a window; WM_CREATE (mp1 = pCtlData, mp2 = PCREATESTRUCT) is sent inside the call, and a
// non-zero answer refuses the creation (0 is returned). Then WM_SIZE when the size is not 0, and
// WM_SHOW when WS_VISIBLE is given.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams);
// Destroys the window and its descendants; each gets WM_DESTROY (parent first) inside the call.
// Windows it owns are not destroyed: they lose their owner. HWND_DESKTOP: a harmless FALSE.
BOOL WinDestroyWindow(HWND hwnd);
// TRUE for HWND_DESKTOP and live windows; a destroyed window's handle is not reused soon.
BOOL WinIsWindow(HAB hab, HWND hwnd);
// Replaces the window procedure and answers the previous one (0 on failure).
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
// The default handling of every message (WM_CLOSE posts WM_QUIT to the window's thread).
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Class information of a registered class.
struct CLASSINFO {
    ULONG flClassStyle;
    PFNWP pfnWindowProc;
    ULONG cbWindowData;
};
// Style, procedure and word size of a registered class.
BOOL WinQueryClassInfo(HAB hab, PCSZ pszClassName, CLASSINFO* pci);
// Copies the class name of the window; answers its length.
LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch);

// ---- Relations and attributes ----
// A related window (QW_ value), 0 when there is none.
HWND WinQueryWindow(HWND hwnd, LONG cmd);
// Moves the window under another parent (HWND_DESKTOP: it becomes a top-level window), on top
// of its new siblings.
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
// The owner receives the window's notifications; 0 for none.
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
// TRUE when hwndParent is hwnd or one of its ancestors.
BOOL WinIsChild(HWND hwnd, HWND hwndParent);
// A direct child of hwndParent with the id (0 when none).
HWND WinWindowFromID(HWND hwndParent, ULONG id);
// The thread and process ids of the window's creator.
BOOL WinQueryWindowProcess(HWND hwnd, ULONG* ppid, TID* ptid);
// Window words; offset 0 (QWL_USER) is pointer-sized. Out-of-range offsets fail.
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
// Sets the bits of flMask in a ULONG word (QWL_STYLE included) to those of flData.
BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);
// Window text through WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS, so classes may keep it their way.
// On HWND_DESKTOP setting is a harmless no-op.
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);
// Presentation parameters; setting sends WM_PRESPARAMCHANGED(id).
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
BOOL WinRemovePresParam(HWND hwnd, ULONG id);
// Looks for id1 then id2 on the window and (unless QPF_NOINHERIT) its owners; answers the size
// copied, 0 when neither is set. QPF_ID1COLORINDEX / QPF_ID2COLORINDEX: that id holds a colour
// index of the default table, answered as its RGB.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* pulId, ULONG cbBuf, PVOID pbBuf,
                        ULONG fs);

// Enumeration of a window's children, top to bottom, as they were when it began.
using HENUM = LHANDLE;
HENUM WinBeginEnumWindows(HWND hwnd);
HWND WinGetNextWindow(HENUM henum);
BOOL WinEndEnumWindows(HENUM henum);

// ---- Geometry, z-order, visibility ----
// Moves, sizes, orders, shows, hides and activates. Sends WM_ADJUSTWINDOWPOS, then
// WM_WINDOWPOSCHANGED(mp1 = SWP[2] new and old, mp2 = flags), whose default sends WM_SIZE and, for
// CS_MOVENOTIFY classes, WM_MOVE; WM_SHOW on visibility changes.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
// WinSetWindowPos for each entry (hwnd 0 entries are skipped).
BOOL WinSetMultWindowPos(HAB hab, const SWP* pswp, ULONG cswp);
// Position and size in the parent, with SWP_SHOW/SWP_HIDE and the minimised or maximised state.
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
// (0, 0, cx, cy) of the window; the desktop's is the screen.
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl);
// WinSetWindowPos with SWP_SHOW or SWP_HIDE; a harmless no-op on HWND_DESKTOP.
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
// Visible: it and its ancestors have WS_VISIBLE. Showing: visible with some pixels not covered.
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinIsWindowShowing(HWND hwnd);
// Converts points from one window's coordinates to another's (0 or HWND_DESKTOP: the screen).
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL pptl, LONG cwpt);
// The window under the point (relative to hwndParent): the topmost visible child, its deepest
// descendant with fChildren; hwndParent itself when no child is there; 0 outside hwndParent.
// Windows transparent to the pointer (static controls) are passed over as the pointer passes
// them.
HWND WinWindowFromPoint(HWND hwndParent, const POINTL* pptl, BOOL fChildren);
// A system metric (SV_); the screen size comes from the backend. 0 for unknown values.
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);

// ---- Enabling, focus, activation, capture ----
// A disabled window (or one inside a disabled one) gets no input; WM_ENABLE on a change.
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
// Focus into another top-level window activates it: WM_SETFOCUS(FALSE) to the old focus,
// WM_ACTIVATE(FALSE) to the old top-level window, WM_ACTIVATE(TRUE) to the new one (raised to the
// top), WM_SETFOCUS(TRUE) to the new focus. hwndFocus 0 removes the focus.
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndFocus);
HWND WinQueryFocus(HWND hwndDesktop);
// Activates the top-level window and gives the focus back to its last focus window. A window
// disabled by a modal window (a dialog it owns, a dialog opened from it) activates that one.
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND WinQueryActiveWindow(HWND hwndDesktop);
// Every mouse message goes to hwnd until released (hwnd 0).
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND WinQueryCapture(HWND hwndDesktop);
// The pointer position in screen coordinates.
BOOL WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
BOOL WinSetPointerPos(HWND hwndDesktop, LONG x, LONG y);
// The last known state of a virtual key: 0x8000 = down.
LONG WinGetKeyState(HWND hwndDesktop, LONG vkey);

// ---- Painting ----
// Adds the rectangle (the whole window when null) to the update region. Children are included with
// fIncludeDescendants, or when the window lacks WS_CLIPCHILDREN. Callable from any thread.
BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeDescendants);
// Adds the region (window coordinates; NULLHANDLE: the whole window) to the update region, clipped
// to the window; children as for WinInvalidateRect. A handle that names no region fails.
BOOL WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeDescendants);
BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeDescendants);
// The bounding rectangle of the update region; FALSE when it is empty.
BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
// A presentation space clipped to the update region (hps: reuse that space instead); the update
// region is validated and its bounding rectangle given in prclPaint.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
// A presentation space on the window's visible region; callable from any thread.
HPS WinGetPS(HWND hwnd);
HPS WinGetClipPS(HWND hwnd, HWND hwndClip, ULONG fl);
BOOL WinReleasePS(HPS hps);
// Sends WM_PAINT now when the window or its children have an update region.
BOOL WinUpdateWindow(HWND hwnd);
// Fills the rectangle with a colour of the space's colour table.
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);
// Moves the window's pixels by dx, dy within prclScroll (all when null), clipped to prclClip.
// The uncovered part (where no pixel on the screen landed) goes into hrgnUpdate and its bounding
// rectangle into prclUpdate when they are given, and with SW_INVALIDATERGN into the update region.
// Answers its complexity (RGN_NULL, RGN_RECT, RGN_COMPLEX), or RGN_ERROR (0) on failure.
LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* prclScroll, const RECTL* prclClip,
                     HRGN hrgnUpdate, PRECTL prclUpdate, ULONG fs);
// WinLockWindowUpdate(HWND_DESKTOP, hwnd) stops drawing of hwnd and its children until it is
// unlocked (hwnd 0), which repaints it once.
BOOL WinLockWindowUpdate(HWND hwndDesktop, HWND hwndLockUpdate);
BOOL WinEnableWindowUpdate(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowUpdateEnabled(HWND hwnd);
// A device context on the window, for GpiCreatePS (a long-lived space).
HDC WinOpenWindowDC(HWND hwnd);

// ---- Timers ----
// WM_TIMER(mp1 = id) every dwTimeout ms, only when the thread's queue is otherwise empty. A timer
// of hwnd 0 gets an id of the layer's own (answered).
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
// Milliseconds of the layer's clock (the clock WM_ message times come from).
ULONG WinGetCurrentTime(HAB hab);

// ---- Mutex waits ----
// Requests the mutex semaphore while handling messages sent to the calling thread's windows.
APIRET WinRequestMutexSem(HMTX hmtx, ULONG ulTimeout);

// ---- Errors ----
// The calling thread's last error; reading clears it.
ERRORID WinGetLastError(HAB hab);

// ---- Rectangles ----
// xRight and yTop are exclusive.
BOOL WinSetRect(HAB hab, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop);
BOOL WinSetRectEmpty(HAB hab, PRECTL prcl);
BOOL WinCopyRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc);
BOOL WinIsRectEmpty(HAB hab, const RECTL* prcl);
BOOL WinEqualRect(HAB hab, const RECTL* prcl1, const RECTL* prcl2);
// The common part; FALSE (and an empty result) when there is none.
BOOL WinIntersectRect(HAB hab, PRECTL prclDst, const RECTL* prcl1, const RECTL* prcl2);
// The smallest rectangle holding both; FALSE when both are empty.
BOOL WinUnionRect(HAB hab, PRECTL prclDst, const RECTL* prcl1, const RECTL* prcl2);
BOOL WinOffsetRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
BOOL WinInflateRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
BOOL WinPtInRect(HAB hab, const RECTL* prcl, const POINTL* pptl);

// ---- System colours ----
// Answered as 0xRRGGBB.
constexpr LONG SYSCLR_ACTIVETITLETEXT = -28;
constexpr LONG SYSCLR_INACTIVETITLETEXT = -29;
constexpr LONG SYSCLR_ACTIVETITLETEXTBGND = -30;
constexpr LONG SYSCLR_INACTIVETITLETEXTBGND = -31;
constexpr LONG SYSCLR_WINDOW = -40;
constexpr LONG SYSCLR_WINDOWTEXT = -41;
constexpr LONG SYSCLR_ENTRYFIELD = -42;
constexpr LONG SYSCLR_BACKGROUND = -43;
constexpr LONG SYSCLR_DIALOGBACKGROUND = -44;
constexpr LONG SYSCLR_BUTTONMIDDLE = -45;
constexpr LONG SYSCLR_BUTTONLIGHT = -46;
constexpr LONG SYSCLR_BUTTONDARK = -47;
constexpr LONG SYSCLR_BUTTONDEFAULT = -48;
constexpr LONG SYSCLR_MENU = -49;
constexpr LONG SYSCLR_MENUTEXT = -50;
constexpr LONG SYSCLR_MENUHILITE = -51;
constexpr LONG SYSCLR_MENUHILITEBGND = -52;
constexpr LONG SYSCLR_HILITEFOREGROUND = -53;
constexpr LONG SYSCLR_HILITEBACKGROUND = -54;
constexpr LONG SYSCLR_ACTIVETITLE = -55;
constexpr LONG SYSCLR_INACTIVETITLE = -56;
constexpr LONG SYSCLR_WINDOWFRAME = -57;
constexpr LONG SYSCLR_SCROLLBAR = -58;
constexpr LONG SYSCLR_ACTIVEBORDER = -59;
constexpr LONG SYSCLR_INACTIVEBORDER = -60;
constexpr LONG SYSCLR_WINDOWSTATICTEXT = -61;
constexpr LONG SYSCLR_DISABLEDTEXT = -62;
constexpr LONG SYSCLR_SHADOW = -63;
// The RGB of a system colour; -1 with PMERR_PARAMETER_OUT_OF_RANGE for an unknown one.
LONG WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);

// ---- Text cursor ----
// One cursor in the system, on a window: a bar or a frame drawn inverted, flashing through
// WM_TIMER(TID_CURSOR) to its window (WinDefWindowProc does the flash). Painting hides it.
constexpr ULONG CURSOR_SOLID = 0x0000;
constexpr ULONG CURSOR_HALFTONE = 0x0001;
constexpr ULONG CURSOR_FRAME = 0x0002;
constexpr ULONG CURSOR_FLASH = 0x0004;
constexpr ULONG CURSOR_SETPOS = 0x8000;
constexpr ULONG TID_CURSOR = 0xFFFF;
struct CURSORINFO {
    HWND hwnd;
    LONG x;
    LONG y;
    LONG cx;
    LONG cy;
    ULONG fs;
    RECTL rclClip;
};
using PCURSORINFO = CURSORINFO*;
// Creates (or with CURSOR_SETPOS moves) the cursor on hwnd; it starts hidden.
BOOL WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, const RECTL* prclClip);
// Shows and hides count: the cursor shows while there were more shows than hides.
BOOL WinShowCursor(HWND hwnd, BOOL fShow);
BOOL WinDestroyCursor(HWND hwnd);
BOOL WinQueryCursorInfo(HWND hwndDesktop, PCURSORINFO pCursorInfo);

// ---- Mouse pointer ----
enum : LONG {
    SPTR_ARROW = 1,
    SPTR_TEXT,
    SPTR_WAIT,
    SPTR_SIZE,
    SPTR_MOVE,
    SPTR_SIZENWSE,
    SPTR_SIZENESW,
    SPTR_SIZEWE,
    SPTR_SIZENS,
    SPTR_APPICON,
    SPTR_ICONINFORMATION,
    SPTR_ICONQUESTION,
    SPTR_ICONERROR,
    SPTR_ICONWARNING,
    SPTR_ILLEGAL
};
// The handle of a system pointer (SPTR_).
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);
// Shows the pointer shape (a system pointer or one loaded from resources).
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptr);
HPOINTER WinQueryPointer(HWND hwndDesktop);
BOOL WinShowPointer(HWND hwndDesktop, BOOL fShow);

// ---- Switch list ----
// The list of top-level windows the user switches between; on a display each entry's title is the
// title of its window there.
using HSWITCH = LHANDLE;
constexpr ULONG MAXNAMEL = 60;
struct SWCNTRL {
    HWND hwnd;
    HWND hwndIcon;
    LHANDLE hprog;
    ULONG idProcess;
    ULONG idSession;
    ULONG uchVisibility;
    ULONG fbJump;
    CHAR szSwtitle[MAXNAMEL + 4];
    ULONG bProgType;
};
using PSWCNTRL = SWCNTRL*;
constexpr ULONG SWL_VISIBLE = 4;
constexpr ULONG SWL_INVISIBLE = 1;
constexpr ULONG SWL_GRAYED = 2;
constexpr ULONG SWL_JUMPABLE = 2;
constexpr ULONG SWL_NOTJUMPABLE = 1;
// Adds an entry for pswctl->hwnd (one per window); the title is cut to MAXNAMEL characters.
HSWITCH WinAddSwitchEntry(const SWCNTRL* pswctl);
ULONG WinRemoveSwitchEntry(HSWITCH hsw);
// The entry of a window (0 when it has none); pid 0 means this process.
HSWITCH WinQuerySwitchHandle(HWND hwnd, ULONG pid);
// Both answer 0 on success.
ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl);
ULONG WinChangeSwitchEntry(HSWITCH hsw, const SWCNTRL* pswctl);

// ---- Window-level drawing ----
constexpr ULONG DB_PATCOPY = 0x0000;
constexpr ULONG DB_PATINVERT = 0x0001;
constexpr ULONG DB_DESTINVERT = 0x0002;
constexpr ULONG DB_INTERIOR = 0x0008;
constexpr ULONG DB_AREAATTRS = 0x0010;
constexpr ULONG DB_STANDARD = 0x0100;
constexpr ULONG DB_DLGBORDER = 0x0200;
// A border cx wide at the left and right and cy high at the bottom and top, inside the rectangle,
// in clrFore; with DB_INTERIOR the inside is filled with clrBack.
BOOL WinDrawBorder(HPS hps, const RECTL* prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack,
                   ULONG flCmd);

// Draws one line of text (cchText characters, -1: up to its zero) in the rectangle, placed by
// the DT_ flags of platform/pmstyles.h: DT_LEFT/CENTER/RIGHT, DT_TOP/VCENTER/BOTTOM. The text is
// drawn in clrFore in the space's current font, and not clipped to the rectangle.
// DT_WORDBREAK draws only the whole words that fit in the width (a first word too long for it is
// cut, so that every call makes progress); DT_MNEMONIC underlines the character after the first
// single '~' ("~~" is one '~'); DT_ERASERECT fills the rectangle with clrBack first;
// DT_TEXTATTRS takes the space's colour and background colour instead of clrFore and clrBack;
// DT_HALFTONE draws halfway between them; DT_UNDERSCORE and DT_STRIKEOUT line the text;
// DT_QUERYEXTENT draws nothing and sets the rectangle to the text's extent (one line high).
// Answers how many characters of the text the line took, with the spaces after a word break;
// 0 on failure.
LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                 ULONG flCmd);

constexpr ULONG DBM_NORMAL = 0x0000;
constexpr ULONG DBM_INVERT = 0x0001;
constexpr ULONG DBM_STRETCH = 0x0004;
constexpr ULONG DBM_IMAGEATTRS = 0x0008;
// Draws the part pwrcSrc of the bitmap (null: all of it; bitmap pixels, y up) with its lower-left
// corner at *pptlDst, at its own size; with DBM_STRETCH pptlDst points to a RECTL the part is
// stretched to (an empty one draws nothing). DBM_INVERT draws the inverse colours. clrFore,
// clrBack and DBM_IMAGEATTRS colour monochrome bitmaps, which this layer does not make: its
// bitmaps keep their own colours.
BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore,
                   LONG clrBack, ULONG fl);

// ---- Other queries ----
HWND WinQueryDesktopWindow(HAB hab, HDC hdc);
HWND WinQueryObjectWindow(HWND hwndDesktop);
// 0x8000 while the key of that scan code is down.
LONG WinGetPhysKeyState(HWND hwndDesktop, LONG sc);

// ---- Sound ----
constexpr ULONG WA_WARNING = 0;
constexpr ULONG WA_NOTE = 1;
constexpr ULONG WA_ERROR = 2;
// Sounds the alarm of the type; FALSE when it cannot (no memory for the request), never throws:
// the alarm is what a caller sounds when memory ran out.
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);
