#pragma once

// An inclusive range of point indexes; empty when first > last, so that a walk over it visits
// nothing.
struct PointRange {
    int first = 0;
    int last = -1;
    bool empty() const { return last < first; }
    int count() const { return empty() ? 0 : last - first + 1; }
};
