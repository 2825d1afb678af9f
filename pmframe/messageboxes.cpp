#include "pmframe/messageboxes.h"

#include <cstring>
#include <memory>
#include <string>

#include "foundation/filetests.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmstyles.h"
#include "pmframe/pmapp.h"

namespace {

HWND ownerOr(HWND owner) {
    return owner ? owner : PmApp::activeHwnd();
}

ULONG box(const char* text, const char* caption, ULONG style, HWND owner) {
    return WinMessageBox(HWND_DESKTOP, ownerOr(owner), text ? text : "", caption, 0, style);
}

int32_t yesNoCancel(ULONG answer) {
    if (answer == MBID_YES) return 1;
    if (answer == MBID_NO) return 0;
    return -1;
}

// The standard file dialog; true with the chosen name in result on OK. failed tells whether the
// dialog could not be shown at all.
bool runFileDialog(bool save, const char* title, const char* initialName, Str& result, HWND owner,
                   bool& failed) {
    auto dialog = std::make_unique<FILEDLG>();
    std::memset(dialog.get(), 0, sizeof(FILEDLG));
    dialog->cbSize = sizeof(FILEDLG);
    dialog->fl = (save ? FDS_SAVEAS_DIALOG : FDS_OPEN_DIALOG) | FDS_CENTER;
    std::string titleText = title ? title : "";
    std::string okText = save ? "Sa~ve" : "~Open";
    dialog->pszTitle = title ? titleText.data() : nullptr;
    dialog->pszOKButton = okText.data();
    // A name too long for the field is not cut (that would propose a different file): the dialog
    // starts without one.
    if (initialName && std::strlen(initialName) < sizeof dialog->szFullFile)
        std::strcpy(dialog->szFullFile, initialName);
    const HWND shown = WinFileDlg(HWND_DESKTOP, ownerOr(owner), dialog.get());
    failed = shown == 0;
    if (!shown || dialog->lReturn != DID_OK) return false;
    result = dialog->szFullFile;
    return true;
}

} // namespace

ULONG showMessage(const char* text, HWND owner) {
    return box(text, "Kalvor Message", MB_OK, owner);
}

ULONG showError(const char* text, HWND owner) {
    return box(text, "Kalvor Error", MB_OK | MB_ERROR, owner);
}

bool askYesNo(const char* text, HWND owner) {
    return box(text, "Kalvor query ...", MB_YESNO | MB_QUERY, owner) == MBID_YES;
}

bool askYesNoDefaultNo(const char* text, HWND owner) {
    return box(text, "Kalvor query ...", MB_YESNO | MB_QUERY | MB_DEFBUTTON2, owner) == MBID_YES;
}

int32_t askYesNoCancel(const char* text, HWND owner) {
    return yesNoCancel(box(text, "Kalvor query ...", MB_YESNOCANCEL | MB_QUERY, owner));
}

bool askSaveFileName(const char* title, const char* initialName, Str& result, HWND owner) {
    bool failed = false;
    return runFileDialog(true, title, initialName, result, owner, failed);
}

bool askOpenFileName(const char* title, const char* initialName, Str& result, HWND owner) {
    bool failed = false;
    const bool ok = runFileDialog(false, title, initialName, result, owner, failed);
    if (failed) showLastPmError();
    return ok;
}

bool confirmOverwrite(const char* fileName, HWND owner) {
    if (!fileName || !fileExists(fileName)) return true;
    const std::string text = std::string("File ") + fileName + " exists.  OK to overwrite?";
    return askYesNo(text.c_str(), owner);
}

void lastPmErrorText(Str& out) {
    const ERRORID error = WinGetLastError(PmApp::hab());
    out = ("Error code: " + std::to_string(error & 0xFFFF)).c_str();
}

void showLastPmError() {
    Str text;
    lastPmErrorText(text);
    showError(text.text(), 0);
}

ULONG messageBox(const char* text, HWND owner) {
    return messageBox(text, "A Message ...", owner);
}

ULONG messageBox(const char* text, const char* caption, HWND owner) {
    return box(text, caption, MB_OK | MB_INFORMATION, owner);
}

ULONG errorBox(const char* text, HWND owner) {
    DosBeep(1800, 100);
    return messageBox(text, "Error:", owner);
}

bool queryYesNo(const char* text, HWND owner) {
    return box(text, "A query ...", MB_YESNO | MB_QUERY, owner) == MBID_YES;
}

int32_t queryYesNoCancel(const char* text, HWND owner) {
    return yesNoCancel(box(text, "A query ...", MB_YESNOCANCEL | MB_QUERY, owner));
}

bool saveFileDialog(const char* title, const char* initialName, Str& result, HWND owner) {
    bool failed = false;
    return runFileDialog(true, title, initialName, result, owner, failed);
}

bool openFileDialog(const char* title, const char* initialName, Str& result, HWND owner) {
    bool failed = false;
    return runFileDialog(false, title, initialName, result, owner, failed);
}

bool confirmReplace(const char* fileName, HWND owner) {
    if (!fileName || !fileExists(fileName)) return true;
    const std::string text = std::string("File") + fileName + " exist.  Replace?";
    return queryYesNo(text.c_str(), owner);
}

Str pmErrorText() {
    Str text;
    lastPmErrorText(text);
    return text;
}

void pmErrorBox(const char* text) {
    const std::string full = std::string(text ? text : "") + pmErrorText().text();
    errorBox(full.c_str(), 0);
}
