/*
 * Tests how an Equation bound to an XYData dataset gets window statistics and parameter values.
 * computeStats fills per-window means and line slopes, estimate() turns each parameter's rule text
 * into a value using those statistics, windowMeans averages a range of points, and
 * applyConstraints moves parameters onto their bounds. Each test builds data with makeDataset,
 * binds it through model.dataset, and checks the numbers by hand.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/eqnestimator.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/exprnode.h"
#include "core/tests/modeltestdata.h"

namespace {

// The mean of x over from <= i < to for x = i.
double meanOfIndexes(int from, int to) {
    // The mean of the consecutive integers from..to-1 is (first + last) / 2; for example, 0..4
    // gives 2.
    return (from + to - 1) / 2.0;
}

TEST(EqnEstimator, WindowsOfFiftyPoints) {
    XYData data = makeDataset(50, [](double x) { return x * x; });
    Equation model("Q", "a*x");
    model.dataset = &data;
    EqnStats stats;
    // Given a caller's struct, computeStats fills it and returns the same pointer.
    ASSERT_EQ(model.computeStats(&stats), &stats);
    // w = 5: means over 0..4, 22..26, 44..48 and 0..48.
    EXPECT_DOUBLE_EQ(stats.meanX[1], meanOfIndexes(0, 5));
    EXPECT_DOUBLE_EQ(stats.meanX[2], meanOfIndexes(22, 27));
    EXPECT_DOUBLE_EQ(stats.meanX[3], meanOfIndexes(44, 49));
    EXPECT_DOUBLE_EQ(stats.meanX[0], meanOfIndexes(0, 49));
    EXPECT_DOUBLE_EQ(stats.meanY[1], (0 + 1 + 4 + 9 + 16) / 5.0);
    // Lines over 0..5, 22..27, 44..49: the slope of x^2 over a..b is a + b.
    EXPECT_NEAR(stats.slope[1], 5.0, 1e-9);
    EXPECT_NEAR(stats.slope[2], 49.0, 1e-9);
    EXPECT_NEAR(stats.slope[3], 93.0, 1e-9);
    // Window 0 spans 0..49, so its slope of x^2 is 0 + 49 = 49.
    EXPECT_NEAR(stats.slope[0], 49.0, 1e-9);

    Equation unbound("Q", "a*x");
    // An equation with no dataset yields no statistics.
    EXPECT_EQ(unbound.computeStats(nullptr), nullptr);
}

TEST(EqnEstimator, WindowWidths) {
    // Each pair is a point count and the window width expected for it: 15 points give width 2, so
    // the first mean is 0.5.
    for (const auto& [n, w] : {std::pair{1000, 10}, std::pair{15, 2}, std::pair{100, 10}}) {
        XYData data = makeDataset(n, [](double x) { return x; });
        Equation model("L", "a*x");
        model.dataset = &data;
        // Given nullptr, computeStats returns a new struct that the caller owns.
        std::unique_ptr<EqnStats> stats(model.computeStats(nullptr));
        EXPECT_DOUBLE_EQ(stats->meanX[1], meanOfIndexes(0, w)) << n;
    }
}

TEST(EqnEstimator, LinearModelFromExactLine) {
    XYData data = makeDataset(
        20, [](double x) { return 3 * x + 1; }, 0.5, 0.25);
    std::unique_ptr<Equation> model(builtinLinearModel());
    model->dataset = &data;
    model->iterations = 3;
    model->relativeChange = 0.1;
    // Estimation reads the exact line (m 3, b 1) but leaves the status "Not fitted", even though
    // it was set fitted before.
    model->setFitted(true);
    model->estimate();
    EXPECT_NEAR(model->findParam("m")->value, 3.0, 1e-12);
    EXPECT_NEAR(model->findParam("b")->value, 1.0, 1e-12);
    EXPECT_STREQ(model->fitStatus().text(), "Not fitted");
}

TEST(EqnEstimator, RuleNames) {
    XYData data = makeDataset(
        40, [](double x) { return 2 * x + 5; }, 1.0);
    EqnStats stats;
    Equation model("R", "a*x");
    model.dataset = &data;
    model.computeStats(&stats);
    struct Case {
        const char* rule;
        bool known;
        double value;
    };
    // A known rule names a statistic, optionally with window digit 0..3, inside an expression; for
    // example, intercept3 + 1 gives 5 + 1 = 6. Any unknown name, window or overlong digit string
    // leaves the value unchanged.
    const Case cases[] = {
        {"x0", true, stats.meanX[0]},
        {"y3", true, stats.meanY[3]},
        {"slope", true, 2.0},
        {"slope2", true, 2.0},
        {"intercept", true, 5.0},
        {"intercept3 + 1", true, 6.0},
        {"slopeab", true, 2.0},
        {"x4", false, 0},
        {"xy", false, 0},
        {"Slope0", false, 0},
        {"slope7", false, 0},
        {"x", false, 0},
        {"a", false, 0},
        {"slope99999999999999", false, 0},
        {"2*pi + exp(0)", true, 2 * 3.141592653589793 + 1},
    };
    for (const Case& c : cases) {
        // The same parameter is reused, and its value is reset to -123 so an unknown rule shows as
        // untouched.
        EqnParam& p = *model.findOrAddParam("a");
        p.value = -123.0;
        p.rule = c.rule;
        model.estimate();
        if (c.known)
            EXPECT_NEAR(p.value, c.value, 1e-9) << c.rule;
        else
            EXPECT_EQ(p.value, -123.0) << c.rule;
    }
}

TEST(EqnEstimator, DivisionByZeroStatistic) {
    // The means of window 0 leave out the last point: 22 points from -10 give x0 = 0.
    XYData data = makeDataset(
        22, [](double x) { return x; }, -10.0);
    Equation model("R", "a*x + b");
    model.dataset = &data;
    auto* a = model.findOrAddParam("a");
    a->rule = "y1/x0";
    a->value = 5.0;
    // Even fixed parameters take their rule values in estimate().
    a->fixed = 1;
    auto* b = model.findOrAddParam("b");
    b->rule = "slope0";
    b->fixed = 1;
    b->value = 0.0;
    model.estimate();
    // x0 is 0 here, so y1/x0 gives 0 rather than an infinity.
    EXPECT_EQ(a->value, 0.0);
    EXPECT_NEAR(b->value, 1.0, 1e-12); // fixed, yet estimated
}

TEST(EqnEstimator, WithoutDatasetRulesSeeZeros) {
    Equation model("R", "a*x");
    auto* a = model.findOrAddParam("a");
    a->rule = "slope0 + 2";
    model.estimate();
    // With no dataset every statistic reads 0, so "slope0 + 2" gives 2.
    EXPECT_EQ(a->value, 2.0);
}

TEST(EqnEstimator, WindowMeansRanges) {
    XYData data = makeDataset(4, [](double x) { return 10 * x; });
    double mx = -1;
    double my = -1;
    // The range is from inclusive and to exclusive: points 1 and 2 give x (1+2)/2 = 1.5 and y
    // (10+20)/2 = 15.
    windowMeans(mx, my, 1, 3, &data);
    EXPECT_EQ(mx, 1.5);
    EXPECT_EQ(my, 15.0);
    // A reversed range, a range past the last point, and an empty range all give means summing to
    // 0.
    windowMeans(mx, my, 3, 1, &data);
    EXPECT_EQ(mx + my, 0.0);
    windowMeans(mx, my, 0, 5, &data);
    EXPECT_EQ(mx + my, 0.0);
    windowMeans(mx, my, 2, 2, &data);
    EXPECT_EQ(mx + my, 0.0);
    windowMeans(mx, my, -1, 1, &data); // outside the points x and y read 0
    EXPECT_EQ(mx, 0.0);
}

TEST(EqnEstimator, ApplyConstraintsLeavesFixedParameters) {
    Equation model("C", "a*x + b");
    auto* a = model.findOrAddParam("a");
    auto* b = model.findOrAddParam("b");
    // a starts at 0 and is raised to its lower bound 1, while the fixed b stays at 0.
    a->setConstraint(EqnParam::AtLeast, 1, 0);
    b->setConstraint(EqnParam::AtLeast, 1, 0);
    b->fixed = 1;
    model.applyConstraints();
    EXPECT_EQ(a->value, 1.0);
    EXPECT_EQ(b->value, 0.0);
}

} // namespace
