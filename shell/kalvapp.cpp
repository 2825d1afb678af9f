#include "shell/kalvapp.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/eqncollection.h"
#include "core/eqnparser.h"
#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/stringcol.h"
#include "graphics/colortool.h"
#include "graphics/graphicsclasses.h"
#include "graphics/rect.h"
#include "import/instrumentreaders.h"
#include "import/loadtypes.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/thread.h"
#include "resources/kalvormsgs.h"
#include "resources/kalvorres.h"
#include "shell/desktoprect.h"
#include "shell/filehistory.h"
#include "shell/kalvwin.h"
#include "shell/settingsrecord.h"
#include "shell/shellclasses.h"
#include "shell/windowlistqueries.h"
#include "shell/windowset.h"

namespace {

KalvApp* theApp = nullptr;

// The pop-up menus that later windows show, loaded once for the whole run.
// The resources later windows share, in the order they are loaded: pop-up menus and the drag
// pointer of graph windows.
struct SharedResource {
    int id;
    bool pointer;
};
constexpr SharedResource SharedResources[] = {{IDR_GRAPH_POPUP, false},
                                              {IDR_DRAG_POINTER, true},
                                              {IDR_PLATE_POPUP, false},
                                              {IDR_TEXT_POPUP, false},
                                              {IDR_KEY_POPUP, false}};

// Said at Quit when the settings record could not be made or stored for want of memory; a
// constant, so that telling it needs no memory of its own.
constexpr const char* RecordNotSavedText =
    "The window places, the experiments to reopen and the data directory could not be saved: "
    "There is not enough memory.  Close other experiments or programs, then try again.";

std::string recordBytes(const KalvInis& record) {
    ObjMStream stream;
    record.write(stream);
    return stream.bytes();
}

} // namespace

KalvApp::KalvApp(int argc, char** argv) : PmApp(argc, argv) {
    // The type table and the model library live with the program's other files.
    const Str programPath = programFile(programName().fileNameExt().text());
    fileTypes_ = std::make_unique<LoadTypes>(programPath.text(), settings_.dataPath.text());
    theApp = this;
    registerClasses();
    registerInstrumentReaders();
    openSettings(nullptr);
    if (SystemObj* store = settings())
        settingsLoaded_ = loadSettingsRecord(*store, settings_, desktopRect());
    else
        settings_.defaultRect(desktopRect());
    const std::string bytes = recordBytes(settings_);
    settingsAtStart_.assign(bytes.begin(), bytes.end());
    fileTypes_->setDataPath(settings_.dataPath.text());
    // A library refused as too large is told once the main window is up, as the settings are.
    addStartupReport(EqnCollection::loadDefaultModel(programPath.text()));
    previousCoreUi_ = setCoreUi(&coreUi_);
    installColorToolHook();
}

bool KalvApp::isProgramFile(const std::string& name) const {
    return PmApp::isProgramFile(name) || name == ExpmFileHistory::FileName ||
           name == LoadTypes::TableName || name == LibraryFileName ||
           name.ends_with(WindowSetExtension);
}

KalvApp::~KalvApp() {
    // A colour tool still open goes before the windows it recolours.
    ColorTool::closeAll();
    // Memory that runs out while the record is made or put leaves the stored record as it was
    // (the store takes a whole copy or none) and is told while a box can show; the program ends
    // as it would, where the exception out of this destructor ended the process.
    try {
        storeChangedRecord();
    } catch (const std::bad_alloc&) {
        try {
            WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, RecordNotSavedText, "Kalvor Error", 0,
                          MB_OK | MB_ERROR);
        } catch (const std::bad_alloc&) {
        }
    }
    setCoreUi(previousCoreUi_);
    if (theApp == this) theApp = nullptr;
}

