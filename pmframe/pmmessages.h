#pragma once

#include <cstdint>

#include "platform/pmdef.h"

// The framework's private messages (above WM_USER; the values are fixed and shared with every
// window of the program).
inline constexpr ULONG UM_CANCEL = 0x10FE;    // posts WM_COMMAND DID_CANCEL to the window itself
inline constexpr int VALIDATE_SETUP = 0x10FF; // a validate reason (not a message): check set-up
inline constexpr ULONG UM_PLACE = 0x1103;     // place the window now (onPlace)
inline constexpr USHORT UM_EDIT_CHANGED = 0x1104; // WM_COMMAND code of an entry field's edit
inline constexpr ULONG UM_MEASUREITEM = 0x1105;   // WM_MEASUREITEM handed to the child by id
inline constexpr ULONG UM_DRAWITEM = 0x1106;      // WM_DRAWITEM handed to the child by id
inline constexpr ULONG UM_THREAD_DONE = 0x1107;   // a worker has ended; mp1 = the Thread
inline constexpr ULONG UM_STATUS_TEXT = 0x1108;   // mp1 = help id (0 none), mp2 = text or null
// Queue message of the application itself (no window): show the start-up report.
inline constexpr ULONG UM_STARTUP_REPORT = 0x1109;

// Bits of the flags word of every window object.
inline constexpr uint32_t WF_DISABLED = 0x1;     // enable(false) was asked; re-applied on attach
inline constexpr uint32_t WF_SUBCLASS = 0x2;     // subclass the window when it is attached
inline constexpr uint32_t WF_TEXTWINDOW = 0x4;   // set by the text windows; nothing reads it
inline constexpr uint32_t WF_PLACE = 0x8;        // place after creation (UM_PLACE)
inline constexpr uint32_t WF_POINTERHELP = 0x10; // status help for the control under the pointer
inline constexpr uint32_t WF_REPORTEDIT = 0x20;  // entry field reports its first edit
inline constexpr uint32_t WF_MODIFIED = 0x40;    // entry field modified
inline constexpr uint32_t WF_CREATEFAILED = 0x10000; // creation of the window failed
inline constexpr uint32_t WF_ACTIVE = 0x20000;       // the last WM_ACTIVATE activated the window
