// The program's works that copy what they write, in a process of their own, for the tests that
// fail their allocations one at a time (tools/systemedge preloaded, KALVOR_FAIL_ALLOCATION):
// allocations count from the start of the work, the data made before.
//   kv_copyprobe export <experiment> <file>  Export Data as the dialog runs it: the experiment's
//                                            copy, then the export job on a thread of its own
//   kv_copyprobe settings <file>             the settings store read from the file, changed
//                                            (arrays, bytes), then saved over what the file holds
//   kv_copyprobe open <file>                 the settings store read from the file, as the
//                                            program reads it as it starts
//   kv_copyprobe quit <file>                 the application with the store changed, ended as
//                                            the program ends at Quit (its destructor saves)
//   kv_copyprobe appstart <file>             the program's own application (headless) run on
//                                            the settings in the file, its main window closed
//   kv_copyprobe appquit <file>              the same with the main window moved first: the
//                                            close remembers its place, the application's end
//                                            puts the record, the store saves
//   kv_copyprobe plot <points>               an experiment window (headless) on a dataset of
//                                            that many points, drawn by its thread, then
//                                            painted again; says each box ("box: <text>") and
//                                            the status line ("status: <text>") once its jobs
//                                            are done
//   kv_copyprobe refresh <points>            the same window drawn, then its data refreshed (the
//                                            allocations count from there); says each box and
//                                            the datasets the plot shows ("shown <n>"), and the
//                                            allocations counted ("counted <n>")
// Ends 0 when the work was done (at quit: whatever the save did), 1 when it was refused, saying
// why on its standard error (the box, or the store's report), 2 for arguments it does not take.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "core/coreclasses.h"
#include "core/coreui.h"
#include "core/dataobject.h"
#include "core/experiment.h"
#include "core/tests/sweepprobe.h"
#include "experiment/exportthread.h"
#include "experiment/datagraph.h"
#include "experiment/expwindow.h"
#include "foundation/foundationclasses.h"
#include "foundation/typedarrays.h"
#include "graphics/graphwindow.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "pmframe/libraryclasses.h"
#include "pmframe/pmapp.h"
#include "pmframe/programfiles.h"
#include "pmframe/statusbar.h"
#include "resources/experimentres.h"
#include "pmframe/systemobj.h"
#include "shell/kalvapp.h"
#include "shell/kalvwin.h"

namespace {

using sweepprobe::countAllocations;
using sweepprobe::TellingUi;

// The settings the probe changes: an array put anew, one replaced by a longer one, and bytes.
void changeSettings(const std::function<void(int32_t, const BaseObj&)>& put,
                    const std::function<void(int32_t, const void*, int32_t)>& putBytes) {
    DoubleArray added(3000);
    added.linearFill(0.0, 1.0, 2999);
    put(7, added);
    DoubleArray longer(500);
    longer.fill(2.5);
    put(2, longer);
    const std::string bytes(700, 'b');
    putBytes(8, bytes.data(), static_cast<int32_t>(bytes.size()));
}

int exportData(const char* from, const char* to) {
    const std::unique_ptr<Experiment> experiment(Experiment::open(from, false));
    if (!experiment) return 2;
    countAllocations();
    std::unique_ptr<Experiment> copy = ExportThread::copyOf(*experiment);
    if (!copy) {
        std::fprintf(stderr, "%s\n", ExportThread::failureText(to, true).c_str());
        return 1;
    }
    ExportThread job(std::move(copy), 0, to, false, false, '\t', 0x2);
    // A job that cannot start tells it in a box at once.
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    job.start();
    if (job.threadId() <= 0) {
        for (const kvwin::MessageBoxRecord& box : kvwin::messageBoxesShown())
            std::fprintf(stderr, "%s\n", box.text.c_str());
        return 1;
    }
    job.join();
    const std::string failure = job.failure();
    if (failure.empty() && !job.failed()) return 0;
    std::fprintf(stderr, "%s%s\n", failure.c_str(), job.failed() ? " (the work threw)" : "");
    return 1;
}

int saveSettings(const char* file) {
    SystemObj store(file);
    changeSettings(
        [&](int32_t key, const BaseObj& object) { store.put(key, object); },
        [&](int32_t key, const void* data, int32_t size) { store.putBytes(key, data, size); });
    countAllocations();
    const bool saved = store.save();
    // The store's end would save again: the sweep looks at one save.
    store.discardChanges();
    if (saved) return 0;
    std::fprintf(stderr, "%s\n", store.saveReport().text());
    return 1;
}

int openSettings(const char* file) {
    countAllocations();
    try {
        const SystemObj store(file);
        if (store.origin() == SystemObj::Origin::Loaded) return 0;
        std::fprintf(stderr, "%s%s\n", store.damaged() ? "damaged: " : "",
                     store.damageReport().text());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "not enough memory to make the store\n");
    }
    return 1;
}

