#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "core/nlrbase.h"
#include "core/statistics.h"

namespace {

// Anscombe's first data set: the least-squares line is 3.0001 + 0.5001 x with standard errors
// 1.1247 (intercept) and 0.1179 (slope).
const std::vector<double> anscombeX = {10, 8, 13, 9, 11, 14, 6, 4, 12, 7, 5};
const std::vector<double> anscombeY = {8.04, 6.95, 7.58,  8.81, 8.33, 9.96,
                                       7.24, 4.26, 10.84, 4.82, 5.68};

// A polynomial model a0 + a1 x + a2 x^2 + ... with exact derivatives; a parameter beyond
// `usedParams` is carried but does not enter the model (its derivative is 0).
class PolynomialFit : public NLRBase {
public:
    PolynomialFit(std::vector<double> xs, std::vector<double> ys, std::vector<double> startValues,
                  int usedParams = -1)
        : NLRBase(static_cast<int>(xs.size()), static_cast<int>(startValues.size())),
          xs_(std::move(xs)), ys_(std::move(ys)), start_(std::move(startValues)),
          used_(usedParams < 0 ? nParams() : usedParams) {}

    bool dataLoads = true;
    std::vector<double> sigmas; // empty: every sigma 1
    // When set, the model cannot be evaluated where this answers false.
    std::function<bool(const DoubleArray&)> evaluable;
    int failedEvaluations = 0;
    // When set, the derivatives cannot be evaluated where this answers false.
    std::function<bool(const DoubleArray&)> differentiable;
    // Points evaluated for a chi-square alone, and with their derivatives.
    int valueEvaluations = 0;
    int derivativeEvaluations = 0;
    // (cycles, lambda) at every onCycle.
    std::vector<std::pair<int, double>> cycleLog;

protected:
    bool loadData() override {
        if (!dataLoads) return false;
        for (int i = 0; i < nPoints(); ++i) {
            xData()[i] = xs_[i];
            yData()[i] = ys_[i];
        }
        return true;
    }
    bool loadParameters() override {
        for (int j = 0; j < nParams(); ++j) params()[j] = start_[j];
        return true;
    }
    bool loadWeights() override {
        if (sigmas.empty()) return NLRBase::loadWeights();
        for (int i = 0; i < nPoints(); ++i) sigmaData()[i] = sigmas[i];
        return true;
    }
    bool evaluate(int i) override {
        if (evaluable && !evaluable(a())) {
            ++failedEvaluations;
            return false;
        }
        ++(wantsDerivatives() ? derivativeEvaluations : valueEvaluations);
        if (wantsDerivatives() && differentiable && !differentiable(a())) return false;
        double value = 0.0, power = 1.0;
        for (int j = 0; j < nParams(); ++j) {
            dyda()[j] = j < used_ ? power : 0.0;
            if (j < used_) value += a()[j] * power;
            power *= x()[i];
        }
        ymodData()[i] = value;
        return true;
    }
    void onCycle() override { cycleLog.emplace_back(cycles(), lambda()); }

private:
    std::vector<double> xs_, ys_, start_;
    int used_;
};

PolynomialFit anscombeLine(std::vector<double> startValues = {0.0, 0.0}) {
    return PolynomialFit(anscombeX, anscombeY, std::move(startValues));
}

// The damped normal equations of a straight line, solved by hand: the increment of a step from
// (a0, a1) with damping lambda.
std::pair<double, double> lineIncrement(double a0, double a1, double lambda) {
    double s1 = 0, sx = 0, sxx = 0, r = 0, rx = 0;
    for (std::size_t i = 0; i < anscombeX.size(); ++i) {
        const double x = anscombeX[i], dy = anscombeY[i] - (a0 + a1 * x);
        s1 += 1;
        sx += x;
        sxx += x * x;
        r += dy;
        rx += dy * x;
    }
    const double d0 = s1 * (1 + lambda), d1 = sxx * (1 + lambda);
    const double det = d0 * d1 - sx * sx;
    return {(r * d1 - sx * rx) / det, (d0 * rx - sx * r) / det};
}

double lineChiSquare(double a0, double a1) {
    double chi = 0;
    for (std::size_t i = 0; i < anscombeX.size(); ++i) {
        const double dy = anscombeY[i] - (a0 + a1 * anscombeX[i]);
        chi += dy * dy;
    }
    return chi;
}

TEST(NLRBase, StepsSolveTheDampedNormalEquations) {
    PolynomialFit fit = anscombeLine();
    EXPECT_EQ(fit.lambda(), -1.0);
    double a0 = 0, a1 = 0, lambda = 0.001;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        const auto [d0, d1] = lineIncrement(a0, a1, lambda);
        a0 += d0;
        a1 += d1;
        lambda *= 0.1;
        double chi = -1.0;
        ASSERT_TRUE(fit.step(chi)); // a quadratic chi-square falls at every damped step
        EXPECT_EQ(fit.cycles(), cycle);
        EXPECT_DOUBLE_EQ(fit.lambda(), lambda);
        EXPECT_NEAR(fit.a()[0], a0, 1e-12);
        EXPECT_NEAR(fit.a()[1], a1, 1e-12);
        EXPECT_NEAR(chi, lineChiSquare(a0, a1), 1e-11);
        EXPECT_EQ(chi, fit.chiSquare());
        EXPECT_EQ(chi, fit.oldChiSquare());
    }
    EXPECT_NEAR(fit.a()[0], 3.0000909, 1e-7);
    EXPECT_NEAR(fit.a()[1], 0.5000909, 1e-7);
}

