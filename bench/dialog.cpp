// Loading and showing the largest dialog template of the test resource script (every kind of
// control), headless: template lookup, item creation, WM_INITDLG, the first paint, and destruction.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/pmdlg.h"
#include "platform/resource.h"
#include "platform/tests/data/testres.h"

namespace {

void ensureLayer() {
    static const bool ready = [] {
        setenv("KALVOR_HEADLESS", "1", 1);
        HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        return true;
    }();
    (void)ready;
}

// Handles everything waiting (paint included) without blocking.
void pump() {
    QMSG q{};
    while (WinPeekMsg(0, &q, 0, 0, WM_TIMER - 1, PM_REMOVE) ||
           WinPeekMsg(0, &q, 0, WM_TIMER + 1, 0xFFFFFFFF, PM_REMOVE))
        WinDispatchMsg(0, &q);
}

void BM_LoadAndShowLargestDialog(benchmark::State& state) {
    ensureLayer();
    size_t items = 0;
    for (auto _ : state) {
        HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, WinDefDlgProc, 0, DLG_ALL, nullptr);
        WinShowWindow(dlg, TRUE);
        WinUpdateWindow(dlg);
        pump();
        benchmark::DoNotOptimize(dlg);
        WinDestroyWindow(dlg);
        pump();
    }
    if (const ResDlgTemplate* t = resFindDialog(0, DLG_ALL)) items = t->items.size();
    state.counters["template_items"] = static_cast<double>(items);
}
BENCHMARK(BM_LoadAndShowLargestDialog)->Unit(benchmark::kMicrosecond);

void BM_LoadOnly(benchmark::State& state) {
    ensureLayer();
    for (auto _ : state) {
        HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, WinDefDlgProc, 0, DLG_ALL, nullptr);
        benchmark::DoNotOptimize(dlg);
        WinDestroyWindow(dlg);
        pump();
    }
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
