#include "core/xybas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/transformer.h"
#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/stringcol.h"
#include "foundation/textbuffer.h"

const double XYBas::InitialRange = std::nextafter(1.0e30, 0.0);

namespace {

// The range of values[1..n) as floats, folded into lo and hi as the point-by-point loop of
// updateRange folds it (w > hi ? w : hi, w < lo ? w : lo: a NaN never enters), in four lanes at
// a time so that a large dataset is not held up by one chain of comparisons. Lanes can differ
// from the single loop only in which of two equal values wins, which shows only for zeros of
// either sign: a range ending in a zero is left to the single loop (false, lo and hi unchanged).
bool foldRangeInLanes(const double* values, int n, double& lo, double& hi) {
#if defined(__SSE2__)
    if (n < 64) return false;
    __m128d hiA = _mm_set1_pd(hi);
    __m128d hiB = hiA;
    __m128d loA = _mm_set1_pd(lo);
    __m128d loB = loA;
    // _mm_max_pd (w, h) is w > h ? w : h, and _mm_min_pd (w, l) is w < l ? w : l, NaNs included;
    // the conversion to float and back rounds as static_cast<float> does.
    const auto asFloat = [](__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); };
    int i = 1;
    for (; i + 4 <= n; i += 4) {
        const __m128d a = asFloat(_mm_loadu_pd(values + i));
        const __m128d b = asFloat(_mm_loadu_pd(values + i + 2));
        hiA = _mm_max_pd(a, hiA);
        hiB = _mm_max_pd(b, hiB);
        loA = _mm_min_pd(a, loA);
        loB = _mm_min_pd(b, loB);
    }
    double lanes[4];
    double l = lo;
    double h = hi;
    _mm_storeu_pd(lanes, hiA);
    _mm_storeu_pd(lanes + 2, hiB);
    for (double w : lanes) h = w > h ? w : h;
    _mm_storeu_pd(lanes, loA);
    _mm_storeu_pd(lanes + 2, loB);
    for (double w : lanes) l = w < l ? w : l;
    for (; i < n; ++i) {
        const double w = static_cast<float>(values[i]);
        h = w > h ? w : h;
        l = w < l ? w : l;
    }
    if (l == 0.0 || h == 0.0) return false;
    lo = l;
    hi = h;
    return true;
#else
    (void)values;
    (void)n;
    (void)lo;
    (void)hi;
    return false;
#endif
}

// An array read from a file must not be shorter than the points it describes.
bool fitsPoints(const DoubleArray& a, int count, bool mayBeLonger) {
    if (a.empty()) return true;
    return mayBeLonger ? a.count() >= count : a.count() == count;
}

} // namespace

bool isClearlyLess(double a, double b) {
    const double d = a - b;
    return d < 0 && std::fabs(d) > std::fabs(a) * 1e-5;
}

bool shiftOffset(const DoubleArray& a, double first, double& offset) {
    offset = 0.0;
    for (const double v : a)
        if (std::isfinite(v)) {
            offset = v - first;
            return true;
        }
    return false;
}

void shiftArray(DoubleArray& a, double first) {
    double offset = 0.0;
    if (!shiftOffset(a, first, offset)) return;
    for (double& v : a) v -= offset;
}

ObjStream& XYBas::read(ObjStream& s) {
    if (s.status != ObjStream::Good) return s;
    name.read(s);
    description.read(s);
    if (s.status == ObjStream::Good) {
        headerLines.freeAll();
        headerLines.read(s);
        // The lines belong to this dataset: a copy of it must not share them (a damaged file can
        // carry the sharing flag).
        headerLines.setFlags(headerLines.flags() & ~Collection::CopiesShare);
    }
    xUnit.read(s);
    yUnit.read(s);
    xArray.read(s);
    yArray.read(s);
    xErrors.read(s);
    yErrors.read(s);
    if (s.version > 0) {
        s.getFields(flags, yMin, yMax, x0, dx, colour, thickLine, markerSymbol, markerSize,
                    reservedStyle);
    } else {
        s.getFields(flags, yMin, yMax, x0, dx, colour);
        if (s.status == ObjStream::Good) {
            uint8_t dropped = 0;
            s.get(thickLine);
            s.get(dropped);
            Transformer().read(s);
            flags |= DF_LINE;
            markerSymbol = 1;
            markerSize = 1;
            reservedStyle = 1;
        }
    }
    // Checked also after a later field failed: the arrays already read stay in the dataset.
    if (!checkArrays()) s.status = ObjStream::ReadFailed;
    changed = 0;
    return s;
}