// The whole decision sequence of a fit: (cycles, lambda) as each cycle begins.
void expectCycleLog(const PolynomialFit& fit, const std::vector<std::pair<int, double>>& expected) {
    ASSERT_EQ(fit.cycleLog.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(fit.cycleLog[k].first, expected[k].first);
        EXPECT_NEAR(fit.cycleLog[k].second, expected[k].second, expected[k].second * 1e-12);
    }
}

TEST(NLRBase, FitConvergesOnTheRelativeChangeAndEndsWithTheLastPass) {
    PolynomialFit fit = anscombeLine();
    EXPECT_TRUE(fit.fit(1e-9));
    // The start and first step, two more improving steps, the second of which changes chi-square
    // by less than 1e-9 relative; then the last pass at lambda 0.
    expectCycleLog(fit, {{1, 1e-4}, {2, 1e-5}});
    EXPECT_TRUE(fit.converged());
    EXPECT_FALSE(fit.error());
    EXPECT_EQ(fit.cycles(), 4);
    EXPECT_EQ(fit.lambda(), 0.0);
    EXPECT_GT(fit.relChange(), 0.0);
    EXPECT_LT(fit.relChange(), 1e-9);
    EXPECT_NEAR(fit.chiSquare(), 13.76269, 1e-9);
}

TEST(NLRBase, FitWithoutConvergenceEndsAfterTenFailuresInARow) {
    PolynomialFit fit = anscombeLine();
    // Epsilon 0 never converges: the fit improves until chi-square stops falling at the rounding
    // floor (five improving steps), then fails ten times in a row, damping tenfold each time.
    EXPECT_FALSE(fit.fit(0.0));
    std::vector<std::pair<int, double>> expected;
    for (int cycle = 1; cycle <= 14; ++cycle)
        expected.emplace_back(cycle, cycle <= 5 ? 1e-3 * std::pow(10.0, -cycle)
                                                : 1e-8 * std::pow(10.0, cycle - 5));
    expectCycleLog(fit, expected);
    EXPECT_EQ(fit.cycles(), 15);
    EXPECT_NEAR(fit.lambda(), 100.0, 1e-10); // no last pass
    EXPECT_FALSE(fit.converged());
    EXPECT_FALSE(fit.error());
    EXPECT_NEAR(fit.a()[1], 0.5000909, 1e-7);
}

