#include "plate/wellcurve.h"

#include <cmath>

#include "core/xybas.h"

namespace {

LONG pixel(double v) {
    return static_cast<LONG>(std::lround(v));
}

bool same(const POINTL& a, const POINTL& b) {
    return a.x == b.x && a.y == b.y;
}

} // namespace

WellScale::WellScale(double xMin, double xMax, double yMin, double yMax, LONG cx, LONG cy)
    : xMin_(xMin), xMax_(xMax), yMin_(yMin), yMax_(yMax), left_(Inset),
      right_(static_cast<double>(cx - 1 - Inset)), bottom_(Inset),
      top_(static_cast<double>(cy - 1 - Inset)) {
    usable_ = std::isfinite(xMax - xMin) && std::isfinite(yMax - yMin) && xMin < xMax &&
              yMin < yMax && right_ >= left_ && top_ >= bottom_;
}

double WellScale::px(double x) const {
    return left_ + (x - xMin_) / (xMax_ - xMin_) * (right_ - left_);
}

double WellScale::py(double y) const {
    return bottom_ + (y - yMin_) / (yMax_ - yMin_) * (top_ - bottom_);
}

bool WellScale::clip(double& ax, double& ay, double& bx, double& by) const {
    const double dx = bx - ax;
    const double dy = by - ay;
    double t0 = 0.0;
    double t1 = 1.0;
    // Each edge as p t <= q: the part of the segment on the inside of that edge.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - left_, right_ - ax, ay - bottom_, top_ - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    const double x0 = ax + t0 * dx, y0 = ay + t0 * dy;
    bx = ax + t1 * dx;
    by = ay + t1 * dy;
    ax = x0;
    ay = y0;
    return true;
}

bool WellScale::segment(double x0, double y0, double x1, double y1, POINTL& from,
                        POINTL& to) const {
    if (!usable_) return false;
    double ax = px(x0), ay = py(y0), bx = px(x1), by = py(y1);
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
        return false;
    if (!clip(ax, ay, bx, by)) return false;
    from = POINTL{pixel(ax), pixel(ay)};
    to = POINTL{pixel(bx), pixel(by)};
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