void KalvApp::storeChangedRecord() {
    settings_.dataPath = fileTypes_->dataDirectory().text();
    settings_.dataPath.shrink();
    // Only what the application changed goes back: a record equal to the one read stays as it
    // is, and the colour tables (stored at once when they were made) are the colour tool's.
    // Compared in place: a copy of the bytes read is memory the end may not have.
    const std::string bytes = recordBytes(settings_);
    const auto sameByte = [](char made, uint8_t read) {
        return static_cast<uint8_t>(made) == read;
    };
    if (!settingsLoaded_ || !std::equal(bytes.begin(), bytes.end(), settingsAtStart_.begin(),
                                        settingsAtStart_.end(), sameByte))
        putSetting(KalvInis::SettingsKey, settings_);
}

KalvApp* KalvApp::instance() {
    return theApp;
}

void KalvApp::registerClasses() {
    registerShellClasses();
    registerGraphicsClasses();
    // The program entry hands the rectangle to the framework; an application made without it
    // still reads the rectangles in its settings.
    if (!findClass(Rect::ClassId)) registerRectClass();
}

int32_t KalvApp::request(int, int, void*) {
    return 0;
}

void* KalvApp::requestObject(int what, int, void* object) {
    switch (what) {
    case APPREQ_MAIN_RECT:
        return &settings_.mainRect;
    case APPREQ_DATA_DIR:
        return const_cast<Str*>(&fileTypes_->dataDirectory());
    case static_cast<int>(UM_OTHER_EXP_NAMES):
    case static_cast<int>(UM_OTHER_DATASETS): {
        const KalvWin* main = mainKalvWin();
        return main ? PVOIDFROMMR(
                          WinSendMsg(main->window(), static_cast<ULONG>(what), object, nullptr))
                    : nullptr;
    }
    default:
        return nullptr;
    }
}

PmWinBase* KalvApp::createMainWindow() {
    for (const auto& [id, pointer] : SharedResources) {
        if (pointer) {
            if (const HPOINTER ptr = WinLoadPointer(HWND_DESKTOP, 0, static_cast<ULONG>(id)))
                if (addResource(ptr, id)) WinDestroyPointer(ptr);
        } else if (const HWND menu = WinLoadMenu(HWND_DESKTOP, 0, static_cast<ULONG>(id))) {
            if (addResource(menu, id)) WinDestroyWindow(menu);
        }
    }
    auto* main = new KalvWin(fileTypes_.get(), &settings_);
    if (main->hasFlag(WF_CREATEFAILED)) {
        delete main;
        return nullptr;
    }
    // The Recall list read its file as the window was made.
    addStartupReport(Str::fromText(main->history().startReport()));
    // The colour tables need the main window's client, which run records after this answer.
    const HWND client = main->window();
    const auto table = [&](int32_t key, ColorTable& into, const ColorTable* copyOf) {
        if (loadSetting(key, into)) return;
        if (copyOf) {
            into = *copyOf;
        } else if (HPS hps = WinGetPS(client)) {
            into = ColorTable();
            into.install(hps);
            WinReleasePS(hps);
        }
        putSetting(key, into);
    };
    table(UserColorsKey, userColors_, nullptr);
    table(SecondColorsKey, secondColors_, &userColors_);
    return main;
}

// ---- Accessors ----

Str dataDirectory() {
    return theApp ? Str(theApp->fileTypes().dataDirectory().text()) : Str("");
}

Str dataFileName() {
    return theApp ? Str(theApp->fileTypes().dataFileName().text()) : Str("");
}

LoadTypes* appLoadTypes() {
    return theApp ? &theApp->fileTypes() : nullptr;
}

Thread* startJobInMainWindow(Thread* job) {
    KalvWin* main = mainKalvWin();
    if (main && job) main->startThread(job);
    return job;
}

bool isExperimentNameInUse(const char* path, bool namesOnly) {
    std::unique_ptr<Stringcol> names(
        static_cast<Stringcol*>(appRequestObject(UM_OTHER_EXP_NAMES, 0, nullptr)));
    return isNameInList(names.get(), path, namesOnly);
}
