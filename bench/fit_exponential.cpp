// A whole fit of a four-parameter exponential with a linear term, A*exp(-k*x) + B*x + C, to
// 100,000 points: the model typed into an Equation on a dataset and fitted by EqnNLR (on one thread
// and on the passes' default threads), beside the engine with the same model compiled as C++
// (central differences with the same step), and beside SciPy's curve_fit (method "lm") on the same
// points from the same start, run by fit_exponential_scipy.py when Debian's python3-scipy is
// installed. Each row shows the page faults per fit beside its time (a fit that reuses its memory
// faults few pages in). The program prints the ratios (goals: 1.2 or less to compiled C++ and to
// SciPy), the passes and model evaluations of each, that the answers agree, and the memory the
// typed fit holds per point (goal: 60 bytes or less).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

#include "bench/compiledmodel.h"
#include "bench/pagefaults.h"
#include "bench/ratioreporter.h"
#include "core/dataobject.h"
#include "core/eqnnlr.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/exprprogram.h"
#include "core/tests/coretestsupport.h"
#if __has_include("core/vecmath.h")
#include "core/vecmath.h"
#define KV_VECMATH 1
#endif
#include "foundation/typedarrays.h"

// --- The heap the program holds, counted for the fit's bytes per point ---

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void* counted(void* p) {
    if (!p) return p;
    const long long now = liveBytes += static_cast<long long>(malloc_usable_size(p));
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void release(void* p) {
    if (!p) return;
    liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) {
    if (void* p = counted(std::malloc(size ? size : 1))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return counted(std::malloc(size ? size : 1));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return counted(std::malloc(size ? size : 1));
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace {

constexpr int pointCount = 100000;
constexpr double epsilon = 1e-10;
constexpr const char* modelText = "A*exp(-k*x) + B*x + C";
constexpr const char* names[4] = {"A", "k", "B", "C"};
constexpr double startValues[4] = {2.0, 0.5, 0.1, 1.0};

double model(double x, const double* b) {
    return b[0] * std::exp(-b[1] * x) + b[2] * x + b[3];
}

// x from 0 to 10, y an exponential on a line with a small deterministic ripple: the formula of
// fit_exponential_scipy.py, whose points this program hands over all the same.
void fillData(DoubleArray& xs, DoubleArray& ys) {
    xs.setSize(pointCount);
    ys.setSize(pointCount);
    for (int i = 0; i < pointCount; ++i) {
        xs[i] = 10.0 * i / pointCount;
        ys[i] = 3.0 * std::exp(-0.9 * xs[i]) + 0.25 * xs[i] + 1.5 + 0.01 * std::sin(0.37 * i);
    }
}

// What a fit did, for the table after the runs.
struct Work {
    int cycles = 0;
    long long passes = 0, derivativePasses = 0, evaluations = 0;
    double params[4] = {};
    bool converged = false;
};
Work typedWork, compiledWork;

// The engine with the compiled model: the value and the central differences at each point.
class CompiledFit : public NLRBase {
public:
    CompiledFit() : NLRBase(pointCount, 4) {}
    long long passes = 0, derivativePasses = 0, evaluations = 0;

protected:
    bool loadData() override {
        fillData(xData(), yData());
        return true;
    }
    bool loadParameters() override {
        for (int j = 0; j < 4; ++j) params()[j] = startValues[j];
        return true;
    }
    void storeParameters() override {
        ++passes;
        evaluations += wantsDerivatives() ? 9 : 1;
        derivativePasses += wantsDerivatives();
    }
    bool evaluate(int i) override {
        ymodData()[i] =
            compiledPoint(model, a(), this->x()[i], wantsDerivatives() ? &dyda() : nullptr);
        return true;
    }
};

// EqnNLR counting its passes.
class CountedFit : public EqnNLR {
public:
    using EqnNLR::EqnNLR;
    long long passes = 0, derivativePasses = 0, evaluations = 0;

protected:
    void storeParameters() override {
        ++passes;
        evaluations += wantsDerivatives() ? 9 : 1;
        derivativePasses += wantsDerivatives();
        EqnNLR::storeParameters();
    }
};

void BM_FitCompiledCpp(benchmark::State& state) {
    const long faults = minorPageFaults();
    for (auto _ : state) {
        CompiledFit fit;
        compiledWork.converged = fit.fit(epsilon);
        compiledWork.cycles = fit.cycles();
        compiledWork.passes = fit.passes;
        compiledWork.derivativePasses = fit.derivativePasses;
        compiledWork.evaluations = fit.evaluations;
        for (int j = 0; j < 4; ++j) compiledWork.params[j] = fit.a()[j];
    }
    reportFaultsPerFit(state, faults);
}

std::unique_ptr<DataObject> makeDataset() {
    auto d = std::make_unique<DataObject>();
    fillData(d->xArray, d->yArray);
    d->updateRange();
    d->models.selectOrAdd("Exponential and line", modelText);
    return d;
}

void typedFit(benchmark::State& state, int threads) {
    ensureCoreStartup();
    ExprProgram::setMaxThreads(threads);
    std::unique_ptr<DataObject> d = makeDataset();
    Equation& model = *d->currentModel();
    if (!model.isValid(true, nullptr) || model.windowCount() != pointCount)
        state.SkipWithError("the model does not cover the points");
    const long faults = minorPageFaults();
    for (auto _ : state) {
        for (int j = 0; j < 4; ++j) model.findParam(names[j])->value = startValues[j];
        CountedFit fit(&model, 0.95);
        typedWork.converged = fit.fit(epsilon);
        typedWork.cycles = fit.cycles();
        typedWork.passes = fit.passes;
        typedWork.derivativePasses = fit.derivativePasses;
        typedWork.evaluations = fit.evaluations;
        for (int j = 0; j < 4; ++j) typedWork.params[j] = fit.a()[j];
    }
    reportFaultsPerFit(state, faults);
    ExprProgram::setMaxThreads(0);
}

void BM_FitTypedOneThread(benchmark::State& state) {
    typedFit(state, 1);
}

// As many threads as the passes use by default.
void BM_FitTypedThreads(benchmark::State& state) {
    typedFit(state, 0);
}

BENCHMARK(BM_FitCompiledCpp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitTypedOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitTypedThreads)->Unit(benchmark::kMillisecond);

// The most heap the typed fit holds at once beyond its dataset and model, per point.
double typedBytesPerPoint() {
    ensureCoreStartup();
    ExprProgram::setMaxThreads(1);
    std::unique_ptr<DataObject> d = makeDataset();
    Equation& model = *d->currentModel();
    model.isValid(true, nullptr);
    for (int j = 0; j < 4; ++j) model.findParam(names[j])->value = startValues[j];
    const long long before = liveBytes.load();
    peakBytes = before;
    {
        EqnNLR fit(&model, 0.95);
        fit.fit(epsilon);
    }
    ExprProgram::setMaxThreads(0);
    return double(peakBytes.load() - before) / pointCount;
}

// SciPy's median time per fit in milliseconds, its evaluations and answers; false when the script
// cannot run or SciPy is missing.
bool runSciPy(double& ms, long long& evaluations, double params[4]) {
    char dataPath[] = "/tmp/kalvor_fit_exponentialXXXXXX";
    const int fd = mkstemp(dataPath);
    if (fd < 0) return false;
    DoubleArray xs, ys;
    fillData(xs, ys);
    const auto bytes = static_cast<ssize_t>(sizeof(double) * pointCount);
    const bool written =
        write(fd, xs.data(), bytes) == bytes && write(fd, ys.data(), bytes) == bytes;
    close(fd);
    bool ok = false;
    // Debian's interpreter, which sees Debian's SciPy; another python3 on the path may not.
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const std::string command = std::string(python) +
                                " " KALVOR_BENCH_DIR "/fit_exponential_scipy.py " + dataPath +
                                " 2>/dev/null";
    if (written) {
        if (FILE* pipe = popen(command.c_str(), "r")) {
            int fits = 0;
            ok = std::fscanf(pipe, "scipy ms %lf fits %d nfev %lld params %lf %lf %lf %lf", &ms,
                             &fits, &evaluations, &params[0], &params[1], &params[2],
                             &params[3]) == 7;
            pclose(pipe);
        }
    }
    unlink(dataPath);
    return ok;
}

// The fewest significant digits in which two parameter vectors agree.
double agreement(const double* a, const double* b) {
    double digits = 16;
    for (int j = 0; j < 4; ++j) {
        const double error = std::fabs(a[j] - b[j]) / std::fabs(b[j]);
        if (error > 0) digits = std::min(digits, -std::log10(error));
    }
    return digits;
}

void printWork(const char* label, const Work& work) {
    std::printf("%-13s cycles %3d, passes %3lld (%lld with derivatives), model evaluations %3lld, "
                "%s\n",
                label, work.cycles, work.passes, work.derivativePasses, work.evaluations,
                work.converged ? "converged" : "not converged");
}

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
#ifdef KV_VECMATH
    std::printf("\n%d points, vector math %s, threads by default %d\n", pointCount,
                vecmath::variantName(vecmath::variant()), ExprProgram::maxThreads());
#else
    std::printf("\n%d points, the C library's functions, threads by default %d\n", pointCount,
                ExprProgram::maxThreads());
#endif
    printWork("typed model", typedWork);
    printWork("compiled C++", compiledWork);
    reporter.printRatio("typed model, one thread / compiled C++", "BM_FitTypedOneThread",
                        "BM_FitCompiledCpp", "<= 1.2");
    // The fit's passes run on one thread whatever the setting: the same work, the ratio is noise.
    reporter.printRatio("typed model, default threads / one thread", "BM_FitTypedThreads",
                        "BM_FitTypedOneThread");
    if (typedWork.cycles > 0 && compiledWork.cycles > 0)
        std::printf("typed and compiled answers agree to %.1f digits\n",
                    agreement(typedWork.params, compiledWork.params));
    double sciPyMs = 0;
    long long sciPyEvaluations = 0;
    double sciPyParams[4] = {};
    if (runSciPy(sciPyMs, sciPyEvaluations, sciPyParams)) {
        std::printf("SciPy curve_fit (lm): %.2f ms per fit, %lld model evaluations; answers agree "
                    "to %.1f digits\n",
                    sciPyMs, sciPyEvaluations, agreement(typedWork.params, sciPyParams));
        const double typed = reporter.mean("BM_FitTypedThreads");
        if (typed > 0)
            std::printf("typed model, default threads / SciPy curve_fit: %.2f (goal <= 1.2)\n",
                        typed / sciPyMs);
    } else {
        std::printf("SciPy curve_fit: not run (Debian's python3-scipy is not installed)\n");
    }
    std::printf("typed fit memory: %.1f bytes per point (goal <= 60; the x, y data: 16)\n",
                typedBytesPerPoint());
    return 0;
}
