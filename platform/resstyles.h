/*
 * Lists the platform constants and the system class strings once each, as X-macro tables, and
 * expands them into two constexpr arrays that are searched by name. KALVOR_RES_STYLES_DECLARED and
 * KALVOR_RES_STYLES_OWN each take a macro X(name, value). KALVOR_RES_STYLES chains the two, so one
 * expansion visits the declared rows first and then the own rows. KALVOR_RES_CLASSES pairs each
 * WC_ name with its "#n" class string. The row macros below turn each X entry into a struct
 * initialiser, and resStyleValue and resClassName scan the arrays for the first row whose name
 * equals the query.
 */
#pragma once

// The platform constants that resource scripts may name: window, frame and control styles, frame
// flags, menu item styles and attributes, presentation parameters, colours and dialog ids, and the
// system window classes. The resource compiler resolves symbolic names through this table alone.
//
// This table is the one source of the control, frame, menu and dialog constants:
// platform/pmstyles.h declares them for C++ from it, so scripts and code cannot disagree.

#include <cstdint>
#include <optional>
#include <string_view>

// X(name, value)
// Constants the window manager and graphics headers declare themselves; each is checked against
// this table at compile time (platform/tests/resstyles_test.cpp).
#define KALVOR_RES_STYLES_DECLARED(X)                                                              \
    /* virtual keys (accelerator tables) */                                                        \
    X(VK_BUTTON1, 1)                                                                               \
    X(VK_BUTTON2, 2)                                                                               \
    X(VK_BUTTON3, 3)                                                                               \
    X(VK_BREAK, 4)                                                                                 \
    X(VK_BACKSPACE, 5)                                                                             \
    X(VK_TAB, 6)                                                                                   \
    X(VK_BACKTAB, 7)                                                                               \
    X(VK_NEWLINE, 8)                                                                               \
    X(VK_SHIFT, 9)                                                                                 \
    X(VK_CTRL, 10)                                                                                 \
    X(VK_ALT, 11)                                                                                  \
    X(VK_ALTGRAF, 12)                                                                              \
    X(VK_PAUSE, 13)                                                                                \
    X(VK_CAPSLOCK, 14)                                                                             \
    X(VK_ESC, 15)                                                                                  \
    X(VK_SPACE, 16)                                                                                \
    X(VK_PAGEUP, 17)                                                                               \
    X(VK_PAGEDOWN, 18)                                                                             \
    X(VK_END, 19)                                                                                  \
    X(VK_HOME, 20)                                                                                 \
    X(VK_LEFT, 21)                                                                                 \
    X(VK_UP, 22)                                                                                   \
    X(VK_RIGHT, 23)                                                                                \
    X(VK_DOWN, 24)                                                                                 \
    X(VK_PRINTSCRN, 25)                                                                            \
    X(VK_INSERT, 26)                                                                               \
    X(VK_DELETE, 27)                                                                               \
    X(VK_SCRLLOCK, 28)                                                                             \
    X(VK_NUMLOCK, 29)                                                                              \
    X(VK_ENTER, 30)                                                                                \
    X(VK_SYSRQ, 31)                                                                                \
    X(VK_F1, 32)                                                                                   \
    X(VK_F2, 33)                                                                                   \
    X(VK_F3, 34)                                                                                   \
    X(VK_F4, 35)                                                                                   \
    X(VK_F5, 36)                                                                                   \
    X(VK_F6, 37)                                                                                   \
    X(VK_F7, 38)                                                                                   \
    X(VK_F8, 39)                                                                                   \
    X(VK_F9, 40)                                                                                   \
    X(VK_F10, 41)                                                                                  \
    X(VK_F11, 42)                                                                                  \
    X(VK_F12, 43)                                                                                  \
    X(VK_MENUKEY, 44)                                                                              \
    X(WS_VISIBLE, 0x80000000)                                                                      \
    X(WS_DISABLED, 0x40000000)                                                                     \
    X(WS_CLIPCHILDREN, 0x20000000)                                                                 \
    X(WS_CLIPSIBLINGS, 0x10000000)                                                                 \
    X(WS_PARENTCLIP, 0x08000000)                                                                   \
    X(WS_SAVEBITS, 0x04000000)                                                                     \
    X(WS_SYNCPAINT, 0x02000000)                                                                    \
    X(WS_MINIMIZED, 0x01000000)                                                                    \
    X(WS_MAXIMIZED, 0x00800000)                                                                    \
    X(WS_ANIMATE, 0x00400000)                                                                      \
    X(WS_GROUP, 0x00200000)                                                                        \
    X(WS_TABSTOP, 0x00100000)                                                                      \
    X(WS_MULTISELECT, 0x00080000)                                                                  \
    X(CLR_FALSE, -5)                                                                               \
    X(CLR_TRUE, -4)                                                                                \
    X(CLR_DEFAULT, -3)                                                                             \
    X(CLR_WHITE, -2)                                                                               \
    X(CLR_BLACK, -1)                                                                               \
    X(CLR_BACKGROUND, 0)                                                                           \
    X(CLR_BLUE, 1)                                                                                 \
    X(CLR_RED, 2)                                                                                  \
    X(CLR_PINK, 3)                                                                                 \
    X(CLR_GREEN, 4)                                                                                \
    X(CLR_CYAN, 5)                                                                                 \
    X(CLR_YELLOW, 6)                                                                               \
    X(CLR_NEUTRAL, 7)                                                                              \
    X(CLR_DARKGRAY, 8)                                                                             \
    X(CLR_DARKBLUE, 9)                                                                             \
    X(CLR_DARKRED, 10)                                                                             \
    X(CLR_DARKPINK, 11)                                                                            \
    X(CLR_DARKGREEN, 12)                                                                           \
    X(CLR_DARKCYAN, 13)                                                                            \
    X(CLR_BROWN, 14)                                                                               \
    X(CLR_PALEGRAY, 15)                                                                            \
    X(PP_FOREGROUNDCOLOR, 1)                                                                       \
    X(PP_FOREGROUNDCOLORINDEX, 2)                                                                  \
    X(PP_BACKGROUNDCOLOR, 3)                                                                       \
    X(PP_BACKGROUNDCOLORINDEX, 4)                                                                  \
    X(PP_HILITEFOREGROUNDCOLOR, 5)                                                                 \
    X(PP_HILITEFOREGROUNDCOLORINDEX, 6)                                                            \
    X(PP_HILITEBACKGROUNDCOLOR, 7)                                                                 \
    X(PP_HILITEBACKGROUNDCOLORINDEX, 8)                                                            \
    X(PP_DISABLEDFOREGROUNDCOLOR, 9)                                                               \
    X(PP_DISABLEDFOREGROUNDCOLORINDEX, 10)                                                         \
    X(PP_DISABLEDBACKGROUNDCOLOR, 11)                                                              \
    X(PP_DISABLEDBACKGROUNDCOLORINDEX, 12)                                                         \
    X(PP_BORDERCOLOR, 13)                                                                          \
    X(PP_BORDERCOLORINDEX, 14)                                                                     \
    X(PP_FONTNAMESIZE, 15)                                                                         \
    /* end */

