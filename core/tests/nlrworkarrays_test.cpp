#include "core/nlrworkarrays.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A kept array comes back zeroed and of the size asked; the keep holds at most its number of
// arrays and its bytes, the ones kept longest going first, and never an array larger than it.
TEST(NLRWorkArrays, KeptArraysComeBackZeroedWithinTheKeepsLimits) {
    constexpr int n = 12345;
    for (int k = 0; k < nlrwork::MaxKeptArrays + 3; ++k) {
        DoubleArray array(n);
        array.fill(k + 1.0);
        nlrwork::giveBack(array);
        EXPECT_EQ(array.count(), 0);
    }
    EXPECT_EQ(nlrwork::keptArrays(), nlrwork::MaxKeptArrays);
    for (int k = 0; k < nlrwork::MaxKeptArrays; ++k) {
        DoubleArray taken = nlrwork::takeArray(n);
        ASSERT_EQ(taken.count(), n);
        EXPECT_EQ(taken[0], 0.0);
        EXPECT_EQ(taken[n - 1], 0.0);
    }
    EXPECT_EQ(nlrwork::keptArrays(), 0);
    // None kept of that size: a new one.
    EXPECT_EQ(nlrwork::takeArray(777).count(), 777);
    EXPECT_EQ(nlrwork::takeArray(0).count(), 0);

    // Larger than the keep: released at once.
    DoubleArray huge(static_cast<int>(nlrwork::MaxKeptBytes / sizeof(double)) + 1);
    nlrwork::giveBack(huge);
    EXPECT_EQ(nlrwork::keptArrays(), 0);
    // Two that fill more than the keep's bytes: the first goes for the second.
    const int half = static_cast<int>(nlrwork::MaxKeptBytes / sizeof(double)) / 2 + 1;
    for (int k = 0; k < 2; ++k) {
        DoubleArray big(half);
        nlrwork::giveBack(big);
    }
    EXPECT_EQ(nlrwork::keptArrays(), 1);
    EXPECT_EQ(nlrwork::takeArray(half).count(), half);
    EXPECT_EQ(nlrwork::keptArrays(), 0);
}

} // namespace