// An exact line, fitted from a start off it and from a start on it (chi-square 0 from the
// start, where no step can improve): both converge as exact fits, within any epsilon, with the
// last pass; neither fails ten times.
TEST(NLRBase, ChiSquareBelowTheFloorIsAnExactFitWithinEpsilon) {
    std::vector<double> ys;
    for (double x : anscombeX) ys.push_back(3.0 + 0.5 * x);
    for (const std::vector<double>& start : {std::vector<double>{0.0, 0.0}, {3.0, 0.5}}) {
        SCOPED_TRACE(start[0]);
        PolynomialFit fit(anscombeX, ys, start);
        EXPECT_TRUE(fit.fit(1e-300));
        EXPECT_LT(fit.oldChiSquare(), 1e-20);
        EXPECT_EQ(fit.lambda(), 0.0);
        EXPECT_EQ(fit.cycles(), static_cast<int>(fit.cycleLog.size()) + 2);
        EXPECT_EQ(fit.relChange(), 0.0);
        EXPECT_NEAR(fit.a()[1], 0.5, 1e-12);
    }
}

TEST(NLRBase, TheRelativeChangeOfAStepToZeroIsZero) {
    EXPECT_EQ(NLRBase::relativeChange(4.0, 3.0), 0.25);
    EXPECT_EQ(NLRBase::relativeChange(4.0, 0.0), 0.0);
    EXPECT_EQ(NLRBase::relativeChange(0.0, 0.0), 0.0);
    EXPECT_EQ(NLRBase::relativeChange(1e-3, 1e-25), 0.0);
    EXPECT_GT(NLRBase::relativeChange(1e-3, 2e-20), 0.99);
}

TEST(NLRBase, FitStopsAtTheCycleCap) {
    PolynomialFit fit = anscombeLine();
    EXPECT_FALSE(fit.fit(0.0, 3));
    EXPECT_EQ(fit.cycles(), 3);
    EXPECT_FALSE(fit.converged());
}

TEST(NLRBase, PointsWithoutPositiveSigmaAreLeftOut) {
    // The sigma-0 points hold wild values that would dominate the fit.
    std::vector<double> xs = anscombeX, ys = anscombeY;
    xs.insert(xs.end(), {2.0, 3.0});
    ys.insert(ys.end(), {1e6, -1e6});
    PolynomialFit fit(xs, ys, {0.0, 0.0});
    fit.sigmas.assign(xs.size(), 1.0);
    fit.sigmas[11] = 0.0;
    fit.sigmas[12] = -1.0;
    EXPECT_TRUE(fit.fit(1e-9));
    EXPECT_NEAR(fit.a()[0], 3.0000909, 1e-7);
    EXPECT_NEAR(fit.chiSquare(), 13.76269, 1e-9);
    // The degrees of freedom count only the weighted points: 11 - 2.
    DoubleArray sd, cl;
    fit.confidenceLimits(sd, cl, 0.95);
    EXPECT_NEAR(sd[1], 0.117906, 1e-6);

    // With every sigma 0 chi-square is 0 and no step improves: the first step (which starts the
    // engine) fails, and ten more end the fit without the last pass.
    PolynomialFit none = anscombeLine({1.0, 2.0});
    none.sigmas.assign(anscombeX.size(), 0.0);
    double chi = -1.0;
    EXPECT_FALSE(none.step(chi));
    EXPECT_EQ(chi, 0.0);
    EXPECT_EQ(none.cycles(), 1);
    EXPECT_NEAR(none.lambda(), 0.01, 1e-15);
    EXPECT_EQ(none.a()[0], 1.0);
    EXPECT_EQ(none.a()[1], 2.0);
    EXPECT_FALSE(none.fit(1e-9));
    EXPECT_EQ(none.cycles(), 11);
    EXPECT_NEAR(none.lambda(), 1e8, 1e-4);
    EXPECT_EQ(none.a()[1], 2.0);
    // Undamped, a worse step leaves the damping at 0.
    none.setLambda(0.0);
    EXPECT_FALSE(none.step(chi));
    EXPECT_EQ(none.lambda(), 0.0);
}

