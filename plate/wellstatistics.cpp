#include "plate/wellstatistics.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/dataobject.h"
#include "core/equation.h"
#include "core/xybas.h"
#include "shell/templateplate.h"

namespace {

// Whether every point from firstIndex(1) to lastIndex(1) is valid and x(i), y(i) are the stored
// values: the plain dataset classes, without a model text that limits the points.
bool plainPoints(const XYBas& d) {
    const std::type_info& type = typeid(d);
    if (type == typeid(XYBas) || type == typeid(XYData)) return true;
    if (type != typeid(DataObject)) return false;
    const Equation* model = static_cast<const DataObject&>(d).currentModel();
    return model && model->text.isEmpty();
}

void meanAndSd(int n, double sum, double sumsq, double& mean, double& sd) {
    mean = n > 0 ? sum / n : 0.0;
    sd = n >= 2 ? std::sqrt(std::max(0.0, (sumsq - sum * sum / n) / (n - 1))) : 0.0;
}

// isClearlyLess of the dataset numerics, where the compiler can see it.
inline bool clearlyLess(double a, double b) {
    const double d = a - b;
    return d < 0 && std::fabs(d) > std::fabs(a) * 1e-5;
}

// XYBas::indexOf (without lastOfEqual) over stored x values.
int storedIndexOf(const double* xs, int n, double v) {
    int i = 0;
    while (i < n && clearlyLess(xs[i], v)) ++i;
    return i;
}

template <bool Implicit>
void plainStatistics(const XYBas& d, int first, int last, int a, int b, PlateWell& w) {
    const double* ys = d.yArray.data();
    const double* xs = d.xArray.data();
    const auto xAt = [&](int i) { return Implicit ? d.x0 + i * d.dx : xs[i]; };
    // The regression runs over a..b as linearRegression orders and clamps them.
    bool regress = a != b;
    if (b < a) std::swap(a, b);
    a = std::max(a, 0);
    b = std::min(b, d.count() - 1);
    regress = regress && a < b;
    // Over the same points the sums of the means are those of the regression, added in the same
    // order: one pass gives both. A missing value (not a number) makes its sums NaN: only then is
    // the pass run again leaving each missing value out of its own mean (the usual dataset has
    // none, and its loop stays the plain one), and the regression leaves out its point.
    bool shared = regress && a == first && b == last;

    int nx = 0, ny = 0;
    double sx = 0, sxx = 0, sy = 0, syy = 0, sxy = 0;
    for (int i = first; i <= last; ++i) {
        const double x = xAt(i);
        const double y = ys[i];
        ++nx;
        sx += x;
        sxx += x * x;
        sy += y;
        syy += y * y;
        if (shared) sxy += x * y;
    }
    ny = nx;
    if (std::isnan(sx) || std::isnan(sy)) {
        shared = false;
        nx = ny = 0;
        sx = sxx = sy = syy = 0;
        for (int i = first; i <= last; ++i) {
            const double x = xAt(i);
            const double y = ys[i];
            if (!std::isnan(x)) {
                ++nx;
                sx += x;
                sxx += x * x;
            }
            if (!std::isnan(y)) {
                ++ny;
                sy += y;
                syy += y * y;
            }
        }
    }
    meanAndSd(nx, sx, sxx, w.meanX, w.sdX);
    meanAndSd(ny, sy, syy, w.meanY, w.sdY);
    if (!regress) return;

    // Whether point i has a place on a line (neither value missing); asked only once the line's
    // sums showed a missing value.
    const auto usedInLine = [&](int i) { return !std::isnan(xAt(i)) && !std::isnan(ys[i]); };
    bool skipMissing = false;
    double rn = 0, rx = 0, ry = 0, rxx = 0, rxy = 0;
    const auto lineSums = [&] {
        rn = rx = ry = rxx = rxy = 0;
        for (int i = a; i <= b; ++i) {
            if (skipMissing && !usedInLine(i)) continue;
            const double x = xAt(i);
            const double y = ys[i];
            rn += 1;
            rx += x;
            ry += y;
            rxx += x * x;
            rxy += x * y;
        }
    };
    if (shared) {
        rn = nx;
        rx = sx;
        ry = sy;
        rxx = sxx;
        rxy = sxy;
    } else {
        lineSums();
        if (std::isnan(rx) || std::isnan(ry)) {
            skipMissing = true;
            lineSums();
        }
    }
    const double det = rn * rxx - rx * rx;
    if (det <= 0) return;
    w.slope = (rn * rxy - rx * ry) / det;
    w.intercept = (rxx * ry - rx * rxy) / det;
    if (rn <= 2) return;
    double ss = 0;
    for (int i = a; i <= b; ++i) {
        if (skipMissing && !usedInLine(i)) continue;
        const double r = w.slope * xAt(i) + w.intercept - ys[i];
        ss += r * r;
    }
    const double s2 = ss / (rn - 2);
    w.sdSlope = std::sqrt(rn * s2 / det);
    w.sdIntercept = std::sqrt(rxx * s2 / det);
}

} // namespace

void computeWellStatistics(const XYBas* dataset, double regressionStart, double regressionStop,
                           PlateWell& w) {
    w.meanX = w.meanY = w.slope = w.intercept = 0.0;
    w.sdX = w.sdY = w.sdSlope = w.sdIntercept = 0.0;
    if (!dataset) return;
    const XYBas& d = *dataset;
    const bool implicitX = d.xArray.count() == 0;
    if (plainPoints(d) && d.count() > 0 && (implicitX || d.xArray.count() == d.count())) {
        const int first = std::max(d.firstIndex(1), 0);
        const int last = std::min(d.lastIndex(1), d.count() - 1);
        if (implicitX) {
            plainStatistics<true>(d, first, last, d.indexOf(regressionStart, false),
                                  d.indexOf(regressionStop, false), w);
        } else {
            const double* xs = d.xArray.data();
            plainStatistics<false>(d, first, last, storedIndexOf(xs, d.count(), regressionStart),
                                   storedIndexOf(xs, d.count(), regressionStop), w);
        }
        return;
    }
    const int a = d.indexOf(regressionStart, false);
    const int b = d.indexOf(regressionStop, false);
    d.meanAndSD(w.meanX, w.sdX, true);
    d.meanAndSD(w.meanY, w.sdY, false);
    d.linearRegression(a, b, w.slope, w.intercept, w.sdSlope, w.sdIntercept, false);
}
