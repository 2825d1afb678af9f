// The background load of experiment files as the program makes it, in a process of its own, for
// the tests that fail its allocations one at a time (tools/systemedge preloaded,
// KALVOR_FAIL_ALLOCATION): the program's application and main window, headless, load the files
// as File > Open does with the files its dialog answered; allocations count from the making of
// the load's job.
//   kv_loadprobe <file>...
// Says on its standard error the allocations counted once the job was made and started
// ("started <n>"), each experiment handed to the main window ("opened <file>"), each message box
// ("box: <text>"), then, once the load's job is gone, the status line ("status: <text>") and the
// allocations counted until then ("counted <n>"). Ends 0 then, without the
// program's end (which is not the load's); 4 when the load has not ended within a minute; 2
// without files; 1 when the main window could not be made.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/experiment.h"
#include "core/tests/sweepprobe.h"
#include "foundation/contentdigest.h"
#include "foundation/stringcol.h"
#include "graphics/rect.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/pmclasses.h"
#include "shell/exploadthread.h"
#include "shell/kalvapp.h"
#include "shell/kalvwin.h"

namespace {

using sweepprobe::allocationsCounted;
using sweepprobe::countAllocations;

// Boxes answered at once (they are recorded): more than the load could ask.
constexpr int ScriptedBoxes = 16;

class ProbeApp : public KalvApp {
public:
    ProbeApp(int argc, char** argv, std::vector<std::string> files)
        : KalvApp(argc, argv), files_(std::move(files)) {}

    int ending = 1;

    PmWinBase* createMainWindow() override {
        PmWinBase* made = KalvApp::createMainWindow();
        auto* main = static_cast<KalvWin*>(made);
        if (!main) return made;
        for (int i = 0; i < ScriptedBoxes; ++i) kvwin::scriptMessageBoxAnswer(MBID_OK);
        // The files as the open dialog answers them.
        auto* names = new Stringcol(static_cast<int>(files_.size()), 0);
        for (const std::string& file : files_) names->add(file.c_str());
        countAllocations();
        main->startThread(ExpLoadThread::make(main->window(), names, false));
        std::fprintf(stderr, "started %ld\n", allocationsCounted());
        ending = pumpUntilLoaded(*main) ? 0 : 4;
        const long counted = allocationsCounted();
        for (const kvwin::MessageBoxRecord& box : kvwin::messageBoxesShown())
            std::fprintf(stderr, "box: %s\n", box.text.c_str());
        std::fprintf(stderr, "status: %s\ncounted %ld\n", main->statusText().text(), counted);
        std::fflush(stderr);
        std::_Exit(ending);
    }

private:
    // Serves the main window's messages until the load's job is gone and what it posted has
    // come; false after a minute.
    static bool pumpUntilLoaded(KalvWin& main) {
        const HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        QMSG q{};
        while (main.threads().count() > 0 || WinPeekMsg(hab, &q, 0, 0, 0, PM_NOREMOVE)) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
                WinDispatchMsg(hab, &q);
            else
                DosSleep(1);
        }
        return true;
    }

    std::vector<std::string> files_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file>...\n", argv[0]);
        return 2;
    }
    setenv("KALVOR_HEADLESS", "1", 1);
    (void)contentDigestsReady();
    addPmClassRegistration(registerRectClass);
    KalvWin::setWindowMaker([](Experiment* experiment, HWND) {
        std::fprintf(stderr, "opened %s\n", experiment->name.text());
        delete experiment;
    });
    std::vector<std::string> files(argv + 1, argv + argc);
    char* program[] = {argv[0], nullptr};
    ProbeApp app(1, program, files);
    app.run();
    return app.ending;
}
