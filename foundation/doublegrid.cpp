#include "foundation/doublegrid.h"

// Sets a single-row or single-column grid from an array and copies rows or columns out through
// at(r, c).
void DoubleGrid::assignVector(const DoubleArray& values) {
    if (rows() != 1 && cols() != 1) return;
    DoubleArray::operator=(values);
    if (rows() == 1)
        setShapeFields(1, count());
    else
        setShapeFields(count(), 1);
}

void DoubleGrid::getRow(DoubleArray& out, int r) const {
    out.setSize(cols());
    // The zero fill leaves a sized, all-zero array when the index lies outside the grid.
    out.fill(0.0);
    if (r < 0 || r >= rows()) return;
    for (int c = 0; c < out.count(); ++c) out[c] = at(r, c);
}

void DoubleGrid::getColumn(DoubleArray& out, int c) const {
    out.setSize(rows());
    out.fill(0.0);
    if (c < 0 || c >= cols()) return;
    for (int r = 0; r < out.count(); ++r) out[r] = at(r, c);
}
