#include "platform/gpiregion.h"

#include <algorithm>
#include <utility>

#include "platform/pmgpi.h"

namespace gpi {

namespace {
// Far beyond any surface, yet clear of overflow when translated or converted.
constexpr int kFar = 1 << 28;

cairo_rectangle_int_t toCairo(const RECTL& r) {
    const LONG left = std::min(r.xLeft, r.xRight), right = std::max(r.xLeft, r.xRight);
    const LONG bottom = std::min(r.yBottom, r.yTop), top = std::max(r.yBottom, r.yTop);
    return {left, bottom, right - left, top - bottom};
}
} // namespace

Region::Region() : region_(cairo_region_create()) {}

Region::Region(const std::vector<RECTL>& rects) : region_(cairo_region_create()) {
    for (const RECTL& r : rects) {
        const cairo_rectangle_int_t c = toCairo(r);
        if (c.width > 0 && c.height > 0) cairo_region_union_rectangle(region_, &c);
    }
}

Region::Region(const Region& other) : region_(cairo_region_copy(other.region_)) {}

Region& Region::operator=(const Region& other) {
    if (this != &other) {
        cairo_region_t* copy = cairo_region_copy(other.region_);
        cairo_region_destroy(region_);
        region_ = copy;
    }
    return *this;
}

Region::Region(Region&& other) noexcept
    : region_(std::exchange(other.region_, cairo_region_create())) {}

Region& Region::operator=(Region&& other) noexcept {
    std::swap(region_, other.region_);
    return *this;
}

Region::~Region() {
    cairo_region_destroy(region_);
}

Region Region::everything() {
    return Region({RECTL{-kFar, -kFar, kFar, kFar}});
}

bool Region::empty() const {
    return cairo_region_is_empty(region_);
}

std::vector<RECTL> Region::rects() const {
    const int n = cairo_region_num_rectangles(region_);
    std::vector<RECTL> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(region_, i, &c);
        out.push_back({c.x, c.y, c.x + c.width, c.y + c.height});
    }
    return out;
}

RECTL Region::bounds() const {
    cairo_rectangle_int_t c;
    cairo_region_get_extents(region_, &c);
    return {c.x, c.y, c.x + c.width, c.y + c.height};
}

bool Region::contains(LONG x, LONG y) const {
    return cairo_region_contains_point(region_, x, y);
}

LONG Region::complexity() const {
    const int n = cairo_region_num_rectangles(region_);
    return n == 0 ? RGN_NULL : n == 1 ? RGN_RECT : RGN_COMPLEX;
}

void Region::unite(const Region& other) {
    cairo_region_union(region_, other.region_);
}
void Region::intersect(const Region& other) {
    cairo_region_intersect(region_, other.region_);
}
void Region::subtract(const Region& other) {
    cairo_region_subtract(region_, other.region_);
}
void Region::exclusiveOr(const Region& other) {
    cairo_region_xor(region_, other.region_);
}
void Region::translate(LONG dx, LONG dy) {
    cairo_region_translate(region_, dx, dy);
}

} // namespace gpi
