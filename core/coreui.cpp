/*
 * Keeps the process-wide CoreUi, which is the installed implementation or, when none is installed,
 * a function-local ScriptedCoreUi made on first use. It also implements ScriptedCoreUi. Each
 * scripted question appends a line to log and then takes the front of its own queue, so answers
 * come out in the order a test pushed them and each is used once. fatalError reports through
 * whichever interface is current before exiting.
 */
#include "core/coreui.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/bitlist.h"
#include "foundation/stringcol.h"

namespace {

ScriptedCoreUi& defaultUi() {
    static ScriptedCoreUi ui;
    return ui;
}

// Null means nothing is installed, and coreUi then falls back to the default, so callers never get
// null.
CoreUi* installed = nullptr;

} // namespace

CoreUi& coreUi() {
    return installed ? *installed : defaultUi();
}

CoreUi* setCoreUi(CoreUi* ui) {
    // This reads through coreUi, so with nothing installed the default's address is returned
    // rather than null, and a guard restoring it installs the default explicitly.
    CoreUi* previous = &coreUi();
    installed = ui;
    return previous;
}

void fatalError(const char* text) {
    coreUi().showError(text);
    // _Exit runs no atexit handlers and flushes no stdio buffers, so all pending output is flushed
    // here first.
    std::fflush(nullptr);
    std::_Exit(255);
}

void ScriptedCoreUi::showError(const char* text) {
    log.push_back(std::string("showError: ") + (text ? text : ""));
}

int ScriptedCoreUi::askYesNoCancel(const char* text) {
    log.push_back(std::string("askYesNoCancel: ") + (text ? text : ""));
    if (yesNoCancel.empty()) return -1;
    int answer = yesNoCancel.front();
    yesNoCancel.pop_front();
    return answer;
}

bool ScriptedCoreUi::chooseDatasets(DColBase&, const char* prompt, bool, Bitlist& selection) {
    log.push_back(std::string("chooseDatasets: ") + (prompt ? prompt : ""));
    if (datasetChoices.empty()) return false;
    DatasetChoice choice = datasetChoices.front();
    datasetChoices.pop_front();
    // Negative indexes in the script are skipped, and bits are only set, never cleared, so marks
    // already in selection stay.
    for (int i : choice.chosen)
        if (i >= 0) selection.set(static_cast<uint32_t>(i), true);
    return choice.ok;
}

bool ScriptedCoreUi::defineExperiment(Experiment&) {
    log.push_back("defineExperiment");
    if (defineAnswers.empty()) return false;
    bool answer = defineAnswers.front();
    defineAnswers.pop_front();
    return answer;
}

Stringcol* ScriptedCoreUi::chooseExperimentFiles(bool& readOnly, bool) {
    log.push_back("chooseExperimentFiles");
    if (fileChoices.empty()) return nullptr;
    FileChoice choice = fileChoices.front();
    fileChoices.pop_front();
    // An entry with no paths counts as a cancel and leaves readOnly as it was.
    if (choice.paths.empty()) return nullptr;
    readOnly = choice.readOnly;
    auto* paths = new Stringcol();
    for (const std::string& path : choice.paths) paths->add(path.c_str());
    return paths;
}

TempDatacol* ScriptedCoreUi::otherDatasets(DColBase& asking) {
    log.push_back("otherDatasets");
    return otherDatasetsAnswer ? otherDatasetsAnswer(asking) : nullptr;
}

uintptr_t ScriptedCoreUi::frameHandle(ExpWindow* window) {
    auto it = handles.find(window);
    return it == handles.end() ? 0 : it->second;
}

void ScriptedCoreUi::focusWindow(ExpWindow*) {
    log.push_back("focusWindow");
}

bool ScriptedCoreUi::frameRect(ExpWindow* window, WindowRect& rect) {
    auto it = rects.find(window);
    if (it == rects.end()) return false;
    rect = it->second;
    return true;
}

void ScriptedCoreUi::setWindowTitle(ExpWindow* window, const char* title) {
    log.push_back(std::string("setWindowTitle: ") + (title ? title : ""));
    // A null title is stored as an empty string and replaces any earlier title kept for that
    // window.
    titles[window] = title ? title : "";
}

std::vector<std::string> ScriptedCoreUi::logged(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}
