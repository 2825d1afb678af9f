#include "plate/ui/windowplateui.h"

#include <memory>

#include "plate/ui/platewindow.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "pmframe/os2app.h"
#include "resources/kalvormsgs.h"

namespace {

HWND mainClientOfThisThread() {
    const PlateWindow* plate = PlateWindow::ofThisThread();
    return plate ? plate->mainClient() : 0;
}

} // namespace

bool WindowPlateUi::askYesNo(const char* text) {
    return ::askYesNo(text);
}

bool WindowPlateUi::askYesNoDefaultNo(const char* text) {
    return ::askYesNoDefaultNo(text);
}

int WindowPlateUi::askYesNoCancel(const char* text) {
    return ::askYesNoCancel(text);
}

void WindowPlateUi::showError(const char* text) {
    ::showError(text);
}

bool WindowPlateUi::askOpenFileName(const char* title, const char* initial, Str& result) {
    return ::askOpenFileName(title, initial, result);
}

bool WindowPlateUi::askSaveFileName(const char* title, const char* initial, Str& result) {
    return ::askSaveFileName(title, initial, result);
}

bool WindowPlateUi::confirmOverwrite(const char* path) {
    return ::confirmOverwrite(path);
}

Str WindowPlateUi::defaultTemplatePath() {
    OS2App* app = OS2App::app();
    if (!app) return Str("");
    Str path("");
    if (!app->loadSetting(DefaultTemplateKey, path)) return Str("");
    return path;
}

bool WindowPlateUi::storeDefaultTemplatePath(const char* path) {
    OS2App* app = OS2App::app();
    return app && app->putSetting(DefaultTemplateKey, Str(path ? path : ""));
}

bool WindowPlateUi::isExperimentNameFree(const char* path) {
    const HWND main = mainClientOfThisThread();
    if (!main) return true;
    Str name(path ? path : "");
    return WinSendMsg(main, UM_IS_NAME_FREE, &name, nullptr) != nullptr;
}

bool WindowPlateUi::openExperiment(Experiment* experiment, bool define) {
    const HWND main = mainClientOfThisThread();
    // Sent, not posted: a definition the user cancels leaves the experiment with the caller,
    // which deletes it.
    return main && experiment &&
           WinSendMsg(main, UM_OPEN_EXPERIMENT, experiment, MPFROMLONG(define ? 1 : 0)) != nullptr;
}
