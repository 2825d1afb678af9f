/*
 * Rectangle arithmetic with exclusive right and top edges, and a region kept as a list of
 * rectangles that never overlap. Adding first subtracts the new rectangle from the existing pieces
 * and then appends it whole; subtracting splits each hit piece into up to four remainders;
 * intersecting clips piece by piece. Because the pieces stay disjoint, contains and the rects list
 * never count a pixel twice.
 */
#include "platform/winregion.h"

#include <algorithm>

namespace kvwin {

bool rectEmpty(const RECTL& r) {
    // Edges that meet count as empty: {2,0,2,5} has zero width.
    return r.xRight <= r.xLeft || r.yTop <= r.yBottom;
}

RECTL rectIntersect(const RECTL& a, const RECTL& b) {
    RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom),
            std::min(a.xRight, b.xRight), std::min(a.yTop, b.yTop)};
    // An overlap that does not exist would otherwise leave crossed edges; it is normalised to
    // zeros.
    if (rectEmpty(r)) return RECTL{0, 0, 0, 0};
    return r;
}

RECTL rectOffset(const RECTL& r, LONG dx, LONG dy) {
    return RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy};
}

RECTL rectFromPosSize(LONG x, LONG y, LONG cx, LONG cy) {
    return RECTL{x, y, x + cx, y + cy};
}

RECTL RectRegion::bounds() const {
    if (rects_.empty()) return RECTL{0, 0, 0, 0};
    // Starting from the first piece rather than zeros keeps a region far from the origin from
    // being stretched to it.
    RECTL b = rects_.front();
    for (const RECTL& r : rects_) {
        b.xLeft = std::min(b.xLeft, r.xLeft);
        b.yBottom = std::min(b.yBottom, r.yBottom);
        b.xRight = std::max(b.xRight, r.xRight);
        b.yTop = std::max(b.yTop, r.yTop);
    }
    return b;
}

bool RectRegion::contains(LONG x, LONG y) const {
    return std::any_of(rects_.begin(), rects_.end(), [&](const RECTL& r) {
        return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
    });
}

void RectRegion::add(const RECTL& r) {
    if (rectEmpty(r)) return;
    // Adding {0,0,10,10} then {5,0,15,10} trims the first piece to {0,0,5,10} and appends the
    // second whole.
    subtract(r); // keeps the pieces disjoint
    rects_.push_back(r);
}

void RectRegion::add(const RectRegion& other) {
    for (const RECTL& r : other.rects_) add(r);
}

void RectRegion::subtract(const RECTL& cut) {
    if (rectEmpty(cut)) return;
    std::vector<RECTL> out;
    out.reserve(rects_.size() + 4);
    for (const RECTL& r : rects_) {
        RECTL i = rectIntersect(r, cut);
        if (rectEmpty(i)) {
            out.push_back(r);
            continue;
        }
        // Up to four pieces: below, above, left and right of the cut.
        if (r.yBottom < i.yBottom) out.push_back(RECTL{r.xLeft, r.yBottom, r.xRight, i.yBottom});
        if (i.yTop < r.yTop) out.push_back(RECTL{r.xLeft, i.yTop, r.xRight, r.yTop});
        if (r.xLeft < i.xLeft) out.push_back(RECTL{r.xLeft, i.yBottom, i.xLeft, i.yTop});
        if (i.xRight < r.xRight) out.push_back(RECTL{i.xRight, i.yBottom, r.xRight, i.yTop});
    }
    rects_ = std::move(out);
}

void RectRegion::subtract(const RectRegion& other) {
    for (const RECTL& r : other.rects_) subtract(r);
}

void RectRegion::intersect(const RECTL& clip) {
    std::vector<RECTL> out;
    for (const RECTL& r : rects_) {
        RECTL i = rectIntersect(r, clip);
        if (!rectEmpty(i)) out.push_back(i);
    }
    rects_ = std::move(out);
}

void RectRegion::intersect(const RectRegion& other) {
    std::vector<RECTL> out;
    for (const RECTL& a : rects_)
        for (const RECTL& b : other.rects_) {
            RECTL i = rectIntersect(a, b);
            if (!rectEmpty(i)) out.push_back(i);
        }
    rects_ = std::move(out); // both sides disjoint, so the pieces are too
}

void RectRegion::offset(LONG dx, LONG dy) {
    for (RECTL& r : rects_) r = rectOffset(r, dx, dy);
}

} // namespace kvwin
