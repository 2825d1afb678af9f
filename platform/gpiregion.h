#pragma once

// A region: a set of pixels made of rectangles (lower-left edge included, upper-right excluded),
// in window coordinates with y up.

#include <cairo.h>

#include <vector>

#include "platform/pmdef.h"

namespace gpi {

class Region {
public:
    Region();
    explicit Region(const std::vector<RECTL>& rects);
    Region(const Region& other);
    Region& operator=(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(Region&& other) noexcept;
    ~Region();

    // Everything a surface can hold: stands for "no clipping".
    static Region everything();

    bool empty() const;
    std::vector<RECTL> rects() const;
    RECTL bounds() const;
    bool contains(LONG x, LONG y) const;
    // RGN_NULL, RGN_RECT or RGN_COMPLEX.
    LONG complexity() const;

    void unite(const Region& other);
    void intersect(const Region& other);
    void subtract(const Region& other);
    void exclusiveOr(const Region& other);
    void translate(LONG dx, LONG dy);

private:
    cairo_region_t* region_;
};

} // namespace gpi