TEST(NLRBase, AWorseStepRestoresParametersAndChiSquare) {
    PolynomialFit fit = anscombeLine();
    ASSERT_TRUE(fit.fit(1e-9));
    const double a0 = fit.a()[0], a1 = fit.a()[1], chi = fit.oldChiSquare();
    // From the optimum no damped step can improve.
    fit.setLambda(1.0);
    double out = -1.0;
    EXPECT_FALSE(fit.step(out));
    EXPECT_EQ(fit.a()[0], a0);
    EXPECT_EQ(fit.a()[1], a1);
    EXPECT_EQ(fit.chiSquare(), chi);
    EXPECT_EQ(out, chi);
    EXPECT_EQ(fit.lambda(), 10.0);
    EXPECT_EQ(fit.cycles(), 5);
}

TEST(NLRBase, DerivativesAreEvaluatedOnlyAtAcceptedPoints) {
    PolynomialFit fit = anscombeLine();
    const int n = fit.nPoints();
    double chi = 0.0;
    EXPECT_TRUE(fit.step(chi)); // the start, then a trial that improves
    EXPECT_EQ(fit.derivativeEvaluations, 2 * n);
    EXPECT_EQ(fit.valueEvaluations, n);
    ASSERT_TRUE(fit.fit(1e-9));
    fit.derivativeEvaluations = fit.valueEvaluations = 0;
    fit.setLambda(1.0);
    EXPECT_FALSE(fit.step(chi)); // no step improves on the optimum: its chi-square alone
    EXPECT_EQ(fit.derivativeEvaluations, 0);
    EXPECT_EQ(fit.valueEvaluations, n);
}

TEST(NLRBase, AnImprovingTrialWithoutDerivativesIsAWorseStep) {
    PolynomialFit fit = anscombeLine();
    fit.differentiable = [](const DoubleArray& a) { return a[1] == 0.0; }; // the start only
    double chi = -1.0;
    EXPECT_FALSE(fit.step(chi));
    EXPECT_FALSE(fit.error());
    EXPECT_TRUE(fit.valid());
    EXPECT_EQ(fit.a()[1], 0.0);
    EXPECT_EQ(chi, lineChiSquare(0.0, 0.0));
    EXPECT_EQ(fit.chiSquare(), chi);
    EXPECT_NEAR(fit.lambda(), 0.01, 1e-15);
}

TEST(NLRBase, DataThatDoNotLoadLeaveTheEngineUnstarted) {
    PolynomialFit fit = anscombeLine();
    fit.dataLoads = false;
    double chi = 7.0;
    EXPECT_FALSE(fit.step(chi));
    EXPECT_EQ(chi, 7.0);
    EXPECT_EQ(fit.chiSquare(), -1.0);
    EXPECT_EQ(fit.cycles(), 0);
    EXPECT_EQ(fit.lambda(), -1.0);
    EXPECT_FALSE(fit.fit(1e-9));
    EXPECT_EQ(fit.cycles(), 0);
    EXPECT_TRUE(fit.cycleLog.empty());
}

TEST(NLRBase, StartParametersThatCannotBeEvaluatedEndTheFitWithError) {
    PolynomialFit fit = anscombeLine({1.0, 1.0});
    fit.evaluable = [](const DoubleArray& a) { return a[1] < 0.9; };
    double chi = 7.0;
    EXPECT_FALSE(fit.step(chi));
    EXPECT_EQ(chi, 7.0);
    EXPECT_EQ(fit.chiSquare(), -1.0);
    EXPECT_EQ(fit.lambda(), 0.001); // started, so the next step runs and meets the error
    EXPECT_FALSE(fit.error());
    EXPECT_FALSE(fit.step(chi));
    EXPECT_TRUE(fit.error());
    EXPECT_EQ(fit.lambda(), 0.001);
    EXPECT_EQ(fit.cycles(), 1);

    EXPECT_FALSE(fit.fit(1e-9));
    EXPECT_TRUE(fit.error());
    EXPECT_EQ(fit.cycles(), 1);
}

