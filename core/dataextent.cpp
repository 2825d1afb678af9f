#include "core/dataextent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/xybas.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// The smallest and largest finite value of at(b..c); false when none is finite. The plain walk
// lets no missing value in (a comparison with one is false); an infinite value would enter it,
// and only then are the values walked again for the finite ones.
template <class At>
bool finiteExtent(int b, int c, const At& at, double& lo, double& hi) {
    double l = Infinity, h = -Infinity;
    for (int i = b; i <= c; ++i) {
        const double v = at(i);
        if (v < l) l = v;
        if (v > h) h = v;
    }
    if (l == -Infinity || h == Infinity) {
        l = Infinity;
        h = -Infinity;
        for (int i = b; i <= c; ++i) {
            const double v = at(i);
            if (!std::isfinite(v)) continue;
            if (v < l) l = v;
            if (v > h) h = v;
        }
    }
    if (!(l <= h)) return false;
    lo = l;
    hi = h;
    return true;
}

// finiteExtent over an array of n values, its first pass eight lanes at a time: a plot or a
// plate ranges every dataset of it at each layout, and a large one is not held up by one chain
// of comparisons. _mm_min_pd (v, l) is v < l ? v : l and _mm_max_pd (v, h) v > h ? v : h, so that
// the lanes let no missing value in either.
bool finiteExtentOf(const double* values, int n, double& lo, double& hi) {
#if defined(__SSE2__)
    if (n >= 64) {
        __m128d lo0 = _mm_set1_pd(Infinity), lo1 = lo0, lo2 = lo0, lo3 = lo0;
        __m128d hi0 = _mm_set1_pd(-Infinity), hi1 = hi0, hi2 = hi0, hi3 = hi0;
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m128d a = _mm_loadu_pd(values + i), b = _mm_loadu_pd(values + i + 2);
            const __m128d c = _mm_loadu_pd(values + i + 4), d = _mm_loadu_pd(values + i + 6);
            lo0 = _mm_min_pd(a, lo0);
            lo1 = _mm_min_pd(b, lo1);
            lo2 = _mm_min_pd(c, lo2);
            lo3 = _mm_min_pd(d, lo3);
            hi0 = _mm_max_pd(a, hi0);
            hi1 = _mm_max_pd(b, hi1);
            hi2 = _mm_max_pd(c, hi2);
            hi3 = _mm_max_pd(d, hi3);
        }
        const __m128d loA = _mm_min_pd(_mm_min_pd(lo0, lo1), _mm_min_pd(lo2, lo3));
        const __m128d hiA = _mm_max_pd(_mm_max_pd(hi0, hi1), _mm_max_pd(hi2, hi3));
        double lanes[2];
        double l = Infinity, h = -Infinity;
        _mm_storeu_pd(lanes, loA);
        for (double v : lanes) l = v < l ? v : l;
        _mm_storeu_pd(lanes, hiA);
        for (double v : lanes) h = v > h ? v : h;
        for (; i < n; ++i) {
            l = values[i] < l ? values[i] : l;
            h = values[i] > h ? values[i] : h;
        }
        // An infinite value entered: the careful walk finds the finite ones.
        if (l != -Infinity && h != Infinity) {
            if (!(l <= h)) return false;
            lo = l;
            hi = h;
            return true;
        }
    }
#endif
    return finiteExtent(
        0, n - 1, [values](int i) { return values[i]; }, lo, hi);
}

// The x extent of the points b..c, read from the stored x where there is one. A stored y means
// x is the plain one, so that without an x array it is the implicit x0 + i dx, whose ends are its
// extent.
bool xExtent(const XYBas& d, int b, int c, double& lo, double& hi) {
    const int n = c - b + 1;
    if (const double* xs = d.storedX(b, n)) return finiteExtentOf(xs, n, lo, hi);
    if (d.storedY(b, n) && d.xArray.empty()) {
        const double first = d.x(b), last = d.x(c);
        if (std::isfinite(first) && std::isfinite(last)) {
            lo = std::min(first, last);
            hi = std::max(first, last);
            return true;
        }
    }
    return finiteExtent(
        b, c, [&d](int i) { return d.x(i); }, lo, hi);
}

// The extent of the first and last finite x of the points b..c (the ends of data in the order of
// x); false when no x is finite.
bool xEnds(const XYBas& d, int b, int c, double& lo, double& hi) {
    while (b <= c && !std::isfinite(d.x(b))) ++b;
    while (c >= b && !std::isfinite(d.x(c))) --c;
    if (b > c) return false;
    lo = std::min(d.x(b), d.x(c));
    hi = std::max(d.x(b), d.x(c));
    return true;
}

// Whether one of the y values of b..c is finite.
bool anyFiniteY(const XYBas& d, int b, int c) {
    for (int i = b; i <= c; ++i)
        if (std::isfinite(d.y(i))) return true;
    return false;
}

// The y extent of the points b..c: the stored range where it is one of finite values, else the
// finite values themselves. A stored range of 0 to 0 is also that of a dataset without a number
// (updateRange): it stands only when some value is finite.
bool yExtent(const XYBas& d, int b, int c, double& lo, double& hi) {
    if (std::isfinite(d.yMin) && std::isfinite(d.yMax) && d.yMin <= d.yMax) {
        if (d.yMin == 0 && d.yMax == 0 && !anyFiniteY(d, b, c)) return false;
        lo = d.yMin;
        hi = d.yMax;
        return true;
    }
    if (const double* ys = d.storedY(b, c - b + 1)) return finiteExtentOf(ys, c - b + 1, lo, hi);
    return finiteExtent(
        b, c, [&d](int i) { return d.y(i); }, lo, hi);
}

} // namespace

bool DataExtent::add(const XYBas& d) {
    const int b = d.firstIndex(0);
    const int c = d.lastIndex(0);
    if (b < 0 || c < b) return false;
    double xLo = 0, xHi = 0, yLo = 0, yHi = 0;
    const bool xFound =
        order_ == XOrder::Rising ? xEnds(d, b, c, xLo, xHi) : xExtent(d, b, c, xLo, xHi);
    if (!xFound || !yExtent(d, b, c, yLo, yHi)) return false;
    if (empty_) {
        maxLast = c;
        xMin = xLo;
        xMax = xHi;
        yMin = yLo;
        yMax = yHi;
        empty_ = false;
        return true;
    }
    if (c > maxLast) maxLast = c;
    if (xLo < xMin) xMin = xLo;
    if (xHi > xMax) xMax = xHi;
    if (yLo < yMin) yMin = yLo;
    if (yHi > yMax) yMax = yHi;
    return true;
}
