#include "shell/windowsetdialogs.h"

#include <string>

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

bool askAndSaveWindowSet(const char* dataDirectory,
                         const std::vector<const Experiment*>& experiments, HWND owner) {
    if (experiments.empty()) return false;
    Str file;
    if (!askSaveFileName("Save Window Set", initialName(dataDirectory).c_str(), file, owner))
        return false;
    return saveWindowSet(file.text(), experiments);
}

std::unique_ptr<ExpLoadWork> askAndLoadWindowSet(const char* dataDirectory, HWND owner) {
    Str file;
    if (!askOpenFileName("Load Window Set", initialName(dataDirectory).c_str(), file, owner))
        return nullptr;
    return loadWindowSet(file.text());
}
