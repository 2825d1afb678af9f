// One repaint of a graph window on the headless backend: the window's own work around the plot
// (colour table and fonts into the paint space, the background, every graph's layout, drawing and
// end of drawing), with both axes, the titles and two free texts.

#include <benchmark/benchmark.h>

#include "bench/benchplot.h"

#include <cstdlib>

#include "graphics/graph.h"
#include "graphics/graphwindow.h"
#include "graphics/plot.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"

namespace {

class BenchWindow : public GraphWindow {
public:
    BenchWindow() : GraphWindow("Bench") {}
    Graph* newGraph() override { return new BenchDataGraph(&host()); }
    MRESULT onPaint() override {
        ++paints;
        return GraphWindow::onPaint();
    }
    long paints = 0;
};

void pump(HAB hab) {
    QMSG q{};
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
}

void BM_GraphWindowRepaint(benchmark::State& state) {
    setenv("KALVOR_HEADLESS", "1", 1);
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    {
        BenchWindow window;
        if (!window.create(FCF_TITLEBAR, 0)) {
            state.SkipWithError("no window");
            return;
        }
        pump(hab);
        WinSetWindowPos(window.frame(), 0, 0, 0, 660, 520, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        Plot& plot = *window.currentPlot();
        decorateBenchPlot(plot);
        pump(hab);
        window.paints = 0;
        for (auto _ : state) {
            window.invalidate();
            WinUpdateWindow(window.window());
        }
        state.counters["paints"] = static_cast<double>(window.paints);
    }
    pump(hab);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
BENCHMARK(BM_GraphWindowRepaint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
