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
// A dialog window: a frame (WC_FRAME) with the frame controls of fcf (resources of hmod, id), its
// procedure WinDefDlgProc on top of the frame's, ready for WinProcessDlg; hidden. Word 8 of it is
// free for the layer's own dialogs.
HWND dlgCreate(HWND parent, HWND owner, PCSZ title, ULONG style, ULONG fcf, HMODULE hmod, ULONG id,
               LONG x, LONG y, LONG cx, LONG cy, PVOID presParams);
// Makes a frame made by hand a dialog that WinProcessDlg can run.
void dlgAdopt(HWND dlg);

// The system clipboard's text (single-byte code-page text); false when it holds none.
bool ctlClipboardText(std::string& out);
void ctlSetClipboardText(std::string_view text);

} // namespace kvctl
