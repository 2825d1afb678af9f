#pragma once

// Between the frame and the menu classes.

#include "platform/pmframewin.h"

namespace kvwin {

// Sent to an action bar: enter menu mode and open the pull-down whose mnemonic is SHORT1(mp1);
// answers TRUE when an item matched.
constexpr ULONG KVM_MENUMNEMONIC = 0x01F0;

// The menu template as a tree of menu windows: an action bar (or pop-up menu) with hidden
// pull-downs, owned by hwndOwner. 0 when the template is missing.
HWND buildMenuFromTemplate(HWND hwndParent, HWND hwndOwner, HMODULE hmod, ULONG idMenu, ULONG style,
                           ULONG id);

// True while a menu of the calling process is in menu mode.
bool menuModeActive();

// A key went to an accelerator before the frame saw it: a later Alt release is no lone Alt.
void frameKeyTaken(HWND frame);

// Moving (direction 8) or sizing (0-7 from the top-left clockwise) a frame by the pointer,
// pressed at screen point pt on `captured` (its title bar or the frame itself): the host does it
// when it can, else the frame follows the pointer until button 1 goes up. False when the frame
// cannot move now (minimised, maximised).
bool frameDragStart(HWND frame, HWND captured, int direction, POINTL pt);
// A mouse message that reached the frame or its title bar: true when a drag of the frame used it.
bool frameDragMouse(HWND frame, ULONG msg);
// Ends a drag of the frame where it is (a frame being destroyed).
void frameDragEnd(HWND frame);
// Moves a frame's place so that its title bar can still be reached on the screen.
void keepTitleReachable(SWP& swp);

// The minimised form: the frame's title row alone, this wide.
constexpr LONG kMinimizedFrameWidth = 200;
// Where a frame minimised to cx by cy goes: the first place along the bottom of the screen, from
// the left and then row above row, that no other minimised frame takes.
POINTL minimizedSlot(HWND frame, LONG cx, LONG cy);
// Adjusts the frame controls' places (swp, n entries, from WM_FORMATFRAME) to the frame's state:
// minimised, the controls below the title row (the menu, the client and those a subclass adds,
// such as a status line) are hidden and the title takes the row between the system menu and
// the buttons (border: the frame's border width); restored, what was hidden shows again.
void showTitleRowOnly(HWND frame, SWP* swp, LONG n, LONG border);
// Drops what the layer kept of a frame's minimised form (the frame goes).
void forgetMinimizedForm(HWND frame);

} // namespace kvwin
