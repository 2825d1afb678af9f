#pragma once

#include <cstdint>

#include "foundation/str.h"
#include "platform/pmwin.h"

// The questions and reports the program puts to the user, over the system message box and the
// standard file dialog. Every function takes the owner of its box last; 0 means the framework
// window activated last (PmApp::activeHwnd), so the box shows over the window the user works in.
// A box that cannot be shown answers MBID_ERROR, which the questions take as No (or -1).

// ---- The program's own boxes ----

// "Kalvor Message", OK button, no icon. Answers the box's answer.
ULONG showMessage(const char* text, HWND owner = 0);
// "Kalvor Error", OK button, error icon: the usual report of a failure.
ULONG showError(const char* text, HWND owner = 0);
// "Kalvor query ...", Yes and No: true for Yes.
bool askYesNo(const char* text, HWND owner = 0);
// As askYesNo with No the default button, so that Enter answers No: for a question whose Yes
// destroys something.
bool askYesNoDefaultNo(const char* text, HWND owner = 0);
// "Kalvor query ...", Yes, No and Cancel: 1 for Yes, 0 for No, -1 for anything else.
int32_t askYesNoCancel(const char* text, HWND owner = 0);
// The standard file dialog for saving ("Sa~ve") or opening ("~Open"), starting from initialName (a
// proposed name or a pattern such as "*.txt"; null for none). True with the fully qualified name in
// result when the user pressed OK; false leaves result alone. askOpenFileName reports a dialog that
// could not be shown at all with showLastPmError.
bool askSaveFileName(const char* title, const char* initialName, Str& result, HWND owner = 0);
bool askOpenFileName(const char* title, const char* initialName, Str& result, HWND owner = 0);
// True at once when the file does not exist; otherwise askYesNo("File <name> exists.  OK to
// overwrite?").
bool confirmOverwrite(const char* fileName, HWND owner = 0);
// "Error code: " and the low 16 bits of the application's last platform error, in decimal.
void lastPmErrorText(Str& out);
// showError with lastPmErrorText, over the active window.
void showLastPmError();

// ---- The framework's boxes (neutral titles) ----

// "A Message ..." (or the caption), OK button, information icon.
ULONG messageBox(const char* text, HWND owner = 0);
ULONG messageBox(const char* text, const char* caption, HWND owner = 0);
// A beep (1800 Hz, 100 ms), then messageBox with the caption "Error:".
ULONG errorBox(const char* text, HWND owner = 0);
// As askYesNo and askYesNoCancel with the caption "A query ...".
bool queryYesNo(const char* text, HWND owner = 0);
int32_t queryYesNoCancel(const char* text, HWND owner = 0);
// As askSaveFileName and askOpenFileName, but a dialog that cannot be shown is not reported.
bool saveFileDialog(const char* title, const char* initialName, Str& result, HWND owner = 0);
bool openFileDialog(const char* title, const char* initialName, Str& result, HWND owner = 0);
// True at once when the file does not exist; otherwise queryYesNo("File<name> exist.  Replace?").
bool confirmReplace(const char* fileName, HWND owner = 0);
// As lastPmErrorText.
Str pmErrorText();
// errorBox with the text followed directly by pmErrorText (only the error text without text).
void pmErrorBox(const char* text = nullptr);
