// The fit dialog's Marquardt cycle (FitNLR::cycle: one solver step with its log line and the
// numbers it publishes for the dialog) beside the bare solver step it wraps (NLRBase::step called
// in a loop), for a four-parameter model typed as text over 10,000 points; and the fixed cost of
// one cycle on a small problem, Misra1a (14 points, 2 parameters), in microseconds. The program
// prints the ratio of the cycle to the bare step (the cycle's own overhead; goal close to 1).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "bench/ratioreporter.h"
#include "core/dataobject.h"
#include "core/eqnnlr.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/coretestsupport.h"
#include "core/tests/nistproblem.h"
#include "core/tests/nistuserpath.h"
#include "experiment/fit/fitnlr.h"

namespace {

constexpr int pointCount = 10000;
constexpr const char* modelText = "A1*exp(-k1*x) + A2*exp(-k2*x)";
constexpr const char* names[4] = {"A1", "k1", "A2", "k2"};
constexpr double trueValues[4] = {3.0, 0.8, 1.5, 0.12};
// Far enough from the curve that a fit takes many cycles.
constexpr double startValues[4] = {1.0, 2.0, 4.0, 0.02};

// A log that formats its lines and keeps none.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};
NullBuffer nullBuffer;
std::ostream nullLog(&nullBuffer);

std::unique_ptr<DataObject> exponentials() {
    ensureCoreStartup();
    auto d = std::make_unique<DataObject>();
    d->xArray.setSize(pointCount);
    d->yArray.setSize(pointCount);
    for (int i = 0; i < pointCount; ++i) {
        const double x = 20.0 * i / pointCount;
        d->xArray[i] = x;
        d->yArray[i] = trueValues[0] * std::exp(-trueValues[1] * x) +
                       trueValues[2] * std::exp(-trueValues[3] * x) + 1e-3 * std::sin(0.37 * i);
    }
    d->updateRange();
    d->models.selectOrAdd("Two exponentials", modelText);
    return d;
}

void resetStart(Equation& model) {
    for (int j = 0; j < 4; ++j) model.findParam(names[j])->value = startValues[j];
}

// Cycles of fit states made from the start values, a new one whenever the last is done.
void BM_FitNLRCycle(benchmark::State& state) {
    std::unique_ptr<DataObject> d = exponentials();
    Equation& model = *d->currentModel();
    if (!model.isValid(true, nullptr)) state.SkipWithError("the model does not parse");
    std::atomic<double> epsilon{1e-300};
    std::unique_ptr<FitNLR> fit;
    for (auto _ : state) {
        if (!fit || fit->isDone()) {
            state.PauseTiming();
            resetStart(model);
            fit = std::make_unique<FitNLR>(&model, 0.95, &epsilon, 1 << 30, &nullLog);
            fit->cycle(); // the priming start is not a steady cycle
            state.ResumeTiming();
        }
        fit->cycle();
    }
}

// The same steps, bare: NLRBase::step in a loop.
void BM_SolverStep(benchmark::State& state) {
    std::unique_ptr<DataObject> d = exponentials();
    Equation& model = *d->currentModel();
    if (!model.isValid(true, nullptr)) state.SkipWithError("the model does not parse");
    std::unique_ptr<EqnNLR> fit;
    double chiSquare = 0.0;
    int failures = 0;
    for (auto _ : state) {
        if (!fit || failures >= NLRBase::MaxFailures) {
            state.PauseTiming();
            resetStart(model);
            fit = std::make_unique<EqnNLR>(&model, 0.95);
            fit->step(chiSquare);
            failures = 0;
            state.ResumeTiming();
        }
        failures = fit->step(chiSquare) ? 0 : failures + 1;
    }
}

void BM_FitNLRCycleMisra1a(benchmark::State& state) {
    ensureCoreStartup();
    nist::Problem problem;
    std::string error;
    if (!nist::readProblem("Misra1a", problem, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<DataObject> d = nist::userDataset(problem, nist::findModel("Misra1a")->text);
    Equation& model = *d->currentModel();
    if (!model.isValid(false, nullptr)) state.SkipWithError("the model does not parse");
    std::atomic<double> epsilon{1e-300};
    std::unique_ptr<FitNLR> fit;
    for (auto _ : state) {
        if (!fit || fit->isDone()) {
            state.PauseTiming();
            nist::setStart(model, problem, 1);
            fit = std::make_unique<FitNLR>(&model, 0.95, &epsilon, 1 << 30, &nullLog);
            fit->cycle();
            state.ResumeTiming();
        }
        fit->cycle();
    }
}

BENCHMARK(BM_FitNLRCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolverStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitNLRCycleMisra1a)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    const double cycle = reporter.mean("BM_FitNLRCycle");
    const double step = reporter.mean("BM_SolverStep");
    if (cycle > 0 && step > 0)
        std::printf("FitNLR::cycle over %d points: %.3f ms; / bare solver step: %.3f\n", pointCount,
                    cycle, cycle / step);
    const double misra = reporter.mean("BM_FitNLRCycleMisra1a");
    if (misra > 0) std::printf("fixed cost of a cycle (Misra1a): %.2f microseconds\n", misra);
    return 0;
}
