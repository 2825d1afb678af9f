#pragma once

#include <cstdint>
#include <vector>

#include "foundation/baseobj.h"
#include "platform/pmdef.h"

class ObjStream;

// A counted array of points (class id 28). Stream record: the count (int32), then x and y
// (int32 each) of every point.
class PointArray : public BaseObj {
public:
    static constexpr int32_t ClassId = 28;

    // n points, all (0, 0); a negative n gives an empty array.
    explicit PointArray(int n = 0);
    // n points copied (none for a null pointer).
    PointArray(const POINTL* points, int n);
    PointArray(const PointArray&) = default;
    PointArray& operator=(const PointArray&) = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new PointArray(*this); }
    // A count whose points cannot be in the data left sets status -2 and leaves the array empty.
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;

    // The stream factory of class id 28.
    static BaseObj* newFromStream(ObjStream& s);

    int count() const { return static_cast<int>(points_.size()); }
    POINTL* points() { return points_.empty() ? nullptr : points_.data(); }
    const POINTL* points() const { return points_.empty() ? nullptr : points_.data(); }
    POINTL& operator[](int i) { return points_[static_cast<std::size_t>(i)]; }
    const POINTL& operator[](int i) const { return points_[static_cast<std::size_t>(i)]; }

    // When n differs from the count: n points (0, 0), the old contents dropped. n 0 leaves an
    // empty array (true); a negative n, or no memory, leaves it empty and answers false.
    bool setCount(int n);
    // Every byte of the points set to the value.
    void fill(uint8_t value);
    void assign(const PointArray& other) { *this = other; }
    // setCount, then the points copied; false (array empty) when they could not be.
    bool assignPoints(const POINTL* points, int n);
    // The extremes of the points; false (outputs untouched) when empty.
    bool bounds(int& xMin, int& xMax, int& yMin, int& yMax) const;
    void moveBy(int32_t dx, int32_t dy);
    // Moves every point by the offset that brings the first to (x, y); nothing when empty.
    void moveTo(int32_t x, int32_t y);

private:
    std::vector<POINTL> points_;
};
