/*
 * Keeps a vector of POINTL points, stored as a count followed by each point's x and y. read builds
 * the new points aside and takes them only after the whole record was read. setCount does all the
 * resizing, for the constructors and assignPoints.
 */
#include "foundation/pointarray.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/objstream.h"
#include "foundation/point.h"

namespace {
// Two int32 coordinates per point, for read's length check.
constexpr int64_t PointBytes = 8;
}

PointArray::PointArray(int n) {
    setCount(n);
}

PointArray::PointArray(const POINTL* points, int n) {
    assignPoints(points, n);
}

ObjStream& PointArray::read(ObjStream& s) {
    int32_t n = 0;
    s.get(n);
    // The count is checked against the data left before the vector is allocated.
    if (!s.expectBytes(int64_t{n} * PointBytes)) return s;
    std::vector<POINTL> points(static_cast<std::size_t>(n));
    for (auto& p : points) {
        s.get(p.x);
        s.get(p.y);
    }
    // On any failure points_ keeps what it had.
    if (s.status == ObjStream::Good) points_ = std::move(points);
    return s;
}

ObjStream& PointArray::write(ObjStream& s) const {
    s.put(static_cast<int32_t>(points_.size()));
    for (const auto& p : points_) {
        s.put(p.x);
        s.put(p.y);
    }
    return s;
}

BaseObj* PointArray::newFromStream(ObjStream& s) {
    auto* a = new PointArray();
    a->read(s);
    return a;
}

bool PointArray::setCount(int n) {
    // An unchanged count keeps the contents. Otherwise the old points are dropped and released
    // first, so old and new memory need not be held at once.
    if (n == count()) return true;
    points_.clear();
    points_.shrink_to_fit();
    if (n < 0) return false;
    try {
        points_.assign(static_cast<std::size_t>(n), POINTL{0, 0});
    } catch (const std::bad_alloc&) {
        points_.clear();
        return false;
    }
    return true;
}

void PointArray::fill(uint8_t value) {
    for (auto& p : points_) {
        // Every byte of both coordinates.
        uint32_t word = value * 0x01010101u;
        std::memcpy(&p.x, &word, sizeof word);
        std::memcpy(&p.y, &word, sizeof word);
    }
}

bool PointArray::assignPoints(const POINTL* points, int n) {
    if (!points) n = 0;
    if (!setCount(n)) return false;
    // Reached only after setCount succeeded, so n is not negative, and a null points has made n 0.
    std::copy_n(points, std::max(n, 0), points_.begin());
    return true;
}

bool PointArray::bounds(int& xMin, int& xMax, int& yMin, int& yMax) const {
    if (points_.empty()) return false;
    auto [xLow, xHigh] = std::minmax_element(
        points_.begin(), points_.end(), [](const POINTL& a, const POINTL& b) { return a.x < b.x; });
    auto [yLow, yHigh] = std::minmax_element(
        points_.begin(), points_.end(), [](const POINTL& a, const POINTL& b) { return a.y < b.y; });
    xMin = xLow->x;
    xMax = xHigh->x;
    yMin = yLow->y;
    yMax = yHigh->y;
    return true;
}

void PointArray::moveBy(int32_t dx, int32_t dy) {
    for (auto& p : points_) {
        p.x = coord::add(p.x, dx);
        p.y = coord::add(p.y, dy);
    }
}

void PointArray::moveTo(int32_t x, int32_t y) {
    if (points_.empty()) return;
    // Wrapping offset from the first point: first (2, 3) and moveTo(10, 10) move every point by
    // (8, 7).
    moveBy(coord::sub(x, points_[0].x), coord::sub(y, points_[0].y));
}
