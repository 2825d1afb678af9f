#pragma once

#include "foundation/typedarrays.h"

// The point arrays of the fit engine (x, y, sigma and the model values), kept from a fit that
// ended for the next fit of the same size. Fits follow one another (a run over datasets, a plate,
// a fit done again) and each would otherwise allocate and free some megabytes of arrays; when
// those sit at the top of the C library's heap, freeing them hands the pages back to the system
// and the next fit faults every page in again, which costs it a third of its time. Kept arrays
// never go back to the allocator, so the reuse does not depend on the heap's layout (a trim or
// mapping threshold set for the whole program would only move the layout that loses, and would
// change every other allocation with it). Safe from any thread: a fit may be made in one thread
// and ended in another.
namespace nlrwork {

// What is kept at most: the arrays of a couple of fits, and no more than this many bytes.
inline constexpr int MaxKeptArrays = 8;
inline constexpr long long MaxKeptBytes = 64LL << 20;

// An array of n zero elements: a kept one of n elements when there is one, else a new one.
DoubleArray takeArray(int n);
// Keeps the array for a later fit (the longest kept go first when the keep is full); one larger
// than the keep may hold, or empty, is simply released. The array is left empty.
void giveBack(DoubleArray& array);
// The number of arrays kept now.
int keptArrays();

} // namespace nlrwork
