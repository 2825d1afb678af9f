// Means, SDs and lines of values at the ends of the number range (subnormal values, spreads whose
// squares leave the doubles, values near the largest double) against sums about the means in
// extended precision: finite values give finite results, and a spread is not lost to underflow.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/xybas.h"

namespace {

XYData dataset(const std::vector<double>& xs, const std::vector<double>& ys) {
    XYData d;
    d.xArray = DoubleArray(static_cast<int>(xs.size()), xs.data());
    d.yArray = DoubleArray(static_cast<int>(ys.size()), ys.data());
    d.updateRange();
    return d;
}

// What the dataset numerics should give, from sums about the means in extended precision (whose
// exponents reach far beyond a double's).
struct Reference {
    long double meanX = 0, meanY = 0, sdX = 0, sdY = 0;
    long double slope = 0, intercept = 0, sdSlope = 0, sdIntercept = 0;
    bool line = false; // x has a spread: there is a line

    Reference(const std::vector<double>& xs, const std::vector<double>& ys) {
        const auto n = static_cast<long double>(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) meanX += xs[i], meanY += ys[i];
        meanX /= n;
        meanY /= n;
        long double cxx = 0, cyy = 0, cxy = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            cxx += (xs[i] - meanX) * (xs[i] - meanX);
            cyy += (ys[i] - meanY) * (ys[i] - meanY);
            cxy += (xs[i] - meanX) * (ys[i] - meanY);
        }
        sdX = std::sqrt(cxx / (n - 1));
        sdY = std::sqrt(cyy / (n - 1));
        line = cxx > 0;
        if (!line) return;
        slope = cxy / cxx;
        intercept = meanY - slope * meanX;
        if (xs.size() < 3) return;
        long double ss = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const long double r = (ys[i] - meanY) - slope * (xs[i] - meanX);
            ss += r * r;
        }
        const long double s2 = ss / (n - 2);
        sdSlope = std::sqrt(s2 / cxx);
        sdIntercept = std::sqrt(s2 * (1 / n + meanX * meanX / cxx));
    }
};

// Whether got is want within a relative tolerance of scale (the size the result's digits are
// counted from), and a few of the smallest subnormals for results that are subnormal. A want
// beyond the doubles is not asked about.
bool near(double got, long double want, long double scale) {
    if (std::fabs(want) > DBL_MAX) return true;
    return std::fabs(got - want) <= 1e-9L * std::fabs(scale) + 8 * DBL_TRUE_MIN;
}

// Compares the dataset's Statistics of x and y and its line with the reference; the failures
// name the case.
void expectAsReference(const std::vector<double>& xs, const std::vector<double>& ys,
                       const std::string& what) {
    const Reference want(xs, ys);
    const XYData d = dataset(xs, ys);
    double mean = -1, sd = -1;
    ASSERT_TRUE(d.meanAndSD(mean, sd, true)) << what;
    EXPECT_PRED3(near, mean, want.meanX, want.meanX) << what << ": mean of x";
    EXPECT_PRED3(near, sd, want.sdX, want.sdX) << what << ": SD of x";
    ASSERT_TRUE(d.meanAndSD(mean, sd, false)) << what;
    EXPECT_PRED3(near, mean, want.meanY, want.meanY) << what << ": mean of y";
    EXPECT_PRED3(near, sd, want.sdY, want.sdY) << what << ": SD of y";
    double slope = -1, intercept = -1, sdSlope = -1, sdIntercept = -1;
    d.linearRegression(0, d.count() - 1, slope, intercept, sdSlope, sdIntercept, false);
    for (double v : {slope, intercept, sdSlope, sdIntercept})
        EXPECT_FALSE(std::isnan(v)) << what << ": the line " << slope << ", " << intercept << ", "
                                    << sdSlope << ", " << sdIntercept;
    if (!want.line) return;
    // The intercept and its SD keep the digits of the terms they are made of.
    const long double level = std::fabs(want.meanY) + std::fabs(want.slope * want.meanX);
    EXPECT_PRED3(near, slope, want.slope, want.slope) << what << ": slope";
    EXPECT_PRED3(near, intercept, want.intercept, level) << what << ": intercept";
    EXPECT_PRED3(near, sdSlope, want.sdSlope, want.sdSlope) << what << ": SD of the slope";
    EXPECT_PRED3(near, sdIntercept, want.sdIntercept,
                 want.sdIntercept + want.sdSlope * std::fabs(want.meanX))
        << what << ": SD of the intercept";
}

