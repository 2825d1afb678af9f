/*
 * A rectangle is its own Point as corner 1 plus the member corner2, both written and read as
 * Points, corner 1 first. Moves go through the overridden moveBy, so moveTo, moveCenterTo and
 * rotate shift both corners, while inflate, normalize, unite, fitPoints and scale change
 * coordinates directly. Coordinate sums, differences and products go through the coord helpers.
 */
#include "foundation/grrect.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "foundation/objstream.h"

GrRect::GrRect(int32_t px, int32_t py, int32_t cx, int32_t cy)
    : Point(px, py), corner2(coord::add(px, cx), coord::add(py, cy)) {}

GrRect::GrRect(const Point& a, const Point& b) : Point(a.x, a.y), corner2(b.x, b.y) {}

GrRect GrRect::fromCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return GrRect(Point(x1, y1), Point(x2, y2));
}

ObjStream& GrRect::read(ObjStream& s) {
    Point::read(s);
    corner2.read(s);
    return s;
}

ObjStream& GrRect::write(ObjStream& s) const {
    Point::write(s);
    corner2.write(s);
    return s;
}

BaseObj* GrRect::newFromStream(ObjStream& s) {
    auto* r = new GrRect();
    r->read(s);
    return r;
}

void GrRect::moveBy(int32_t dx, int32_t dy) {
    Point::moveBy(dx, dy);
    corner2.moveBy(dx, dy);
}

void GrRect::moveTo(int32_t px, int32_t py) {
    // Turned into an offset from corner 1 so that the overriding moveBy carries corner 2 along.
    moveBy(coord::sub(px, x), coord::sub(py, y));
}

void GrRect::assign(const GrRect& other) {
    x = other.x;
    y = other.y;
    corner2.assign(other.corner2);
}

void GrRect::assignRectl(const RECTL* r) {
    if (!r) return;
    x = r->xLeft;
    y = r->yBottom;
    corner2.x = r->xRight;
    corner2.y = r->yTop;
}

void GrRect::toRectl(RECTL& out) const {
    out.xLeft = x;
    out.yBottom = y;
    out.xRight = corner2.x;
    out.yTop = corner2.y;
}

void GrRect::moveCenterTo(const Point& p) {
    Point c = center();
    moveBy(coord::sub(p.x, c.x), coord::sub(p.y, c.y));
}

void GrRect::inflate(int32_t dx, int32_t dy) {
    int32_t hx = dx / 2;
    int32_t hy = dy / 2;
    // Point::moveBy is called by name so that only corner 1 moves here; dx 5 gives a half of 2 and
    // a width grown by 4.
    Point::moveBy(coord::sub(0, hx), coord::sub(0, hy));
    corner2.moveBy(hx, hy);
}

bool GrRect::normalize() {
    bool swapped = false;
    if (corner2.x < x) {
        std::swap(x, corner2.x);
        swapped = true;
    }
    if (corner2.y < y) {
        std::swap(y, corner2.y);
        swapped = true;
    }
    return swapped;
}

Point GrRect::center() const {
    // The half of the difference is taken in 64 bits: the edges of a stored rectangle may be
    // far apart.
    auto mid = [](int32_t a, int32_t b) {
        // For x -3 and x2 4 the half is 7 / 2 = 3, so the centre's x is 0.
        return static_cast<int32_t>(a + (static_cast<int64_t>(b) - a) / 2);
    };
    return {mid(x, corner2.x), mid(y, corner2.y)};
}

Point GrRect::corner(int which) const {
    switch (which) {
    case 1:
        return {x, corner2.y};
    case 2:
        return {corner2.x, corner2.y};
    case 3:
        return {corner2.x, y};
    default:
        return {x, y};
    }
}

Point& GrRect::corner(Point& out, int which) const {
    out.assign(corner(which));
    return out;
}

bool GrRect::contains(int32_t px, int32_t py) const {
    return x < px && px < corner2.x && y < py && py < corner2.y;
}

bool GrRect::containsRect(const GrRect& r) const {
    // Containment is strict, so a rectangle equal to this one or sharing an edge with it is not
    // contained.
    return contains(r.corner1()) && contains(r.corner2);
}

void GrRect::unite(const GrRect& other) {
    x = std::min(x, other.x);
    y = std::min(y, other.y);
    corner2.x = std::max(corner2.x, other.corner2.x);
    corner2.y = std::max(corner2.y, other.corner2.y);
}

int GrRect::fitPoints(const POINTL* points, int n, bool reset) {
    if (reset) {
        // A reset collapses corner 2 onto corner 1 and puts that empty rectangle on the first
        // point, so the bounds start there; otherwise normalising first keeps x1 <= x2 and y1 <=
        // y2, which the else branches below rely on.
        corner2.assign(*this);
        if (points && n > 0) moveTo(points[0].x, points[0].y);
    } else {
        normalize();
    }
    // Null points leave the bounds as prepared above and still return n.
    if (!points) return n;
    for (int i = 0; i < n; ++i) {
        const POINTL& p = points[i];
        if (p.x < x)
            x = p.x;
        else if (p.x > corner2.x)
            corner2.x = p.x;
        if (p.y < y)
            y = p.y;
        else if (p.y > corner2.y)
            corner2.y = p.y;
    }
    return n;
}

void GrRect::rotate(float degrees) {
    // fmod keeps the sign: 270 becomes 90, -90 stays -90, and any multiple of 180 gives no turn,
    // as does NaN.
    double reduced = std::fmod(static_cast<double>(degrees), 180.0);
    double turn = reduced * 2.0 * std::numbers::pi / 360.0;
    if (turn == 0.0 || std::isnan(turn)) return;
    Point c = center();
    Point corners[2] = {corner1(), corner2};
    Point moved[2];
    for (int k = 0; k < 2; ++k) {
        double r = 0;
        double a = 0;
        polar(c, corners[k], r, a);
        moveByPolar(c, r, a + turn, moved[k]);
    }
    // The rectangle's own moveTo carries corner 2 along; corner 2 is then set.
    moveTo(moved[0].x, moved[0].y);
    corner2.assign(moved[1]);
    normalize();
}

void GrRect::polar(const Point& from, const Point& to, double& r, double& a) {
    r = from.distanceTo(to);
    double dx = static_cast<double>(to.x) - from.x;
    double dy = static_cast<double>(to.y) - from.y;
    // Two equal points have angle 0; atan2 otherwise gives radians in [-pi, pi].
    a = (dx == 0 && dy == 0) ? 0.0 : std::atan2(dy, dx);
}

void GrRect::moveByPolar(const Point& from, double r, double a, Point& out) {
    out.x = coord::add(from.x, coord::fromDouble(r * std::cos(a)));
    out.y = coord::add(from.y, coord::fromDouble(r * std::sin(a)));
}

std::array<POINTL, 5> GrRect::toPolygon() const {
    return {{{x, y}, {x, corner2.y}, {corner2.x, corner2.y}, {corner2.x, y}, {x, y}}};
}

void GrRect::scale(const GrRect& other) {
    // Corner 1 (2, 3) against the other's corner 1 (4, 5) becomes (8, 15); corner 2 likewise
    // against the other's corner 2.
    x = coord::mul(x, other.x);
    y = coord::mul(y, other.y);
    corner2.x = coord::mul(corner2.x, other.corner2.x);
    corner2.y = coord::mul(corner2.y, other.corner2.y);
}