ObjStream& XYBas::write(ObjStream& s) const {
    name.write(s);
    description.write(s);
    headerLines.write(s);
    xUnit.write(s);
    yUnit.write(s);
    xArray.write(s);
    yArray.write(s);
    xErrors.write(s);
    yErrors.write(s);
    s.put(flags);
    s.put(yMin);
    s.put(yMax);
    s.put(x0);
    s.put(dx);
    s.put(colour);
    s.put(thickLine);
    s.put(markerSymbol);
    s.put(markerSize);
    s.put(reservedStyle);
    return s;
}

bool XYBas::checkArrays() {
    const int n = count();
    bool fits = true;
    for (auto [array, mayBeLonger] :
         {std::pair{&xArray, false}, std::pair{&xErrors, true}, std::pair{&yErrors, true}}) {
        if (!fitsPoints(*array, n, mayBeLonger)) {
            array->setSize(0);
            fits = false;
        }
    }
    return fits;
}

double XYBas::y(int i) const {
    return isValidIndex(i) ? yArray[i] : 0.0;
}

double XYBas::x(int i) const {
    if (!isValidIndex(i)) return 0.0;
    return xArray.empty() ? x0 + i * dx : xArray[i];
}

const double* XYBas::storedY(int first, int n) const {
    if (first < 0 || n < 0 || first > count() - n) return nullptr;
    return yArray.data() + first;
}

const double* XYBas::storedX(int first, int n) const {
    if (xArray.empty() || first < 0 || n < 0 || first > count() - n) return nullptr;
    return xArray.data() + first;
}

int XYBas::indexOf(double v, bool lastOfEqual) const {
    const int n = count();
    if (xArray.empty()) {
        const double q = std::trunc((v - x0) / dx);
        // A zero or unusable step leaves only point 0 to answer.
        if (!std::isfinite(q)) return n > 0 ? 0 : -1;
        // Far outside the points every index reads x as 0.0 and ends clamped; keep q near them.
        int i = static_cast<int>(std::clamp(q, -2.0, static_cast<double>(n) + 1.0));
        if (isClearlyLess(x(i), v)) ++i;
        if (x(i) < v) ++i;
        if (i < 0) i = 0;
        if (i >= n) i = n - 1;
        return i;
    }
    int i = 0;
    while (i < n && isClearlyLess(x(i), v)) ++i;
    if (lastOfEqual)
        while (i + 1 < n && !isClearlyLess(v, x(i + 1))) ++i;
    return i;
}

