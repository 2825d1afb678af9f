/*
 * Tests the numeric and editing methods of the dataset class: straight-line fits with and without
 * rejection, mean and SD, missing values, thinning, sorting, reversal, origin shifts, value text,
 * summary lines and ASCII export. Each test builds its data through the dataset helper, which
 * stores the arrays and refreshes the range, then calls the method under test and compares the
 * result with hand-worked or extended-precision reference values. Fits go through regress, which
 * gathers the four out-parameters into a Line. The export tests run in a fixture that makes a
 * scratch directory current and restores the old one afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/xybas.h"
#include "foundation/stringcol.h"

namespace {

// Builds a dataset from plain vectors; an empty xs leaves xArray unset, so the points take
// implicit x from x0 and dx, which several tests below rely on.
XYData dataset(const std::vector<double>& xs, const std::vector<double>& ys) {
    XYData d;
    if (!xs.empty()) d.xArray = DoubleArray(static_cast<int>(xs.size()), xs.data());
    d.yArray = DoubleArray(static_cast<int>(ys.size()), ys.data());
    // Refreshes the stored range after the arrays are set, so checks on values such as yMax see
    // these points.
    d.updateRange();
    return d;
}

DoubleArray array(const std::vector<double>& v) {
    return DoubleArray(static_cast<int>(v.size()), v.data());
}

// Copies an array into a std::vector so gtest can compare and print it.
std::vector<double> values(const DoubleArray& a) {
    return std::vector<double>(a.begin(), a.end());
}

// Each field starts at -1, so a result the fit leaves unwritten fails every test that expects 0 or
// a fitted value.
struct Line {
    double slope = -1, intercept = -1, sdSlope = -1, sdIntercept = -1;
};

// first and last are point indexes and reject turns on rejection.
Line regress(const XYBas& d, int first, int last, bool reject) {
    Line l;
    d.linearRegression(first, last, l.slope, l.intercept, l.sdSlope, l.sdIntercept, reject);
    return l;
}

// Anscombe's first set.
const std::vector<double> anscombeX{10, 8, 13, 9, 11, 14, 6, 4, 12, 7, 5};
const std::vector<double> anscombeY{8.04, 6.95, 7.58,  8.81, 8.33, 9.96,
                                    7.24, 4.26, 10.84, 4.82, 5.68};

TEST(LinearRegression, AnscombeFirstSetWithStraightLineDegreesOfFreedom) {
    const XYData d = dataset(anscombeX, anscombeY);
    // Both modes must give the same fit here, with n - 2 = 9 degrees of freedom behind the SDs.
    for (bool reject : {false, true}) {
        const Line l = regress(d, 0, 10, reject);
        EXPECT_NEAR(l.slope, 0.5001, 5e-5);
        EXPECT_NEAR(l.intercept, 3.0001, 5e-5);
        EXPECT_NEAR(l.sdSlope, 0.1179, 5e-5);
        EXPECT_NEAR(l.sdIntercept, 1.1247, 5e-5);
    }
    // The two ends in either order; indexes beyond the points add nothing.
    for (auto [first, last] : {std::pair{10, 0}, std::pair{-3, 14}}) {
        const Line l = regress(d, first, last, false);
        EXPECT_NEAR(l.slope, 0.5001, 5e-5) << first << ".." << last;
        EXPECT_NEAR(l.sdSlope, 0.1179, 5e-5) << first << ".." << last;
    }
}

TEST(LinearRegression, DegenerateRangesGiveZeros) {
    struct Case {
        const char* what;
        XYData d;
        int first, last;
        double slope, intercept;
    };
    // Fits with no scatter left over: two points or an exact line give the line itself with zero
    // SDs, while one point or all-equal x give no line and all four results 0.
    const Case cases[] = {
        {"exact line", dataset({0, 1, 2}, {1, 3, 5}), 0, 2, 2.0, 1.0},
        {"two points", dataset({1, 3}, {2, 8}), 0, 1, 3.0, -1.0},
        {"one point", dataset({1, 3}, {2, 8}), 1, 1, 0.0, 0.0},
        {"equal x", dataset({2, 2, 2}, {1, 5, 9}), 0, 2, 0.0, 0.0},
    };
    // Each case also runs with rejection, which must not change a degenerate result.
    for (const auto& c : cases) {
        for (bool reject : {false, true}) {
            const Line l = regress(c.d, c.first, c.last, reject);
            EXPECT_NEAR(l.slope, c.slope, 1e-12) << c.what;
            EXPECT_NEAR(l.intercept, c.intercept, 1e-12) << c.what;
            EXPECT_EQ(l.sdSlope, 0.0) << c.what;
            EXPECT_EQ(l.sdIntercept, 0.0) << c.what;
        }
    }
}

TEST(LinearRegression, RejectionDropsAGrossOutlierAndEnds) {
    std::vector<double> xs, ys;
    for (int i = 0; i < 20; ++i) {
        xs.push_back(i);
        ys.push_back(2.0 * i + 1.0 + (i % 2 ? 0.05 : -0.05));
    }
    // Worked: with x mean 9.5 and Sxx = 665 over 0..19, raising point 10 by 30 lifts the y mean by
    // 1.5 and the slope by 30 × 0.5 / 665 ≈ 0.0226, so the plain intercept moves by about 1.5 −
    // 0.0226 × 9.5 ≈ 1.29.
    ys[10] += 30.0;
    const XYData d = dataset(xs, ys);
    const Line plain = regress(d, 0, 19, false);
    const Line robust = regress(d, 0, 19, true);
    // The outlier pulls the plain fit, while the rejecting fit recovers slope 2 and intercept 1.
    EXPECT_GT(std::fabs(plain.intercept - 1.0), 1.0);
    EXPECT_NEAR(robust.slope, 2.0, 0.01);
    EXPECT_NEAR(robust.intercept, 1.0, 0.1);
}

TEST(LinearRegression, RejectionOnAnAlmostExactLineTerminates) {
    // Decimal steps leave rounding residues of the size of the standard errors themselves: the
    // passes may not settle, and must end anyway.
    std::vector<double> xs, ys;
    for (int i = 0; i < 200; ++i) {
        xs.push_back(0.1 * i);
        ys.push_back(0.3 * (0.1 * i) + 0.7);
    }
    const XYData d = dataset(xs, ys);
    // The test passes only if this call returns; the fit must still match the exact line to 1e-9.
    const Line l = regress(d, 0, 199, true);
    EXPECT_NEAR(l.slope, 0.3, 1e-9);
    EXPECT_NEAR(l.intercept, 0.7, 1e-9);
}

TEST(MeanAndSD, SampleStatisticsOfTheValues) {
    double mean = -1, sd = -1;
    const XYData d = dataset({5, 6, 7, 8}, {1, 2, 3, 4});
    EXPECT_TRUE(d.meanAndSD(mean, sd, false));
    EXPECT_DOUBLE_EQ(mean, 2.5);
    // Worked: y values 1..4 have mean 2.5 and squared deviations 2.25 + 0.25 + 0.25 + 2.25 = 5;
    // the sample SD divides by n − 1 = 3.
    EXPECT_DOUBLE_EQ(sd, std::sqrt(5.0 / 3.0));
    // The third argument true switches to the x values 5..8, mean 6.5.
    EXPECT_TRUE(d.meanAndSD(mean, sd, true));
    EXPECT_DOUBLE_EQ(mean, 6.5);

    // A single value gives itself as mean and SD 0 and still succeeds; an empty dataset fails and
    // sets both outputs to 0.
    EXPECT_TRUE(dataset({}, {4.5}).meanAndSD(mean, sd, false));
    EXPECT_EQ(mean, 4.5);
    EXPECT_EQ(sd, 0.0);
    EXPECT_FALSE(XYData().meanAndSD(mean, sd, false));
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(sd, 0.0);

    // Equal values whose squares round: the sd is 0, not NaN.
    EXPECT_TRUE(dataset({}, {0.1, 0.1, 0.1}).meanAndSD(mean, sd, false));
    EXPECT_EQ(sd, 0.0);
}

// A missing value (not a number) is left out of the mean and SD of its own values, and its point
// out of a straight line: the results are those of the dataset without it.
TEST(MissingValues, AreLeftOutOfMeansSDsAndLines) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<double> xs, ys;
        // The same dataset with the missing values' points taken out.
        std::vector<double> keptXs, keptYs;
    };
    // In each case kept holds only the points whose y is a number, so any difference in results
    // comes from how missing values are handled.
    const Case cases[] = {
        {"first y missing", {1, 2, 3, 4, 5}, {nan, 3, 5, 8, 9}, {2, 3, 4, 5}, {3, 5, 8, 9}},
        {"middle y missing", {1, 2, 3, 4, 5}, {1, 3, nan, 8, 9}, {1, 2, 4, 5}, {1, 3, 8, 9}},
        {"last y missing", {1, 2, 3, 4}, {1, 3, 4, nan}, {1, 2, 3}, {1, 3, 4}},
        {"one point left", {1, 2, 3}, {nan, 6, nan}, {2}, {6}},
        {"all missing", {1, 2}, {nan, nan}, {}, {}},
    };
    for (const Case& c : cases) {
        const XYData d = dataset(c.xs, c.ys);
        const XYData kept = dataset(c.keptXs, c.keptYs);
        double mean = -1, sd = -1, keptMean = -1, keptSd = -1;
        // The return values must match too, so "all missing" has to fail like the empty kept
        // dataset.
        EXPECT_EQ(d.meanAndSD(mean, sd, false), kept.meanAndSD(keptMean, keptSd, false)) << c.what;
        EXPECT_DOUBLE_EQ(mean, keptMean) << c.what;
        EXPECT_DOUBLE_EQ(sd, keptSd) << c.what;
        // count() − 1 is the last index; for "all missing" the kept range is 0..−1 with no points.
        const Line line = regress(d, 0, d.count() - 1, false);
        const Line keptLine = regress(kept, 0, kept.count() - 1, false);
        EXPECT_DOUBLE_EQ(line.slope, keptLine.slope) << c.what;
        EXPECT_DOUBLE_EQ(line.intercept, keptLine.intercept) << c.what;
        EXPECT_DOUBLE_EQ(line.sdSlope, keptLine.sdSlope) << c.what;
        EXPECT_DOUBLE_EQ(line.sdIntercept, keptLine.sdIntercept) << c.what;
        const Line rejecting = regress(d, 0, d.count() - 1, true);
        const Line keptRejecting = regress(kept, 0, kept.count() - 1, true);
        EXPECT_DOUBLE_EQ(rejecting.slope, keptRejecting.slope) << c.what;
        EXPECT_DOUBLE_EQ(rejecting.intercept, keptRejecting.intercept) << c.what;
    }
    // Each mean leaves out its own missing values only: the x values of the points whose y is
    // missing are numbers and count, and so do the y values of a point whose x is missing. A line
    // needs both.
    double mean = -1, sd = -1;
    // Worked: x values 1, 2, 3 all count although the y at x = 1 is missing: mean 2, SD sqrt((1 +
    // 0 + 1) / 2) = 1.
    EXPECT_TRUE(dataset({1, 2, 3}, {nan, 5, 6}).meanAndSD(mean, sd, true));
    EXPECT_DOUBLE_EQ(mean, 2.0);
    EXPECT_DOUBLE_EQ(sd, 1.0);
    // The second x is missing: the y mean (1 + 3 + 4 + 8) / 4 = 4 uses all four values, the x mean
    // (1 + 3 + 4) / 3 = 8/3 uses three, and the line uses the three complete points.
    const XYData xMissing = dataset({1, nan, 3, 4}, {1, 3, 4, 8});
    EXPECT_TRUE(xMissing.meanAndSD(mean, sd, false));
    EXPECT_DOUBLE_EQ(mean, 4.0);
    EXPECT_TRUE(xMissing.meanAndSD(mean, sd, true));
    EXPECT_DOUBLE_EQ(mean, 8.0 / 3.0);
    const Line line = regress(xMissing, 0, 3, false);
    const Line kept = regress(dataset({1, 3, 4}, {1, 4, 8}), 0, 2, false);
    EXPECT_DOUBLE_EQ(line.slope, kept.slope);
    EXPECT_DOUBLE_EQ(line.intercept, kept.intercept);
    EXPECT_DOUBLE_EQ(line.sdSlope, kept.sdSlope);
}

// A dataset that counts the calls of its accessors; its stored arrays are its points.
class CountingData : public XYData {
public:
    using XYData::XYData;
    // Counts every x or y accessor call; mutable so the const methods under test can increment it.
    mutable int calls = 0;
    // The comma operator counts the call first and then returns the base class's value, so results
    // stay those of the stored arrays.
    double x(int i) const override { return ++calls, XYData::x(i); }
    double y(int i) const override { return ++calls, XYData::y(i); }
};

// The line and the mean of a dataset with stored y read its arrays straight (its x stored or
// implicit), missing values or not: no call per point.
TEST(LinearRegression, ReadsStoredPointsWithoutACallPerPoint) {
    const double nan = std::nan("");
    for (bool implicitX : {false, true})
        for (bool missing : {false, true}) {
            // Four layouts: x stored or implicit, each with or without every tenth y missing.
            std::vector<double> xs, ys;
            for (int i = 0; i < 1000; ++i) {
                if (!implicitX) xs.push_back(i);
                ys.push_back(missing && i % 10 == 3 ? nan : 2.0 * i + (i % 3));
            }
            CountingData d(dataset(xs, ys));
            // dx = 1 gives implicit x the unit step of the stored 0..999; the test expects the x
            // mean 499.5 in both layouts.
            d.dx = 1;
            const Line l = regress(d, 0, 999, false);
            EXPECT_NEAR(l.slope, 2.0, 1e-3);
            double mean = 0, sd = 0;
            d.meanAndSD(mean, sd, true);
            EXPECT_DOUBLE_EQ(mean, 499.5);
            d.meanAndSD(mean, sd, false);
            // One fit and two means over 1000 points must stay under ten accessor calls in all, so
            // no path reads point by point.
            EXPECT_LT(d.calls, 10) << implicitX << missing;
        }
}

// Equal x values leave no line: whatever their rounding, all four results are 0, and the x values'
// SD is 0.
TEST(LinearRegression, EqualXGiveZerosWhateverTheirRounding) {
    struct Case {
        double x;
        int n;
    };
    // The fixed seed gives the same random cases on every run.
    std::mt19937_64 random(7);
    std::vector<Case> cases{{0.1, 10}, {1.1, 96}};
    // random() >> 11 is a 53-bit integer; scaled by 2^(k − 50), the x values have full mantissas
    // and run from below 8 up to below 2^42, with n from 3 to 276 points.
    for (int k = 0; k < 40; ++k)
        cases.push_back({std::ldexp(static_cast<double>(random() >> 11), -50 + k), 3 + k * 7});
    for (const Case& c : cases) {
        std::vector<double> xs(static_cast<std::size_t>(c.n), c.x), ys;
        // y varies, so only the equal x can make the fit degenerate.
        for (int i = 0; i < c.n; ++i) ys.push_back(i + 1.0 + 0.25 * (i % 3));
        const XYData d = dataset(xs, ys);
        for (bool reject : {false, true}) {
            const Line l = regress(d, 0, c.n - 1, reject);
            EXPECT_EQ(l.slope, 0.0) << c.x << " x" << c.n;
            EXPECT_EQ(l.intercept, 0.0) << c.x << " x" << c.n;
            EXPECT_EQ(l.sdSlope, 0.0) << c.x << " x" << c.n;
            EXPECT_EQ(l.sdIntercept, 0.0) << c.x << " x" << c.n;
        }
        double mean = -1, sd = -1;
        EXPECT_TRUE(d.meanAndSD(mean, sd, true));
        // The mean of equal values must come back exactly, not merely close.
        EXPECT_EQ(mean, c.x) << c.n;
        EXPECT_EQ(sd, 0.0) << c.x << " x" << c.n;
    }
}

// Means, SDs and lines of values whose level is far above their spread, against sums about the
// means in extended precision: the level must not swamp the spread.
TEST(LinearRegression, AgreesWithSumsAboutTheMeansAtAnyLevel) {
    double mean = -1, sd = -1;
    // Worked: level 1e5 with steps of 0.1: the squared deviations sum to 0.02, and sqrt(0.02 / 2)
    // = 0.1.
    EXPECT_TRUE(dataset({}, {100000.1, 100000.2, 100000.3}).meanAndSD(mean, sd, false));
    EXPECT_NEAR(sd, 0.1, 1e-10);

    // Passes when the result lies within a relative 1e-9 of the long double reference.
    const auto near = [](double got, long double want) {
        return std::fabs(static_cast<long double>(got) - want) <= 1e-9L * std::fabs(want);
    };
    std::mt19937_64 random(11);
    // Draws from [−1, 1): a 53-bit integer times 2^−52 lies in [0, 2), less 1.
    const auto uniform = [&random] {
        return std::ldexp(static_cast<double>(random() >> 11), -52) - 1;
    };
    // The levels include values whose squares come near both ends of the double range; every
    // combination is tried with 3 and 1001 points.
    for (double xLevel : {1e-150, 1e-80, 1e-3, 1e5, 1e80, 1e150})
        for (double yLevel : {1e-150, 1e-80, 1.0, 1e80, 1e150})
            for (double spread : {1e-6, 1e-2})
                for (int n : {3, 1001})
                    for (bool firstFarOut : {false, true}) {
                        std::vector<double> xs, ys;
                        for (int i = 0; i < n; ++i) {
                            // With firstFarOut the first point sits at (1 + 40 × spread) times the
                            // level, far outside the rest, which lie within ±spread of it.
                            const double u = firstFarOut && i == 0 ? 40.0 : uniform();
                            xs.push_back(xLevel * (1 + spread * u));
                            ys.push_back(yLevel * (1 + spread * (0.5 * u + 0.3 * uniform())));
                        }
                        // The reference: means, then sums of deviations from them.
                        long double mx = 0, my = 0;
                        // Sums build up in long double, and each difference below promotes the
                        // double x and y to long double as well.
                        for (int i = 0; i < n; ++i) mx += xs[i], my += ys[i];
                        mx /= n;
                        my /= n;
                        long double cxx = 0, cyy = 0, cxy = 0;
                        for (int i = 0; i < n; ++i) {
                            cxx += (xs[i] - mx) * (xs[i] - mx);
                            cyy += (ys[i] - my) * (ys[i] - my);
                            cxy += (xs[i] - mx) * (ys[i] - my);
                        }
                        const long double slope = cxy / cxx, intercept = my - slope * mx;
                        long double ss = 0;
                        for (int i = 0; i < n; ++i) {
                            const long double r = (ys[i] - my) - slope * (xs[i] - mx);
                            ss += r * r;
                        }
                        // The residual variance uses n − 2 degrees of freedom, as in the Anscombe
                        // test.
                        const long double s2 = ss / (n - 2);
                        const XYData d = dataset(xs, ys);
                        const Line l = regress(d, 0, n - 1, false);
                        std::ostringstream what;
                        what << "x " << xLevel << ", y " << yLevel << ", spread " << spread << ", "
                             << n << " points" << (firstFarOut ? ", first far out" : "");
                        EXPECT_TRUE(d.meanAndSD(mean, sd, true));
                        EXPECT_PRED2(near, mean, mx) << what.str();
                        EXPECT_PRED2(near, sd, std::sqrt(cxx / (n - 1))) << what.str();
                        EXPECT_TRUE(d.meanAndSD(mean, sd, false));
                        EXPECT_PRED2(near, mean, my) << what.str();
                        EXPECT_PRED2(near, sd, std::sqrt(cyy / (n - 1))) << what.str();
                        EXPECT_PRED2(near, l.slope, slope) << what.str();
                        EXPECT_PRED2(near, l.intercept, intercept) << what.str();
                        EXPECT_PRED2(near, l.sdSlope, std::sqrt(s2 / cxx)) << what.str();
                        EXPECT_PRED2(near, l.sdIntercept,
                                     std::sqrt(s2 * (1.0L / n + mx * mx / cxx)))
                            << what.str();
                    }
}

TEST(Thin, KeepsEveryNthPointWithItsErrors) {
    XYData d = dataset({1, 2, 3, 4, 5}, {10, 20, 30, 40, 50});
    const DoubleArray ex = array({0.1, 0.2, 0.3, 0.4, 0.5});
    const DoubleArray ey = array({1, 2, 3, 4, 5});
    d.setErrors(&ex, &ey);
    // From the expected arrays, thinning by n keeps indexes 0, n, 2n, … for count / n points, so 5
    // points thinned by 2 keep 1 and 3 and drop 5; thinning by 1 or by 5 returns false and leaves
    // all five.
    EXPECT_FALSE(d.thin(1));
    EXPECT_FALSE(d.thin(5));
    EXPECT_EQ(d.count(), 5);
    EXPECT_TRUE(d.thin(2));
    EXPECT_EQ(values(d.xArray), (std::vector<double>{1, 3}));
    EXPECT_EQ(values(d.yArray), (std::vector<double>{10, 30}));
    EXPECT_EQ(values(d.xErrors), (std::vector<double>{0.1, 0.3}));
    EXPECT_EQ(values(d.yErrors), (std::vector<double>{1, 3}));
    // The range follows the thinning: yMax falls from 50 to 30.
    EXPECT_EQ(d.yMax, 30.0);

    XYData implicit = dataset({}, {1, 2, 3, 4, 5, 6, 7});
    implicit.x0 = 2;
    implicit.dx = 0.5;
    // With implicit x the step widens instead: dx 0.5 × 3 = 1.5 and x0 stays, so the kept y values
    // 1 and 4 keep their x of 2 and 3.5.
    EXPECT_TRUE(implicit.thin(3));
    EXPECT_EQ(implicit.dx, 1.5);
    EXPECT_EQ(implicit.x0, 2.0);
    EXPECT_EQ(values(implicit.yArray), (std::vector<double>{1, 4}));
}

TEST(SortBy, EveryArrayMovesWithItsPoints) {
    struct Case {
        const char* what;
        unsigned key;
        int ascending;
        std::vector<double> x, y, ex, ey;
    };
    const Case cases[] = {
        {"x ascending", SORT_BY_X, 1, {1, 2, 3}, {10, 20, 30}, {0.1, 0.2, 0.3}, {1, 2, 3}},
        {"x descending", SORT_BY_X, 0, {3, 2, 1}, {30, 20, 10}, {0.3, 0.2, 0.1}, {3, 2, 1}},
        {"y ascending", SORT_BY_Y, 1, {1, 2, 3}, {10, 20, 30}, {0.1, 0.2, 0.3}, {1, 2, 3}},
        {"y descending", SORT_BY_Y, 0, {3, 2, 1}, {30, 20, 10}, {0.3, 0.2, 0.1}, {3, 2, 1}},
    };
    for (const auto& c : cases) {
        // Starting order 3, 1, 2 with each error tied to its point, so every expected array shows
        // whether the errors followed the same permutation; x and y rise together, so both keys
        // give the same order.
        XYData d = dataset({3, 1, 2}, {30, 10, 20});
        const DoubleArray ex = array({0.3, 0.1, 0.2});
        const DoubleArray ey = array({3, 1, 2});
        d.setErrors(&ex, &ey);
        d.sortBy(c.key, c.ascending);
        EXPECT_EQ(values(d.xArray), c.x) << c.what;
        EXPECT_EQ(values(d.yArray), c.y) << c.what;
        EXPECT_EQ(values(d.xErrors), c.ex) << c.what;
        EXPECT_EQ(values(d.yErrors), c.ey) << c.what;
    }
}

TEST(SortBy, ImplicitXStaysWithItsPointsWhenSortingByY) {
    XYData d = dataset({}, {30, 10, 20});
    d.x0 = 1;
    d.dx = 1;
    // Sorting implicit x with dx = 1 by x must leave xArray empty.
    d.sortBy(SORT_BY_X, 1);
    EXPECT_TRUE(d.xArray.empty());
    d.sortBy(SORT_BY_Y, 1);
    EXPECT_EQ(values(d.yArray), (std::vector<double>{10, 20, 30}));
    // Worked: y values 30, 10, 20 had x 1, 2, 3; sorted to 10, 20, 30 they keep x 2, 3, 1, which
    // no x0 and dx can describe.
    EXPECT_EQ(d.x(0), 2.0);
    EXPECT_EQ(d.x(1), 3.0);
    EXPECT_EQ(d.x(2), 1.0);
}

TEST(ReverseOrder, DecreasingXBecomesIncreasingWithItsErrors) {
    XYData d = dataset({3, 2, 1}, {30, 20, 10});
    // Two y errors for three points: the third point, y = 10, has none and moves to the front on
    // reversal.
    const DoubleArray ey = array({3, 2});
    d.setErrors(nullptr, &ey);
    d.reverseOrder();
    EXPECT_EQ(values(d.xArray), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(values(d.yArray), (std::vector<double>{10, 20, 30}));
    // The error of the point without one stays 0.
    EXPECT_EQ(d.yError(0), 0.0);
    EXPECT_EQ(d.yError(1), 2.0);
    EXPECT_EQ(d.yError(2), 3.0);
    d.reverseOrder(); // increasing already: nothing changes
    EXPECT_EQ(values(d.xArray), (std::vector<double>{1, 2, 3}));

    XYData implicit = dataset({}, {30, 20, 10});
    implicit.x0 = 5;
    // Worked: x0 5 and dx −1 give x 5, 4, 3; reversed, x runs 3, 4, 5, so x0 becomes 3 and dx 1,
    // and the x errors reverse with their points.
    implicit.dx = -1;
    const DoubleArray ex = array({0.3, 0.2, 0.1});
    implicit.setErrors(&ex, nullptr);
    implicit.reverseOrder();
    EXPECT_EQ(implicit.x0, 3.0);
    EXPECT_EQ(implicit.dx, 1.0);
    EXPECT_EQ(values(implicit.yArray), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(values(implicit.xErrors), (std::vector<double>{0.1, 0.2, 0.3}));
}

TEST(ShiftOrigin, MovesTheFirstValueToTheGivenOrigin) {
    XYData d = dataset({2, 3, 5}, {5, 6, 8});
    // With no shift flag the call returns false and leaves changed at 0.
    EXPECT_FALSE(d.shiftOrigin(0, 0, 0));
    EXPECT_EQ(d.changed, 0);
    // Worked: shifting y to 0 subtracts the first y, 5, giving 0, 1, 3; the range and the changed
    // flag follow.
    EXPECT_TRUE(d.shiftOrigin(SHIFT_Y, 0, 0));
    EXPECT_EQ(values(d.yArray), (std::vector<double>{0, 1, 3}));
    EXPECT_EQ(d.yMax, 3.0);
    EXPECT_EQ(d.changed, 1);
    // Shifting x to 10 adds 10 − 2 = 8 to every x.
    EXPECT_TRUE(d.shiftOrigin(SHIFT_X, 10, 0));
    EXPECT_EQ(values(d.xArray), (std::vector<double>{10, 11, 13}));

    XYData implicit = dataset({}, {1, 2});
    implicit.x0 = 4;
    // With implicit x only x0 moves, from 4 to −1.
    EXPECT_TRUE(implicit.shiftOrigin(SHIFT_X, -1, 0));
    EXPECT_EQ(implicit.x0, -1.0);
}

TEST(ValueText, PaddedOrMarked) {
    const XYData d = dataset({1.5}, {-2});
    Str out("old");
    // The result is written into out, replacing its text; width 8 pads the x value on the right,
    // while width 0 returns the y value with 9 appended.
    EXPECT_STREQ(d.valueText(out, 0, 0, 8).text(), Str(1.5f).padRight(8).text());
    EXPECT_EQ(out.length(), 8);
    EXPECT_STREQ(d.valueText(out, 1, 0, 0).text(), (Str(-2.0f) + "9").text());
    // With the third argument 1 the value's text gives way to blanks of the width, or to 9 alone
    // at width 0.
    EXPECT_STREQ(d.valueText(out, 0, 1, 4).text(), "    ");
    EXPECT_STREQ(d.valueText(out, 0, 1, 0).text(), "9");
}

TEST(InfoLines, SixSummaryLines) {
    XYData d = dataset({}, {1, 2, 3});
    d.name = Str("C:\\DATA\\RUN1.TD");
    d.x0 = 0.5;
    d.dx = 2;
    // The test takes ownership of the collection infoLines returns.
    std::unique_ptr<Stringcol> lines(d.infoLines());
    ASSERT_EQ(lines->count(), 6);
    // Only the file's own name is shown, without its directory part.
    EXPECT_STREQ(lines->textAt(0), "Filename:   RUN1.TD");
    EXPECT_STREQ(lines->textAt(1), "Start Time: 0.500");
    EXPECT_STREQ(lines->textAt(2), "Delta Time: 2.00");
    EXPECT_STREQ(lines->textAt(3), "Min Y:  1.00");
    EXPECT_STREQ(lines->textAt(4), "Max Y:  3.00");
    EXPECT_STREQ(lines->textAt(5), "# Data:     3");
}

class ExportAsc : public ::testing::Test {
protected:
    // Export writes into the current directory, so each test makes a fresh scratch directory
    // current; TearDown restores the old directory before removing the scratch one.
    void SetUp() override {
        old_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() / "kalvor_export_asc_test";
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path old_, dir_;
};

TEST_F(ExportAsc, WritesNamedFileInTheCurrentDirectory) {
    // Worked: name RUN1.TD gives RUN1.ASC; each line holds x and y, four spaces apart, in six
    // significant digits, so 1234567 prints as 1.23457e+06 and 1/3 as 0.333333.
    XYData d = dataset({0.5, 1234567}, {2, 1.0 / 3});
    d.name = Str("C:\\DATA\\RUN1.TD");
    ASSERT_TRUE(d.exportAsc());
    std::ifstream in(dir_ / "RUN1.ASC");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "0.5    2\n1.23457e+06    0.333333\n");
}

TEST_F(ExportAsc, ReportsAFileThatCannotBeWritten) {
    const XYData d = dataset({}, {1});
    // A path inside a directory that does not exist cannot be opened, so exportAscTo returns
    // false.
    EXPECT_FALSE(d.exportAscTo((dir_ / "missing" / "x.ASC").c_str()));
    // A directory at this path keeps exportAsc from writing the unnamed dataset's file.
    std::filesystem::create_directories(dir_ / "<No Name>.ASC");
    EXPECT_FALSE(d.exportAsc());
}

} // namespace
