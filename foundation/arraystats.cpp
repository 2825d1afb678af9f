/*
 * Computes a sample standard deviation from running sums, and sorts doubles while recording each
 * value's former position so the same order can be applied to another array.
 */
#include "foundation/arraystats.h"

#include <algorithm>
#include <cmath>
#include <utility>

double stdDevFromSums(double sumOfSquares, double sum, int n) {
    // Fewer than two values returns -1; a negative sum from rounding returns -2. Example: values
    // 1,2,3 give sums 14 and 6, so (14-12)/2=1 and the result is 1.
    if (n < 2) return -1.0;
    double v = sumOfSquares - sum * sum / n;
    if (v < 0) return -2.0;
    return std::sqrt(v / (n - 1));
}

void sortWithIndex(DoubleArray& values, LongArray& index, bool ascending) {
    int n = values.count();
    index.setSize(n);
    // If the index could not be resized, the values are left unsorted.
    if (index.count() != n) return;
    for (int i = 0; i < n; ++i) index[i] = i;
    for (int i = 1; i < n; ++i) {
        double v = values[i];
        int32_t t = index[i];
        int j = i;
        for (; j > 0 && values[j - 1] > v; --j) {
            values[j] = values[j - 1];
            index[j] = index[j - 1];
        }
        values[j] = v;
        index[j] = t;
    }
    if (!ascending) index.reverse();
}

void reorderByIndex(const LongArray& index, DoubleArray& values) {
    DoubleArray old(values);
    // If the copy came out short, the values are left unchanged.
    if (old.count() != values.count()) return;
    int n = std::min(index.count(), values.count());
    for (int i = 0; i < n; ++i)
        if (index[i] >= 0 && index[i] < old.count()) values[i] = old[index[i]];
}
