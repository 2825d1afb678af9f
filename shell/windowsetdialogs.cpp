#include "shell/windowsetdialogs.h"

#include <cstring>
#include <string>

#include "platform/pmdlg.h"
#include "shell/exploadwork.h"
#include "shell/windowset.h"

namespace {

// The chosen file, or empty when cancelled.
std::string askFileName(const char* title, bool save, const char* dataDirectory, HWND owner) {
    FILEDLG dialog{};
    dialog.cbSize = sizeof dialog;
    dialog.fl = FDS_CENTER | (save ? FDS_SAVEAS_DIALOG : FDS_OPEN_DIALOG);
    dialog.pszTitle = const_cast<char*>(title);
    std::string initial = dataDirectory ? dataDirectory : "";
    if (!initial.empty() && initial.back() != '/') initial += '/';
    initial += WindowSetPattern;
    std::strncpy(dialog.szFullFile, initial.c_str(), sizeof dialog.szFullFile - 1);
    if (!WinFileDlg(HWND_DESKTOP, owner, &dialog) || dialog.lReturn != DID_OK) return {};
    return dialog.szFullFile;
}

} // namespace

bool askAndSaveWindowSet(const char* dataDirectory,
                         const std::vector<const Experiment*>& experiments, HWND owner) {
    if (experiments.empty()) return false;
    const std::string file = askFileName("Save Window Set", true, dataDirectory, owner);
    return !file.empty() && saveWindowSet(file.c_str(), experiments);
}

std::unique_ptr<ExpLoadWork> askAndLoadWindowSet(const char* dataDirectory, HWND owner) {
    const std::string file = askFileName("Load Window Set", false, dataDirectory, owner);
    if (file.empty()) return nullptr;
    return loadWindowSet(file.c_str());
}
