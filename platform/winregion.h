#pragma once

// A set of pixels made of non-overlapping rectangles (xRight and yTop exclusive), for update
// regions and visible regions of windows.

#include <vector>

#include "platform/pmdef.h"

namespace kvwin {

bool rectEmpty(const RECTL& r);
RECTL rectIntersect(const RECTL& a, const RECTL& b);
RECTL rectOffset(const RECTL& r, LONG dx, LONG dy);
RECTL rectFromPosSize(LONG x, LONG y, LONG cx, LONG cy);

class RectRegion {
public:
    RectRegion() = default;
    explicit RectRegion(const RECTL& r) { add(r); }

    bool empty() const { return rects_.empty(); }
    const std::vector<RECTL>& rects() const { return rects_; }
    void clear() { rects_.clear(); }
    // The smallest rectangle holding the region ({0,0,0,0} when empty).
    RECTL bounds() const;
    bool contains(LONG x, LONG y) const;

    void add(const RECTL& r);
    void add(const RectRegion& other);
    void subtract(const RECTL& r);
    void subtract(const RectRegion& other);
    void intersect(const RECTL& r);
    void intersect(const RectRegion& other);
    void offset(LONG dx, LONG dy);

private:
    std::vector<RECTL> rects_;
};

} // namespace kvwin
