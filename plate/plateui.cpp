/*
 * Holds the process-wide PlateUi pointer and the ScriptedPlateUi that answers while none is
 * installed. The scripted interface pops queued answers, logs each question, dialog and overwrite
 * check, and keeps the experiments handed to it. Both kinds of yes/no question go through
 * askYesNoCancel, so one answer queue serves all of them.
 */
#include "plate/plateui.h"

#include <algorithm>
#include <filesystem>

#include "core/experiment.h"

namespace {
PlateUi* installed = nullptr;

ScriptedPlateUi& defaultUi() {
    // This function-local static is built on first use and lives until the program ends.
    static ScriptedPlateUi ui;
    return ui;
}
} // namespace

PlateUi& plateUi() {
    return installed ? *installed : defaultUi();
}

PlateUi* setPlateUi(PlateUi* ui) {
    // The previous pointer is returned so the caller, as ScopedPlateUi does, can put it back.
    PlateUi* previous = installed;
    installed = ui;
    return previous;
}

ScriptedPlateUi::~ScriptedPlateUi() {
    // opened owns every experiment handed over, so they are deleted together with the scripted
    // interface.
    for (Experiment* e : opened) delete e;
}

bool ScriptedPlateUi::askYesNo(const char* text) {
    // Only an answer of exactly 1 counts as Yes; 0, -1 and any other value give No.
    return askYesNoCancel(text) == 1;
}

bool ScriptedPlateUi::askYesNoDefaultNo(const char* text) {
    defaultNo.emplace_back(text);
    // With no answers queued, the question is logged and answered No, instead of the Yes that
    // askYesNoCancel gives for an empty queue.
    if (answers.empty()) {
        log.push_back(std::string("ask: ") + text);
        return false;
    }
    return askYesNoCancel(text) == 1;
}

int ScriptedPlateUi::askYesNoCancel(const char* text) {
    log.push_back(std::string("ask: ") + text);
    if (answers.empty()) return 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedPlateUi::showError(const char* text) {
    log.push_back(std::string("error: ") + text);
}

bool ScriptedPlateUi::fileName(const char* title, Str& result) {
    log.push_back(std::string("file: ") + title);
    if (fileNames.empty()) return false;
    const std::string name = fileNames.front();
    fileNames.pop_front();
    // An empty queued name is still popped and counts as a cancel.
    if (name.empty()) return false;
    result = name.c_str();
    return true;
}

bool ScriptedPlateUi::askOpenFileName(const char* title, const char*, Str& result) {
    return fileName(title, result);
}

bool ScriptedPlateUi::askSaveFileName(const char* title, const char*, Str& result) {
    return fileName(title, result);
}

bool ScriptedPlateUi::confirmOverwrite(const char* path) {
    std::error_code ec;
    // A file that does not exist, or whose existence check fails, is allowed without logging
    // anything.
    if (!std::filesystem::exists(path, ec)) return true;
    log.push_back(std::string("overwrite: ") + path);
    if (overwriteAnswers.empty()) return true;
    const bool answer = overwriteAnswers.front();
    overwriteAnswers.pop_front();
    return answer;
}

Str ScriptedPlateUi::defaultTemplatePath() {
    return Str(hasSettingsStore ? defaultPath.c_str() : "");
}

bool ScriptedPlateUi::storeDefaultTemplatePath(const char* path) {
    // Without a settings store nothing is kept and false is returned.
    if (!hasSettingsStore) return false;
    defaultPath = path;
    return true;
}

bool ScriptedPlateUi::isExperimentNameFree(const char* path) {
    return std::find(namesInUse.begin(), namesInUse.end(), path) == namesInUse.end();
}

bool ScriptedPlateUi::openExperiment(Experiment* experiment, bool define) {
    opened.push_back(experiment);
    openedWithDefine.push_back(define);
    return true;
}
