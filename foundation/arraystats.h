#pragma once

#include "foundation/typedarrays.h"

// stdDevFromSums(sumOfSquares, sum, n) is declared with the array design (basearray.h).

// Sorts values ascending with a stable insertion sort; index[i] becomes the position before
// sorting of the value now at i. With ascending false only the index is reversed afterwards (the
// values stay ascending).
void sortWithIndex(DoubleArray& values, LongArray& index, bool ascending);

// values[i] := old values[index[i]] for every i below the index count. Entries that point outside
// the values, and positions past the values' end, are skipped.
void reorderByIndex(const LongArray& index, DoubleArray& values);
