// The step over the directions of a curvature above its rounding: the ordinary solution where the
// system is well-conditioned, the minimum-norm one where two parameters act alike.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/eigenstep.h"

namespace {

struct SpectralCase {
    const char* what;
    DoubleMatrix a;
    std::vector<double> b;
    std::vector<bool> taking;
    bool solves;
    int dropped;
    std::vector<double> increment;
    double predicted;
};

TEST(SpectralStep, SolvesTheDirectionsAboveRoundingAndLeavesTheOthersOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<SpectralCase> cases{
        {"well-conditioned",
         DoubleMatrix(2, 2, {4, 1, 1, 3}),
         {1, 2},
         {true, true},
         true,
         0,
         {1.0 / 11, 7.0 / 11},
         1.0 / 11 + 14.0 / 11},
        // Two columns alike: alpha = J'J for J = [1 1; 1 1]; the least-squares step splits the
        // gradient between them and predicts what the one direction can give.
        {"two parameters alike",
         DoubleMatrix(2, 2, {2, 2, 2, 2}),
         {2, 2},
         {true, true},
         true,
         1,
         {0.5, 0.5},
         2.0},
        {"a held parameter",
         DoubleMatrix(2, 2, {4, 1, 1, 3}),
         {1, 2},
         {true, false},
         true,
         0,
         {0.25, 0.0},
         0.25},
        {"a zero row",
         DoubleMatrix(2, 2, {4, 0, 0, 0}),
         {1, 0},
         {true, true},
         true,
         0,
         {0.25, 0.0},
         0.25},
        {"not a number",
         DoubleMatrix(2, 2, {4, nan, nan, 3}),
         {1, 2},
         {true, true},
         false,
         0,
         {},
         0},
    };
    for (const SpectralCase& c : cases) {
        DoubleArray b(static_cast<int>(c.b.size()), c.b.data());
        SpectralStep step;
        ASSERT_EQ(step.solve(c.a, b, c.taking, 1e-14), c.solves) << c.what;
        if (!c.solves) continue;
        EXPECT_EQ(step.dropped, c.dropped) << c.what;
        ASSERT_EQ(step.increment.size(), c.increment.size()) << c.what;
        for (std::size_t j = 0; j < c.increment.size(); ++j)
            EXPECT_NEAR(step.increment[j], c.increment[j], 1e-12) << c.what << " " << j;
        EXPECT_NEAR(step.predicted, c.predicted, 1e-12) << c.what;
        EXPECT_EQ(step.droppedDirections.size(), static_cast<std::size_t>(c.dropped)) << c.what;
    }
}

} // namespace
