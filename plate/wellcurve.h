#pragma once

#include <vector>

#include "platform/pmdef.h"

class XYBas;

// Where a well's curve and best line go in its cell: the plate's common range mapped onto the
// inside of the cell, Inset pixels from each edge (the frame's pixel and a gap, so that a curve at
// an end of the range reads as the curve and not as the frame), every segment clipped to it.
// A point whose x or y is not a number breaks the curve there; a point outside the range (the
// range is the user's to set), at any finite value, is reached only as far as the cell's edge.
class WellScale {
public:
    // Pixels between a cell's edge and its curve: the frame's one and a gap of two.
    static constexpr LONG Inset = 3;

    // The plate's range and the cell's size in pixels (its frame is the outermost ring).
    WellScale(double xMin, double xMax, double yMin, double yMax, LONG cx, LONG cy);

    // Whether anything can be drawn: a range of finite, increasing ends and a cell with an
    // inside.
    bool usable() const { return usable_; }
    // The curve through points 0 to last of the dataset as runs of cell pixels, each run a
    // polyline of one point or more; every point lies Inset pixels or more inside the cell.
    std::vector<std::vector<POINTL>> curve(const XYBas& data, int last) const;
    // The segment between two points of the range, clipped to the inside: false when no part of
    // it is there (or an end is not a finite number).
    bool segment(double x0, double y0, double x1, double y1, POINTL& from, POINTL& to) const;

private:
    // Clips the segment a-b (places in quarters from the range's start, x then y) to the range
    // (Liang-Barsky): false when nothing of it is inside. The ends are left inside the range.
    bool clip(double a[2], double b[2]) const;
    // The cell pixel of a place inside the range, never outside the inside of the cell.
    POINTL pixel(const double place[2]) const;

    double xMin_, xMax_, yMin_, yMax_;
    double left_, right_, bottom_, top_;
    // A quarter of the range's width and height: the range in the places clip works on.
    double width_ = 0.0, height_ = 0.0;
    bool usable_;
};
