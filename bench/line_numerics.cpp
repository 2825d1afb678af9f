// The straight line, mean and SD of a dataset of a million points (stored x), and a plate well's
// statistics of such a dataset on the well's one-pass path and on its general path (a model text
// that sends it through the dataset's own numerics), beside a plain loop over the same arrays
// computing the line's sums and residuals. The ratios to the plain loop are printed after the runs
// (pin the program to one CPU with taskset for stable figures).
#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/dataobject.h"
#include "core/equation.h"
#include "plate/wellstatistics.h"
#include "shell/shellclasses.h"
#include "shell/templateplate.h"

namespace {

constexpr int Points = 1000000;

struct Data {
    std::vector<double> xs, ys;
    std::unique_ptr<XYData> plain;
    std::unique_ptr<DataObject> windowed; // a model text: the well's general path
};

const Data& data() {
    static const Data d = [] {
        Data out;
        out.xs.resize(Points);
        out.ys.resize(Points);
        for (int i = 0; i < Points; ++i) {
            const auto k = static_cast<std::size_t>(i);
            out.xs[k] = i + 0.3 * std::sin(i);
            out.ys[k] = 2.0 + 0.5 * out.xs[k] + std::sin(3.0 * i);
        }
        const DoubleArray xa(Points, out.xs.data()), ya(Points, out.ys.data());
        out.plain = std::make_unique<XYData>();
        out.plain->xArray = xa;
        out.plain->yArray = ya;
        out.windowed = std::make_unique<DataObject>();
        out.windowed->xArray = xa;
        out.windowed->yArray = ya;
        out.windowed->currentModel()->text = "y = a*x";
        out.windowed->currentModel()->xFrom = -1.0;
        out.windowed->currentModel()->xTo = 2.0 * Points;
        return out;
    }();
    return d;
}

void BM_PlainLineLoop(benchmark::State& state) {
    const Data& d = data();
    const double* x = d.xs.data();
    const double* y = d.ys.data();
    for (auto _ : state) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int i = 0; i < Points; ++i) {
            n += 1;
            sx += x[i];
            sy += y[i];
            sxx += x[i] * x[i];
            sxy += x[i] * y[i];
        }
        const double det = n * sxx - sx * sx;
        const double slope = (n * sxy - sx * sy) / det;
        const double intercept = (sxx * sy - sx * sxy) / det;
        double ss = 0;
        for (int i = 0; i < Points; ++i) {
            const double r = slope * x[i] + intercept - y[i];
            ss += r * r;
        }
        const double s2 = ss / (n - 2);
        benchmark::DoNotOptimize(std::sqrt(n * s2 / det) + std::sqrt(sxx * s2 / det));
    }
}

void BM_LinearRegression(benchmark::State& state) {
    const XYData& d = *data().plain;
    for (auto _ : state) {
        double slope, intercept, sdSlope, sdIntercept;
        d.linearRegression(0, Points - 1, slope, intercept, sdSlope, sdIntercept, false);
        benchmark::DoNotOptimize(slope + intercept + sdSlope + sdIntercept);
    }
}

void BM_MeanAndSD(benchmark::State& state) {
    const XYData& d = *data().plain;
    for (auto _ : state) {
        double mean, sd;
        d.meanAndSD(mean, sd, false);
        benchmark::DoNotOptimize(mean + sd);
    }
}

void BM_WellStatisticsOnePass(benchmark::State& state) {
    const XYData& d = *data().plain;
    for (auto _ : state) {
        PlateWell w;
        computeWellStatistics(&d, 0.0, 2.0 * Points, w);
        benchmark::DoNotOptimize(w.slope + w.sdY);
    }
}

void BM_WellStatisticsGeneral(benchmark::State& state) {
    const DataObject& d = *data().windowed;
    for (auto _ : state) {
        PlateWell w;
        computeWellStatistics(&d, 0.0, 2.0 * Points, w);
        benchmark::DoNotOptimize(w.slope + w.sdY);
    }
}

BENCHMARK(BM_PlainLineLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LinearRegression)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MeanAndSD)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WellStatisticsOnePass)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WellStatisticsGeneral)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    registerShellClasses();
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    reporter.printRatio("linearRegression over 1e6 points / plain loop of the same sums",
                        "BM_LinearRegression", "BM_PlainLineLoop");
    reporter.printRatio("well statistics, one-pass path / plain loop", "BM_WellStatisticsOnePass",
                        "BM_PlainLineLoop");
    reporter.printRatio("well statistics, general path / plain loop", "BM_WellStatisticsGeneral",
                        "BM_PlainLineLoop");
    return 0;
}
