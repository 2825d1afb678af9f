#include "shell/shellcoreui.h"

#include <cstring>
#include <string>

#include "foundation/stringcol.h"
#include "platform/pmdlg.h"
#include "platform/pmframe.h"
#include "pmframe/os2app.h"
#include "pmframe/pmapp.h"
#include "resources/kalvormsgs.h"
#include "shell/kalvapp.h"

void ShellCoreUi::showError(const char* text) {
    WinMessageBox(HWND_DESKTOP, PmApp::activeHwnd(), text ? text : "", "Kalvor Error", 0,
                  MB_OK | MB_ERROR);
}

int ShellCoreUi::askYesNoCancel(const char* text) {
    const ULONG answer = WinMessageBox(HWND_DESKTOP, PmApp::activeHwnd(), text ? text : "",
                                       "Kalvor query ...", 0, MB_YESNOCANCEL | MB_QUERY);
    if (answer == MBID_YES) return 1;
    if (answer == MBID_NO) return 0;
    return -1;
}

bool ShellCoreUi::chooseDatasets(DColBase&, const char*, bool, Bitlist&) {
    return false;
}

bool ShellCoreUi::defineExperiment(Experiment&) {
    return false;
}

Stringcol* ShellCoreUi::chooseExperimentFiles(bool& readOnly, bool) {
    readOnly = false;
    FILEDLG dialog{};
    dialog.cbSize = sizeof dialog;
    dialog.fl = FDS_CENTER | FDS_OPEN_DIALOG;
    dialog.pszTitle = const_cast<char*>("Open an Experiment");
    std::string initial = dataDirectory().text();
    if (!initial.empty() && initial.back() != '/') initial += '/';
    initial += "*.exp?";
    std::strncpy(dialog.szFullFile, initial.c_str(), sizeof dialog.szFullFile - 1);
    if (!WinFileDlg(HWND_DESKTOP, PmApp::activeHwnd(), &dialog) || dialog.lReturn != DID_OK)
        return nullptr;
    auto* chosen = new Stringcol(1, 0);
    chosen->add(dialog.szFullFile);
    return chosen;
}

TempDatacol* ShellCoreUi::otherDatasets(DColBase& asking) {
    return static_cast<TempDatacol*>(appRequestObject(UM_OTHER_DATASETS, 0, &asking));
}

uintptr_t ShellCoreUi::frameHandle(ExpWindow*) {
    return 0;
}

void ShellCoreUi::focusWindow(ExpWindow*) {}

bool ShellCoreUi::frameRect(ExpWindow*, WindowRect&) {
    return false;
}

void ShellCoreUi::setWindowTitle(ExpWindow*, const char*) {}
