// The computations every dataset offers on its own points: regression, mean and standard
// deviation, thinning, sorting, reversing, the text export and value texts.
#include <algorithm>
#include <cmath>
#include <locale>
#include <ostream>

#include "core/spreadsums.h"
#include "core/xybas.h"
#include "foundation/arraystats.h"
#include "foundation/atomicfile.h"
#include "foundation/bitlist.h"
#include "foundation/objstream.h"

namespace {

// Calls f(xAt, yAt) with accessors of the dataset's points first..last: its stored arrays where
// it has them (most datasets: no call per point), else its virtual accessors. A dataset that gives
// its stored y does not compute its points: without stored x its x is the implicit x0 + i * dx.
template <class F>
void withPoints(const XYBas& data, int first, int last, const F& f) {
    const int n = last - first + 1;
    const double* ys = n > 0 ? data.storedY(first, n) : nullptr;
    const double* xs = ys ? data.storedX(first, n) : nullptr;
    if (xs) {
        f([xs, first](int i) { return xs[i - first]; },
          [ys, first](int i) { return ys[i - first]; });
    } else if (ys) {
        f([&data](int i) { return data.x0 + i * data.dx; },
          [ys, first](int i) { return ys[i - first]; });
    } else {
        f([&data](int i) { return data.x(i); }, [&data](int i) { return data.y(i); });
    }
}

// The working record of one regression: the points in use (null: all of first..last) and the
// last results.
struct LinRegRec {
    const XYBas& data;
    const Bitlist* inUse;
    const XWindow* within; // null: every x
    int first;
    int last;
    double slope = 0.0;
    double intercept = 0.0;
    double sdSlope = 0.0;
    double sdIntercept = 0.0;
    double meanX = 0.0;
    double meanY = 0.0;
    int points = 0;        // the points the line went through
    bool hasSlope = false; // not all of them at one x

    void compute() {
        // The window's question is asked only of a window that has one, in a walk of its own:
        // the usual walk stays as plain as it was.
        if (within) {
            const XWindow w = *within;
            withPoints(data, first, last, [this, w](const auto& xAt, const auto& yAt) {
                computeWith(xAt, yAt, [this, w](int i, double x, double y) {
                    return used(i, x, y) && w.holds(x);
                });
            });
            return;
        }
        withPoints(data, first, last, [this](const auto& xAt, const auto& yAt) {
            computeWith(xAt, yAt, [this](int i, double x, double y) { return used(i, x, y); });
        });
    }

    // A point with a missing value (not a number) has no place on a line: it is never used.
    bool used(int i, double x, double y) const {
        return (!inUse || inUse->test(static_cast<uint32_t>(i))) && bothNumbers(x, y);
    }

    template <class XAt, class YAt, class Used>
    void computeWith(const XAt& xAt, const YAt& yAt, const Used& use) {
        const LineFit fit = lineOf(first, last, xAt, yAt, use, points);
        slope = fit.slope;
        intercept = fit.intercept;
        sdSlope = fit.sdSlope;
        sdIntercept = fit.sdIntercept;
        meanX = fit.meanX;
        meanY = fit.meanY;
        hasSlope = fit.hasSlope();
    }

