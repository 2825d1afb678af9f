// A model curve over 100,000 points through Equation::evaluateWindow (the model's own parse, x
// read from a dataset with stored x values) beside the same formula compiled as C++.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/xybas.h"
#include "foundation/typedarrays.h"

namespace {

constexpr int pointCount = 100000;

XYData& dataset() {
    static XYData data = [] {
        DoubleArray xs(pointCount);
        DoubleArray ys(pointCount);
        // Slightly uneven x, so that the dataset keeps its x values.
        for (int i = 0; i < pointCount; ++i) xs[i] = i * 1e-4 + (i % 7) * 1e-9;
        XYData d;
        d.setData(&xs, &ys);
        return d;
    }();
    return data;
}

void BM_CompiledModel(benchmark::State& state) {
    const XYData& data = dataset();
    DoubleArray out(pointCount);
    const double a = 2.5, k = 0.37, m = 0.01, b = 0.5;
    for (auto _ : state) {
        for (int i = 0; i < pointCount; ++i) {
            const double x = data.xArray[i];
            out[i] = a * std::exp(-k * x) + m * x + b;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
}

void BM_EquationWindow(benchmark::State& state) {
    Equation model("Bench", "");
    model.dataset = &dataset();
    model.parse("a*exp(-k*x) + m*x + b", nullptr);
    model.findParam("a")->value = 2.5;
    model.findParam("k")->value = 0.37;
    model.findParam("m")->value = 0.01;
    model.findParam("b")->value = 0.5;
    DoubleArray out;
    int first = 0;
    int last = 0;
    for (auto _ : state) {
        if (!model.evaluateWindow(out, first, last)) state.SkipWithError("evaluation failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
}

BENCHMARK(BM_CompiledModel);
BENCHMARK(BM_EquationWindow);

} // namespace

BENCHMARK_MAIN();
