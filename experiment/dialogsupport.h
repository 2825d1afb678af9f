#pragma once

#include <string>
#include <string_view>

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

// The export dialogs' delimiter: the character of the chosen radio button, or of the "other"
// field. Without one, says so, gives the field the focus and answers false.
bool readDelimiter(const PmWinBase& dialog, int choice, PmInputline& other, char& delimiter);
// The export dialogs' output file: the typed name resolved against the experiment's name with
// the extension, confirmed when it exists. A refused name empties or keeps the field as the user
// needs it, gives it the focus and answers false.
bool readOutputPath(const PmWinBase& dialog, PmInputline& field, std::string_view experimentName,
                    std::string_view extension, std::string& path);
