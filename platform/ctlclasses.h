#pragma once

// Inside: the procedures of the layer's control classes (registered by registerControlClasses),
// and the clipboard text the entry fields paste from and copy to.

#include <string>
#include <string_view>

#include "platform/pmdlg.h"

namespace kvctl {

MRESULT staticProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT buttonProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT entryProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT spinProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT sliderProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT scrollProc(HWND, ULONG, MPARAM, MPARAM);
// Makes a frame made by hand a dialog that WinProcessDlg can run.
void dlgAdopt(HWND dlg);
// The class of the layer's dialog windows.
constexpr const char* kDialogClass = "#kvdialog";
MRESULT dialogFrameProc(HWND, ULONG, MPARAM, MPARAM);

// The system clipboard's text (single-byte code-page text); false when it holds none.
bool ctlClipboardText(std::string& out);
void ctlSetClipboardText(std::string_view text);

} // namespace kvctl
