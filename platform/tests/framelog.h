#pragma once

// Test helpers for frames and menus: a log of what a subclassed frame (or any window) receives.

#include <vector>

#include "platform/pmframewin.h"

// The frame controls of a standard window with an action bar.
inline constexpr ULONG kStdFlags =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX;

struct LoggedMsg {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    // What mp1 pointed to when the message came, for the messages that carry a place
    // (WM_ADJUSTWINDOWPOS, WM_MINMAXFRAME): the sender's SWP is gone once the call returns.
    SWP swp{};
};

// Subclasses hwnd so that every message it gets is logged before the previous procedure runs.
void logWindow(HWND hwnd);
std::vector<LoggedMsg> loggedMessages(HWND hwnd);
void clearLog();
// The answer the logged windows give to WM_MENUSELECT(id, TRUE) (default: TRUE).
void setMenuSelectAnswer(bool agree);
