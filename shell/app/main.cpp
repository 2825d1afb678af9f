// The program entry of Kalvor.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataedit/datatools.h"
#include "experiment/builder/buildertools.h"
#include "experiment/expcoreui.h"
#include "experiment/expwindow.h"
#include "experiment/fitui/fitui.h"
#include "experiment/params/paramstools.h"
#include "foundation/contentdigest.h"
#include "graphics/rect.h"
#include "import/ui/importcommands.h"
#include "import/ui/importwindows.h"
#include "import/ui/loaderdlg.h"
#include "import/ui/loadtypesdlg.h"
#include "import/ui/windowimportui.h"
#include "plate/ui/platetools.h"
#include "platform/driver.h"
#include "pmframe/pmclasses.h"
#include "shell/kalvapp.h"
#include "shell/kalvwin.h"

namespace {

bool headlessAsked() {
    const char* headless = std::getenv("KALVOR_HEADLESS");
    return headless && std::strcmp(headless, "1") == 0;
}

} // namespace

int main(int argc, char** argv) {
    // Without a display nothing could be shown: say so rather than run unseen.
    if (!headlessAsked() && std::string(kvwin::driver().name()) == "headless") {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "Kalvor needs a display: %s.\n"
                     "Start it on an X display (set DISPLAY), or set KALVOR_HEADLESS=1 to run it "
                     "without one (its windows are then kept in memory only).\n",
                     display && *display ? "the display named by DISPLAY cannot be opened"
                                         : "DISPLAY is not set");
        return 1;
    }
    // The cryptographic library that saves and opens digest with is set up here, before any thread
    // needs it: its setup on a worker's thread could fail there for want of memory.
    (void)contentDigestsReady();
    addPmClassRegistration(registerRectClass);
    // The Data menu's dataset tools live above the experiment windows: their makers go in here.
    installDataTools();
    installParamsTools();
    installFitTools();
    installPlateWindows();
    installModelBuilder();
    // Every experiment the main window is handed opens in an experiment window, which registers
    // itself with the main window and belongs to it from then on.
    KalvWin::setWindowMaker(
        [](Experiment* experiment, HWND mainClient) { new ExpWindow(experiment, mainClient); });
    KalvWin::setFileTypesEditor(
        [](LoadTypes& types, HWND owner) { return LoadTypesDlg::run(types, owner); });
    {
        KalvApp app(argc, argv);
        // The import commands read the application's file types.
        setImportFileTypes(appLoadTypes());
        KalvWin::setDefineCommand(defineExperiment);
        ExpWindow::setImportCommands({defineExperiment, importDataFiles});
        installImportWindows();
        // The readers ask their options in the import dialogs.
        WindowImportUi importWindows;
        ScopedImportUi importUi(importWindows);
        // The core's questions about experiment windows go to their dialogs while the program runs.
        ScopedCoreUi windowsUi(experimentCoreUi());
        app.run();
    }
    removeImportWindows();
    setImportFileTypes(nullptr);
    return 0;
}
