#include "dataedit/ops/shiftnormalize.h"

#include <algorithm>
#include <cmath>

#include "core/dataobject.h"
#include "core/xybas.h"
#include "dataedit/ops/datasetlock.h"
#include "dataedit/ops/indexcursor.h"
#include "dataedit/ops/undosession.h"
#include "foundation/numbertext.h"
#include "foundation/textbuffer.h"

std::string noNumberMessage(const XYBas& d, unsigned noNumber) {
    const char* axis = noNumber == (SHIFT_X | SHIFT_Y) ? "X or Y"
                       : (noNumber & SHIFT_X)          ? "X"
                                                       : "Y";
    std::string text("Dataset ");
    text.append(d.displayName(false).text());
    text.append(" has no ");
    text.append(axis);
    text.append(" value that is a number to shift from.");
    return text;
}

bool firstNumber(const XYBas& d, unsigned axis, double& value) {
    value = 0.0;
    const int n = d.count();
    for (int i = 0; i < n; ++i) {
        const double v = axis == SHIFT_X ? d.x(i) : d.y(i);
        if (std::isfinite(v)) {
            value = v;
            return true;
        }
    }
    return false;
}

bool shiftDataset(XYBas& d, unsigned axes, double x0, double y0, unsigned* noNumber) {
    if (noNumber) *noNumber = 0;
    const auto missing = [&](unsigned axis) {
        if (noNumber) *noNumber |= axis;
    };
    // The distance of an axis's first number from its new origin; 0 (nothing to move) when the
    // axis is not asked for, holds no number, or the origin is none.
    const auto offsetOf = [&](unsigned axis, double origin) {
        double first = 0.0;
        if (!(axes & axis) || d.count() == 0 || !std::isfinite(origin)) return 0.0;
        if (firstNumber(d, axis, first)) return first - origin;
        missing(axis);
        return 0.0;
    };
    bool movedX = false, movedY = false;
    const double offsetX = offsetOf(SHIFT_X, x0);
    if (offsetX != 0.0) {
        const auto moveX = [&] {
            if (d.xArray.empty())
                d.x0 = x0;
            else
                shiftArray(d.xArray, x0);
        };
        // A narrowed window moves with the x and keeps its reads; the window nobody narrowed
        // holds every read wherever they lie.
        if (auto* o = dynamic_cast<DataObject*>(&d))
            o->models.shiftWindows(offsetX, moveX);
        else
            moveX();
        movedX = true;
    }
    if (offsetOf(SHIFT_Y, y0) != 0.0) {
        shiftArray(d.yArray, y0);
        movedY = true;
    }
    if (!movedX && !movedY) return false;
    d.updateRange();
    d.changed = 1;
    if (movedX)
        if (auto* o = dynamic_cast<DataObject*>(&d)) o->omitted.freeAll();
    return true;
}

namespace {

// A value of the changed dataset scaled about its minimum.
double scaledValue(double v, double ymin, double r) {
    return ymin + (v - ymin) * r;
}

} // namespace

