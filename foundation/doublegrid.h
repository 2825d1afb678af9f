#pragma once

#include "foundation/basicgrid.h"
#include "foundation/typedarrays.h"

// A row-major table of doubles over DoubleArray; stored (class id 203) as its plain array.
class DoubleGrid : public BasicGrid<DoubleArray, DoubleGrid> {
public:
    using BasicGrid::BasicGrid;

    BaseObj* clone() const override { return new DoubleGrid(*this); }

    // Only for a single row or a single column (otherwise nothing happens): the elements become a
    // copy of the array, and the grid 1 x count (a row) or count x 1 (a column).
    void assignVector(const DoubleArray& values);
    // out is sized to cols elements and receives row r (zeros for a row outside the grid).
    void getRow(DoubleArray& out, int r) const;
    // out is sized to rows elements and receives column c (zeros for a column outside the grid).
    void getColumn(DoubleArray& out, int c) const;
};