TEST(NLRBase, ATrialThatCannotBeEvaluatedIsAWorseStep) {
    // The model cannot be evaluated at slopes above 0.45 (the best slope is 0.5): a bold step
    // lands there, the damping grows until the steps stay inside, and the fit ends at the border.
    PolynomialFit fit = anscombeLine();
    fit.evaluable = [](const DoubleArray& a) { return a[1] <= 0.45; };
    double chi = -1.0;
    EXPECT_FALSE(fit.step(chi));
    EXPECT_FALSE(fit.error());
    EXPECT_TRUE(fit.valid());
    EXPECT_EQ(fit.a()[0], 0.0);
    EXPECT_EQ(fit.a()[1], 0.0);
    EXPECT_EQ(chi, lineChiSquare(0.0, 0.0));
    EXPECT_NEAR(fit.lambda(), 0.01, 1e-15);
    EXPECT_EQ(fit.failedEvaluations, 1);

    fit.fit(1e-9);
    EXPECT_FALSE(fit.error());
    EXPECT_GT(fit.cycles(), 2);
    EXPECT_LE(fit.a()[1], 0.45);
    EXPECT_GT(fit.a()[1], 0.4);
    EXPECT_LT(fit.oldChiSquare(), lineChiSquare(0.0, 0.0) / 10);
}

TEST(NLRBase, ASystemThatCannotBeSolvedIsAFailedStep) {
    // The third parameter is not in the model: its row of the curvature is zero, every damped
    // system is singular, and no step may move any parameter.
    PolynomialFit fit(anscombeX, anscombeY, {1.0, 0.25, 7.0}, 2);
    double chi = -1.0;
    EXPECT_FALSE(fit.step(chi));
    EXPECT_EQ(chi, lineChiSquare(1.0, 0.25));
    EXPECT_NEAR(fit.lambda(), 0.01, 1e-15);
    EXPECT_FALSE(fit.fit(1e-9));
    EXPECT_FALSE(fit.error());
    EXPECT_EQ(fit.cycles(), 11);
    EXPECT_EQ(fit.a()[0], 1.0);
    EXPECT_EQ(fit.a()[1], 0.25);
    EXPECT_EQ(fit.a()[2], 7.0);
}

TEST(NLRBase, StandardDeviationsScaleTheCovarianceByTheResidualVariance) {
    PolynomialFit fit = anscombeLine();
    ASSERT_TRUE(fit.fit(1e-9));
    DoubleArray sd, cl;
    EXPECT_TRUE(fit.confidenceLimits(sd, cl, 0.95));
    ASSERT_EQ(sd.count(), 2);
    ASSERT_EQ(cl.count(), 2);
    EXPECT_NEAR(sd[0], 1.12475, 1e-5);
    EXPECT_NEAR(sd[1], 0.117906, 1e-6);
    const double twoParams = std::sqrt(chiSquareCritical(2, 0.95, 100.0));
    EXPECT_NEAR(twoParams, 2.4477, 1e-4);
    EXPECT_DOUBLE_EQ(cl[0], twoParams * sd[0]);
    EXPECT_DOUBLE_EQ(cl[1], twoParams * sd[1]);

    // One parameter (a line through the origin): about 1.96 standard deviations.
    PolynomialFit slope(anscombeX, anscombeY, {0.0});
    ASSERT_TRUE(slope.fit(1e-9));
    EXPECT_TRUE(slope.confidenceLimits(sd, cl, 0.95));
    EXPECT_NEAR(cl[0] / sd[0], std::sqrt(3.8415), 1e-4);
}

TEST(NLRBase, WithoutSpareDegreesOfFreedomTheCovarianceIsTakenAsIs) {
    // Two points, two parameters: the line passes through both, and sd is sqrt(C_jj).
    PolynomialFit fit({1.0, 3.0}, {2.0, 6.0}, {0.0, 0.0});
    ASSERT_TRUE(fit.fit(1e-9));
    DoubleArray sd, cl;
    EXPECT_TRUE(fit.confidenceLimits(sd, cl, 0.95));
    // C = inverse of [[2, 4], [4, 10]] = [[2.5, -1], [-1, 0.5]].
    EXPECT_NEAR(sd[0], std::sqrt(2.5), 1e-12);
    EXPECT_NEAR(sd[1], std::sqrt(0.5), 1e-12);
}

