// One frame of a graph window: laying out and drawing a plot with both axes (a linear one and a
// logarithmic one, with minor marks) and five texts, into a 640 by 480 memory surface.

#include <benchmark/benchmark.h>

#include "bench/benchplot.h"
#include "graphics/graph.h"
#include "graphics/plot.h"
#include "graphics/tests/testhost.h"

namespace {

void BM_PlotFrame(benchmark::State& state) {
    TestHost host(640, 480);
    BenchDataGraph graph(&host);
    graph.addPlot();
    graph.setColors(0, 7, false);
    Plot& plot = *graph.currentPlot;
    decorateBenchPlot(plot);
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
