// The undo session's snapshot and undo of a large experiment beside one memcpy of its point
// bytes (goal: ratio below 3), and a transform by expression over a million points beside the
// same formula compiled as C++ on the same arrays (goal: ratio below 2).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratioreporter.h"
#include "core/coreclasses.h"
#include "core/dataobject.h"
#include "core/eqncollection.h"
#include "core/experiment.h"
#include "dataedit/ops/transform.h"
#include "dataedit/ops/undosession.h"
#include "foundation/classregistry.h"
#include "foundation/foundationclasses.h"

namespace {

constexpr int datasetCount = 100;
constexpr int pointsPerDataset = 10000;
constexpr int transformPoints = 1000000;

void startup() {
    static bool done = false;
    if (done) return;
    registerFoundationClasses();
    registerCoreClasses();
    EqnCollection::loadDefaultModel("/nonexistent-kalvor-dir/kalvor");
    done = true;
}

DataObject* makeDataset(int n, double seed) {
    auto* d = new DataObject();
    d->name = "dataset";
    d->xArray = DoubleArray(n);
    d->yArray = DoubleArray(n);
    d->yErrors = DoubleArray(n);
    for (int i = 0; i < n; ++i) {
        d->xArray[i] = 0.001 * i + seed;
        d->yArray[i] = seed + 1.0 / (1.0 + i);
        d->yErrors[i] = 0.01;
    }
    d->updateRange();
    return d;
}

Experiment& largeExperiment() {
    static std::unique_ptr<Experiment> e;
    if (!e) {
        startup();
        e = std::make_unique<Experiment>();
        for (int k = 0; k < datasetCount; ++k) e->insert(makeDataset(pointsPerDataset, k));
    }
    return *e;
}

void BM_MemcpyOfThePoints(benchmark::State& state) {
    const size_t bytes = sizeof(double) * 3 * datasetCount * pointsPerDataset;
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void BM_Snapshot(benchmark::State& state) {
    Experiment& e = largeExperiment();
    for (auto _ : state) {
        auto s = std::make_unique<UndoSession>(e, nullptr);
        benchmark::DoNotOptimize(&s->snapshot());
        // Freeing the copy when the tool closes is not part of taking it.
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}

void BM_UndoEverything(benchmark::State& state) {
    Experiment& e = largeExperiment();
    UndoSession s(e, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(s.undo(true));
}

struct TransformData {
    Experiment e;
    std::unique_ptr<UndoSession> session;
    std::vector<XYBas*> list;
};

TransformData& transformData() {
    static std::unique_ptr<TransformData> t;
    if (!t) {
        startup();
        t = std::make_unique<TransformData>();
        t->e.insert(makeDataset(transformPoints, 1.0));
        t->e.insert(makeDataset(transformPoints, 2.0));
        t->session = std::make_unique<UndoSession>(t->e, nullptr);
        t->list = auxiliaryList(*t->session, {});
    }
    return *t;
}

void BM_TransformExpression(benchmark::State& state) {
    TransformData& t = transformData();
    std::string output;
    int errors = 0;
    for (auto _ : state) {
        const int n = transformDatasets(*t.session, {0}, "y = 0.5*(y + y(1)) - 0.01*x", t.list,
                                        false, nullptr, output, errors);
        if (n != 1) state.SkipWithError("transform failed");
    }
}

void BM_TransformCompiledCpp(benchmark::State& state) {
    TransformData& t = transformData();
    XYBas* d = t.e.dataset(0);
    const XYBas* d1 = t.e.dataset(1);
    DoubleArray out(transformPoints);
    for (auto _ : state) {
        const double* x = d->xArray.data();
        const double* y = d->yArray.data();
        const double* y1 = d1->yArray.data();
        double* o = out.data();
        for (int i = 0; i < transformPoints; ++i) o[i] = 0.5 * (y[i] + y1[i]) - 0.01 * x[i];
        benchmark::DoNotOptimize(o);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_MemcpyOfThePoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoEverything)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformCompiledCpp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformExpression)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    const std::string snapshot = "snapshot of " + std::to_string(datasetCount) + " x " +
                                 std::to_string(pointsPerDataset) + " points / memcpy";
    reporter.printRatio(snapshot.c_str(), "BM_Snapshot", "BM_MemcpyOfThePoints", "< 3");
    reporter.printRatio("undo(everything) / memcpy", "BM_UndoEverything", "BM_MemcpyOfThePoints",
                        "< 3");
    const std::string transform =
        "transform of " + std::to_string(transformPoints) + " points / compiled C++";
    reporter.printRatio(transform.c_str(), "BM_TransformExpression", "BM_TransformCompiledCpp",
                        "< 2");
    return 0;
}