// Constants declared for the program by platform/pmstyles.h from this table alone.
#define KALVOR_RES_STYLES_OWN(X)                                                                   \
    /* window styles */                                                                            \
    /* frame styles */                                                                             \
    X(FS_ICON, 0x0001)                                                                             \
    X(FS_ACCELTABLE, 0x0002)                                                                       \
    X(FS_SHELLPOSITION, 0x0004)                                                                    \
    X(FS_TASKLIST, 0x0008)                                                                         \
    X(FS_NOBYTEALIGN, 0x0010)                                                                      \
    X(FS_NOMOVEWITHOWNER, 0x0020)                                                                  \
    X(FS_SYSMODAL, 0x0040)                                                                         \
    X(FS_DLGBORDER, 0x0080)                                                                        \
    X(FS_BORDER, 0x0100)                                                                           \
    X(FS_SCREENALIGN, 0x0200)                                                                      \
    X(FS_MOUSEALIGN, 0x0400)                                                                       \
    X(FS_SIZEBORDER, 0x0800)                                                                       \
    X(FS_AUTOICON, 0x1000)                                                                         \
    /* frame creation flags */                                                                     \
    X(FCF_TITLEBAR, 0x00000001)                                                                    \
    X(FCF_SYSMENU, 0x00000002)                                                                     \
    X(FCF_MENU, 0x00000004)                                                                        \
    X(FCF_SIZEBORDER, 0x00000008)                                                                  \
    X(FCF_MINBUTTON, 0x00000010)                                                                   \
    X(FCF_MAXBUTTON, 0x00000020)                                                                   \
    X(FCF_MINMAX, 0x00000030)                                                                      \
    X(FCF_VERTSCROLL, 0x00000040)                                                                  \
    X(FCF_HORZSCROLL, 0x00000080)                                                                  \
    X(FCF_DLGBORDER, 0x00000100)                                                                   \
    X(FCF_BORDER, 0x00000200)                                                                      \
    X(FCF_SHELLPOSITION, 0x00000400)                                                               \
    X(FCF_TASKLIST, 0x00000800)                                                                    \
    X(FCF_NOBYTEALIGN, 0x00001000)                                                                 \
    X(FCF_NOMOVEWITHOWNER, 0x00002000)                                                             \
    X(FCF_ICON, 0x00004000)                                                                        \
    X(FCF_ACCELTABLE, 0x00008000)                                                                  \
    X(FCF_SYSMODAL, 0x00010000)                                                                    \
    X(FCF_SCREENALIGN, 0x00020000)                                                                 \
    X(FCF_MOUSEALIGN, 0x00040000)                                                                  \
    X(FCF_AUTOICON, 0x40000000)                                                                    \
    /* buttons */                                                                                  \
    X(BS_PUSHBUTTON, 0)                                                                            \
    X(BS_CHECKBOX, 1)                                                                              \
    X(BS_AUTOCHECKBOX, 2)                                                                          \
    X(BS_RADIOBUTTON, 3)                                                                           \
    X(BS_AUTORADIOBUTTON, 4)                                                                       \
    X(BS_3STATE, 5)                                                                                \
    X(BS_AUTO3STATE, 6)                                                                            \
    X(BS_USERBUTTON, 7)                                                                            \
    X(BS_BITMAP, 0x0040)                                                                           \
    X(BS_ICON, 0x0080)                                                                             \
    X(BS_HELP, 0x0100)                                                                             \
    X(BS_SYSCOMMAND, 0x0200)                                                                       \
    X(BS_DEFAULT, 0x0400)                                                                          \
    X(BS_NOPOINTERFOCUS, 0x0800)                                                                   \
    X(BS_NOBORDER, 0x1000)                                                                         \
    X(BS_NOCURSORSELECT, 0x2000)                                                                   \
    X(BS_AUTOSIZE, 0x4000)                                                                         \
    /* static controls */                                                                          \
    X(SS_TEXT, 0x0001)                                                                             \
    X(SS_GROUPBOX, 0x0002)                                                                         \
    X(SS_ICON, 0x0003)                                                                             \
    X(SS_BITMAP, 0x0004)                                                                           \
    X(SS_FGNDRECT, 0x0005)                                                                         \
    X(SS_HALFTONERECT, 0x0006)                                                                     \
    X(SS_BKGNDRECT, 0x0007)                                                                        \
    X(SS_FGNDFRAME, 0x0008)                                                                        \
    X(SS_HALFTONEFRAME, 0x0009)                                                                    \
    X(SS_BKGNDFRAME, 0x000A)                                                                       \
    X(SS_SYSICON, 0x000B)                                                                          \
    X(SS_AUTOSIZE, 0x0040)                                                                         \
    /* text drawing flags, also the alignment of static text */                                    \
    X(DT_LEFT, 0x0000)                                                                             \
    X(DT_QUERYEXTENT, 0x0002)                                                                      \
    X(DT_UNDERSCORE, 0x0010)                                                                       \
    X(DT_STRIKEOUT, 0x0020)                                                                        \
    X(DT_TEXTATTRS, 0x0040)                                                                        \
    X(DT_EXTERNALLEADING, 0x0080)                                                                  \
    X(DT_CENTER, 0x0100)                                                                           \
    X(DT_RIGHT, 0x0200)                                                                            \
    X(DT_TOP, 0x0000)                                                                              \
    X(DT_VCENTER, 0x0400)                                                                          \
    X(DT_BOTTOM, 0x0800)                                                                           \
    X(DT_HALFTONE, 0x1000)                                                                         \
    X(DT_MNEMONIC, 0x2000)                                                                         \
    X(DT_WORDBREAK, 0x4000)                                                                        \
    X(DT_ERASERECT, 0x8000)                                                                        \
    /* entry fields */                                                                             \
    X(ES_LEFT, 0x0000)                                                                             \
    X(ES_CENTER, 0x0001)                                                                           \
    X(ES_RIGHT, 0x0002)                                                                            \
    X(ES_AUTOSCROLL, 0x0004)                                                                       \
    X(ES_MARGIN, 0x0008)                                                                           \
    X(ES_AUTOTAB, 0x0010)                                                                          \
    X(ES_READONLY, 0x0020)                                                                         \
    X(ES_COMMAND, 0x0040)                                                                          \
    X(ES_UNREADABLE, 0x0080)                                                                       \
    X(ES_AUTOSIZE, 0x0200)                                                                         \
    X(ES_ANY, 0x0000)                                                                              \
    /* list boxes */                                                                               \
    X(LS_MULTIPLESEL, 0x0001)                                                                      \
    X(LS_OWNERDRAW, 0x0002)                                                                        \
    X(LS_NOADJUSTPOS, 0x0004)                                                                      \
    X(LS_HORZSCROLL, 0x0008)                                                                       \
    X(LS_EXTENDEDSEL, 0x0010)                                                                      \
    /* combo boxes */                                                                              \
    X(CBS_SIMPLE, 0x0001)                                                                          \
    X(CBS_DROPDOWN, 0x0002)                                                                        \
    X(CBS_DROPDOWNLIST, 0x0004)                                                                    \
    /* spin buttons */                                                                             \
    X(SPBS_ALLCHARACTERS, 0x0000)                                                                  \
    X(SPBS_NUMERICONLY, 0x0001)                                                                    \
    X(SPBS_READONLY, 0x0002)                                                                       \
    X(SPBS_JUSTLEFT, 0x0008)                                                                       \
    X(SPBS_JUSTRIGHT, 0x0004)                                                                      \
    X(SPBS_JUSTCENTER, 0x000C)                                                                     \
    X(SPBS_MASTER, 0x0010)                                                                         \
    X(SPBS_SERVANT, 0x0000)                                                                        \
    X(SPBS_NOBORDER, 0x0020)                                                                       \
    X(SPBS_PADWITHZEROS, 0x0080)                                                                   \
    X(SPBS_FASTSPIN, 0x0100)                                                                       \
    /* multi-line edits */                                                                         \
    X(MLS_WORDWRAP, 0x0001)                                                                        \
    X(MLS_BORDER, 0x0002)                                                                          \
    X(MLS_VSCROLL, 0x0004)                                                                         \
    X(MLS_HSCROLL, 0x0008)                                                                         \
    X(MLS_READONLY, 0x0010)                                                                        \
    X(MLS_IGNORETAB, 0x0020)                                                                       \
    X(MLS_DISABLEUNDO, 0x0040)                                                                     \
    /* scroll bars */                                                                              \
    X(SBS_HORZ, 0x0000)                                                                            \
    X(SBS_VERT, 0x0001)                                                                            \
    X(SBS_THUMBSIZE, 0x0002)                                                                       \
    X(SBS_AUTOTRACK, 0x0004)                                                                       \
    X(SBS_AUTOSIZE, 0x2000)                                                                        \
    /* value sets */                                                                               \
    X(VS_BITMAP, 0x0001)                                                                           \
    X(VS_ICON, 0x0002)                                                                             \
    X(VS_TEXT, 0x0004)                                                                             \
    X(VS_RGB, 0x0008)                                                                              \
    X(VS_COLORINDEX, 0x0010)                                                                       \
    X(VS_BORDER, 0x0020)                                                                           \
    X(VS_ITEMBORDER, 0x0040)                                                                       \
    X(VS_SCALEBITMAPS, 0x0080)                                                                     \
    X(VS_RIGHTTOLEFT, 0x0100)                                                                      \
    X(VS_OWNERDRAW, 0x0200)                                                                        \
    /* sliders */                                                                                  \
    X(SLS_HORIZONTAL, 0x0000)                                                                      \
    X(SLS_VERTICAL, 0x0001)                                                                        \
    X(SLS_CENTER, 0x0000)                                                                          \
    X(SLS_BOTTOM, 0x0002)                                                                          \
    X(SLS_TOP, 0x0004)                                                                             \
    X(SLS_LEFT, 0x0002)                                                                            \
    X(SLS_RIGHT, 0x0004)                                                                           \
    X(SLS_SNAPTOINCREMENT, 0x0008)                                                                 \
    X(SLS_BUTTONSBOTTOM, 0x0010)                                                                   \
    X(SLS_BUTTONSLEFT, 0x0010)                                                                     \
    X(SLS_BUTTONSTOP, 0x0020)                                                                      \
    X(SLS_BUTTONSRIGHT, 0x0020)                                                                    \
    X(SLS_OWNERDRAW, 0x0040)                                                                       \
    X(SLS_READONLY, 0x0080)                                                                        \
    X(SLS_RIBBONSTRIP, 0x0100)                                                                     \
    X(SLS_HOMELEFT, 0x0000)                                                                        \
    X(SLS_HOMEBOTTOM, 0x0000)                                                                      \
    X(SLS_HOMERIGHT, 0x0200)                                                                       \
    X(SLS_HOMETOP, 0x0200)                                                                         \
    X(SLS_PRIMARYSCALE1, 0x0000)                                                                   \
    X(SLS_PRIMARYSCALE2, 0x0400)                                                                   \
    /* menu item styles and attributes */                                                          \
    X(MIS_TEXT, 0x0001)                                                                            \
    X(MIS_BITMAP, 0x0002)                                                                          \
    X(MIS_SEPARATOR, 0x0004)                                                                       \
    X(MIS_OWNERDRAW, 0x0008)                                                                       \
    X(MIS_SUBMENU, 0x0010)                                                                         \
    X(MIS_MULTMENU, 0x0020)                                                                        \
    X(MIS_SYSCOMMAND, 0x0040)                                                                      \
    X(MIS_HELP, 0x0080)                                                                            \
    X(MIS_STATIC, 0x0100)                                                                          \
    X(MIS_BUTTONSEPARATOR, 0x0200)                                                                 \
    X(MIS_BREAK, 0x0400)                                                                           \
    X(MIS_BREAKSEPARATOR, 0x0800)                                                                  \
    X(MIS_GROUP, 0x1000)                                                                           \
    X(MIS_SINGLE, 0x2000)                                                                          \
    X(MIA_NODISMISS, 0x0020)                                                                       \
    X(MIA_FRAMED, 0x1000)                                                                          \
    X(MIA_CHECKED, 0x2000)                                                                         \
    X(MIA_DISABLED, 0x4000)                                                                        \
    X(MIA_HILITED, 0x8000)                                                                         \
    /* frame control ids */                                                                        \
    X(FID_SYSMENU, 0x8002)                                                                         \
    X(FID_TITLEBAR, 0x8003)                                                                        \
    X(FID_MINMAX, 0x8004)                                                                          \
    X(FID_MENU, 0x8005)                                                                            \
    X(FID_VERTSCROLL, 0x8006)                                                                      \
    X(FID_HORZSCROLL, 0x8007)                                                                      \
    X(FID_CLIENT, 0x8008)                                                                          \
    /* menu window styles */                                                                       \
    X(MS_ACTIONBAR, 0x0010)                                                                        \
    X(MS_TITLEBUTTON, 0x0020)                                                                      \
    X(MS_VERTICALFLIP, 0x0040)                                                                     \
    /* pop-up menu flags */                                                                        \
    X(PU_NONE, 0x0000)                                                                             \
    X(PU_POSITIONONITEM, 0x0001)                                                                   \
    X(PU_HCONSTRAIN, 0x0002)                                                                       \
    X(PU_VCONSTRAIN, 0x0004)                                                                       \
    X(PU_MOUSEBUTTON1DOWN, 0x0008)                                                                 \
    X(PU_MOUSEBUTTON2DOWN, 0x0010)                                                                 \
    X(PU_MOUSEBUTTON3DOWN, 0x0018)                                                                 \
    X(PU_SELECTITEM, 0x0020)                                                                       \
    X(PU_MOUSEBUTTON1, 0x0040)                                                                     \
    X(PU_MOUSEBUTTON2, 0x0080)                                                                     \
    X(PU_MOUSEBUTTON3, 0x0100)                                                                     \
    X(PU_KEYBOARD, 0x0200)                                                                         \
    /* system commands */                                                                          \
    X(SC_SIZE, 0x8000)                                                                             \
    X(SC_MOVE, 0x8001)                                                                             \
    X(SC_MINIMIZE, 0x8002)                                                                         \
    X(SC_MAXIMIZE, 0x8003)                                                                         \
    X(SC_CLOSE, 0x8004)                                                                            \
    X(SC_NEXT, 0x8005)                                                                             \
    X(SC_APPMENU, 0x8006)                                                                          \
    X(SC_SYSMENU, 0x8007)                                                                          \
    X(SC_RESTORE, 0x8008)                                                                          \
    /* message boxes: buttons, icons, default button, modality; answers */                         \
    X(MB_OK, 0x0000)                                                                               \
    X(MB_OKCANCEL, 0x0001)                                                                         \
    X(MB_RETRYCANCEL, 0x0002)                                                                      \
    X(MB_ABORTRETRYIGNORE, 0x0003)                                                                 \
    X(MB_YESNO, 0x0004)                                                                            \
    X(MB_YESNOCANCEL, 0x0005)                                                                      \
    X(MB_CANCEL, 0x0006)                                                                           \
    X(MB_ENTER, 0x0007)                                                                            \
    X(MB_ENTERCANCEL, 0x0008)                                                                      \
    X(MB_NOICON, 0x0000)                                                                           \
    X(MB_ICONQUESTION, 0x0010)                                                                     \
    X(MB_QUERY, 0x0010)                                                                            \
    X(MB_ICONEXCLAMATION, 0x0020)                                                                  \
    X(MB_WARNING, 0x0020)                                                                          \
    X(MB_ICONASTERISK, 0x0030)                                                                     \
    X(MB_INFORMATION, 0x0030)                                                                      \
    X(MB_ICONHAND, 0x0040)                                                                         \
    X(MB_ERROR, 0x0040)                                                                            \
    X(MB_DEFBUTTON1, 0x0000)                                                                       \
    X(MB_DEFBUTTON2, 0x0100)                                                                       \
    X(MB_DEFBUTTON3, 0x0200)                                                                       \
    X(MB_APPLMODAL, 0x0000)                                                                        \
    X(MB_SYSTEMMODAL, 0x1000)                                                                      \
    X(MB_HELP, 0x2000)                                                                             \
    X(MB_MOVEABLE, 0x4000)                                                                         \
    X(MBID_OK, 1)                                                                                  \
    X(MBID_CANCEL, 2)                                                                              \
    X(MBID_ABORT, 3)                                                                               \
    X(MBID_RETRY, 4)                                                                               \
    X(MBID_IGNORE, 5)                                                                              \
    X(MBID_YES, 6)                                                                                 \
    X(MBID_NO, 7)                                                                                  \
    X(MBID_HELP, 8)                                                                                \
    X(MBID_ENTER, 9)                                                                               \
    X(MBID_ERROR, 0xFFFF)                                                                          \
    /* accelerator table entries: key kind, shift states, what they send */                        \
    X(AF_CHAR, 0x0001)                                                                             \
    X(AF_VIRTUALKEY, 0x0002)                                                                       \
    X(AF_SCANCODE, 0x0004)                                                                         \
    X(AF_SHIFT, 0x0008)                                                                            \
    X(AF_CONTROL, 0x0010)                                                                          \
    X(AF_ALT, 0x0020)                                                                              \
    X(AF_LONEKEY, 0x0040)                                                                          \
    X(AF_SYSCOMMAND, 0x0100)                                                                       \
    X(AF_HELP, 0x0200)                                                                             \
    /* clipboard formats and format information */                                                 \
    X(CF_TEXT, 1)                                                                                  \
    X(CFI_POINTER, 0x0400)                                                                         \
    /* presentation parameters */                                                                  \
    X(PP_FONTHANDLE, 16)                                                                           \
    /* colours: indexes of the default colour table and the negative special indexes */            \
    /* dialog ids */                                                                               \
    X(DID_OK, 1)                                                                                   \
    X(DID_CANCEL, 2)                                                                               \
    X(DID_ERROR, 0xFFFF)                                                                           \
    /* end */

