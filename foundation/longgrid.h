#pragma once

#include "foundation/basicgrid.h"
#include "foundation/typedarrays.h"

// A row-major table of signed 32-bit integers over LongArray; stored (class id 204) as its plain
// array. Holds the row permutation of the LU decomposition.
class LongGrid : public BasicGrid<LongArray, LongGrid> {
public:
    using BasicGrid::BasicGrid;

    BaseObj* clone() const override { return new LongGrid(*this); }

    // Only for a single row or a single column whose element count equals the array's count: the
    // elements are copied and the shape stays. Otherwise nothing happens.
    void assignVector(const LongArray& values);
};
