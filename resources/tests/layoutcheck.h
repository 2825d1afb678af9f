#pragma once

// The layout check of a dialog made from a template and shown: what a user can see and reach.

#include <functional>
#include <string>
#include <vector>

#include "platform/pmwin.h"
#include "platform/resource.h"

namespace layoutcheck {

// The colour (0xRRGGBB) the screen shows at a point of the dialog (its own coordinates, lower-left
// origin).
using PixelAt = std::function<ULONG(LONG x, LONG y)>;

// Checks the dialog dlg, loaded from template t, shown, painted and on top of the screen, and
// describes each fault in a line naming the template and the item. For each item the template
// marks visible: it shows, inside the dialog's area below the title bar; a control that takes the
// pointer is found under its centre (it or a window inside it); a control transparent to the
// pointer (WM_HITTEST answers HT_TRANSPARENT: group boxes, texts) shows something of itself (a
// group box its frame) where it has something to show, while what lies inside it is checked as
// every other item; a drop-down combo box shows its entry field with the list closed. Items of
// classes that are not registered are named as missing.
std::vector<std::string> checkDialog(HWND dlg, const ResDlgTemplate& t, const PixelAt& shown);

// The text that fillTextControls puts in: underscores, drawn below the baseline, so that a
// control that cuts the text's lower part shows none of it.
constexpr const char* LowText = "__________";
// Puts LowText into every visible, enabled entry field and combo box of the dialog and appends it
// to every such list box, so that checkTextFits can look for it once the dialog is painted.
void fillTextControls(HWND dlg);
// Checks that each control fillTextControls filled shows its text's lower part: some dark pixel
// (the underscores) inside its borders.
std::vector<std::string> checkTextFits(HWND dlg, const ResDlgTemplate& t, const PixelAt& shown);

} // namespace layoutcheck
