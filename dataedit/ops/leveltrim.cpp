#include "dataedit/ops/leveltrim.h"

#include "core/xybas.h"
#include "dataedit/ops/datasetlock.h"
#include "dataedit/ops/pointset.h"
#include "dataedit/ops/undosession.h"

bool resolveXRange(const XYBas& d, double xStart, double xStop, XRangeIndexes& out) {
    const int n = d.count();
    out = XRangeIndexes{};
    if (n < 2) return false;
    out.start = d.indexOf(xStart, false);
    int stop = d.indexOf(xStop, false);
    out.stopPastEnd = stop >= n;
    // indexOf gives the first point at or after X Stop; a point clearly beyond it is outside.
    if (stop >= n || isClearlyLess(xStop, d.x(stop))) --stop;
    out.stop = stop;
    return out.start >= 0 && out.start < out.stop && out.stop < n;
}

bool trimDataset(XYBas& d, double xStart, double xStop, unsigned gaps) {
    XRangeIndexes r;
    if (!resolveXRange(d, xStart, xStop, r) || r.stopPastEnd) return false;
    const double offX = (gaps & CLOSE_X_GAP) ? d.x(r.start) : 0.0;
    const double offY = (gaps & CLOSE_Y_GAP) ? d.y(r.start) : 0.0;
    if (r.start == 0 && r.stop == d.count() - 1 && offX == 0.0 && offY == 0.0) return false;
    PointSet s = PointSet::like(d);
    for (int i = r.start; i <= r.stop; ++i) s.appendPoint(d, i, offX, offY);
    s.storeInto(d);
    return true;
}

bool exciseDataset(XYBas& d, double xStart, double xStop, unsigned gaps) {
    XRangeIndexes r;
    if (!resolveXRange(d, xStart, xStop, r)) return false;
    const int n = d.count();
    if (r.start == 0 && r.stop == n - 1) return false; // nothing would be left
    const double beforeX = (gaps & CLOSE_X_GAP) ? d.x(r.start) : 0.0;
    const double afterX = (gaps & CLOSE_X_GAP) ? d.x(r.stop) : 0.0;
    const double beforeY = (gaps & CLOSE_Y_GAP) ? d.y(r.start) : 0.0;
    const double afterY = (gaps & CLOSE_Y_GAP) ? d.y(r.stop) : 0.0;
    PointSet s = PointSet::like(d);
    for (int i = 0; i < r.start; ++i) s.appendPoint(d, i, beforeX, beforeY);
    for (int i = r.stop + 1; i < n; ++i) s.appendPoint(d, i, afterX, afterY);
    s.storeInto(d);
    return true;
}

bool levelDataset(XYBas& d, double xStart, double xStop, unsigned gaps) {
    XRangeIndexes r;
    if (!resolveXRange(d, xStart, xStop, r)) return false;
    const double xS = d.x(r.start), xE = d.x(r.stop);
    double yS = d.y(r.start);
    const double yE = d.y(r.stop);
    if (yS == yE || xS == xE) return false;
    const double slope = (yE - yS) / (xE - xS);
    if (gaps & CLOSE_Y_GAP) yS = 0.0;
    const int n = d.count();
    DoubleArray y(n);
    for (int i = 0; i < n; ++i) y[i] = d.y(i) - yS - (d.x(i) - xS) * slope;
    d.setData(nullptr, &y);
    return true;
}

int levelTrimDatasets(UndoSession& session, const std::vector<XYBas*>& datasets, LevelTrimOp op,
                      double xStart, double xStop, unsigned gaps, Str& status) {
    status.assign("");
    if (datasets.empty()) {
        status.assign("No datasets have been selected!");
        return 0;
    }
    LockHold hold(session.lock());
    int count = 0;
    for (XYBas* d : datasets) {
        bool changed = false;
        switch (op) {
        case LevelTrimOp::Trim:
            changed = trimDataset(*d, xStart, xStop, gaps);
            break;
        case LevelTrimOp::Excise:
            changed = exciseDataset(*d, xStart, xStop, gaps);
            break;
        case LevelTrimOp::Level:
            changed = levelDataset(*d, xStart, xStop, gaps);
            break;
        }
        if (changed) {
            session.markChanged(d);
            ++count;
        }
    }
    return count;
}
