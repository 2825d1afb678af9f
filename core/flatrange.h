#pragma once

// The range of values that are all alike (a flat dataset, or one whose only value that is a number
// is one) gives an axis no span to place them in; these make it a range about that value.

// Whether lo and hi stand for one value: equal, or apart by no more than the single precision in
// which a dataset keeps the ends of its y range (XYBas::updateRange keeps its first value at full
// precision and rounds the others, so a dataset of one value not exact in single precision has
// ends a rounding apart). An end that is not finite is never flat.
bool isFlatRange(double lo, double hi);

// A flat range (isFlatRange) becomes one about its value (the middle of its ends): half the
// value's size on either side (a span of the value's size, which an axis divides into a few
// marks), and at least the distance of the ends, so that both ends lie well within it; 1 on
// either side of 0 and of a value too small for such a span to make an axis span; an end beyond
// the largest double is held at it. Any other range stays as it is. True when the range was
// widened.
bool widenFlatRange(double& lo, double& hi);
