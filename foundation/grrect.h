#pragma once

#include <array>
#include <cstdint>

#include "foundation/point.h"
#include "platform/pmdef.h"

// A graphic rectangle (class id 26): its own Point is corner 1 (x1, y1, the lower-left corner of
// a normalised rectangle) and corner2 is (x2, y2), in the units of whoever fills it. Moving the
// base point through the virtual moveBy or moveTo moves the whole rectangle.
//
// Stream record: corner 1 then corner 2, each as a Point (x1, y1, x2, y2: 16 bytes).
class GrRect : public Point {
public:
    static constexpr int32_t ClassId = 26;

    Point corner2;

    // Both corners (0, 0).
    GrRect() = default;
    // Corners (x, y) and (x + cx, y + cy).
    GrRect(int32_t x, int32_t y, int32_t cx, int32_t cy);
    // Corner 1 = a, corner 2 = b.
    GrRect(const Point& a, const Point& b);
    GrRect(const GrRect&) = default;
    GrRect& operator=(const GrRect&) = default;
    // Corner 1 = (x1, y1), corner 2 = (x2, y2).
    static GrRect fromCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new GrRect(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;

    // The stream factory of class id 26.
    static BaseObj* newFromStream(ObjStream& s);

    Point& corner1() { return *this; }
    const Point& corner1() const { return *this; }
    int32_t width() const { return coord::sub(corner2.x, x); }
    int32_t height() const { return coord::sub(corner2.y, y); }

    // Both corners move by the offset.
    void moveBy(int32_t dx, int32_t dy) override;
    // Corner 1 goes to (x, y); corner 2 follows, keeping width and height.
    void moveTo(int32_t px, int32_t py) override;
    using Point::moveTo;

    // Copy the four coordinates of another rectangle (a Point copies corner 1 only).
    void assign(const GrRect& other);
    using Point::assign;
    void assignCorners(const GrRect& other) { assign(other); }
    // Corner 1 = (xLeft, yBottom), corner 2 = (xRight, yTop); null changes nothing.
    void assignRectl(const RECTL* r);
    void toRectl(RECTL& out) const;
    // Moves so that center() becomes p.
    void moveCenterTo(const Point& p);
    // Corner 1 moves by (-(dx / 2), -(dy / 2)), corner 2 by (dx / 2, dy / 2), halves truncated
    // towards 0 (an odd amount grows by one less); negative amounts shrink.
    void inflate(int32_t dx, int32_t dy);
    // Corner 2 moves by (dx, dy).
    void growBy(int32_t dx, int32_t dy) { corner2.moveBy(dx, dy); }
    // Swaps x1 and x2 when x2 < x1, then y1 and y2 when y2 < y1; true when anything was swapped.
    bool normalize();
    // (x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2), integer halves.
    Point center() const;
    // 1 (x1, y2), 2 (x2, y2), 3 (x2, y1); 0 and every other value (x1, y1).
    Point corner(int which) const;
    Point& corner(Point& out, int which) const;
    // Strictly inside: x1 < x < x2 and y1 < y < y2 (points on an edge are outside).
    bool contains(const Point& p) const { return contains(p.x, p.y); }
    bool contains(int32_t px, int32_t py) const;
    // Both corners of r strictly inside.
    bool containsRect(const GrRect& r) const;
    // Grows to include the other: the smaller x1 and y1, the larger x2 and y2.
    void unite(const GrRect& other);
    // Bounds the points (see the definition); returns n.
    int fitPoints(const POINTL* points, int n, bool reset);
    // Rotates both corners about the centre by the angle (reduced modulo 180 degrees), then
    // normalises: the rectangle spanned by the two rotated corners.
    void rotate(float degrees);
    // r = distance from `from` to `to`; a = angle of (to - from) in radians.
    static void polar(const Point& from, const Point& to, double& r, double& a);
    // out = from moved by (r cos a, r sin a), components truncated towards 0.
    static void moveByPolar(const Point& from, double r, double a, Point& out);
    // The closed outline (x1, y1), (x1, y2), (x2, y2), (x2, y1), (x1, y1).
    std::array<POINTL, 5> toPolygon() const;
    // Each coordinate multiplied by the matching coordinate of the other.
    void scale(const GrRect& other);
    using Point::scale;

    bool operator==(const GrRect& r) const { return Point::operator==(r) && corner2 == r.corner2; }
};
