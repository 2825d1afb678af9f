/*
 * Wraps window-set saving and loading in the platform's file dialogs, each opening in the data
 * directory with the set pattern. The extension is added to the chosen name before it is saved.
 */
#include "shell/windowsetdialogs.h"

#include <string>
#include <strings.h>

#include "pmframe/messageboxes.h"
#include "shell/exploadwork.h"
#include "shell/windowset.h"

namespace {

// The data directory and the window-set pattern.
std::string initialName(const char* dataDirectory) {
    std::string initial = dataDirectory ? dataDirectory : "";
    if (!initial.empty() && initial.back() != '/') initial += '/';
    return initial + WindowSetPattern;
}

} // namespace

std::string withSetExtension(const char* name) {
    std::string file = name ? name : "";
    const std::string ext = WindowSetExtension;
    // The strict > means a name that is only the extension, such as ".KVSET", still gets another
    // one added, while "run.KVset" is kept as it is.
    const bool has = file.size() > ext.size() &&
                     strcasecmp(file.c_str() + file.size() - ext.size(), ext.c_str()) == 0;
    return has ? file : file + ext;
}

bool askAndSaveWindowSet(const char* dataDirectory,
                         const std::vector<const Experiment*>& experiments, HWND owner) {
    if (experiments.empty()) return false;
    Str file;
    if (!askSaveFileName("Save Window Set", initialName(dataDirectory).c_str(), file, owner))
        return false;
    return saveWindowSet(withSetExtension(file.text()).c_str(), experiments);
}

std::unique_ptr<ExpLoadWork> askAndLoadWindowSet(const char* dataDirectory, HWND owner) {
    Str file;
    if (!askOpenFileName("Load Window Set", initialName(dataDirectory).c_str(), file, owner))
        return nullptr;
    std::string refusal;
    std::unique_ptr<ExpLoadWork> work = loadWindowSet(file.text(), &refusal);
    // The refusal is set only when the file could not be readied, which also leaves work null, so
    // the error box never appears alongside loaded windows.
    if (!refusal.empty()) showError(refusal.c_str(), owner);
    return work;
}
