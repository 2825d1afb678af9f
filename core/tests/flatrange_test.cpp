// Which ranges stand for one value, and the range about it they become.

#include "core/flatrange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

TEST(FlatRange, OneValueOrItsSinglePrecisionRoundingIsFlatAndNothingElse) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        double lo, hi;
        bool flat;
    };
    const Case cases[] = {
        {5, 5, true},
        {0, 0, true},
        {0.1, static_cast<float>(0.1), true}, // a dataset of 0.1: first exact, others rounded
        {-1e30, static_cast<float>(-1e30), true},
        {1e-46, 0, true}, // below single precision: rounds to 0
        {1, 1.001, false},
        {1e6, 1e6 + 0.5, false}, // apart by more than single precision's step there
        {-1, 1, false},
        {inf, inf, false},
        {nan, nan, false},
        {-DBL_MAX, DBL_MAX, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isFlatRange(c.lo, c.hi), c.flat) << c.lo << " to " << c.hi;
        double lo = c.lo, hi = c.hi;
        EXPECT_EQ(widenFlatRange(lo, hi), c.flat) << c.lo << " to " << c.hi;
        if (!c.flat) {
            EXPECT_TRUE(lo == c.lo || (std::isnan(lo) && std::isnan(c.lo)));
            EXPECT_TRUE(hi == c.hi || (std::isnan(hi) && std::isnan(c.hi)));
        }
    }
}

TEST(FlatRange, WidenedAboutTheValueWithinTheDoubles) {
    struct Case {
        double value, lo, hi;
    };
    const Case cases[] = {
        {5, 2.5, 7.5},
        {-3, -4.5, -1.5},
        {0, -1, 1},
        {1e-280, 5e-281, 1.5e-280},
        {1e-310, -1, 1}, // half of it would leave an axis no finite scale
        {DBL_MAX, DBL_MAX / 2, DBL_MAX},
    };
    for (const Case& c : cases) {
        double lo = c.value, hi = c.value;
        ASSERT_TRUE(widenFlatRange(lo, hi)) << c.value;
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.value;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.value;
    }
}

// Ends that are flat only by the single precision of a stored range may be values apart (y 1e-50,
// 0, 0 give 0 and 1e-50): the range about them holds both ends, with room about them.
TEST(FlatRange, TheWidenedRangeHoldsBothEnds) {
    struct Case {
        double lo, hi;
    };
    const Case cases[] = {
        {0, 1e-50},           {1e-50, 0},
        {-1e-50, 1e-50},      {1e-46, 0},
        {0, FLT_TRUE_MIN},    {-1e-300, 1e-300},
        {1e-310, 3e-310},     {0.1, static_cast<float>(0.1)},
        {-DBL_MAX, -DBL_MAX}, {1e-40, 1.00001e-40},
    };
    for (const Case& c : cases) {
        double lo = c.lo, hi = c.hi;
        ASSERT_TRUE(widenFlatRange(lo, hi)) << c.lo << " to " << c.hi;
        EXPECT_LE(lo, std::min(c.lo, c.hi)) << c.lo << " to " << c.hi;
        EXPECT_GE(hi, std::max(c.lo, c.hi)) << c.lo << " to " << c.hi;
        EXPECT_LT(lo, hi) << c.lo << " to " << c.hi;
        EXPECT_TRUE(std::isfinite(lo) && std::isfinite(hi)) << c.lo << " to " << c.hi;
    }
}

} // namespace
