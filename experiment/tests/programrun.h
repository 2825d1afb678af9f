#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "experiment/expwindow.h"
#include "graphics/rect.h"
#include "platform/headless.h"
#include "platform/pmwin.h"
#include "pmframe/libraryclasses.h"
#include "pmframe/pmclasses.h"
#include "pmframe/programfiles.h"
#include "shell/kalvapp.h"
#include "shell/kalvwin.h"
#include "shell/tests/apptestsupport.h"

namespace exptest {

// A test that starts the program headless: no settings or history of an earlier run, the
// experiment windows made by the experiment library, the class registry set up again afterwards.
class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KALVOR_HEADLESS", "1", 1);
        if (auto* h = kvwin::headlessDriver()) h->setDesktopSize(SIZEL{1024, 768});
        addPmClassRegistration(registerRectClass);
        removeProgramFiles();
        KalvWin::setWindowMaker([](Experiment* e, HWND main) { new ExpWindow(e, main); });
    }
    void TearDown() override {
        KalvWin::setWindowMaker(nullptr);
        removeProgramFiles();
        // The application's end frees the class registry.
        registerLibraryClasses();
        KalvApp::registerClasses();
        registerRectClass();
    }
    static std::string programDir() {
        return filesDirectoryFor(std::filesystem::path(executablePath("")).parent_path().string());
    }
    static void removeProgramFiles() {
        const std::string settings =
            programDir() + std::filesystem::path(executablePath("")).filename().string() + ".ini";
        for (const std::string& f :
             {settings, settings + ".tmp", settings + ".bad", programDir() + "kvfiles.history"})
            std::filesystem::remove(f);
    }
    // One start of the program whose script runs once the main window exists; the loop then ends.
    void run(const ScriptedApp::Script& script) {
        ScriptedApp app({executablePath("kalvor")}, script);
        app.run();
    }
};

} // namespace exptest
