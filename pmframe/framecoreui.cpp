/*
 * Sends error texts and yes/no/cancel questions to the framework's global message-box functions,
 * passing 0 as the second argument. Every experiment-window request answers false, null or 0, or
 * does nothing. frameCoreUi hands out one function-local static instance.
 */
#include "pmframe/framecoreui.h"

#include "pmframe/messageboxes.h"

void FrameCoreUi::showError(const char* text) {
    ::showError(text, 0);
}

int FrameCoreUi::askYesNoCancel(const char* text) {
    return ::askYesNoCancel(text, 0);
}

bool FrameCoreUi::chooseDatasets(DColBase&, const char*, bool, Bitlist&) {
    return false;
}

bool FrameCoreUi::defineExperiment(Experiment&) {
    return false;
}

Stringcol* FrameCoreUi::chooseExperimentFiles(bool&, bool) {
    return nullptr;
}

TempDatacol* FrameCoreUi::otherDatasets(DColBase&) {
    return nullptr;
}

uintptr_t FrameCoreUi::frameHandle(ExpWindow*) {
    return 0;
}

void FrameCoreUi::focusWindow(ExpWindow*) {}

bool FrameCoreUi::frameRect(ExpWindow*, WindowRect&) {
    return false;
}

void FrameCoreUi::setWindowTitle(ExpWindow*, const char*) {}

// The instance is built on first call, and every later call returns the same object.
FrameCoreUi& frameCoreUi() {
    static FrameCoreUi ui;
    return ui;
}
