// One repaint of a graph window on the headless backend: the window's own work around the plot
// (colour table and fonts into the paint space, the background, every graph's layout, drawing and
// end of drawing), with both axes, the titles and two free texts.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "graphics/graph.h"
#include "graphics/graphwindow.h"
#include "graphics/plot.h"
#include "platform/pmframe.h"
#include "platform/pmwin.h"

namespace {

class DataPlot : public Plot {
public:
    bool dataRange(double& xLo, double& xHi, double& yLo, double& yHi) override {
        xLo = 0, xHi = 60, yLo = 2, yHi = 800;
        return true;
    }
};

class DataGraph : public Graph {
public:
    using Graph::Graph;
    Plot* newPlot() override { return new DataPlot(); }
};

class BenchWindow : public GraphWindow {
public:
    BenchWindow() : GraphWindow("Bench") {}
    Graph* newGraph() override { return new DataGraph(&host()); }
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
        plot.setTitle("Absorbance against time");
        plot.xAxis->setTitle("Time (s)");
        plot.yAxis->setTitle("Absorbance");
        plot.xAxis->flags |= Axis::MinorOnAxis;
        plot.yAxis->flags |= Axis::Logarithmic | Axis::MinorOnAxis;
        for (int i = 0; i < 2; ++i) {
            auto* note = new GrText("k = 0.25 per s", 15.0f * i, 0);
            note->lineAt(1)->setText("second line");
            plot.add(note);
            note->dragBy(Point(300 + 40 * i, 200 + 50 * i));
        }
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
