#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/coreui.h"
#include "graphics/colortable.h"
#include "pmframe/pmapp.h"
#include "shell/kalvinis.h"
#include "shell/shellcoreui.h"

class LoadTypes;
class KalvWin;
class Thread;

// The program's application object. Made first by the program entry, it registers the program's
// persistent classes, reads the settings store beside the program (the settings record under key
// 800, the colour tables under 301 and 801), sets up the file-type record with the data directory,
// loads the default model and, for "-nqt", runs every window job at once. At its end it writes
// back what it changed itself: the settings record (main window, open windows, data directory).
class KalvApp : public PmApp {
public:
    static constexpr int32_t UserColorsKey = 301;
    static constexpr int32_t SecondColorsKey = 801;

    KalvApp(int argc, char** argv);
    ~KalvApp() override;

    // The framework's files, the file history, the file-type table, the model library and the
    // window sets kept beside the program.
    bool isProgramFile(const std::string& name) const override;

    // 1002 and the forwarded messages answer objects: see requestObject. Everything else 0.
    int32_t request(int what, int arg, void* object) override;
    // 1001: the settings record's main-window rectangle (a WindowRect); 1002: the data-directory
    // Str; UM_OTHER_EXP_NAMES and UM_OTHER_DATASETS: sent to the main window with object as mp1,
    // the new answer belonging to the asker. Anything else null.
    void* requestObject(int what, int arg, void* object) override;
    // Loads the shared pop-up menus, makes the main window and the colour tables it lacks.
    PmWinBase* createMainWindow() override;

    // The application's class registrations: the program's own classes, then the graphics ones.
    static void registerClasses();

    KalvInis& settingsRecord() { return settings_; }
    LoadTypes& fileTypes() { return *fileTypes_; }
    ColorTable& userColors() { return userColors_; }
    ColorTable& secondColors() { return secondColors_; }
    // Whether the settings record came from the store (false: first start, default rectangle).
    bool settingsLoaded() const { return settingsLoaded_; }

    // The application object while it exists, or null.
    static KalvApp* instance();

private:
    // At the end: the data directory into the record, and the record into the store when it
    // differs from the one read (or none was read). Throws std::bad_alloc when memory runs out,
    // the store's record then as it was.
    void storeChangedRecord();

    KalvInis settings_;
    std::unique_ptr<LoadTypes> fileTypes_;
    ColorTable userColors_;
    ColorTable secondColors_;
    bool settingsLoaded_ = false;
    // The settings record as read, so that an unchanged record is not written back.
    std::vector<uint8_t> settingsAtStart_;
    ShellCoreUi coreUi_;
    CoreUi* previousCoreUi_ = nullptr;
};

// A copy of the application's data directory (empty without application object).
Str dataDirectory();
// A copy of the application's data file name (empty without application object).
Str dataFileName();
// The application's file-type record, or null.
LoadTypes* appLoadTypes();
// Whether an open experiment has the path's name (both without extension, compared without
// regard to case; namesOnly: without directories too), asked through the application; false
// without application or main window.
bool isExperimentNameInUse(const char* path, bool namesOnly);
// Starts the job on the main window (PmWindow::startThread); without main window the job is
// answered untouched (the caller keeps it).
Thread* startJobInMainWindow(Thread* job);
