// Every dataset tool's Apply as a user meets it on an experiment window of 100 datasets of 20,000
// points (x stored and not evenly spaced, as imported data are): the tool opened from the Data
// menu (which takes its undo copy), every dataset chosen, the fields typed, Apply pressed, and the
// window settled (its refresh job, the repaint and the draw thread's pass done). Cancel afterwards
// puts the data back (not timed). Each is set beside a plain loop over the same arrays: a copy of
// every x and y array (the undo copy a plain program keeps) and one pass of arithmetic with a
// division into a new y array. Goal: every tool within 5 times the plain loop, and no single
// stretch of the user-interface thread (one message handled) longer than 0.2 s.

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/coreclasses.h"
#include "core/dataobject.h"
#include "core/eqncollection.h"
#include "core/experiment.h"
#include "dataedit/datatools.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "foundation/classregistry.h"
#include "foundation/foundationclasses.h"
#include "graphics/graphicsclasses.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmlist.h"
#include "platform/pmwin.h"
#include "resources/dataedit-combineres.h"
#include "resources/dataedit-transformres.h"
#include "resources/dataedit.h"
#include "resources/experimentres.h"

namespace {

constexpr int kDatasets = 100;
constexpr int kPoints = 20000;

using Clock = std::chrono::steady_clock;

HAB application() {
    static HAB hab = [] {
        setenv("KALVOR_HEADLESS", "1", 1);
        const HAB h = WinInitialize(0);
        WinCreateMsgQueue(h, 0);
        kvwin::headlessDriver()->setDesktopSize(SIZEL{1280, 1024});
        registerFoundationClasses();
        registerCoreClasses();
        EqnCollection::loadDefaultModel("/nonexistent-kalvor-dir/kalvor");
        installDataTools();
        return h;
    }();
    return hab;
}

// The longest stretch of the user-interface thread on one message (or one sent command) since
// the last reset, in seconds: busy (the thread's processor time) and as the clock saw it (on a
// loaded machine the clock also counts the time other programs took the processor).
struct Stretch {
    double busy = 0;
    double wall = 0;
};

Stretch& longestStretch() {
    static Stretch longest;
    return longest;
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <class F>
void onUiThread(F&& f) {
    const auto start = Clock::now();
    const double busyStart = threadSeconds();
    f();
    Stretch& s = longestStretch();
    s.busy = std::max(s.busy, threadSeconds() - busyStart);
    s.wall = std::max(s.wall, std::chrono::duration<double>(Clock::now() - start).count());
}

// Handles every waiting message; the number handled.
int pumpWaiting() {
    QMSG q{};
    int n = 0;
    while (WinPeekMsg(application(), &q, 0, 0, 0, PM_REMOVE)) {
        onUiThread([&] { WinDispatchMsg(application(), &q); });
        ++n;
    }
    return n;
}

bool pumpUntil(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(600);
    QMSG q{};
    while (!done()) {
        if (Clock::now() > end) return false;
        if (WinPeekMsg(application(), &q, 0, 0, 0, PM_REMOVE))
            onUiThread([&] { WinDispatchMsg(application(), &q); });
        else
            DosSleep(1);
    }
    return true;
}

// No job left in the window and nothing waiting in the queue.
bool settle(ExpWindow& w) {
    for (int round = 0; round < 1000; ++round) {
        if (!pumpUntil([&] { return w.threads().count() == 0; })) return false;
        if (pumpWaiting() == 0 && w.threads().count() == 0) return true;
    }
    return false;
}

// One step of the user's on the user-interface thread, then what it posted.
template <class F>
void userStep(F&& f) {
    onUiThread(std::forward<F>(f));
    pumpWaiting();
}

void send(HWND dialog, USHORT id) {
    userStep([&] { WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(id), nullptr); });
}

void type(HWND dialog, ULONG id, const char* text) {
    userStep([&] { WinSetWindowText(WinWindowFromID(dialog, id), text); });
}

void click(HWND dialog, ULONG id) {
    userStep([&] { WinSendMsg(WinWindowFromID(dialog, id), BM_CLICK, nullptr, nullptr); });
}

void choose(HWND dialog, ULONG listId, int line) {
    userStep([&] {
        WinSendMsg(WinWindowFromID(dialog, listId), LM_SELECTITEM, MPFROMSHORT(line),
                   MPFROMSHORT(TRUE));
    });
}

// A decay with noise; x stored, with a jitter that keeps it from being evenly spaced.
DataObject* dataset(int k) {
    auto* d = new DataObject();
    d->name = ("d" + std::to_string(k)).c_str();
    DoubleArray xs(kPoints), ys(kPoints);
    uint32_t seed = 977u * static_cast<uint32_t>(k) + 1u;
    for (int i = 0; i < kPoints; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
        xs[i] = 0.05 * i + 0.001 * (noise + 0.5);
        ys[i] = (1.0 + 0.01 * k) * std::exp(-xs[i] / 300.0) + 0.02 * noise + 0.5;
    }
    d->xArray = xs;
    d->yArray = ys;
    d->updateRange();
    return d;
}

// The window every tool works on (made once: the tools' Cancel puts the data back).
ExpWindow& window() {
    static std::unique_ptr<ExpWindow> w;
    if (!w) {
        application();
        auto* e = new Experiment();
        e->name = "/bench/large.expm";
        for (int k = 0; k < kDatasets; ++k) e->insert(dataset(k));
        e->selection.setSize(e->count() + 1);
        e->modified = 0;
        w = std::make_unique<ExpWindow>(e, 0);
        settle(*w);
    }
    return *w;
}

HWND openTool(ExpWindow& w, USHORT command, int key) {
    userStep([&] { w.onCommand(command, 0); });
    ExpWinRec* record = w.findTool(key);
    return record && record->tool() ? record->tool()->window() : NULLHANDLE;
}

void closeTool(ExpWindow& w, HWND dialog, int key) {
    send(dialog, DID_CANCEL);
    pumpUntil([&] { return !w.findTool(key); });
    settle(w);
}

std::map<std::string, Stretch>& longestOf() {
    static std::map<std::string, Stretch> m;
    return m;
}

// A tool as the benchmark drives it: its Data menu command, its key among the window's tools,
// and the user's steps once it is open.
struct ToolCase {
    const char* name;
    USHORT command;
    int key;
    std::function<void(HWND)> steps;
};

// One tool's run: open, the user's steps, settle; then Cancel (not timed).
void toolRun(benchmark::State& state, const ToolCase& tool) {
    ExpWindow& w = window();
    const int before = w.experiment()->count();
    for (auto _ : state) {
        longestStretch() = Stretch{};
        const HWND h = openTool(w, tool.command, tool.key);
        if (!h) {
            state.SkipWithError("the tool did not open");
            break;
        }
        tool.steps(h);
        settle(w);
        state.PauseTiming();
        if (!w.experiment()->modified) state.SkipWithError("the tool changed nothing");
        Stretch& longest = longestOf()[tool.name];
        longest.busy = std::max(longest.busy, longestStretch().busy);
        longest.wall = std::max(longest.wall, longestStretch().wall);
        closeTool(w, h, tool.key);
        if (w.experiment()->count() != before) state.SkipWithError("Cancel did not restore");
        state.ResumeTiming();
    }
    state.counters["busy_ms"] = longestOf()[tool.name].busy * 1000;
    state.counters["wall_ms"] = longestOf()[tool.name].wall * 1000;
}

const std::vector<ToolCase>& toolCases() {
    static const std::vector<ToolCase> cases = {
        {"BM_Normalize", IDM_DATA_NORMALIZE, ExpWindow::KeyNormalize,
         [](HWND h) {
             send(h, DID_UD_ALL);
             send(h, DID_NM_CALCULATE);
             send(h, DID_UD_APPLY);
         }},
        {"BM_Shift", IDM_DATA_SHIFT, ExpWindow::KeyShift,
         [](HWND h) {
             send(h, DID_UD_ALL);
             type(h, DID_SH_Y0, "1");
             send(h, DID_UD_APPLY);
         }},
        {"BM_LevelTrim", IDM_DATA_LEVELTRIM, ExpWindow::KeyLevelTrim,
         [](HWND h) {
             send(h, DID_UD_ALL);
             type(h, DID_LT_XSTART, "100");
             type(h, DID_LT_XSTOP, "200");
             send(h, DID_LT_TRIM);
         }},
        {"BM_SumAverage", IDM_DATA_AVERAGESUM, ExpWindow::KeyAverageSum,
         [](HWND h) {
             send(h, DID_UD_ALL);
             click(h, DID_AS_NEW);
             // Kept: the combined datasets stay.
             if (WinSendMsg(WinWindowFromID(h, DID_AS_DELETE), BM_QUERYCHECK, nullptr, nullptr))
                 click(h, DID_AS_DELETE);
             type(h, DID_AS_NAME, "average");
             send(h, DID_UD_APPLY);
         }},
        {"BM_Transform", IDM_DATA_TRANSFORMS, ExpWindow::KeyTransform,
         [](HWND h) {
             for (int i = 0; i < kDatasets; ++i) choose(h, DID_TF_SOURCES, i);
             type(h, DID_TF_EXPRESSION, "y = y/(1 + 0.001*x)");
             send(h, DID_TF_PARSE);
             send(h, DID_UD_APPLY);
         }},
        {"BM_Constrain", IDM_DATA_CONSTRAIN, ExpWindow::KeyConstrain,
         [](HWND h) {
             send(h, DID_UD_ALL);
             type(h, DID_CN_XMIN, "50");
             type(h, DID_CN_XMAX, "900");
             type(h, DID_CN_YMIN, "-10");
             type(h, DID_CN_YMAX, "10");
             send(h, DID_UD_APPLY);
         }},
        {"BM_Cull", IDM_DATA_CULL, ExpWindow::KeyCull,
         [](HWND h) {
             send(h, DID_UD_ALL);
             WinSendMsg(WinWindowFromID(h, DID_CU_FACTOR), SPBM_SETCURRENTVALUE, MPFROMLONG(2),
                        nullptr);
             send(h, DID_UD_APPLY);
         }},
        // The error bar tool assigns to one target at a time: each of the 100 chosen in turn.
        {"BM_ErrorBars", IDM_DATA_ASSIGNERRORS, ExpWindow::KeyErrorBars,
         [](HWND h) {
             type(h, DID_EB_EXPRESSION, "0.05*y");
             for (int i = 0; i < kDatasets; ++i) {
                 choose(h, DID_EB_TARGETS, i);
                 send(h, DID_EB_USEEXPR);
             }
         }},
    };
    return cases;
}

// The floor: the undo copy of every x and y array, and one pass of arithmetic with a division
// (a normalisation about the minimum) into a new y array; plain vectors, copied and filled once.
void BM_PlainLoop(benchmark::State& state) {
    const Experiment& e = *window().experiment();
    std::vector<std::vector<double>> copies;
    copies.reserve(3 * kDatasets);
    auto pass = [&] {
        for (int k = 0; k < e.count(); ++k) {
            const XYBas& d = *e.dataset(k);
            const int n = d.count();
            const double* x = d.xArray.data();
            const double* y = d.yArray.data();
            copies.emplace_back(x, x + n);
            copies.emplace_back(y, y + n);
            double low = y[0], sum = 0;
            for (int i = 0; i < n; ++i) low = std::min(low, y[i]), sum += y[i];
            const double r = (sum - n * low) / (1.0 + 0.01 * k);
            std::vector<double>& out = copies.emplace_back();
            out.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) out.push_back(low + (y[i] - low) / r);
        }
        benchmark::DoNotOptimize(copies.data());
    };
    // Once untimed, so that the timed passes find the memory as the tools find theirs (freed by
    // the pass before, not fresh from the system).
    pass();
    copies.clear();
    for (auto _ : state) {
        pass();
        state.PauseTiming();
        copies.clear();
        state.ResumeTiming();
    }
}

