#include "dataedit/ops/pointset.h"

#include "core/xybas.h"

PointSet PointSet::like(const XYBas& dataset) {
    PointSet s;
    s.hasXErrors = !dataset.xErrors.empty();
    s.hasYErrors = !dataset.yErrors.empty();
    return s;
}

void PointSet::appendPoint(const XYBas& dataset, int i, double xOffset, double yOffset) {
    x.appendValue(dataset.x(i) - xOffset);
    y.appendValue(dataset.y(i) - yOffset);
    if (hasXErrors) xErrors.appendValue(dataset.xError(i));
    if (hasYErrors) yErrors.appendValue(dataset.yError(i));
}

void PointSet::storeInto(XYBas& dataset) const {
    dataset.setData(&x, &y);
    dataset.xErrors = hasXErrors ? xErrors : DoubleArray();
    dataset.yErrors = hasYErrors ? yErrors : DoubleArray();
}

PointSet pointsAt(const XYBas& dataset, const std::vector<int>& indexes) {
    PointSet s = PointSet::like(dataset);
    for (int i : indexes) s.appendPoint(dataset, i);
    return s;
}
