// The test of even spacing (BaseArray::isRegular) that every dataset's new x and every imported x
// column pass through, over a million x: reads at ordinary x, the same x scaled to 1e-300 (whose
// gaps are tested scaled) and evenly spaced x.
#include <benchmark/benchmark.h>

#include <cmath>

#include "foundation/typedarrays.h"

namespace {

constexpr int Points = 1000000;

DoubleArray xs(double scale, bool even) {
    DoubleArray x(Points);
    for (int i = 0; i < Points; ++i) x[i] = (even ? i : i + 0.3 * std::sin(i)) * scale;
    return x;
}

void BM_IsRegular(benchmark::State& state, double scale, bool even) {
    const DoubleArray x = xs(scale, even);
    for (auto _ : state) {
        double first = 0, step = 0;
        benchmark::DoNotOptimize(x.isRegular(first, step));
        benchmark::DoNotOptimize(step);
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_IsRegular, ordinary, 1.0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_IsRegular, evenly_spaced, 1.0, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_IsRegular, below_1e_154, 1e-300, false)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
