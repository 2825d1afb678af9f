/*
 * Keeps the installed interface in one process-wide pointer; while that pointer is null, the
 * static ScriptedImportUi answers.
 */
#include "import/importui.h"

#include "import/asciiloader.h"

namespace {
ScriptedImportUi& defaultUi() {
    static ScriptedImportUi ui;
    return ui;
}
ImportUi* current = nullptr;
} // namespace

ImportUi& importUi() {
    return current ? *current : defaultUi();
}

ImportUi* setImportUi(ImportUi* ui) {
    // Never null: with nothing installed this is the default's address, and installing it again
    // acts like installing null.
    ImportUi* previous = &importUi();
    current = ui;
    return previous;
}

bool ScriptedImportUi::asciiOptions(AsciiLoader& loader) {
    log.push_back(std::string("asciiOptions: ") + loader.fileName().text());
    if (optionsAnswers.empty()) return true;
    OptionsAnswer answer = std::move(optionsAnswers.front());
    optionsAnswers.pop_front();
    return answer ? answer(loader) : false;
}
