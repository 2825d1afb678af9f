// The test of even spacing (BaseArray::isRegular) that every dataset's new x and every imported x
// column pass through, over a million x: reads at ordinary x, the same x scaled to 1e-300 (whose
// gaps are tested scaled) and evenly spaced x; each beside its floor, one pass that sums the gaps
// and their squares, whose ratio is printed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/ratioreporter.h"
#include "foundation/typedarrays.h"

namespace {

constexpr int Points = 1000000;

struct Case {
    const char* name;
    double scale;
    bool even;
};
const Case Cases[] = {
    {"ordinary", 1.0, false}, {"evenly_spaced", 1.0, true}, {"below_1e_154", 1e-300, false}};

DoubleArray xs(double scale, bool even) {
    DoubleArray x(Points);
    for (int i = 0; i < Points; ++i) x[i] = (even ? i : i + 0.3 * std::sin(i)) * scale;
    return x;
}

void isRegular(benchmark::State& state, const Case& c) {
    const DoubleArray x = xs(c.scale, c.even);
    for (auto _ : state) {
        double first = 0, step = 0;
        benchmark::DoNotOptimize(x.isRegular(first, step));
        benchmark::DoNotOptimize(step);
    }
}

void gapSums(benchmark::State& state, const Case& c) {
    const DoubleArray x = xs(c.scale, c.even);
    const double* v = x.data();
    for (auto _ : state) {
        double sum = 0, squares = 0;
        for (int i = 1; i < Points; ++i) {
            const double gap = v[i] - v[i - 1];
            sum += gap;
            squares += gap * gap;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(squares);
    }
}

} // namespace

int main(int argc, char** argv) {
    for (const Case& c : Cases) {
        benchmark::RegisterBenchmark((std::string("IsRegular/") + c.name).c_str(),
                                     [&c](benchmark::State& s) { isRegular(s, c); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("GapSums/") + c.name).c_str(),
                                     [&c](benchmark::State& s) { gapSums(s, c); })
            ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    for (const Case& c : Cases) {
        const std::string label = std::string("isRegular / one pass over the gaps, ") + c.name;
        reporter.printRatio(label.c_str(), std::string("IsRegular/") + c.name,
                            std::string("GapSums/") + c.name);
    }
    return 0;
}
