/*
 * Copies a vector into a one-row or one-column grid, shape kept.
 */
#include "foundation/longgrid.h"

void LongGrid::assignVector(const LongArray& values) {
    if (rows() != 1 && cols() != 1) return;
    if (values.count() != count()) return;
    LongArray::operator=(values);
}