    // Marks every point of first..last in use when it lies within 5 standard errors of the
    // predicted value; true when any point changed. The residual is taken about the means, where
    // a level far above the spread leaves it its digits.
    bool rejectOutliers(Bitlist& bits) const {
        bool changedAny = false;
        for (int i = first; i <= last; ++i) {
            const double x = data.x(i);
            const double r = std::fabs((data.y(i) - meanY) - slope * (x - meanX));
            const double limit =
                5.0 * std::sqrt(x * x * sdSlope * sdSlope + sdIntercept * sdIntercept);
            const bool keep = r <= limit;
            if (bits.test(static_cast<uint32_t>(i)) != keep) {
                bits.set(static_cast<uint32_t>(i), keep);
                changedAny = true;
            }
        }
        return changedAny;
    }
};

// A copy of every n-th element of an error array, as far as it reaches, at most newCount of them.
void keepEvery(DoubleArray& a, unsigned n, int newCount) {
    if (a.empty()) return;
    const int kept = std::min<int>(newCount, static_cast<int>((a.count() + n - 1) / n));
    DoubleArray result(kept);
    for (int k = 0; k < kept; ++k) result[k] = a[static_cast<int>(k * n)];
    a = std::move(result);
}

// An error array shorter than the points gets zero errors for the points it lacks, so that it can
// be moved with them.
void coverPoints(DoubleArray& a, int count) {
    if (!a.empty() && a.count() < count) a.resize(count);
}

// Reverses the first count elements of a non-empty array.
void reversePoints(DoubleArray& a, int count) {
    if (a.empty()) return;
    coverPoints(a, count);
    std::reverse(a.begin(), a.begin() + count);
}

} // namespace

int XYBas::linearRegression(int first, int last, double& slope, double& intercept, double& sdSlope,
                            double& sdIntercept, bool rejectOutliers, const XWindow* within,
                            bool* sloped) const {
    slope = intercept = sdSlope = sdIntercept = 0.0;
    if (sloped) *sloped = false;
    const bool onePoint = first == last;
    if (last < first) std::swap(first, last);
    // Indexes outside the points would enter the sums as points at (0, 0).
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    if (first > last) return 0;
    if (onePoint || first == last)
        return std::isnan(x(first)) || std::isnan(y(first)) || (within && !within->holds(x(first)))
                   ? 0
                   : 1;

    Bitlist bits;
    if (rejectOutliers) {
        bits = Bitlist(static_cast<uint32_t>(std::max(count(), 0)));
        bits.clearAll(false);
    }
    LinRegRec rec{*this, rejectOutliers ? &bits : nullptr, within, first, last};
    rec.compute();
    if (rejectOutliers) {
        // An exact fit has no scale to reject against, and points can swap in and out for ever:
        // the passes stop there and after a fixed number, the last fit kept.
        for (int pass = 0; pass < MaxRejectionPasses; ++pass) {
            if (rec.sdSlope == 0.0 && rec.sdIntercept == 0.0) break;
            if (!rec.rejectOutliers(bits)) break;
            rec.compute();
        }
    }
    slope = rec.slope;
    intercept = rec.intercept;
    sdSlope = rec.sdSlope;
    sdIntercept = rec.sdIntercept;
    if (sloped) *sloped = rec.hasSlope;
    return rec.points;
}

bool XYBas::meanAndSD(double& mean, double& sd, bool useX) const {
    int from = firstIndex(RANGE_NOT_OMITTED);
    int to = lastIndex(RANGE_NOT_OMITTED);
    const ValidBounds bounds = validBounds();
    SpreadSums sums;
    const auto number = [](int, double v) { return !std::isnan(v); };
    if (bounds.everyPoint) {
        // Nothing excludes a point inside the bounds: no question per point.
        from = std::max({from, bounds.first, 0});
        to = std::min({to, bounds.last, count() - 1});
        withPoints(*this, from, to, [&](const auto& xAt, const auto& yAt) {
            sums = useX ? spreadOf(from, to, xAt, number) : spreadOf(from, to, yAt, number);
        });
    } else if (bounds.checkX && bounds.onlyX) {
        // Only the window's question, asked of each x in the same walk: the window nobody
        // narrowed costs no walk of its own over the x.
        from = std::max({from, bounds.first, 0});
        to = std::min({to, bounds.last, count() - 1});
        const XWindow w = bounds.window;
        withPoints(*this, from, to, [&](const auto& xAt, const auto& yAt) {
            if (w.holdsEveryNumber()) {
                // A value counts where neither it nor its x is missing: one unordered comparison.
                const auto taken = [xAt](int i, double v) { return !std::isunordered(v, xAt(i)); };
                sums = useX ? spreadOf(from, to, xAt, number) : spreadOf(from, to, yAt, taken);
                return;
            }
            // Copies of the window and the x: the sums written in the walk cannot be them.
            const auto taken = [w, xAt](int i, double v) {
                return !std::isnan(v) && w.holds(xAt(i));
            };
            sums = useX ? spreadOf(from, to, xAt, taken) : spreadOf(from, to, yAt, taken);
        });
    } else {
        const auto counts = [&](int i, double v) {
            return !std::isnan(v) && isValidWithin(i, bounds);
        };
        if (useX)
            sums = spreadOf(
                from, to, [this](int i) { return x(i); }, counts);
        else
            sums = spreadOf(
                from, to, [this](int i) { return y(i); }, counts);
    }
    mean = sums.n > 0 ? sums.mean() : 0.0;
    sd = sums.sd();
    return sums.n > 0;
}

