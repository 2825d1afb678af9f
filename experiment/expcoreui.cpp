/*
 * Answers the core's requests with the experiment windows and their dialogs. The three choosers
 * each run a modal dialog and return what it returns. The window queries accept a null window and
 * then return 0 or false, or do nothing.
 */
#include "experiment/expcoreui.h"

#include "experiment/datasetselector.h"
#include "experiment/expdefdlg.h"
#include "experiment/expwindow.h"
#include "experiment/openexpdlg.h"
#include "platform/pmwin.h"

bool ExpCoreUi::chooseDatasets(DColBase& datasets, const char* prompt, bool multiple,
                               Bitlist& selection) {
    return DSelDialog::run(datasets, prompt, multiple, selection);
}

bool ExpCoreUi::defineExperiment(Experiment& experiment) {
    return ExpDefDlg::run(experiment);
}

Stringcol* ExpCoreUi::chooseExperimentFiles(bool& readOnly, bool multiple) {
    return OpenExpDlg::run(readOnly, multiple);
}

uintptr_t ExpCoreUi::frameHandle(ExpWindow* window) {
    return window ? static_cast<uintptr_t>(window->frame()) : 0;
}

void ExpCoreUi::focusWindow(ExpWindow* window) {
    if (window) window->activate();
}

// The rect is written only on success. The edges come from position plus size: x 10 and cx 300
// give a right edge of 310.
bool ExpCoreUi::frameRect(ExpWindow* window, WindowRect& rect) {
    SWP swp{};
    if (!window || !window->frame() || !WinQueryWindowPos(window->frame(), &swp)) return false;
    rect = WindowRect{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    return true;
}

// The title text passed in is not used; the window is only asked to update its title.
void ExpCoreUi::setWindowTitle(ExpWindow* window, const char* title) {
    if (window) window->updateTitle();
    (void)title;
}

// A function-local static: one instance per process, built on the first call.
ExpCoreUi& experimentCoreUi() {
    static ExpCoreUi ui;
    return ui;
}
