/*
 * Checks the special functions behind the statistics against closed forms and known quantiles: log
 * gamma, the incomplete gamma P and Q with their series and continued fraction, the chi-square
 * quantile, the root finder and the Gaussian density. chiSquareCritical goes through gammq and
 * RootFinder, as the messages of the zero-degrees case show. Bad arguments are checked by the
 * exact text each writes to standard error and by the 0 it answers, read through googletest's
 * capture of stderr.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/statistics.h"
#include "foundation/typedarrays.h"

namespace {

using std::numbers::pi;

// Runs f with the console error stream captured and returns what it wrote.
template <class F>
std::string consoleOutput(F&& f) {
    // f runs between the start and the end of the capture, so only what it writes is returned.
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

TEST(LogGamma, MatchesClosedForms) {
    EXPECT_NEAR(logGamma(1.0), 0.0, 1e-9);
    EXPECT_NEAR(logGamma(2.0), 0.0, 1e-9);
    EXPECT_NEAR(logGamma(0.5), std::log(std::sqrt(pi)), 1e-9);
    EXPECT_NEAR(logGamma(1.5), std::log(std::sqrt(pi) / 2.0), 1e-9);
    // Γ(10) = 9! = 362880, so the value is about 12.8 and the tolerance is looser.
    EXPECT_NEAR(logGamma(10.0), std::log(362880.0), 1e-8);
    for (double x : {0.1, 0.7, 3.3, 17.25, 120.0}) EXPECT_NEAR(logGamma(x), std::lgamma(x), 1e-8);
}

// Closed forms: P(1, x) = 1 - e^-x; P(1/2, x) = erf(√x); P(2, x) = 1 - (1 + x) e^-x.
TEST(IncompleteGamma, MatchesClosedFormsOnBothBranches) {
    // From x = 0, where P is 0 and Q is 1, to x = 40, where Q(1, x) = e^-40 ≈ 4e-18, both branches
    // are met.
    for (double x : {0.0, 0.01, 0.5, 1.9, 2.0, 2.1, 5.0, 12.0, 40.0}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(gammp(1.0, x), 1.0 - std::exp(-x), 1e-6);
        EXPECT_NEAR(gammq(1.0, x), std::exp(-x), 1e-6);
        EXPECT_NEAR(gammp(0.5, x), std::erf(std::sqrt(x)), 1e-6);
        EXPECT_NEAR(gammq(0.5, x), std::erfc(std::sqrt(x)), 1e-6);
        EXPECT_NEAR(gammp(2.0, x), 1.0 - (1.0 + x) * std::exp(-x), 1e-6);
    }
    // Q(a, 0) is exactly 1 for each a > 0.
    for (double a : {0.3, 1.0, 7.5, 50.0}) EXPECT_DOUBLE_EQ(gammq(a, 0.0), 1.0);
}

TEST(IncompleteGamma, SeriesAndFractionReportConvergenceAndLogGamma) {
    double result = -1.0;
    double lnGammaA = 0.0;
    // gser gives P(3, 1) in result and ln Γ(3) = ln 2 in lnGammaA.
    EXPECT_TRUE(gser(3.0, 1.0, result, lnGammaA));
    EXPECT_NEAR(lnGammaA, std::log(2.0), 1e-9);
    EXPECT_NEAR(result, 1.0 - 2.5 * std::exp(-1.0), 1e-7); // P(3, 1) = 1 - (1 + 1 + 1/2) e^-1
    // With a = 1 and x = 3, the fraction gives Q(1, 3) = e^-3 ≈ 0.0498.
    EXPECT_TRUE(gammaContinuedFraction(1.0, 3.0, result, lnGammaA));
    EXPECT_NEAR(result, std::exp(-3.0), 1e-8);
    // A series far too short for x >> a: still answers its last sum, but as not converged.
    EXPECT_FALSE(gser(1.0, 500.0, result, lnGammaA));
}

TEST(IncompleteGamma, BadArgumentsWriteTheirMessageAndAnswerZero) {
    double value = -1.0;
    // x = -1 is refused by gammq, and a = 0 by gammp; each answers 0.
    EXPECT_EQ(consoleOutput([&] { value = gammq(1.0, -1.0); }), "Invalid argument in gammq.\n");
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(consoleOutput([&] { value = gammp(0.0, 1.0); }), "Invalid arguments in gammp.\n");
    EXPECT_EQ(value, 0.0);
    double result = 42.0;
    double lnGammaA = 0.0;
    bool ok = true;
    EXPECT_EQ(consoleOutput([&] { ok = gser(2.0, -1.0, result, lnGammaA); }), "x<0 in gser.\n");
    EXPECT_FALSE(ok);
    // A refused gser leaves result as it was.
    EXPECT_EQ(result, 42.0);
}

struct ChiSquareCase {
    double nu;
    double p;
    double expected;
};

// True quantiles, from the closed forms of Q for whole and half-whole a.
TEST(ChiSquareCritical, QuantilesWithinTheTolerance) {
    const ChiSquareCase cases[] = {
        {1, 0.95, 3.841459}, {2, 0.95, 5.991465},  {10, 0.95, 18.307038},  {3, 0.99, 11.344867},
        {5, 0.5, 4.351460},  {4, 0.683, 4.722262}, {20, 0.999, 45.314747}, {1, 0.10, 0.0157908},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nu << " df, P " << c.p);
        EXPECT_NEAR(chiSquareCritical(c.nu, c.p, 100.0), c.expected, 1e-5);
    }
}

TEST(ChiSquareCritical, ZeroDegreesOfFreedomIsNotBracketed) {
    double value = -1.0;
    // With nu = 0, gammq is refused twice. RootFinder then finds no bracket, and the quantile
    // answers 0.
    const std::string out = consoleOutput([&] { value = chiSquareCritical(0.0, 0.95, 100.0); });
    EXPECT_EQ(out, "Invalid argument in gammq.\nInvalid argument in gammq.\n"
                   "Error in RootFinder:  Root not bracketed.\n");
    EXPECT_EQ(value, 0.0);
}

struct Line : RootFunction {
    double slope;
    double offset;
    Line(double lo, double hi, double slope, double offset)
        : RootFunction(lo, hi, 1e-9), slope(slope), offset(offset) {}
    // The root is -offset/slope: 2x - 1 = 0 and -2x + 1 = 0 both give 0.5.
    double value(double x) override { return slope * x + offset; }
};

TEST(RootFinder, FindsRootsFromEitherSide) {
    double root = 0.0;
    Line rising(-3.0, 5.0, 2.0, -1.0);
    ASSERT_TRUE(RootFinder(rising, root));
    EXPECT_NEAR(root, 0.5, 1e-8);
    Line falling(-3.0, 5.0, -2.0, 1.0);
    ASSERT_TRUE(RootFinder(falling, root));
    EXPECT_NEAR(root, 0.5, 1e-8);
    // 40 halvings of 8 stop near 7e-12 whatever the tolerance asks.
    Line tight(-3.0, 5.0, 1.0, -0.3);
    // A tolerance of 0 is never met, so only the limit on halvings ends the search.
    tight.tolerance = 0.0;
    ASSERT_TRUE(RootFinder(tight, root));
    EXPECT_NEAR(root, 0.3, 1e-11);
}

TEST(RootFinder, RefusesAnUnbracketedRoot) {
    Line positive(1.0, 2.0, 1.0, 5.0);
    double root = 7.0;
    bool ok = true;
    EXPECT_EQ(consoleOutput([&] { ok = RootFinder(positive, root); }),
              "Error in RootFinder:  Root not bracketed.\n");
    EXPECT_FALSE(ok);
    // The refused search sets root to 0, over the 7 it held.
    EXPECT_EQ(root, 0.0);
}

TEST(Gaussian, DensityAndZeroWidth) {
    const double params[3] = {3.0, 1.5, 0.5};
    // params are the area 3, the mean 1.5 and the width 0.5. At the mean this is the peak
    // 3/(0.5√(2π)) ≈ 2.39; x = 2.5 is two widths out, so the factor is e^-(2²/2) = e^-2.
    EXPECT_DOUBLE_EQ(gaussian(params, 1.5), 3.0 / (0.5 * std::sqrt(2.0 * pi)));
    EXPECT_NEAR(gaussian(params, 2.5), 3.0 / (0.5 * std::sqrt(2.0 * pi)) * std::exp(-2.0), 1e-15);
    const double flat[3] = {3.0, 1.5, 0.0};
    // A width of 0 answers 0, even at the mean.
    EXPECT_EQ(gaussian(flat, 1.5), 0.0);
}

TEST(Gaussian, ArrayTakesTheSizeOfX) {
    const double params[3] = {1.0, 0.0, 1.0};
    const double xs[] = {-1.0, 0.0, 2.0};
    DoubleArray x(3, xs);
    // out starts with 7 entries and must end with the 3 of x.
    DoubleArray out(7);
    gaussianArray(params, x, out);
    ASSERT_EQ(out.count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(out.at(i), gaussian(params, xs[i]));
}

} // namespace
