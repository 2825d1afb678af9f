#pragma once

// The part of a straight segment that lies in an upright rectangle, found in the plot's pixel
// space before rounding (where a logarithmic axis has already taken the logarithm), so that a
// dataset's line is cut where it leaves the axes rather than left out.

// The rectangle, ends included: left <= right and bottom <= top.
struct ClipBox {
    double left = 0, bottom = 0, right = 0, top = 0;
};

// The part of the segment from (ax, ay) to (bx, by) within the box, as the interval [t0, t1] of
// the parameter t of a + t * (b - a), 0 <= t0 <= t1 <= 1 (Liang and Barsky's clipping). False
// when no part of it lies in the box, or when an end is not a finite number. A segment of one
// point is the point.
inline bool clipSegment(const ClipBox& box, double ax, double ay, double bx, double by, double& t0,
                        double& t1) {
    const double dx = bx - ax, dy = by - ay;
    // A difference of finite ends that overflows is no segment to cut either.
    if (!(dx - dx == 0) || !(dy - dy == 0)) return false;
    double lo = 0, hi = 1;
    // One side of the box: p * t <= q keeps the segment inside it.
    auto side = [&](double p, double q) {
        if (p == 0) return q >= 0; // parallel to the side: wholly inside it or wholly outside
        const double t = q / p;
        if (p < 0) {
            if (t > hi) return false;
            if (t > lo) lo = t;
        } else {
            if (t < lo) return false;
            if (t < hi) hi = t;
        }
        return true;
    };
    if (!side(-dx, ax - box.left) || !side(dx, box.right - ax) || !side(-dy, ay - box.bottom) ||
        !side(dy, box.top - ay))
        return false;
    t0 = lo;
    t1 = hi;
    return true;
}
