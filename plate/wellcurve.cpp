#include "plate/wellcurve.h"

#include <algorithm>
#include <cmath>

#include "core/xybas.h"

namespace {

bool same(const POINTL& a, const POINTL& b) {
    return a.x == b.x && a.y == b.y;
}

// A value's place from the range's start, in quarters: a quarter of a double less a quarter of
// another is at most half the largest double, so neither a place nor the difference of two
// places goes beyond what a double holds, however far the values lie (scaling by a power of two
// rounds as the unscaled difference would).
double quarterFrom(double v, double start) {
    return v * 0.25 - start * 0.25;
}

// Where the segment a-b meets the line where coordinate k equals e: the other coordinate. Taken
// from the end nearer that line, whose share of the segment is the smaller: a segment from a far
// value keeps its direction to the pixel instead of losing it in the far value's digits.
double meet(const double a[2], const double b[2], int k, double e) {
    const int other = 1 - k;
    const bool fromA = std::fabs(e - a[k]) <= std::fabs(e - b[k]);
    const double* nearEnd = fromA ? a : b;
    const double* farEnd = fromA ? b : a;
    const double share = (e - nearEnd[k]) / (farEnd[k] - nearEnd[k]);
    return nearEnd[other] + share * (farEnd[other] - nearEnd[other]);
}

} // namespace

WellScale::WellScale(double xMin, double xMax, double yMin, double yMax, LONG cx, LONG cy)
    : xMin_(xMin), xMax_(xMax), yMin_(yMin), yMax_(yMax), left_(Inset),
      right_(static_cast<double>(cx - 1 - Inset)), bottom_(Inset),
      top_(static_cast<double>(cy - 1 - Inset)) {
    usable_ = std::isfinite(xMax - xMin) && std::isfinite(yMax - yMin) && xMin < xMax &&
              yMin < yMax && right_ >= left_ && top_ >= bottom_;
    width_ = (xMax - xMin) * 0.25;
    height_ = (yMax - yMin) * 0.25;
}

bool WellScale::clip(double a[2], double b[2]) const {
    const double size[2] = {width_, height_};
    const double d[2] = {b[0] - a[0], b[1] - a[1]};
    double t0 = 0.0;
    double t1 = 1.0;
    // The edges where the part inside begins and ends (coordinate and value; none: an end).
    int enterAxis = -1, leaveAxis = -1;
    double enterAt = 0.0, leaveAt = 0.0;
    for (int k = 0; k < 2; ++k) {
        for (int high = 0; high < 2; ++high) {
            // The edge as p t <= q: the part of the segment on the inside of that edge.
            const double p = high ? d[k] : -d[k];
            const double q = high ? size[k] - a[k] : a[k];
            const double edge = high ? size[k] : 0.0;
            if (p == 0.0) {
                if (q < 0.0) return false;
                continue;
            }
            const double t = q / p;
            if (p < 0.0) {
                if (t > t1) return false;
                if (t > t0) t0 = t, enterAxis = k, enterAt = edge;
            } else {
                if (t < t0) return false;
                if (t < t1) t1 = t, leaveAxis = k, leaveAt = edge;
            }
        }
    }
    // A cut end lies on its edge exactly; rounding of the other coordinate cannot take either end
    // off the inside.
    double from[2] = {a[0], a[1]};
    double to[2] = {b[0], b[1]};
    if (enterAxis >= 0) {
        from[enterAxis] = enterAt;
        from[1 - enterAxis] = meet(a, b, enterAxis, enterAt);
    }
    if (leaveAxis >= 0) {
        to[leaveAxis] = leaveAt;
        to[1 - leaveAxis] = meet(a, b, leaveAxis, leaveAt);
    }
    for (int k = 0; k < 2; ++k) {
        a[k] = std::clamp(from[k], 0.0, size[k]);
        b[k] = std::clamp(to[k], 0.0, size[k]);
    }
    return true;
}

POINTL WellScale::pixel(const double place[2]) const {
    const auto on = [](double v, double lo, double hi) {
        return static_cast<LONG>(std::clamp(static_cast<double>(std::lround(v)), lo, hi));
    };
    return {on(left_ + place[0] / width_ * (right_ - left_), left_, right_),
            on(bottom_ + place[1] / height_ * (top_ - bottom_), bottom_, top_)};
}

bool WellScale::segment(double x0, double y0, double x1, double y1, POINTL& from,
                        POINTL& to) const {
    if (!usable_) return false;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    double a[2] = {quarterFrom(x0, xMin_), quarterFrom(y0, yMin_)};
    double b[2] = {quarterFrom(x1, xMin_), quarterFrom(y1, yMin_)};
    if (!clip(a, b)) return false;
    from = pixel(a);
    to = pixel(b);
    return true;
}

std::vector<std::vector<POINTL>> WellScale::curve(const XYBas& data, int last) const {
    std::vector<std::vector<POINTL>> runs;
    if (!usable_ || last < 0) return runs;
    // Whether the segment that ends at point i was drawn: the next one then goes on from it.
    bool drawnBefore = false;
    for (int i = 0; i <= last; ++i) {
        POINTL a{}, b{};
        const bool drawnAfter =
            i < last && segment(data.x(i), data.y(i), data.x(i + 1), data.y(i + 1), a, b);
        if (drawnAfter) {
            if (!drawnBefore || !same(runs.back().back(), a)) runs.push_back({a});
            if (!same(runs.back().back(), b)) runs.back().push_back(b);
        } else if (!drawnBefore && segment(data.x(i), data.y(i), data.x(i), data.y(i), a, b)) {
            // A point inside with no drawn segment on either side (the only one, or one between
            // points that are not numbers) is a dot.
            runs.push_back({a});
        }
        drawnBefore = drawnAfter;
    }
    return runs;
}
