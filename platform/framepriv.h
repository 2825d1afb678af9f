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

} // namespace kvwin
