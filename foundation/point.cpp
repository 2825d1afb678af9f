/*
 * Implements the point's stream record, moves and measures, putting coordinate sums and
 * double-to-coordinate conversions through coord's wrapping and clamping rules.
 */
#include "foundation/point.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "foundation/objstream.h"

int32_t coord::div(int32_t a, int32_t b) {
    if (b == 0) return 0;
    // The one quotient that does not fit wraps, as the 32-bit program's did.
    if (b == -1) return sub(0, a);
    return a / b;
}

int32_t coord::fromDouble(double v) {
    // NaN first: it fails both comparisons below, and its cast would be undefined. The cast
    // truncates: -2.7 gives -2.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

ObjStream& Point::read(ObjStream& s) {
    s.get(x);
    s.get(y);
    return s;
}

ObjStream& Point::write(ObjStream& s) const {
    s.put(x);
    s.put(y);
    return s;
}

BaseObj* Point::newFromStream(ObjStream& s) {
    auto* p = new Point();
    p->read(s);
    return p;
}

void Point::moveBy(int32_t dx, int32_t dy) {
    x = coord::add(x, dx);
    y = coord::add(y, dy);
}

void Point::moveTo(int32_t px, int32_t py) {
    x = px;
    y = py;
}

double Point::distanceTo(const Point& p) const {
    // Differences taken as doubles cannot overflow; (0, 0) to (3, 4) gives 5.
    return std::hypot(static_cast<double>(p.x) - x, static_cast<double>(p.y) - y);
}

double Point::length() const {
    double dx = x;
    double dy = y;
    return std::sqrt(dx * dx + dy * dy);
}

double Point::angle(int unit) const {
    if (x == 0 && y == 0) return 0.0;
    double a = std::atan2(static_cast<double>(y), static_cast<double>(x));
    // atan2 answers in -π..π; (0, 1) gives π/2, that is 90 degrees or 100 grads.
    if (unit == 0) return a * 180.0 / std::numbers::pi;
    if (unit == 2) return a * 200.0 / std::numbers::pi;
    return a;
}

Point Point::scaled(double f) const {
    return {coord::fromDouble(x * f), coord::fromDouble(y * f)};
}

Point Point::dividedBy(double f) const {
    // f 0 makes x/f infinite, clamped to the int32 limits, and 0/0 NaN, which gives 0.
    return {coord::fromDouble(x / f), coord::fromDouble(y / f)};
}