// The same loop into arrays allocated and touched beforehand: the arithmetic and copying alone,
// without the memory a copy takes from the system (shown beside the floor, not the goal's anchor).
void BM_PlainLoopNoAllocation(benchmark::State& state) {
    const Experiment& e = *window().experiment();
    std::vector<std::vector<double>> copies(3 * static_cast<size_t>(e.count()),
                                            std::vector<double>(kPoints));
    for (auto _ : state) {
        for (int k = 0; k < e.count(); ++k) {
            const XYBas& d = *e.dataset(k);
            const int n = std::min(d.count(), kPoints);
            const double* y = d.yArray.data();
            std::copy(d.xArray.data(), d.xArray.data() + n, copies[3 * k].data());
            std::copy(y, y + n, copies[3 * k + 1].data());
            double low = y[0], sum = 0;
            for (int i = 0; i < n; ++i) low = std::min(low, y[i]), sum += y[i];
            const double r = (sum - n * low) / (1.0 + 0.01 * k);
            double* out = copies[3 * k + 2].data();
            for (int i = 0; i < n; ++i) out[i] = low + (y[i] - low) / r;
        }
        benchmark::DoNotOptimize(copies.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainLoopNoAllocation)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // The tools after the two floors, in the table's order.
    for (const ToolCase& tool : toolCases())
        benchmark::RegisterBenchmark(tool.name,
                                     [&tool](benchmark::State& state) { toolRun(state, tool); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    for (const ToolCase& entry : toolCases()) {
        const char* tool = entry.name;
        const std::string label = std::string(tool + 3) + " / plain loop";
        reporter.printRatio(label.c_str(), tool, "BM_PlainLoop", "<= 5");
        const std::string bare = std::string(tool + 3) + " / plain loop without allocation";
        reporter.printRatio(bare.c_str(), tool, "BM_PlainLoopNoAllocation");
        auto it = longestOf().find(tool);
        if (it != longestOf().end())
            std::printf("%s: longest user-interface stretch %.0f ms busy (goal <= 200 ms), %.0f ms "
                        "by the clock\n",
                        tool + 3, it->second.busy * 1000, it->second.wall * 1000);
    }
    return 0;
}