TEST(SpreadAtTheEnds, ValuesBeyondTheNormalDoublesKeepTheirMeansSDsAndLines) {
    struct Case {
        const char* what;
        std::vector<double> xs, ys;
    };
    const Case cases[] = {
        {"subnormal y", {1, 2, 3}, {1e-310, 2e-310, 3e-310}},
        {"subnormal x", {1e-310, 2e-310, 3e-310}, {1e-300, 2e-300, 2.5e-300}},
        {"subnormal x and y", {1e-310, 2e-310, 3e-310, 4e-310}, {4e-310, 3e-310, 1e-310, 0}},
        // Deviations of 1e-162 whose squares underflow to 0, their sum 0.
        {"a spread of 1e-162 about 1e-150", {1, 2, 3}, {1e-150, 1e-150 + 1e-162, 1e-150 - 1e-162}},
        {"x a spread of 1e-162 about 1e-150",
         {1e-150, 1e-150 + 1e-162, 1e-150 - 1e-162},
         {1, 2, 4}},
        // Squares beyond the doubles.
        {"x of 1e160", {1e160, 2e160, 3e160}, {1, 2, 3.5}},
        {"y of 1e160", {1, 2, 3}, {1e160, 2e160, 3.5e160}},
        // Deviations beyond the doubles: the values apart by more than the largest double.
        {"y from -1.5e308 to 1.5e308", {1, 2, 3, 4}, {-1.5e308, 1e308, 1.5e308, -1e308}},
        {"x from -1.5e308 to 1.5e308", {-1.5e308, -1e307, 1.5e308}, {1, 2, 3}},
        // The smallest and the largest together.
        {"the smallest subnormal and a normal spread", {0, 1, 2}, {DBL_TRUE_MIN, 0, 1e-300}},
        {"one value far out of subnormal ones", {1, 2, 3, 4}, {1e-310, 2e-310, 1e-310, 1e300}},
    };
    for (const Case& c : cases) expectAsReference(c.xs, c.ys, c.what);
}

// A few thousand random datasets of 2 to 12 points whose level lies anywhere from the subnormals
// to the largest doubles, with spreads from a millionth of the level to values of either sign.
TEST(SpreadAtTheEnds, RandomLevelsAndSpreadsAgreeWithTheReference) {
    std::mt19937_64 random(60);
    const auto uniform = [&random] {
        return std::ldexp(static_cast<double>(random() >> 11), -52) - 1;
    };
    const auto level = [&random] {
        const int exponent = static_cast<int>(random() % 2098) - 1074;
        const double mantissa = 1 + std::ldexp(static_cast<double>(random() >> 12), -52);
        return std::ldexp(random() % 2 ? mantissa : -mantissa, exponent);
    };
    const double spreads[] = {1e-6, 1e-2, 1, 3};
    for (int k = 0; k < 4000; ++k) {
        const int n = 2 + static_cast<int>(random() % 11);
        const double xLevel = level(), yLevel = level();
        const double xSpread = spreads[random() % 4], ySpread = spreads[random() % 4];
        std::vector<double> xs, ys;
        while (static_cast<int>(xs.size()) < n) {
            const double x = xLevel * (1 + xSpread * uniform());
            const double y = yLevel * (1 + ySpread * uniform());
            if (std::isfinite(x) && std::isfinite(y)) xs.push_back(x), ys.push_back(y);
        }
        std::ostringstream what;
        what << "case " << k << ": x " << xLevel << " spread " << xSpread << ", y " << yLevel
             << " spread " << ySpread << ", " << n << " points";
        expectAsReference(xs, ys, what.str());
        if (HasFailure()) break; // one case tells; thousands would drown it
    }
}

} // namespace
