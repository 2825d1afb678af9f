// A large import run through the headless Data-Loader (its thread reads, the dialog configures
// through the installed ImportUi and delivers to a stand-in owner) beside DataLoader::run on the
// same 1,000,000-line file in the calling thread. Both end with the same datasets. The figure is
// the ratio of the two times; the loader thread's fixed 300 ms start wait is printed apart and not
// counted.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/dcolbase.h"
#include "core/tests/coretestsupport.h"
#include "foundation/stringcol.h"
#include "import/dataloader.h"
#include "import/importui.h"
#include "import/ui/loaderdlg.h"
#include "platform/pmdos.h"
#include "platform/pmwin.h"
#include "pmframe/pmwinbase.h"
#include "pmframe/thread.h"
#include "ratioreporter.h"
#include "resources/kalvormsgs.h"

namespace {

constexpr int Lines = 1'000'000;

const std::string& dataPath() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() /
                               ("million_" + std::to_string(::getpid()) + ".asc"))
                                  .string();
        std::ofstream out(p, std::ios::binary);
        char line[96];
        for (int i = 0; i < Lines; ++i) {
            const int n =
                std::snprintf(line, sizeof line, "%d\t%.4f\t%.4f\n", i, i * 0.5, i * 0.25 + 1.0);
            out.write(line, n);
        }
        return p;
    }();
    return path;
}

struct RemoveAtExit {
    ~RemoveAtExit() {
        std::error_code ignored;
        std::filesystem::remove(dataPath(), ignored);
    }
} removeAtExit;

void freeDatasets(Collection& target) {
    for (int i = 0; i < target.count(); ++i) delete target.at(i);
    target.freeAll();
}

// What both runs must end with: two datasets of every line.
bool complete(const Collection& target) {
    return target.count() == 2 && static_cast<const XYBas*>(target.at(0))->count() == Lines &&
           static_cast<const XYBas*>(target.at(1))->count() == Lines;
}

void BM_RunInCallingThread(benchmark::State& state) {
    Stringcol files;
    files.add(dataPath().c_str());
    for (auto _ : state) {
        TempDatacol target;
        std::ostringstream log;
        {
            DataLoader run(files, target, &log, nullptr);
            run.run();
        }
        if (!complete(target)) state.SkipWithError("the run did not read every line");
        freeDatasets(target);
    }
}
BENCHMARK(BM_RunInCallingThread)->Unit(benchmark::kMillisecond)->Iterations(3);

// The owner of the run: it takes the datasets and deletes the dialog on its UM_CHILD_CLOSED.
class Owner : public PmWinBase {
public:
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg == UM_IMPORT_DATASETS) {
            auto* datasets = static_cast<Collection*>(mp1);
            ok = complete(*datasets);
            for (int i = 0; i < datasets->count(); ++i) delete datasets->at(i);
            return MRFROMLONG(1);
        }
        if (msg == UM_CHILD_CLOSED) {
            delete static_cast<LoaderDialog*>(mp1);
            closed = true;
            return nullptr;
        }
        return PmWinBase::windowProc(msg, mp1, mp2);
    }
    bool ok = false;
    bool closed = false;
};

void BM_DataLoaderDialog(benchmark::State& state) {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    registerPmClass(hab, "KvBenchOwner", 0);
    Owner owner;
    setCreatingObject(&owner);
    const HWND ownerWindow = WinCreateWindow(HWND_DESKTOP, "KvBenchOwner", "", 0, 0, 0, 10, 10, 0,
                                             HWND_TOP, 0, nullptr, nullptr);
    setCreatingObject(nullptr);
    const int64_t total = static_cast<int64_t>(std::filesystem::file_size(dataPath()));
    for (auto _ : state) {
        owner.ok = false;
        owner.closed = false;
        const auto begin = std::chrono::steady_clock::now();
        auto* files = new Stringcol();
        files->add(dataPath().c_str());
        auto* dialog = new LoaderDialog(files, ownerWindow, false, total);
        if (!dialog->start()) {
            delete dialog;
            state.SkipWithError("the dialog did not start");
            break;
        }
        QMSG q{};
        while (!owner.closed) {
            if (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
                WinDispatchMsg(hab, &q);
            else
                DosSleep(1);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(elapsed.count() - Thread::StartDelayMs / 1000.0);
        if (!owner.ok) state.SkipWithError("the dialog did not deliver every line");
    }
    WinDestroyWindow(ownerWindow);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
BENCHMARK(BM_DataLoaderDialog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    setenv("KALVOR_HEADLESS", "1", 1);
    ensureCoreStartup();
    dataPath();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double calling = reporter.mean("BM_RunInCallingThread");
    const double dialog = reporter.mean("BM_DataLoaderDialog");
    std::printf("fixed start wait of the loader thread, not counted: %u ms\n",
                static_cast<unsigned>(Thread::StartDelayMs));
    if (calling > 0 && dialog > 0)
        std::printf("Data-Loader (1,000,000 lines) / DataLoader::run in the calling thread: %.2f "
                    "(goal <= 1.2)\n",
                    dialog / calling);
    return 0;
}
