#pragma once

#include <string>

#include "platform/pmdef.h"

class PmWinBase;
class PmInputline;

// Small services the experiment dialogs share.

// Gives the dialog item the focus; nothing when the item does not exist.
void focusItem(const PmWinBase& dialog, int itemId);
// The entry field's text as a string.
std::string fieldText(PmInputline& field);
// The client window of the experiment's window (frame handle from the window seam); 0 when the
// experiment has no window.
HWND experimentClient(uintptr_t frame);
// DosBeep(2400, 50): the refusal of an empty selection.
void refusalBeep();