namespace {

// The first index of lo..hi-1 at which reached holds, for a test that fails and then holds as the
// index rises (hi when it never holds).
template <class Reached>
int firstWhere(int lo, int hi, const Reached& reached) {
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (reached(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// How xs[0..n) runs: whether it never falls (rising) and whether it never rises (falling); neither
// when an x is missing (a comparison with it fails either way). The x are compared in blocks
// without a branch between them, so that the pass is as fast as the reading of the values: it
// stands before every use of a window over stored x.
struct XOrder {
    bool rising = false;
    bool falling = false;
};

XOrder orderOf(const double* xs, int n) {
    if (n <= 0 || std::isnan(xs[0])) return {};
    constexpr int Block = 1024;
    bool rising = true;
    bool falling = true;
    for (int start = 1; start < n && (rising || falling); start += Block) {
        const int end = std::min(n, start + Block);
        int i = start;
        bool up = true;
        bool down = true;
#if defined(__SSE2__)
        // Two pairs of neighbours at a time, four in flight: a lane is set where x falls (or
        // rises), or where either of two neighbours is missing.
        __m128d notUpA = _mm_setzero_pd(), notUpB = notUpA, notDownA = notUpA, notDownB = notUpA;
        for (; i + 4 <= end; i += 4) {
            const __m128d a0 = _mm_loadu_pd(xs + i - 1), a1 = _mm_loadu_pd(xs + i);
            const __m128d b0 = _mm_loadu_pd(xs + i + 1), b1 = _mm_loadu_pd(xs + i + 2);
            notUpA = _mm_or_pd(notUpA, _mm_cmpnle_pd(a0, a1));
            notDownA = _mm_or_pd(notDownA, _mm_cmpnge_pd(a0, a1));
            notUpB = _mm_or_pd(notUpB, _mm_cmpnle_pd(b0, b1));
            notDownB = _mm_or_pd(notDownB, _mm_cmpnge_pd(b0, b1));
        }
        up = _mm_movemask_pd(_mm_or_pd(notUpA, notUpB)) == 0;
        down = _mm_movemask_pd(_mm_or_pd(notDownA, notDownB)) == 0;
#endif
        for (; i < end; ++i) {
            up = up && xs[i - 1] <= xs[i];
            down = down && xs[i - 1] >= xs[i];
        }
        rising = rising && up;
        falling = falling && down;
    }
    return {rising, falling};
}

// The window's points over x read one by one (x that is not known to be in order): the first
// run of points the window takes, found as a walk, then the rest of the points passed over to see
// that the window takes none of them. Only where it takes one does a pass over every point find
// the run from the first point the window takes to the last, and a pass over that run tell a
// missing x from x out of order.
template <class XAt>
PointRange scanWithin(int n, const XWindow& w, const XAt& xAt) {
    int first = 0;
    while (first < n && !w.holds(xAt(first))) ++first;
    if (first == n) return {};
    int last = first;
    while (last + 1 < n && w.holds(xAt(last + 1))) ++last;
    bool beyond = false;
    for (int i = last + 1; i < n; ++i) beyond |= w.holds(xAt(i));
    if (!beyond) return {first, last};
    int taken = 0;
    for (int i = first; i < n; ++i) {
        if (!w.holds(xAt(i))) continue;
        last = i;
        ++taken;
    }
    PointRange r{first, last};
    r.whole = false;
    int missing = 0;
    for (int i = first; i <= last; ++i) missing += std::isnan(xAt(i)) ? 1 : 0;
    r.inOrder = taken + missing == r.count();
    return r;
}

} // namespace

PointRange XYBas::pointsWithin(double from, double to) const {
    const int n = count();
    const XWindow w = XWindow::between(from, to);
    if (n <= 0 || !(w.lo <= w.hi)) return {};
    if (const double* xs = storedX(0, n)) {
        // x in order (the usual case, checked in one plain pass): each end found by halving.
        const XOrder order = orderOf(xs, n);
        if (order.rising) {
            const int first = firstWhere(0, n, [&](int i) { return xs[i] >= w.lo; });
            const int end = firstWhere(first, n, [&](int i) { return xs[i] > w.hi; });
            return {first, end - 1};
        }
        if (order.falling) {
            const int first = firstWhere(0, n, [&](int i) { return xs[i] <= w.hi; });
            const int end = firstWhere(first, n, [&](int i) { return xs[i] < w.lo; });
            return {first, end - 1};
        }
        return scanWithin(n, w, [xs](int i) { return xs[i]; });
    }
    // A dataset that computes its points answers through its own x.
    if (!storedY(0, n)) return scanWithin(n, w, [this](int i) { return x(i); });
    // Implicit x runs one way (a step too small to change x runs both): each end is found by
    // halving, whatever the number of points.
    const auto xAt = [this](int i) { return x0 + i * dx; };
    if (std::isnan(x0) || std::isnan(dx)) return {};
    if (dx < 0) {
        const int first = firstWhere(0, n, [&](int i) { return xAt(i) <= w.hi; });
        const int end = firstWhere(first, n, [&](int i) { return xAt(i) < w.lo; });
        return {first, end - 1};
    }
    const int first = firstWhere(0, n, [&](int i) { return xAt(i) >= w.lo; });
    const int end = firstWhere(first, n, [&](int i) { return xAt(i) > w.hi; });
    return {first, end - 1};
}

PointRange XYBas::pointsOfEveryX() const {
    const int n = count();
    const double* xs = n > 0 ? storedX(0, n) : nullptr;
    if (!xs) return pointsWithin(-HUGE_VAL, HUGE_VAL);
    int first = 0;
    while (first < n && std::isnan(xs[first])) ++first;
    if (first == n) return {};
    int last = n - 1;
    while (std::isnan(xs[last])) --last;
    PointRange r{first, last};
    r.whole = first == last;
    return r;
}

int XYBas::firstIndex(int) const {
    return 0;
}

int XYBas::lastIndex(int) const {
    return count() - 1;
}

bool XYBas::isValid(int i) const {
    return isValidIndex(i);
}

double XYBas::xError(int i) const {
    return i >= 0 && i < xErrors.count() ? xErrors[i] : 0.0;
}

double XYBas::yError(int i) const {
    return i >= 0 && i < yErrors.count() ? yErrors[i] : 0.0;
}

void XYBas::updateRange() {
    const int n = count();
    // A missing value (not a number) is no part of the range: the range starts from the first
    // value that is a number, and a dataset without one is ranged as an empty one.
    int start = 0;
    while (start < n && std::isnan(y(start))) ++start;
    const double first = start < n ? y(start) : 0.0;
    yMin = yMax = first;
    if (start + 1 >= n) return;
    // Stored values are read straight from their array (a large dataset is ranged as it is
    // imported); the selections keep a NaN out of the range as the comparisons below do.
    if (const double* stored = storedY(0, n)) {
        if (foldRangeInLanes(stored + start, n - start, yMin, yMax)) return;
        double lo = yMin;
        double hi = yMax;
        for (int i = start + 1; i < n; ++i) {
            const double w = static_cast<float>(stored[i]);
            hi = w > hi ? w : hi;
            lo = w < lo ? w : lo;
        }
        yMin = lo;
        yMax = hi;
        return;
    }
    for (int i = start + 1; i < n; ++i) {
        const double w = static_cast<float>(y(i));
        if (w > yMax) yMax = w;
        if (w < yMin) yMin = w;
    }
}

void XYBas::setData(const DoubleArray* xValues, const DoubleArray* yValues) {
    if (xValues) {
        xArray = *xValues;
        double first = 0.0;
        double step = 0.0;
        if (xArray.isRegular(first, step)) {
            x0 = first;
            dx = step;
            xArray.setSize(0);
        }
    }
    if (yValues) yArray = *yValues;
    updateRange();
}

void XYBas::setErrors(const DoubleArray* xErrorValues, const DoubleArray* yErrorValues) {
    if (xErrorValues) xErrors = *xErrorValues;
    if (yErrorValues) yErrors = *yErrorValues;
}

void XYBas::appendHeader(const Stringcol& lines) {
    headerLines.addCopies(lines);
}

Str XYBas::displayName(bool withExtension) const {
    if (name.isEmpty()) return description.isEmpty() ? Str("<No Name>") : description;
    return withExtension ? name.fileNameExt() : name.fileName();
}

BaseObj* XYBas::newFromStream(ObjStream& s) {
    return streamFactory<XYBas>(s);
}

Stringcol* XYData::infoLines() const {
    auto* lines = new Stringcol(6, 6);
    lines->add((Str("Filename:   ") + displayName(true)).text());
    lines->add((Str("Start Time: ") + numberText(x0, -1)).text());
    lines->add((Str("Delta Time: ") + numberText(dx, -1)).text());
    lines->add((Str("Min Y:  ") + numberText(yMin, -1)).text());
    lines->add((Str("Max Y:  ") + numberText(yMax, -1)).text());
    lines->add((Str("# Data:     ") + intText(count())).text());
    return lines;
}

bool XYData::shiftOrigin(unsigned axes, float newX0, float newY0) {
    if (axes & SHIFT_X) {
        if (xArray.empty())
            x0 = newX0;
        else
            shiftArray(xArray, newX0);
    }
    if (axes & SHIFT_Y) shiftArray(yArray, newY0);
    if (!(axes & (SHIFT_X | SHIFT_Y))) return false;
    updateRange();
    changed = 1;
    return true;
}

BaseObj* XYData::newFromStream(ObjStream& s) {
    return streamFactory<XYData>(s);
}
