#include "pmframe/pmapp.h"

#include "platform/pmframewin.h"
#include "pmframe/pmclasses.h"
#include "pmframe/pmmessages.h"
#include "pmframe/pmwinbase.h"
#include "pmframe/pmwindowcol.h"
#include "pmframe/thread.h"

namespace {

PmApp* currentApp = nullptr;
// Written on WM_ACTIVATE by the windows of any thread.
std::atomic<PmWindowCol*> activeRecord{nullptr};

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

    // Only the primary application reports the store, after the main window is up.
    if (instanceKind() == Primary && !settingsDamageReport().isEmpty())
        WinPostMsg(0, UM_STARTUP_REPORT, nullptr, nullptr);

    QMSG qmsg{};
    while (WinGetMsg(hab_, &qmsg, 0, 0, 0) && !quit_) {
        if (qmsg.hwnd == 0 && qmsg.msg == UM_STARTUP_REPORT) {
            showStartupReport(settingsDamageReport());
            continue;
        }
        WinDispatchMsg(hab_, &qmsg);
    }
    return 1;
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
    return activeRecord;
}

HWND PmApp::activeHwnd() {
    PmWindowCol* active = activeRecord.load();
    return active ? active->window() : 0;
}

void PmApp::setActiveWindow(PmWindowCol* window) {
    activeRecord = window;
}

void PmApp::forgetWindow(PmWindowCol* window) {
    activeRecord.compare_exchange_strong(window, nullptr);
}