bool normalizeRatio(const XYBas* base, const XYBas* d, double& r) {
    r = 0.0;
    if (!base || !d) return false;
    const double xFirst = base->x(0);
    const double xLast = base->x(base->lastIndex(0));
    double minB = base->yMax, minD = d->yMax;
    double sumB = 0.0, sumD = 0.0;
    int n = 0;
    // The base's points in one walk as x rises (indexOf from the start at every point would make
    // the ratio quadratic in the points).
    IndexCursor inBase(*base);
    for (int i = d->indexOf(xFirst, false); i < d->count(); ++i) {
        const double xi = d->x(i);
        if (xi > xLast) break;
        if (xi < xFirst) continue;
        const double yb = base->y(inBase.indexOf(xi));
        const double yd = d->y(i);
        // A missing value on either side leaves the pair out of both areas, which keeps them
        // over the same points.
        if (std::isnan(yb) || std::isnan(yd)) continue;
        minB = std::min(minB, yb);
        minD = std::min(minD, yd);
        sumB += yb;
        sumD += yd;
        ++n;
    }
    if (n == 0) return false;
    const double denominator = sumD - n * minD;
    const double numerator = sumB - n * minB;
    // A flat base would give 0 and flatten every changed dataset: refused like a flat one.
    if (denominator == 0.0 || numerator == 0.0) return false;
    // Areas beyond a double (infinity less infinity) or a ratio beyond one would scale every
    // value into infinity or no number, and an infinite area of d makes a ratio of 0 that would
    // flatten it: refused like a flat dataset. So is a ratio that scales one of d's finite values
    // beyond a double, which would be lost.
    const double ratio = numerator / denominator;
    if (!std::isfinite(ratio) || ratio == 0.0) return false;
    const double ymin = d->yMin;
    for (int i = 0; i < d->count(); ++i) {
        const double v = d->y(i);
        if (std::isfinite(v) && !std::isfinite(scaledValue(v, ymin, ratio))) return false;
    }
    r = ratio;
    return true;
}

Str ratioLabel(const XYBas* change, const XYBas* base, double r, bool notCalculated) {
    Str label("Ratio ");
    if (change && base) {
        label.append(change->displayName(false).text());
        label.append("/");
        label.append(base->displayName(false).text());
    }
    label.append(": ");
    if (label.length() > 24) label.assign("Ratio: ");
    label.append(notCalculated ? "not calculated" : numberText(r, -1));
    return label;
}

bool normalizeDataset(const XYBas* base, XYBas& d) {
    double r = 0.0;
    if (!normalizeRatio(base, &d, r)) return false;
    const double ymin = d.yMin;
    const int n = d.count();
    DoubleArray y(n);
    for (int i = 0; i < n; ++i) y[i] = scaledValue(d.y(i), ymin, r);
    d.setData(nullptr, &y);
    if (!d.description.isEmpty()) d.description.appendChar('\r');
    d.description.append("Data normalized by scaling factor");
    d.description.append(Str(static_cast<float>(r)).text());
    d.description.append(".");
    return true;
}

int shiftDatasets(UndoSession& session, const std::vector<XYBas*>& datasets, unsigned axes,
                  double x0, double y0, std::string* message) {
    LockHold hold(session.lock());
    int count = 0;
    // The datasets without a number, by the axes they lack (X, Y, or both), in the order the
    // first of each was met: each kind is named by its first and counts the others.
    struct Unshifted {
        unsigned noNumber;
        const XYBas* first;
        int others;
    };
    std::vector<Unshifted> unshifted;
    for (XYBas* d : datasets) {
        unsigned noNumber = 0;
        if (shiftDataset(*d, axes, x0, y0, &noNumber)) {
            session.markChanged(d);
            ++count;
        }
        if (noNumber == 0 || !message) continue;
        auto kind = std::find_if(unshifted.begin(), unshifted.end(),
                                 [&](const Unshifted& u) { return u.noNumber == noNumber; });
        if (kind == unshifted.end())
            unshifted.push_back({noNumber, d, 0});
        else
            ++kind->others;
    }
    if (unshifted.empty()) return count;
    std::string text;
    for (const Unshifted& u : unshifted) {
        if (!text.empty()) text.append("  ");
        text.append(noNumberMessage(*u.first, u.noNumber));
        if (u.others == 0) continue;
        text.append("  ");
        text.append(intString(u.others));
        text.append(u.others == 1 ? " more dataset has none either."
                                  : " more datasets have none either.");
    }
    *message = std::move(text);
    return count;
}

int normalizeDatasets(UndoSession& session, const XYBas* base,
                      const std::vector<XYBas*>& datasets) {
    if (!base) return 0;
    LockHold hold(session.lock());
    int count = 0;
    for (XYBas* d : datasets)
        if (normalizeDataset(base, *d)) {
            session.markChanged(d);
            ++count;
        }
    return count;
}