TEST(NLRBase, AParameterWithoutVarianceIsFlagged) {
    PolynomialFit fit(anscombeX, anscombeY, {3.0, 0.5, 7.0}, 2);
    fit.fit(1e-9);
    DoubleArray sd, cl;
    EXPECT_FALSE(fit.confidenceLimits(sd, cl, 0.95));
    ASSERT_EQ(sd.count(), 3);
    EXPECT_FALSE(NLRBase::hasDeviation(sd[2]));
    EXPECT_FALSE(NLRBase::hasDeviation(cl[2]));
    EXPECT_TRUE(std::isnan(sd[2]));

    // No parameters at all: nothing to report, and no step improves.
    PolynomialFit none(anscombeX, anscombeY, {});
    EXPECT_FALSE(none.fit(1e-9));
    EXPECT_TRUE(none.confidenceLimits(sd, cl, 0.95));
    EXPECT_EQ(sd.count(), 0);
}

TEST(NLRBase, ResizeStartsAnew) {
    PolynomialFit fit = anscombeLine();
    ASSERT_TRUE(fit.fit(1e-9));
    fit.resize(fit.nPoints(), 3);
    EXPECT_EQ(fit.nParams(), 3);
    EXPECT_EQ(fit.a().count(), 3);
    EXPECT_EQ(fit.a()[0], 0.0);
    EXPECT_EQ(fit.alpha().rows(), 3);
    EXPECT_EQ(fit.lambda(), -1.0);
    EXPECT_FALSE(fit.valid());
    EXPECT_FALSE(fit.converged());
    EXPECT_EQ(fit.chiSquare(), 0.0);
    EXPECT_EQ(fit.x()[0], anscombeX[0]); // same n: the points stay
}

// A line through n points made on the fly: the fit holds nothing per point but the engine's arrays.
class GeneratedLine : public NLRBase {
public:
    explicit GeneratedLine(int n) : NLRBase(n, 2) {}

protected:
    bool loadData() override {
        for (int i = 0; i < nPoints(); ++i) {
            xData()[i] = 10.0 * i / nPoints();
            yData()[i] = 1.5 + 0.25 * xData()[i] + 0.01 * std::sin(0.37 * i);
        }
        return true;
    }
    bool loadParameters() override {
        params()[0] = 1.0;
        params()[1] = 1.0;
        return true;
    }
    bool evaluate(int i) override {
        ymodData()[i] = a()[0] + a()[1] * x()[i];
        dyda()[0] = 1.0;
        dyda()[1] = x()[i];
        return true;
    }
};

long minorPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Fits one after another (a run over datasets, a plate, a fit done again) take the work arrays of
// the fit before them, whatever the heap's layout: even when the C library has given every free
// page back to the system (as it does by itself when the freed arrays sit at the top of its heap),
// the next fit of the same size faults in only a few pages, and its arrays start as zeros.
TEST(NLRBase, ARepeatedFitReusesTheWorkArraysOfTheFitBefore) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // The page faults counted are then the sanitizer's allocator's and its shadow memory's.
    GTEST_SKIP() << "page faults tell the C library's heap only without a sanitizer";
#endif
    constexpr int n = 200000; // four arrays of 1.6 MB: some 1,560 pages
    const auto fitOnce = [] {
        GeneratedLine fit(n);
        EXPECT_EQ(fit.ymod()[n - 1], 0.0);
        EXPECT_EQ(fit.sigma()[n / 2], 0.0);
        EXPECT_TRUE(fit.fit(1e-10));
        EXPECT_NEAR(fit.a()[1], 0.25, 1e-3);
        malloc_trim(0);
    };
    fitOnce();
    const long before = minorPageFaults();
    constexpr int fits = 4;
    for (int k = 0; k < fits; ++k) fitOnce();
    EXPECT_LT((minorPageFaults() - before) / fits, 200);
    // A fit of another size works on arrays of its own size.
    GeneratedLine small(1000);
    EXPECT_TRUE(small.fit(1e-10));
    EXPECT_EQ(small.x().count(), 1000);
}

} // namespace
