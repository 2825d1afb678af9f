// A fit through the fit dialog's thread (Go, one cycle per handshake, the dialog showing each
// cycle, its log and parameters) beside the same cycles made by calling FitNLR::cycle in a loop:
// a four-parameter model over 10,000 and 100,000 points, on the headless backend. Both make the
// same cycles (the same numbers), so the ratio of the times is the ratio per cycle; the goal is
// 1.2 or less at 10,000 points with the watch window off. The dialog's thread is started before
// the timing (its start waits 300 ms).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "bench/ratioreporter.h"
#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "experiment/fit/fitlist.h"
#include "experiment/fit/fitnlr.h"
#include "experiment/fit/nlrobj.h"
#include "experiment/fitui/fitui.h"
#include "experiment/fitui/nlrdlg.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "resources/experimentres.h"
#include "resources/fituires.h"

namespace {

constexpr const char* modelText = "A1*exp(-k1*x) + A2*exp(-k2*x)";
constexpr double trueValues[4] = {3.0, 0.8, 1.5, 0.12};
constexpr double startValues[4] = {2.7, 0.9, 1.7, 0.1};
const char* const names[4] = {"A1", "k1", "A2", "k2"};
// Datasets per experiment: one fit per timed iteration.
constexpr int fitsPerSession = 16;

DataObject* dataset(int points) {
    auto* d = new DataObject();
    d->name = "decay";
    DoubleArray xs(points), ys(points);
    for (int i = 0; i < points; ++i) {
        xs[i] = 20.0 * i / points;
        const double x = xs[i];
        ys[i] = trueValues[0] * std::exp(-trueValues[1] * x) +
                trueValues[2] * std::exp(-trueValues[3] * x) + 1e-3 * std::sin(0.37 * i);
    }
    d->xArray = xs;
    d->yArray = ys;
    d->updateRange();
    d->models.resetWindows();
    return d;
}

// An experiment of n copies of the dataset, each with the model at its start values.
Experiment* experiment(int points, int n) {
    ensureCoreStartup();
    auto* e = new Experiment();
    e->name = "/bench/fit.expm";
    // A tight target: the fits go on to their last pass and the failures after it.
    e->epsilon = 1e-14;
    for (int i = 0; i < n; ++i) e->insert(dataset(points));
    for (int i = 0; i < n; ++i) {
        DataObject* d = e->datasetAt(i);
        d->models.selectOrAdd("Two exponentials", modelText);
        Equation& m = *d->currentModel();
        m.isValid(true, nullptr);
        for (int j = 0; j < 4; ++j) m.findParam(names[j])->value = startValues[j];
    }
    e->selection.setSize(n + 1);
    e->modified = 0;
    return e;
}

// Waits for posted messages, as the program's loop does, until the condition holds.
template <class Done>
void serveUntil(HAB hab, Done done) {
    QMSG q{};
    while (!done() && WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
}

void drain(HAB hab) {
    QMSG q{};
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
}

void cyclesDirect(benchmark::State& state, int points) {
    int cycles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Experiment> e(experiment(points, 1));
        std::ostringstream log;
        FitList items(e.get(), &log, nullptr);
        FitNLR* fit = items.item(0)->fitState();
        state.ResumeTiming();
        while (!fit->isDone()) fit->cycle();
        cycles = fit->cycles();
    }
    state.counters["cycles"] = cycles;
}

void throughDialog(benchmark::State& state, int points, bool watch) {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    installFitTools();
    auto w = std::make_unique<ExpWindow>(experiment(points, fitsPerSession + 1), 0);
    drain(hab);
    w->onCommand(IDM_EXPERIMENT_NONLINEARREGRESSIONS, 0);
    drain(hab);
    ExpWinRec* record = w->findTool(ExpWindow::KeyFit);
    auto* dlg = record ? static_cast<NLRDlg*>(record->tool()) : nullptr;
    if (!dlg) {
        state.SkipWithError("no fit dialog");
        return;
    }
    const HWND h = dlg->window();
    auto fitItem = [&](int i) {
        Bitlist one(fitsPerSession + 1);
        one.set(i);
        dlg->datasets().selectFlagged(&one);
        dlg->showItem(dlg->items().item(i));
        WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_NLR_GO), nullptr);
        serveUntil(hab, [&] { return dlg->state() == NLRDlg::Ready && !dlg->busy(); });
    };
    // The thread is started (and the watch window opened) by a first fit, untimed.
    fitItem(0);
    if (watch) WinSendMsg(WinWindowFromID(h, DID_NLR_WATCH), BM_CLICK, nullptr, nullptr);
    int next = 1, cycles = 0;
    for (auto _ : state) {
        if (next > fitsPerSession) {
            state.SkipWithError("more iterations than datasets");
            break;
        }
        fitItem(next);
        cycles = dlg->items().item(next)->existingFitState()->cycles();
        ++next;
    }
    state.counters["cycles"] = cycles;
    WinSendMsg(h, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
    drain(hab);
    w.reset();
    drain(hab);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace

int main(int argc, char** argv) {
    setenv("KALVOR_HEADLESS", "1", 1);
    // Named by size: the report keeps one time per name.
    for (int points : {10000, 100000}) {
        const std::string n = std::to_string(points);
        benchmark::RegisterBenchmark(("BM_CyclesDirect" + n).c_str(), cyclesDirect, points)
            ->Iterations(fitsPerSession)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_CyclesThroughDialog" + n).c_str(), throughDialog, points,
                                     false)
            ->Iterations(fitsPerSession)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_CyclesThroughDialogWatched10000", throughDialog, 10000, true)
        ->Iterations(fitsPerSession)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* points : {"10000", "100000"}) {
        const double direct = reporter.mean(std::string("BM_CyclesDirect") + points);
        const double dialog = reporter.mean(std::string("BM_CyclesThroughDialog") + points);
        if (direct > 0 && dialog > 0)
            std::printf("%s points: through the dialog's thread / FitNLR::cycle: %.3f%s\n", points,
                        dialog / direct, std::string(points) == "10000" ? " (goal <= 1.2)" : "");
    }
    const double direct = reporter.mean("BM_CyclesDirect10000");
    const double watched = reporter.mean("BM_CyclesThroughDialogWatched10000");
    if (direct > 0 && watched > 0)
        std::printf("10000 points, watch window on / FitNLR::cycle: %.3f\n", watched / direct);
    return 0;
}