int quit(int argc, char** argv, const char* file) {
    {
        PmApp app(argc, argv);
        app.openSettings(file);
        changeSettings([&](int32_t key, const BaseObj& object) { app.putSetting(key, object); },
                       [&](int32_t key, const void* data, int32_t size) {
                           app.putSettingBytes(key, data, size);
                       });
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        countAllocations();
    }
    for (const kvwin::MessageBoxRecord& box : kvwin::messageBoxesShown())
        std::fprintf(stderr, "%s\n", box.text.c_str());
    return 0;
}

// Where the program's application reads its settings: beside the running program.
std::string ownSettingsFile() {
    const std::filesystem::path program(executablePath(""));
    return filesDirectoryFor(program.parent_path().string()) + program.filename().string() + ".ini";
}

// The program's application run with its main window, which is closed as the user quits: moved
// first when asked, and closed again when memory refused the first close (as the user would quit
// again). Allocations count from the close in the loop on: the Quit's handling, the loop's end, the
// application's end.
class QuittingApp : public KalvApp {
public:
    QuittingApp(char** argv, bool move) : KalvApp(1, argv), move_(move) {}

    PmWinBase* createMainWindow() override {
        PmWinBase* main = KalvApp::createMainWindow();
        if (!main) return main;
        if (move_)
            WinSetWindowPos(mainKalvWin()->frame(), 0, 20, 30, 600, 400, SWP_MOVE | SWP_SIZE);
        WinRegisterClass(hab(), "KvProbeRetry", retryProc, 0, 0);
        // Left to the end of the thread's windows: its own destruction would count among the
        // end's allocations.
        retry_ = WinCreateWindow(HWND_OBJECT, "KvProbeRetry", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0,
                                 nullptr, nullptr);
        WinPostMsg(retry_, CloseMsg, nullptr, nullptr);
        return main;
    }

private:
    static constexpr ULONG CloseMsg = WM_USER + 1;
    static constexpr ULONG RetryMsg = WM_USER + 2;
    // In the loop: the count starts and the main window is closed; after that first close, a
    // close that went through has posted WM_QUIT, and one refused is asked again.
    static MRESULT retryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        KalvWin* main = mainKalvWin();
        if (msg == CloseMsg && main) {
            countAllocations();
            WinPostMsg(main->window(), WM_CLOSE, nullptr, nullptr);
            WinPostMsg(hwnd, RetryMsg, nullptr, nullptr);
            return nullptr;
        }
        if (msg != RetryMsg) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        QMSG quit{};
        if (main && !WinPeekMsg(hab(), &quit, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE))
            WinPostMsg(main->window(), WM_CLOSE, nullptr, nullptr);
        return nullptr;
    }

    bool move_;
    HWND retry_ = 0;
};