#define KALVOR_RES_STYLES(X) KALVOR_RES_STYLES_DECLARED(X) KALVOR_RES_STYLES_OWN(X)

// X(name, class string): the system window classes, named by a short string as a dialog item
// stores its class.
#define KALVOR_RES_CLASSES(X)                                                                      \
    X(WC_FRAME, "#1")                                                                              \
    X(WC_COMBOBOX, "#2")                                                                           \
    X(WC_BUTTON, "#3")                                                                             \
    X(WC_MENU, "#4")                                                                               \
    X(WC_STATIC, "#5")                                                                             \
    X(WC_ENTRYFIELD, "#6")                                                                         \
    X(WC_LISTBOX, "#7")                                                                            \
    X(WC_SCROLLBAR, "#8")                                                                          \
    X(WC_TITLEBAR, "#9")                                                                           \
    X(WC_MLE, "#10")                                                                               \
    X(WC_SPINBUTTON, "#32")                                                                        \
    X(WC_SLIDER, "#38")                                                                            \
    X(WC_VALUESET, "#39")

// One row of kResStyleNames. The name is a string_view over the stringised macro argument, which
// keeps the row a literal type. That lets the whole array be constexpr, built at compile time with
// no start-up code.
struct ResStyleName {
    std::string_view name;
    // A 64-bit signed value holds both the negative colour indexes, such as CLR_FALSE at -5, and
    // 32-bit masks such as WS_VISIBLE at 0x80000000, which is above the largest 32-bit signed int.
    // Each keeps its numeric value with no sign change. Values are not unique: MB_QUERY and
    // MB_ICONQUESTION are both 0x0010, and SLS_HORIZONTAL and SLS_CENTER are both 0. A value
    // therefore cannot be turned back into one name. Some rows are unions of others: FCF_MINMAX
    // 0x30 is FCF_MINBUTTON 0x10 | FCF_MAXBUTTON 0x20, and SPBS_JUSTCENTER 0x0C is 0x08 | 0x04.
    int64_t value;
};

