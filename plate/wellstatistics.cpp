#include "plate/wellstatistics.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/dataobject.h"
#include "core/equation.h"
#include "core/spreadsums.h"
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

void meanAndSd(const SpreadSums& s, double& mean, double& sd, int32_t& points) {
    mean = s.n > 0 ? s.mean() : 0.0;
    sd = s.sd();
    points = static_cast<int32_t>(s.n);
}

template <bool Implicit>
void plainStatistics(const XYBas& d, int first, int last, const PointRange& line,
                     const XWindow& ends, PlateWell& w) {
    const double* ys = d.yArray.data();
    const double* xs = d.xArray.data();
    const auto xAt = [&](int i) { return Implicit ? d.x0 + i * d.dx : xs[i]; };
    const auto yAt = [ys](int i) { return ys[i]; };
    // A line needs two points; fewer leave it 0, as linearRegression does.
    const int a = line.first;
    const int b = line.last;
    const bool regress = a < b;
    // A run that is not whole holds points whose x the window leaves out.
    const bool whole = line.whole;
    const auto both = [&ends, whole](int, double x, double y) {
        return bothNumbers(x, y) && (whole || ends.holds(x));
    };
    const auto number = [](int, double v) { return !std::isnan(v); };

    // Over the same points the sums of the means are those of the line, taken in the same order:
    // one walk gives all three, plainly, without a question per point. A missing value (not a
    // number) makes its sums NaN: only then are the means and the line taken each leaving out
    // its own missing values, as the dataset numerics do (the usual dataset has none).
    // The window not set holds every point whose x is a number: where the sums show none
    // missing, its run is whole as well.
    if (regress && (whole || ends.holdsEveryNumber()) && a == first && b == last) {
        LineSums sums;
        sums.start(xAt(first), yAt(first));
        sumsAbout(sums, [&](auto& s) {
            for (int i = first; i <= last; ++i) s.add(xAt(i), yAt(i));
        });
        if (!std::isnan(sums.x.sum) && !std::isnan(sums.y.sum)) {
            meanAndSd(sums.x, w.meanX, w.sdX, w.xPoints);
            meanAndSd(sums.y, w.meanY, w.sdY, w.yPoints);
            // No value is missing: every point is on the line, without asking.
            const LineFit fit =
                lineFrom(sums, first, last, xAt, yAt, [](int, double, double) { return true; });
            w.slope = fit.slope;
            w.intercept = fit.intercept;
            w.sdSlope = fit.sdSlope;
            w.sdIntercept = fit.sdIntercept;
            // Reads all at one x have no slope: no line, however many.
            w.linePoints = fit.hasSlope() ? last - first + 1 : 0;
            return;
        }
    }
    meanAndSd(spreadOf(first, last, xAt, number), w.meanX, w.sdX, w.xPoints);
    meanAndSd(spreadOf(first, last, yAt, number), w.meanY, w.sdY, w.yPoints);
    if (!regress) return;
    int points = 0;
    const LineFit fit = lineOf(a, b, xAt, yAt, both, points);
    if (!fit.hasSlope()) return;
    w.slope = fit.slope;
    w.intercept = fit.intercept;
    w.sdSlope = fit.sdSlope;
    w.sdIntercept = fit.sdIntercept;
    w.linePoints = points;
}

} // namespace

PointRange regressionPoints(const XYBas& dataset, double regressionStart, double regressionStop) {
    return dataset.pointsOfWindow(regressionStart, regressionStop);
}

void computeWellStatistics(const XYBas* dataset, double regressionStart, double regressionStop,
                           PlateWell& w) {
    w.meanX = w.meanY = w.slope = w.intercept = 0.0;
    w.sdX = w.sdY = w.sdSlope = w.sdIntercept = 0.0;
    w.xPoints = w.yPoints = w.linePoints = 0;
    if (!dataset) return;
    const XYBas& d = *dataset;
    const PointRange line = regressionPoints(d, regressionStart, regressionStop);
    const XWindow ends = regressionEnds(regressionStart, regressionStop);
    const bool implicitX = d.xArray.count() == 0;
    if (plainPoints(d) && d.count() > 0 && (implicitX || d.xArray.count() == d.count())) {
        const int first = std::max(d.firstIndex(1), 0);
        const int last = std::min(d.lastIndex(1), d.count() - 1);
        if (implicitX)
            plainStatistics<true>(d, first, last, line, ends, w);
        else
            plainStatistics<false>(d, first, last, line, ends, w);
        return;
    }
    // Some point, or none, is all the general path needs to know of the means.
    w.xPoints = d.meanAndSD(w.meanX, w.sdX, true) ? 1 : 0;
    w.yPoints = d.meanAndSD(w.meanY, w.sdY, false) ? 1 : 0;
    // A window of one point or none has no line (linearRegression would take the ends of an
    // empty one the other way round).
    bool sloped = false;
    if (line.count() >= 2)
        w.linePoints =
            d.linearRegression(line.first, line.last, w.slope, w.intercept, w.sdSlope,
                               w.sdIntercept, false, line.whole ? nullptr : &ends, &sloped);
    // Reads all at one x have no slope either.
    if (!sloped) {
        w.slope = w.intercept = w.sdSlope = w.sdIntercept = 0.0;
        w.linePoints = 0;
    }
}
