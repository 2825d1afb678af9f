#pragma once

#include <cstdint>

#include "foundation/baseobj.h"

class ObjStream;

// Coordinate arithmetic as the 32-bit program did it: sums and products wrap around instead of
// overflowing, and doubles become coordinates truncated towards 0 (clamped to the 32-bit range;
// NaN gives 0).
namespace coord {
inline int32_t add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// The truncated quotient; a 0 divisor gives 0 (no caller divides by 0).
int32_t div(int32_t a, int32_t b);
int32_t fromDouble(double v);
} // namespace coord

// A pixel position or offset (class id 25): x then y, 32-bit signed each.
class Point : public BaseObj {
public:
    static constexpr int32_t ClassId = 25;

    int32_t x = 0;
    int32_t y = 0;

    Point() = default;
    Point(int32_t px, int32_t py) : x(px), y(py) {}
    Point(const Point&) = default;
    Point& operator=(const Point&) = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new Point(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;

    // The stream factory of class id 25.
    static BaseObj* newFromStream(ObjStream& s);

    // Adds the offsets (a rectangle moves both corners).
    virtual void moveBy(int32_t dx, int32_t dy);
    // Sets both coordinates (a rectangle carries its second corner along).
    virtual void moveTo(int32_t px, int32_t py);
    // The virtual moveTo with the point's coordinates.
    void moveTo(const Point& p) { moveTo(p.x, p.y); }
    // The virtual moveBy with the point's coordinates / their negatives.
    void moveByPoint(const Point& p) { moveBy(p.x, p.y); }
    void moveBackBy(const Point& p) { moveBy(coord::sub(0, p.x), coord::sub(0, p.y)); }
    // Copies x and y only.
    void assign(const Point& p) {
        x = p.x;
        y = p.y;
    }

    double distanceTo(const Point& p) const;
    // The square root of x*x + y*y.
    double length() const;
    // The direction of (x, y): unit 0 degrees, 2 grads, any other radians; (0, 0) gives 0.
    double angle(int unit) const;

    Point transposed() const { return {y, x}; }
    Point plus(const Point& p) const { return {coord::add(x, p.x), coord::add(y, p.y)}; }
    Point minus(const Point& p) const { return {coord::sub(x, p.x), coord::sub(y, p.y)}; }
    // Component-wise product / truncated quotient.
    Point times(const Point& p) const { return {coord::mul(x, p.x), coord::mul(y, p.y)}; }
    Point divided(const Point& p) const { return {coord::div(x, p.x), coord::div(y, p.y)}; }
    void scale(const Point& p) { assign(times(p)); }
    void divide(const Point& p) { assign(divided(p)); }
    // Each coordinate multiplied or divided by f, truncated towards 0.
    Point scaled(double f) const;
    Point dividedBy(double f) const;
    void multiply(double f) { assign(scaled(f)); }
    void divideBy(double f) { assign(dividedBy(f)); }
    Point negated() const { return {coord::sub(0, x), coord::sub(0, y)}; }

    bool operator==(const Point& p) const { return x == p.x && y == p.y; }
};
