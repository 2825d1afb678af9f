/*
 * Splices one dataset onto another, cuts datasets down to rectangular bounds, and thins them by a
 * factor. The functions that take an UndoSession hold its lock while they change datasets and
 * report each changed one through markChanged; constrainDataset and boundsOf work on one dataset
 * without a session. Points are rebuilt by collecting them into a point set and writing it back
 * with storeInto. Both error kinds travel with their points.
 */
#include "dataedit/ops/splicecull.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/xybas.h"
#include "dataedit/ops/datasetlock.h"
#include "dataedit/ops/pointset.h"
#include "dataedit/ops/undosession.h"

int spliceDatasets(UndoSession& session, XYBas* target, XYBas* source, bool removeSource) {
    if (!target || !source) return 0;
    LockHold hold(session.lock());
    const int a = target->count(), b = source->count();
    // t is the x shift handed to appendPoint for source's points. It is target's last x, plus one
    // dx when target has no xArray. Example: implicit x with x0 0, dx 1 and 3 points gives x(2) =
    // 2, so t = 3.
    double t = target->x(a - 1);
    if (target->xArray.empty()) t += target->dx;
    PointSet s;
    // If either dataset has an error kind, the merged set carries that kind.
    s.hasXErrors = !target->xErrors.empty() || !source->xErrors.empty();
    s.hasYErrors = !target->yErrors.empty() || !source->yErrors.empty();
    // Target's points come first, in their own order, then all of source's points.
    for (int i = 0; i < a; ++i) s.appendPoint(*target, i);
    for (int k = 0; k < b; ++k) s.appendPoint(*source, k, -t, 0.0);
    s.storeInto(*target);
    session.markChanged(target);
    // The source == target check keeps the call from removing the dataset it has just written.
    if (removeSource && source != target) {
        session.removeDataset(source);
        return 2;
    }
    return 1;
}

ConstrainBounds boundsOf(const XYBas& d) {
    // The x bounds come from the x at index 0 and at lastIndex(0), not from a scan. The y extent
    // stays 0 to 0 if no y is a number.
    ConstrainBounds b{d.x(0), d.x(d.lastIndex(0)), 0.0, 0.0};
    // A missing value (not a number) bounds nothing: the bounds start from the first number.
    const int n = d.count();
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const double y = d.y(i);
        if (std::isnan(y)) continue;
        // The first number sets both yMin and yMax; after that, each number can only widen the
        // extent.
        b.yMin = any ? std::min(b.yMin, y) : y;
        b.yMax = any ? std::max(b.yMax, y) : y;
        any = true;
    }
    return b;
}

bool constrainDataset(XYBas& d, const ConstrainBounds& b, Str& message) {
    std::vector<int> inside;
    const int n = d.count();
    for (int i = 0; i < n; ++i) {
        const double x = d.x(i), y = d.y(i);
        // The bounds include their edges. The !(v <= max) form also rejects a NaN x or y, since
        // every comparison with NaN is false, so points with a missing value are always dropped.
        if (x < b.xMin || !(x <= b.xMax) || y < b.yMin || !(y <= b.yMax)) continue;
        inside.push_back(i);
    }
    // Nothing falls outside, so the dataset is left alone and no message is set.
    if (static_cast<int>(inside.size()) == n) return false;
    if (inside.empty()) {
        message = Str("Dataset ") + d.displayName(false) +
                  " would be empty after apply constraints.  Skipping this one.";
        return false;
    }
    // The kept indexes are in ascending order, so the points keep their order.
    pointsAt(d, inside).storeInto(d);
    return true;
}

int constrainDatasets(UndoSession& session, const std::vector<XYBas*>& datasets,
                      const ConstrainBounds& bounds, std::vector<Str>& messages) {
    LockHold hold(session.lock());
    int count = 0;
    for (XYBas* d : datasets) {
        Str message;
        // A false result with no message means nothing was dropped, so nothing is reported for
        // that dataset.
        if (constrainDataset(*d, bounds, message)) {
            session.markChanged(d);
            ++count;
        } else if (!message.isEmpty()) {
            messages.push_back(message);
        }
    }
    return count;
}

int maxPointCount(const std::vector<XYBas*>& datasets) {
    int m = 0;
    for (const XYBas* d : datasets) m = std::max(m, d->count());
    return m;
}

namespace {
bool pointRange(const std::vector<XYBas*>& datasets, int& min, int& max) {
    if (datasets.empty()) return false;
    // INT_MAX makes the first dataset's count become min.
    min = INT_MAX;
    max = 0;
    for (const XYBas* d : datasets) {
        min = std::min(min, d->count());
        max = std::max(max, d->count());
    }
    return true;
}
} // namespace

Str cullRangeText(const std::vector<XYBas*>& datasets) {
    int min = 0, max = 0;
    if (!pointRange(datasets, min, max)) return Str("nothing selected");
    Str text;
    if (min == max) {
        text.assign("Total points: ");
        text.appendInt(min);
    } else {
        text.assign("Point range: ");
        text.appendInt(min);
        text.append(" to ");
        text.appendInt(max);
    }
    return text;
}

int cullDatasets(UndoSession& session, const std::vector<XYBas*>& datasets, int n, Str& error) {
    // The error is cleared first, so an empty error after a 0 result means nothing was refused. An
    // empty selection returns 0 this way.
    error.assign("");
    int min = 0, max = 0;
    if (!pointRange(datasets, min, max)) return 0;
    // The test uses integer division. With a smallest count of 10, min / 3 is 3, so n may be at
    // most 2. When the smallest count is below 3, min / 3 is 0 and every n of 0 or more is
    // refused.
    if (!(n < min / 3)) {
        error.assign("Factor is out of range.");
        return 0;
    }
    LockHold hold(session.lock());
    int count = 0;
    for (XYBas* d : datasets)
        if (n > 1 && d->thin(static_cast<unsigned>(n))) {
            session.markChanged(d);
            ++count;
        }
    return count;
}