bool XYBas::thin(unsigned n) {
    const int points = count();
    if (n <= 1 || points <= 0 || n >= static_cast<unsigned>(points)) return false;
    if (xArray.empty())
        dx *= n;
    else
        xArray.decimate(static_cast<int>(n));
    yArray.decimate(static_cast<int>(n));
    keepEvery(xErrors, n, count());
    keepEvery(yErrors, n, count());
    updateRange();
    return true;
}

void XYBas::sortBy(unsigned key, int ascending) {
    auto reorderBy = [this, ascending](const DoubleArray& keys) {
        const int n = count();
        DoubleArray sorted(keys);
        LongArray index;
        sortWithIndex(sorted, index, true);
        if (!ascending) index.reverse();
        for (DoubleArray* a : {&xArray, &yArray, &xErrors, &yErrors}) {
            if (a->empty()) continue;
            coverPoints(*a, n);
            reorderByIndex(index, *a);
        }
    };
    if ((key & SORT_BY_X) && !xArray.empty()) reorderBy(DoubleArray(xArray));
    if ((key & SORT_BY_Y) && !yArray.empty()) {
        // Points keep their x values: implicit x becomes explicit before y moves.
        if (xArray.empty() && count() > 1) {
            const int n = count();
            xArray.setSize(n);
            for (int i = 0; i < n; ++i) xArray[i] = x0 + i * dx;
        }
        reorderBy(DoubleArray(yArray));
    }
}

void XYBas::reverseOrder() {
    const int n = count();
    if (n == 0) return;
    if (!xArray.empty()) {
        if (!(xArray[n - 1] < xArray[0])) return;
        xArray.reverse();
    } else {
        if (!(dx < 0)) return;
        x0 += (n - 1) * dx;
        dx = -dx;
    }
    yArray.reverse();
    reversePoints(xErrors, n);
    reversePoints(yErrors, n);
}

bool XYBas::exportAsc() const {
    Str file = displayName(false);
    file.append(".ASC");
    return exportAscTo(file.text());
}

bool XYBas::exportAscTo(const char* fileName) const {
    return writeFileAtomically(fileName, [this](ObjFStream& file) {
        std::ostream& out = file.stream();
        out.imbue(std::locale::classic());
        const int n = count();
        for (int i = 0; i < n; ++i) out << x(i) << "    " << y(i) << '\n';
        return true;
    });
}

Str& XYBas::valueText(Str& out, int which, int i, int width) const {
    if (i < count()) {
        const Str text(static_cast<float>(which == 0 ? x(i) : y(i)));
        if (width > 0) {
            out = text.padRight(width);
        } else {
            out = text;
            out.append("9");
        }
    } else if (width > 0) {
        out.fill(' ', width);
    } else {
        out = "9";
    }
    return out;
}

void XYBas::setY(int i, double value) {
    if (isValidIndex(i)) yArray[i] = value;
}
