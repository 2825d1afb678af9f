// Statistics, a straight line and a loop of isValid over an experiment dataset whose model has
// the window nobody narrowed (the window not set), the users of the window that run per click
// and per paint: mean and SD of a million points, the line through the window's points found
// by firstIndex and lastIndex of the window, and isValid asked of each of 20,000 points. The
// plain loop over the same y values is the floor; the ratios to it are printed after the runs,
// with that of a loop writing an array's elements to the same loop through a pointer
// (pin the program to one CPU with taskset, and run it alternated with the older build to compare).
#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"

#include <cmath>
#include <memory>

#include "core/dataobject.h"
#include "core/equation.h"
#include "shell/shellclasses.h"

namespace {

constexpr int Points = 1000000;
constexpr int LoopPoints = 20000;

// x in order, y a line with a ripple; the current model's window set as it is on import.
std::unique_ptr<DataObject> dataset(int n) {
    auto d = std::make_unique<DataObject>();
    d->xArray.setSize(n);
    d->yArray.setSize(n);
    for (int i = 0; i < n; ++i) {
        d->xArray[i] = i + 0.3 * std::sin(i);
        d->yArray[i] = 2.0 + 0.5 * d->xArray[i] + std::sin(3.0 * i);
    }
    d->updateRange();
    // A model with a text: without one nothing confines the points. Its window is not set.
    d->models.selectOrAdd("Linear Regression", "m*x + b");
    d->currentModel()->xFrom = d->currentModel()->xTo = 0.0f;
    return d;
}

const DataObject& large() {
    static const std::unique_ptr<DataObject> d = dataset(Points);
    return *d;
}

const DataObject& small() {
    static const std::unique_ptr<DataObject> d = dataset(LoopPoints);
    return *d;
}

void BM_PlainMeanLoop(benchmark::State& state) {
    const double* y = large().yArray.data();
    for (auto _ : state) {
        double s = 0, ss = 0;
        for (int i = 0; i < Points; ++i) {
            s += y[i];
            ss += y[i] * y[i];
        }
        benchmark::DoNotOptimize(s + ss);
    }
}

void BM_MeanAndSDUntouchedWindow(benchmark::State& state) {
    const DataObject& d = large();
    for (auto _ : state) {
        double mean = 0, sd = 0;
        d.meanAndSD(mean, sd, false);
        benchmark::DoNotOptimize(mean + sd);
    }
}

void BM_LineOverUntouchedWindow(benchmark::State& state) {
    const DataObject& d = large();
    for (auto _ : state) {
        double slope, intercept, sdSlope, sdIntercept;
        d.linearRegression(d.firstIndex(RANGE_MODEL_WINDOW), d.lastIndex(RANGE_MODEL_WINDOW), slope,
                           intercept, sdSlope, sdIntercept, false);
        benchmark::DoNotOptimize(slope + intercept + sdSlope + sdIntercept);
    }
}

// A loop writing every x of a dataset of 100,000 points through the array's operator[], and the
// same loop through a plain pointer, its floor: an array's element access costs nothing beyond
// the pointer's.
constexpr int WritePoints = 100000;

void BM_WriteXArrayLoop(benchmark::State& state) {
    DataObject d;
    d.xArray.setSize(WritePoints);
    d.xArray.fill(1.0);
    for (auto _ : state) {
        for (int i = 0; i < WritePoints; ++i) d.xArray[i] = d.xArray[i] * 0.5 + i;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(d.xArray[WritePoints / 2]);
}

void BM_WritePlainLoop(benchmark::State& state) {
    std::unique_ptr<double[]> xs(new double[WritePoints]);
    for (int i = 0; i < WritePoints; ++i) xs[i] = 1.0;
    double* x = xs.get();
    benchmark::DoNotOptimize(x);
    for (auto _ : state) {
        for (int i = 0; i < WritePoints; ++i) x[i] = x[i] * 0.5 + i;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(x[WritePoints / 2]);
}

void BM_IsValidLoop20000(benchmark::State& state) {
    const DataObject& d = small();
    for (auto _ : state) {
        int valid = 0;
        for (int i = 0; i < LoopPoints; ++i) valid += d.isValid(i) ? 1 : 0;
        benchmark::DoNotOptimize(valid);
    }
}

BENCHMARK(BM_PlainMeanLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MeanAndSDUntouchedWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LineOverUntouchedWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_IsValidLoop20000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_WriteXArrayLoop)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_WritePlainLoop)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv) {
    registerShellClasses();
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    reporter.printRatio("meanAndSD over 1e6 points, untouched window / plain loop",
                        "BM_MeanAndSDUntouchedWindow", "BM_PlainMeanLoop");
    reporter.printRatio("line over 1e6 points, untouched window / plain loop",
                        "BM_LineOverUntouchedWindow", "BM_PlainMeanLoop");
    reporter.printRatio("writing 1e5 x through operator[] / through a pointer",
                        "BM_WriteXArrayLoop", "BM_WritePlainLoop");
    return 0;
}
