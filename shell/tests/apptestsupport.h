#pragma once

// The application's tests: the real KalvApp on the headless backend, driven by a script that
// runs once the main window exists and before the message loop starts.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/rect.h"
#include "platform/headless.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmlist.h"
#include "pmframe/libraryclasses.h"
#include "pmframe/pmclasses.h"
#include "pmframe/programfiles.h"
#include "pmframe/tests/windowsupport.h"
#include "pmframe/thread.h"
#include "resources/kalvormsgs.h"
#include "resources/kalvorres.h"
#include "shell/kalvapp.h"
#include "shell/kalvwin.h"
#include "shell/tests/plainexpwindow.h"
#include "shell/tests/shelltestsupport.h"

// The classes the application registers (its end frees the registry): to read its settings.
inline void registerAppClasses() {
    registerLibraryClasses();
    KalvApp::registerClasses();
    registerRectClass();
}

// A KalvApp whose script runs with the new main window; the script ends the run by posting
// WM_CLOSE or WM_QUIT (the test posts WM_QUIT itself when the script leaves the window open).
class ScriptedApp : public KalvApp {
public:
    using Script = std::function<void(KalvWin&)>;
    // When the run ends: right after what the script posted, or once the reports of the start
    // (which run posts after the main window is made, and shows once the main window's jobs are
    // done) are shown too.
    enum class Ending { AfterScript, AfterReports };
    ScriptedApp(std::vector<std::string> args, Script script, Ending ending = Ending::AfterScript)
        : ScriptedApp(Args(std::move(args)), std::move(script), ending) {}
    ~ScriptedApp() override {
        if (lateQuit_ && WinIsWindow(0, lateQuit_)) WinDestroyWindow(lateQuit_);
    }

    PmWinBase* createMainWindow() override {
        PmWinBase* main = KalvApp::createMainWindow();
        if (main && script_) script_(*static_cast<KalvWin*>(main));
        // The loop always ends: WM_CLOSE asked for by the script comes first.
        if (ending_ == Ending::AfterScript || !(lateQuit_ = makeLateQuit()))
            WinPostQueueMsg(messageQueue(), WM_QUIT, nullptr, nullptr);
        else
            WinPostMsg(lateQuit_, LateQuitMsg, nullptr, nullptr);
        return main;
    }

private:
    struct Args {
        explicit Args(std::vector<std::string> a) : texts(std::move(a)) {
            for (auto& t : texts) pointers.push_back(t.data());
            pointers.push_back(nullptr);
        }
        std::vector<std::string> texts;
        std::vector<char*> pointers;
    };
    ScriptedApp(Args args, Script script, Ending ending)
        : KalvApp(static_cast<int>(args.texts.size()), args.pointers.data()),
          args_(std::move(args)), script_(std::move(script)), ending_(ending) {}

    // A window that ends the loop when it gets LateQuitMsg: posted before run posts the start's
    // reports, and posted again while the main window's jobs run, its WM_QUIT comes after them.
    static constexpr ULONG LateQuitMsg = WM_USER + 1;
    static MRESULT lateQuitProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        if (msg != LateQuitMsg) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        KalvWin* main = mainKalvWin();
        if (main && main->threads().count() > 0) {
            DosSleep(1);
            WinPostMsg(hwnd, LateQuitMsg, nullptr, nullptr);
        } else {
            WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        }
        return nullptr;
    }
    static HWND makeLateQuit() {
        WinRegisterClass(hab(), "KvLateQuit", lateQuitProc, 0, 0);
        return WinCreateWindow(HWND_OBJECT, "KvLateQuit", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0,
                               nullptr, nullptr);
    }

    Args args_;
    Script script_;
    Ending ending_;
    HWND lateQuit_ = 0;
};

// A window on an experiment whose close answer the test sets; it records being asked and being
// activated.
class TestExpWindow : public PlainExpWindow {
public:
    TestExpWindow(Experiment* experiment, HWND mainClient, std::vector<std::string>* log)
        : PlainExpWindow(experiment, mainClient), log_(log) {}
    ~TestExpWindow() override { note("deleted"); }

    bool agrees = true;
    bool saves = true;
    // Runs while the window is asked whether it may close, as the user would act while the
    // question waits.
    std::function<void()> whileAsked;

    bool save() override {
        note("save");
        return saves;
    }
    void activate() override {
        note("activate");
        PlainExpWindow::activate();
    }

protected:
    bool agreesToClose() override {
        if (whileAsked) whileAsked();
        note(agrees ? "agree" : "refuse");
        return agrees;
    }

private:
    void note(const char* what) {
        if (log_) log_->push_back(experimentName().fileName().text() + std::string(" ") + what);
    }
    std::vector<std::string>* log_;
};

// The windows the main window opens in these tests.
inline void plainWindows(Experiment* experiment, HWND mainClient) {
    new PlainExpWindow(experiment, mainClient);
}

// Every test: headless, a fresh class registry, the files beside the test program removed before
// and after, threads allowed, plain windows for the experiments.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KALVOR_HEADLESS", "1", 1);
        setenv("KALVOR_DESKTOP_SIZE", "1024x768", 1);
        if (auto* h = kvwin::headlessDriver()) h->setDesktopSize(SIZEL{1024, 768});
        // No key held and no click to pair with from an earlier test.
        kvwin::resetInputState();
        addPmClassRegistration(registerRectClass);
        setThreadsAllowed(true);
        removeProgramFiles();
        KalvWin::setWindowMaker(plainWindows);
    }
    void TearDown() override {
        setThreadsAllowed(true);
        KalvWin::setWindowMaker(plainWindows);
        removeProgramFiles();
        registerAppClasses();
    }

    static std::string programDir() {
        return filesDirectoryFor(std::filesystem::path(executablePath("")).parent_path().string());
    }
    static std::string settingsFile() {
        return programDir() + std::filesystem::path(executablePath("")).filename().string() +
               ".ini";
    }
    static std::string historyFile() { return programDir() + "kvfiles.history"; }
    static std::string libraryFile() { return programDir() + "kalvor.eqns"; }
    static void removeProgramFiles() {
        for (const std::string& f : {settingsFile(), settingsFile() + ".tmp",
                                     settingsFile() + ".bad", historyFile(), libraryFile()})
            std::filesystem::remove(f);
    }

    // Runs one program start with the script; the program's path is the test program's.
    static void runApp(const ScriptedApp::Script& script, std::vector<std::string> extra = {},
                       ScriptedApp::Ending ending = ScriptedApp::Ending::AfterScript) {
        std::vector<std::string> args{executablePath("kalvor")};
        args.insert(args.end(), extra.begin(), extra.end());
        ScriptedApp app(args, script, ending);
        app.run();
    }

    ScratchDir dir{"app"};
};

// The list box's item count.
inline LONG listCount(KalvWin& main) {
    return LONGFROMMR(WinSendMsg(main.window(), LM_QUERYITEMCOUNT, nullptr, nullptr));
}

inline SWP framePos(HWND frame) {
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    return swp;
}
