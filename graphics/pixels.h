#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/grrect.h"

// Coordinate arithmetic of the graphics layouts. A graphic may stand anywhere in the 32-bit range
// (a layout may push it there from a record at the edge of the stored range, and the next layout
// starts from there), so sums, differences and halves of coordinates are taken in 64 bits, where
// a few 32-bit terms cannot overflow, and clamped to the 32-bit range where they are stored.
// Unlike the wrapping coord:: arithmetic, a result beyond the range stays at its edge: a graphic
// pushed out of any window stays out of it rather than coming back from the other side.
namespace pixels {

// The coordinate nearest to v.
constexpr int32_t clamp(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
// a + b and a - b, clamped; the terms may themselves be 64-bit sums of a few coordinates.
constexpr int32_t add(int64_t a, int64_t b) {
    return clamp(a + b);
}
constexpr int32_t sub(int64_t a, int64_t b) {
    return clamp(a - b);
}
// Half of v, truncated towards 0 (a 64-bit half of a width, which may exceed 32 bits).
constexpr int64_t half(int64_t v) {
    return v / 2;
}
// Half of a + b, truncated towards 0 (always a coordinate).
constexpr int32_t halfway(int64_t a, int64_t b) {
    return clamp(half(a + b));
}
// The extent of a rectangle, in 64 bits: corners at the two ends of the range lie further apart
// than a 32-bit width holds.
constexpr int64_t width(const GrRect& r) {
    return int64_t{r.corner2.x} - r.x;
}
constexpr int64_t height(const GrRect& r) {
    return int64_t{r.corner2.y} - r.y;
}
// p + q and p - q, each coordinate clamped.
inline Point plus(const Point& p, const Point& q) {
    return {add(p.x, q.x), add(p.y, q.y)};
}
inline Point minus(const Point& p, const Point& q) {
    return {sub(p.x, q.x), sub(p.y, q.y)};
}
// The point halfway between two points.
inline Point halfway(const Point& p, const Point& q) {
    return {halfway(p.x, q.x), halfway(p.y, q.y)};
}
// Each coordinate of p times the matching one of q.
inline Point times(const Point& p, const Point& q) {
    return {clamp(int64_t{p.x} * q.x), clamp(int64_t{p.y} * q.y)};
}

} // namespace pixels
