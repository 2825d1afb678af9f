#include "pmframe/pmapp.h"

#include <mutex>
#include <new>

#include "platform/pmframewin.h"
#include "pmframe/memorylastresort.h"
#include "pmframe/pmclasses.h"
#include "pmframe/pmmessages.h"
#include "pmframe/pmwinbase.h"
#include "pmframe/pmwindow.h"
#include "pmframe/pmwindowcol.h"
#include "pmframe/thread.h"

namespace {

PmApp* currentApp = nullptr;

// The window activated last and its handle, written on WM_ACTIVATE by the windows of any thread
// and read from any thread (a loader's error box asks for its owner). The handle is kept apart so
// that a reader never touches a window object another thread may be deleting.
struct ActiveRecord {
    std::mutex mutex;
    PmWindowCol* window = nullptr;
    HWND hwnd = 0;
};

ActiveRecord& activeRecord() {
    static ActiveRecord record;
    return record;
}

} // namespace

PmApp::PmApp(int argc, char** argv) : OS2App(argc, argv) {
    currentApp = this;
    registerPmClasses();
    if (hasOption("-nqt", false, false)) setThreadsAllowed(false);
}

PmApp::PmApp() : OS2App() {
    setInstanceKind(SecondaryPmApp);
}

PmApp::~PmApp() {
    delete mainWindow_.exchange(nullptr);
    mainHwnd_ = 0;
    // The settings are saved at the program's end, after the application stored its own: a save
    // refused (another program keeps the file's directory locked) is told while a box can show.
    // Memory that runs out for the report or its box leaves it untold: the store is ended
    // by then, saved whole or left as it was, and the program ends as it would.
    if (instanceKind() == Primary) {
        try {
            const Str report = closeSettings();
            if (!report.isEmpty())
                WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, report.text(), "Kalvor Error", 0,
                              MB_OK | MB_ERROR);
        } catch (const std::bad_alloc&) {
        }
    }
    // Only a connection this application started is ended: an application run in a thread that
    // had its queue already (a thread window run inline under "-nqt") leaves that thread's alone.
    if (hmq_) {
        WinDestroyMsgQueue(hmq_);
        if (hab_) WinTerminate(hab_);
    }
    if (currentApp == this) currentApp = nullptr;
}

PmWinBase* PmApp::createMainWindow() {
    return nullptr;
}

int32_t PmApp::run() {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    PmWinBase* main = createMainWindow();
    mainWindow_.store(main, std::memory_order_release);
    if (main) mainHwnd_ = main->window();
    if (!main || !mainHwnd_) return 0;

    // Only the primary application reports the store and the files refused at start, after the
    // main window is up.
    if (instanceKind() == Primary &&
        (!settingsDamageReport().isEmpty() || !startupReports_.empty()))
        WinPostMsg(0, UM_STARTUP_REPORT, nullptr, nullptr);

    // The reports wait for the jobs the main window started with (the windows of the last
    // session that it reopens): windows that came up later would cover their boxes.
    auto* jobs = dynamic_cast<PmWindow*>(main);
    bool reportsDue = false;
    QMSG qmsg{};
    for (;;) {
        // Memory that runs out for a message outside the window procedures' last resort (its
        // retrieval, a posted call, a control's procedure, the reports) is told as that last
        // resort tells it, and the loop goes on.
        try {
            qmsg = QMSG{};
            if (!WinGetMsg(hab_, &qmsg, 0, 0, 0) || quit_) break;
            if (qmsg.hwnd == 0 && qmsg.msg == UM_STARTUP_REPORT)
                reportsDue = true;
            else
                WinDispatchMsg(hab_, &qmsg);
            if (reportsDue && (!jobs || jobs->threads().count() == 0)) {
                reportsDue = false;
                showStartupReports();
            }
        } catch (const std::bad_alloc&) {
            answerOutOfMemory(qmsg.hwnd, qmsg.msg);
        }
    }
    return 1;
}

void PmApp::showStartupReports() {
    if (const Str settings = settingsDamageReport(); !settings.isEmpty())
        showStartupReport(settings);
    // Each once.
    const std::vector<Str> reports = std::move(startupReports_);
    startupReports_.clear();
    for (const Str& report : reports) showStartupReport(report);
}

void PmApp::addStartupReport(const Str& text) {
    if (!text.isEmpty()) startupReports_.push_back(text);
}

void PmApp::showStartupReport(const Str& text) {
    WinMessageBox(HWND_DESKTOP, mainHwnd_, text.text(), "Kalvor Error", 0, MB_OK | MB_ERROR);
}

PmApp* PmApp::current() {
    return currentApp;
}

HAB PmApp::hab() {
    return currentApp ? currentApp->hab_ : 0;
}

PmWinBase* PmApp::mainWindow() {
    return currentApp ? currentApp->mainWindowObject() : nullptr;
}

HWND PmApp::mainHwnd() {
    return currentApp ? currentApp->mainHwnd_ : 0;
}

PmWindowCol* PmApp::activeWindow() {
    ActiveRecord& record = activeRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    return record.window;
}

HWND PmApp::activeHwnd() {
    ActiveRecord& record = activeRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    return record.hwnd;
}

void PmApp::setActiveWindow(PmWindowCol* window) {
    const HWND hwnd = window ? window->window() : 0;
    ActiveRecord& record = activeRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.window = window;
    record.hwnd = hwnd;
}

void PmApp::forgetWindow(PmWindowCol* window) {
    ActiveRecord& record = activeRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    if (record.window != window) return;
    record.window = nullptr;
    record.hwnd = 0;
}
