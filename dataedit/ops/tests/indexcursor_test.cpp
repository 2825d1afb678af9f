// The cursor answers what XYBas::indexOf answers, over x in any order and values in any order.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/xybas.h"
#include "dataedit/ops/indexcursor.h"

namespace {

// Only the x values are set. y gets an array of the same length, left as DoubleArray(n) makes it.
XYBas datasetOf(const std::vector<double>& xs) {
    XYBas d;
    const int n = static_cast<int>(xs.size());
    d.xArray = DoubleArray(n);
    d.yArray = DoubleArray(n);
    for (int i = 0; i < n; ++i) d.xArray[i] = xs[static_cast<size_t>(i)];
    return d;
}

TEST(IndexCursor, AnswersAsIndexOfForEveryOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> xSets = {
        {0, 1, 2, 3, 4, 5},
        {0, 1, 1, 1.000001, 2, 2, 5}, // equal within the tolerance
        {5, 4, 3, 2, 1},              // falling
        {3, 0, 4, 1, 5, 2},           // unsorted
        {0, 1, nan, 3, 4},            // a NaN stops the walk as it stops indexOf
        {-2, -1, -1e-9, 0, 1e-9, 1},
        {},
        {7},
    };
    // The value runs rise, fall, jump about, repeat, include NaN and include both infinities. This
    // exercises any state the cursor keeps between calls.
    const std::vector<std::vector<double>> valueRuns = {
        {-10, -1, 0, 0.5, 1, 1, 1.0000001, 2.5, 3, 4, 10},
        {10, 4, 3, 2, 1, 0, -1},
        {1, 4, 2, 2, 5, 0, 3},
        {0, nan, 1, 2, nan, nan, 3},
        {-std::numeric_limits<double>::infinity(), 0, std::numeric_limits<double>::infinity(), 1},
    };
    for (const auto& xs : xSets) {
        const XYBas d = datasetOf(xs);
        for (const auto& values : valueRuns) {
            // Each run gets a fresh cursor, so every sequence starts from the cursor's initial
            // state. Each answer is compared, in order, with XYBas::indexOf.
            IndexCursor cursor(d);
            for (double v : values)
                EXPECT_EQ(cursor.indexOf(v), d.indexOf(v, false))
                    << "x count " << xs.size() << ", value " << v;
        }
    }
}

TEST(IndexCursor, ImplicitXAskedDirectly) {
    XYBas d;
    d.yArray = DoubleArray(10);
    // With no xArray, x comes from x0 and dx. The cursor must give the same answers there as
    // indexOf for values asked out of order.
    d.x0 = 1;
    d.dx = 0.5;
    IndexCursor cursor(d);
    for (double v : {0.0, 1.2, 3.0, 2.0, 9.0}) EXPECT_EQ(cursor.indexOf(v), d.indexOf(v, false));
}

} // namespace