int quitApp(char** argv, const char* file, bool move) {
    setenv("KALVOR_HEADLESS", "1", 1);
    // The application reads the file where it reads its settings, then the store moves onto the
    // file itself (as read), so that the end saves into the file the test looks at.
    if (std::filesystem::exists(file)) {
        std::error_code failed;
        std::filesystem::copy_file(file, ownSettingsFile(),
                                   std::filesystem::copy_options::overwrite_existing, failed);
        if (failed) return 2;
    }
    {
        QuittingApp app(argv, move);
        app.openSettings(file);
        // The boxes of the run (a refusal at the close, the record's, the store's), each
        // answered at once.
        for (int i = 0; i < 8; ++i) kvwin::scriptMessageBoxAnswer(MBID_OK);
        app.run();
    }
    for (const kvwin::MessageBoxRecord& box : kvwin::messageBoxesShown())
        std::fprintf(stderr, "%s\n", box.text.c_str());
    return 0;
}

} // namespace

// Serves the window's messages until its jobs are done and nothing waits; false after a minute.
bool settled(ExpWindow& window) {
    const HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int quiet = 0; quiet < 20;) {
        if (std::chrono::steady_clock::now() > end) return false;
        QMSG q{};
        if (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
            WinDispatchMsg(hab, &q);
            quiet = 0;
        } else {
            quiet = window.threads().count() == 0 ? quiet + 1 : 0;
            DosSleep(5);
        }
    }
    return true;
}

int plot(int points, bool refresh) {
    const HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    auto* experiment = new Experiment();
    experiment->name = "/data/plot.expm";
    auto* dataset = new DataObject();
    dataset->name = "curve";
    dataset->xArray = DoubleArray(points);
    dataset->yArray = DoubleArray(points);
    for (int i = 0; i < points; ++i) {
        dataset->xArray[i] = i;
        dataset->yArray[i] = (i % 1000) / 10.0;
    }
    dataset->updateRange();
    experiment->insert(dataset);
    experiment->selection.setSize(2);
    for (int i = 0; i < 4; ++i) kvwin::scriptMessageBoxAnswer(MBID_OK);
    ExpWindow window(experiment, 0);
    WinSetWindowPos(window.frame(), HWND_TOP, 10, 10, 600, 450, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    if (!settled(window)) return 1;
    if (refresh) {
        countAllocations();
        WinPostMsg(window.window(), WM_COMMAND, MPFROMSHORT(UM_REFRESH_DATA), nullptr);
    } else {
        window.invalidate();
    }
    if (!settled(window)) return 1;
    const long counted = sweepprobe::allocationsCounted();
    for (const kvwin::MessageBoxRecord& box : kvwin::messageBoxesShown())
        std::fprintf(stderr, "box: %s\n", box.text.c_str());
    if (refresh) {
        std::fprintf(stderr, "shown %d\ncounted %ld\n", window.dataGraph()->datasets().count(),
                     counted);
        return 0;
    }
    const PolyStatusBar* status = window.statusLine();
    std::fprintf(stderr, "status: %s\n", status ? status->text().text() : "");
    return 0;
}

int main(int argc, char** argv) {
    TellingUi ui;
    setCoreUi(&ui);
    registerFoundationClasses();
    registerCoreClasses();
    registerLibraryClasses();
    if (argc == 4 && std::strcmp(argv[1], "export") == 0) return exportData(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "settings") == 0) return saveSettings(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "open") == 0) return openSettings(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "quit") == 0) return quit(1, argv, argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "appstart") == 0) return quitApp(argv, argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "appquit") == 0) return quitApp(argv, argv[2], true);
    if (argc == 3 && std::strcmp(argv[1], "plot") == 0) return plot(std::atoi(argv[2]), false);
    if (argc == 3 && std::strcmp(argv[1], "refresh") == 0) return plot(std::atoi(argv[2]), true);
    std::fprintf(stderr,
                 "usage: %s export <experiment> <file> | settings <file> | open <file> | quit "
                 "<file> | appstart <file> | appquit <file> | plot <points> | refresh <points>\n",
                 argv[0]);
    return 2;
}
