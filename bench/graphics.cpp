// One frame of a graph window: laying out and drawing a plot with both axes (a linear one and a
// logarithmic one, with minor marks) and five texts, into a 640 by 480 memory surface.

#include <benchmark/benchmark.h>

#include "graphics/graph.h"
#include "graphics/plot.h"
#include "graphics/tests/testhost.h"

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

void BM_PlotFrame(benchmark::State& state) {
    TestHost host(640, 480);
    DataGraph graph(&host);
    graph.addPlot();
    graph.setColors(0, 7, false);
    Plot& plot = *graph.currentPlot;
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
    for (auto _ : state) {
        graph.GrRect::assign(GrRect::fromCorners(0, 0, 640, 480));
        host.surface.fill(0xFFFFFF);
        graph.layout();
        graph.draw(host.surface.hps());
        graph.endDraw(host.surface.hps());
    }
}
BENCHMARK(BM_PlotFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
