// One Marquardt cycle of a four-parameter exponential model over 100,000 points: the model typed
// into an Equation on a dataset and fitted by EqnNLR, beside the same cycle of the engine with the
// model compiled as C++ (central differences with the same relative step). A cycle here is the
// start (values, derivatives, curvature and gradient at the start parameters) and one step that is
// accepted (the trial's chi-square, then derivatives, curvature and gradient there). The typed
// model runs once on one thread and once on as many as the passes use; the program prints the
// ratio to compiled C++ (goal 1.2 or less) and the speed-up of the threads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "bench/compiledmodel.h"
#include "bench/ratioreporter.h"
#include "core/dataobject.h"
#include "core/eqnnlr.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/exprprogram.h"
#include "core/tests/coretestsupport.h"
#include "foundation/typedarrays.h"

namespace {

constexpr int pointCount = 100000;
constexpr const char* modelText = "A1*exp(-k1*x) + A2*exp(-k2*x)";
// The curve the data follow, and the start a little beside it.
constexpr double trueValues[4] = {3.0, 0.8, 1.5, 0.12};
constexpr double startValues[4] = {2.7, 0.9, 1.7, 0.1};

double model(double x, const double* b) {
    return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-b[3] * x);
}

// x from 0 to 20, y the curve with a small deterministic ripple.
void fillData(DoubleArray& xs, DoubleArray& ys) {
    xs.setSize(pointCount);
    ys.setSize(pointCount);
    for (int i = 0; i < pointCount; ++i) {
        xs[i] = 20.0 * i / pointCount;
        ys[i] = model(xs[i], trueValues) + 1e-3 * std::sin(0.37 * i);
    }
}

// The engine with the compiled model: the value and the central differences at each point.
class CompiledFit : public NLRBase {
public:
    CompiledFit() : NLRBase(pointCount, 4) {}

protected:
    bool loadData() override {
        fillData(xData(), yData());
        return true;
    }
    bool loadParameters() override {
        for (int j = 0; j < 4; ++j) params()[j] = startValues[j];
        return true;
    }
    bool evaluate(int i) override {
        ymodData()[i] =
            compiledPoint(model, a(), this->x()[i], wantsDerivatives() ? &dyda() : nullptr);
        return true;
    }
};

void BM_CycleCompiledCpp(benchmark::State& state) {
    CompiledFit fit;
    for (auto _ : state) {
        fit.resize(pointCount, 4); // not started
        double chiSquare = 0.0;
        if (!fit.step(chiSquare) || !fit.step(chiSquare)) state.SkipWithError("no accepted step");
    }
}

void typedCycle(benchmark::State& state, int threads) {
    ensureCoreStartup();
    ExprProgram::setMaxThreads(threads);
    auto d = std::make_unique<DataObject>();
    fillData(d->xArray, d->yArray);
    d->updateRange();
    d->models.selectOrAdd("Two exponentials", modelText);
    Equation& model = *d->currentModel();
    if (!model.isValid(true, nullptr) || model.windowCount() != pointCount)
        state.SkipWithError("the model does not cover the points");
    const char* names[] = {"A1", "k1", "A2", "k2"};
    EqnNLR fit(&model, 0.95);
    for (auto _ : state) {
        for (int j = 0; j < 4; ++j) model.findParam(names[j])->value = startValues[j];
        fit.setLambda(-1.0); // the next step starts again
        double chiSquare = 0.0;
        if (!fit.step(chiSquare) || !fit.step(chiSquare)) state.SkipWithError("no accepted step");
    }
    ExprProgram::setMaxThreads(0);
}

void BM_CycleTypedOneThread(benchmark::State& state) {
    typedCycle(state, 1);
}

void BM_CycleTypedThreads2(benchmark::State& state) {
    typedCycle(state, 2);
}

void BM_CycleTypedThreads4(benchmark::State& state) {
    typedCycle(state, 4);
}

// As many as the passes use by default.
void BM_CycleTypedThreads0(benchmark::State& state) {
    typedCycle(state, 0);
}

BENCHMARK(BM_CycleCompiledCpp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleTypedOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleTypedThreads2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleTypedThreads4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleTypedThreads0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    reporter.printRatio("typed model, one thread / compiled C++", "BM_CycleTypedOneThread",
                        "BM_CycleCompiledCpp", "<= 1.2");
    const double one = reporter.mean("BM_CycleTypedOneThread");
    for (int threads : {2, 4, 0}) {
        const double many = reporter.mean("BM_CycleTypedThreads" + std::to_string(threads));
        if (one > 0 && many > 0)
            std::printf("speed-up of %d threads over one for %d points: %.2f\n",
                        threads > 0 ? threads : ExprProgram::maxThreads(), pointCount, one / many);
    }
    return 0;
}