// One row of kResClassNames, pairing a WC_ name with the short class string a dialog item stores.
struct ResClassName {
    std::string_view name;
    // Points at a string literal, which lives for the whole program. Example: WC_SLIDER gives
    // "#38".
    const char* className;
};

// #name stringises the first argument, so X(FS_ICON, 0x0001) becomes ResStyleName{"FS_ICON",
// (0x0001)}, with a trailing comma so the rows join into one braced list. The parentheses keep a
// negative value such as -5 intact. The macro is undefined right after use so that the name does
// not leak into files that include this header.
#define KALVOR_RES_STYLE_ROW(name, value) ResStyleName{#name, (value)},
// An inline variable has one definition across all translation units that include the header. The
// array's length is the number of X rows, and its order is the declared rows followed by the own
// rows. Adding a constant means adding one X row to the right list; neither the array nor the
// lookup needs changing.
inline constexpr ResStyleName kResStyleNames[] = {KALVOR_RES_STYLES(KALVOR_RES_STYLE_ROW)};
#undef KALVOR_RES_STYLE_ROW

// The second argument is already a string literal, so only the name is stringised. X(WC_BUTTON,
// "#3") becomes ResClassName{"WC_BUTTON", ("#3")}.
#define KALVOR_RES_CLASS_ROW(name, value) ResClassName{#name, (value)},
// Built the same way as kResStyleNames: a constexpr inline array whose length is the number of
// KALVOR_RES_CLASSES rows, in their listed order.
inline constexpr ResClassName kResClassNames[] = {KALVOR_RES_CLASSES(KALVOR_RES_CLASS_ROW)};
#undef KALVOR_RES_CLASS_ROW

// The value of a named platform constant, if the table has it.
inline std::optional<int64_t> resStyleValue(std::string_view name) {
    // A linear scan whose cost grows with the number of rows. The first row whose name compares
    // equal wins. The comparison is exact and case-sensitive, so "fs_icon" finds nothing, and no
    // whitespace is trimmed.
    for (const auto& row : kResStyleNames) {
        // The value converts to an engaged optional. A zero value, such as BS_PUSHBUTTON or MB_OK,
        // gives an optional holding 0, which callers can tell apart from an unknown name only by
        // has_value.
        if (row.name == name) return row.value;
    }
    // Reached for any name with no row, including the WC_ class names, which live only in the
    // class table.
    return std::nullopt;
}

// The class string of a named system window class (WC_*), or null.
inline const char* resClassName(std::string_view name) {
    // A linear scan with the same exact, case-sensitive match as resStyleValue.
    for (const auto& row : kResClassNames) {
        // The answer is the literal stored in the row, so it stays valid for the whole program and
        // must not be freed.
        if (row.name == name) return row.className;
    }
    // Null for any name missing from the class table, including style names such as FS_ICON, which
    // live only in the style table.
    return nullptr;
}
