// A fit through the fit dialog's thread (Go, one cycle per handshake, the dialog showing each
// cycle, its log and parameters) beside the same cycles made by calling FitNLR::cycle in a loop:
// a four-parameter model over 10,000 and 100,000 points, on the headless backend. Both make the
// same cycles (the same numbers), so the ratio of the times is the ratio per cycle; the goal is
// 1.2 or less at 10,000 points with the watch window off. The dialog's thread is started before
// the timing (its start waits 300 ms). On Misra1a (14 points, 2 parameters) a cycle costs almost
// nothing, so the difference per cycle is the dialog thread's fixed cost of a cycle. Last, the time
// from Go to the watch window's first repaint: at the first Go (with the thread's start wait) and
// at a Go after Stop.

#include <benchmark/benchmark.h>

#include <chrono>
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
#include "core/tests/nistproblem.h"
#include "core/tests/nistuserpath.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "experiment/fit/fitlist.h"
#include "experiment/fit/fitnlr.h"
#include "experiment/fit/nlrobj.h"
#include "experiment/fitui/fitui.h"
#include "experiment/fitui/fitwindow.h"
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
// The cycles of a Misra1a fit, as the direct loop made them.
int misraCycles = 0;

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
    return d;
}

// An experiment of n copies of the dataset of that many points (0: Misra1a, from the
// certificate's first start), each with the model at its start values; null when Misra1a cannot
// be read.
Experiment* experiment(int points, int n) {
    ensureCoreStartup();
    nist::Problem misra;
    std::string error;
    if (points == 0 && !nist::readProblem("Misra1a", misra, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    auto* e = new Experiment();
    e->name = "/bench/fit.expm";
    // A tight target: the fits go on to their last pass and the failures after it.
    e->epsilon = 1e-14;
    e->maxCycles = 1000;
    for (int i = 0; i < n; ++i) {
        if (points == 0) {
            std::unique_ptr<DataObject> d =
                nist::userDataset(misra, nist::findModel("Misra1a")->text);
            d->currentModel()->isValid(true, nullptr);
            nist::setStart(*d->currentModel(), misra, 1);
            e->insert(d.release());
            continue;
        }
        DataObject* d = dataset(points);
        e->insert(d);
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
        if (!e) {
            state.SkipWithError("no experiment");
            break;
        }
        std::ostringstream log;
        FitList items(e.get(), &log, nullptr);
        FitNLR* fit = items.item(0)->fitState();
        state.ResumeTiming();
        while (!fit->isDone()) fit->cycle();
        cycles = fit->cycles();
    }
    state.counters["cycles"] = cycles;
    if (points == 0) misraCycles = cycles;
}

void throughDialog(benchmark::State& state, int points, bool watch) {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    installFitTools();
    Experiment* e = experiment(points, fitsPerSession + 1);
    if (!e) {
        state.SkipWithError("no experiment");
        return;
    }
    auto w = std::make_unique<ExpWindow>(e, 0);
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

// The watch window's paints, seen by a subclass of its client window over the program's own
// procedure.
struct PaintSpy {
    static inline PFNWP previous = nullptr;
    static inline bool painted = false;
    static MRESULT proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        MRESULT r = previous(hwnd, msg, mp1, mp2);
        if (msg == WM_PAINT) painted = true;
        return r;
    }
    explicit PaintSpy(HWND client) : client_(client) {
        previous = WinSubclassWindow(client_, proc);
    }
    ~PaintSpy() { WinSubclassWindow(client_, previous); }
    HWND client_;
};

// The program's anchor block and message queue for one benchmark's run.
struct MessageQueue {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ~MessageQueue() {
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
};

// A fit dialog on an experiment window of n datasets of 10,000 points, with Watch Fit checked.
struct WatchSession {
    HAB hab;
    std::unique_ptr<ExpWindow> window;
    NLRDlg* dlg = nullptr;

    WatchSession(HAB anchor, int n) : hab(anchor) {
        installFitTools();
        window = std::make_unique<ExpWindow>(experiment(10000, n), 0);
        drain(hab);
        window->onCommand(IDM_EXPERIMENT_NONLINEARREGRESSIONS, 0);
        drain(hab);
        ExpWinRec* record = window->findTool(ExpWindow::KeyFit);
        dlg = record ? static_cast<NLRDlg*>(record->tool()) : nullptr;
        if (!dlg) return;
        WinSendMsg(WinWindowFromID(dlg->window(), DID_NLR_WATCH), BM_CLICK, nullptr, nullptr);
        drain(hab);
    }
    ~WatchSession() {
        if (dlg) {
            if (dlg->state() != NLRDlg::Ready) press(DID_NLR_GO); // Stop
            waitReady();
            press(DID_CANCEL);
        }
        drain(hab);
        window.reset();
        drain(hab);
    }
    void press(USHORT id) { WinSendMsg(dlg->window(), WM_COMMAND, MPFROMSHORT(id), nullptr); }
    void waitReady() {
        serveUntil(hab, [&] { return dlg->state() == NLRDlg::Ready && !dlg->busy(); });
    }
    // Makes item i the dialog's current one.
    void show(int i) {
        Bitlist one(dlg->items().experiment()->count() + 1);
        one.set(i);
        dlg->datasets().selectFlagged(&one);
        dlg->showItem(dlg->items().item(i));
        drain(hab);
    }
    // Presses Go and serves messages until the watch window has repainted; the seconds taken, or a
    // negative number when the repaint came before any cycle of the current item was published.
    double goToRepaint() {
        FitWindow* watch = dlg->watchWindow();
        if (!watch) return -1.0;
        NLRObj* item = dlg->currentItem();
        const int before =
            item->existingFitState() ? item->existingFitState()->publishedCycles() : 0;
        PaintSpy spy(watch->window());
        PaintSpy::painted = false;
        const auto start = std::chrono::steady_clock::now();
        press(DID_NLR_GO);
        serveUntil(hab, [] { return PaintSpy::painted; });
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const FitNLR* fit = item->existingFitState();
        return fit && fit->publishedCycles() > before ? took.count() : -1.0;
    }
};

// The first Go of a new fit dialog (the thread starts and waits 300 ms) to the watch window's
// first repaint.
void firstGoToRepaint(benchmark::State& state) {
    MessageQueue queue;
    for (auto _ : state) {
        WatchSession s(queue.hab, 1);
        if (!s.dlg || !s.dlg->watchWindow()) {
            state.SkipWithError("no fit dialog or watch window");
            break;
        }
        const double seconds = s.goToRepaint();
        if (seconds < 0) {
            state.SkipWithError("the watch window repainted before a cycle");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// A Go after Stop (the thread waits) to the watch window's next repaint; each iteration on a new
// item, started, stopped and left waiting before the timing.
void goAfterStopToRepaint(benchmark::State& state) {
    MessageQueue queue;
    WatchSession s(queue.hab, fitsPerSession);
    if (!s.dlg || !s.dlg->watchWindow()) {
        state.SkipWithError("no fit dialog or watch window");
        return;
    }
    int next = 0;
    for (auto _ : state) {
        if (next >= fitsPerSession) {
            state.SkipWithError("more iterations than datasets");
            break;
        }
        s.show(next++);
        if (s.goToRepaint() < 0) {
            state.SkipWithError("the watch window repainted before a cycle");
            break;
        }
        s.press(DID_NLR_GO); // Stop
        s.waitReady();
        const double seconds = s.goToRepaint();
        if (seconds < 0) {
            state.SkipWithError("the watch window repainted before a cycle");
            break;
        }
        state.SetIterationTime(seconds);
        s.press(DID_NLR_GO); // Stop
        s.waitReady();
    }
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
    benchmark::RegisterBenchmark("BM_CyclesDirectMisra1a", cyclesDirect, 0)
        ->Iterations(fitsPerSession)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_CyclesThroughDialogMisra1a", throughDialog, 0, false)
        ->Iterations(fitsPerSession)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FirstGoToWatchRepaint", firstGoToRepaint)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GoAfterStopToWatchRepaint", goAfterStopToRepaint)
        ->Iterations(fitsPerSession)
        ->UseManualTime()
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
    const double misraDirect = reporter.mean("BM_CyclesDirectMisra1a");
    const double misraDialog = reporter.mean("BM_CyclesThroughDialogMisra1a");
    if (misraDirect > 0 && misraDialog > 0 && misraCycles > 0)
        std::printf("Misra1a: fixed cost of a cycle through the dialog's thread: %.1f microseconds "
                    "(%.2f through the dialog, %.2f directly, per cycle; %d cycles)\n",
                    (misraDialog - misraDirect) / misraCycles, misraDialog / misraCycles,
                    misraDirect / misraCycles, misraCycles);
    const double firstGo = reporter.mean("BM_FirstGoToWatchRepaint");
    if (firstGo > 0)
        std::printf("Go to the first watch-window repaint, first Go (with the thread's 300 ms "
                    "start wait): %.1f ms\n",
                    firstGo);
    const double afterStop = reporter.mean("BM_GoAfterStopToWatchRepaint");
    if (afterStop > 0)
        std::printf("Go to the first watch-window repaint, Go after Stop: %.2f ms\n", afterStop);
    return 0;
}
