#include "dataedit/ops/pointset.h"

#include "core/xybas.h"

PointSet PointSet::like(const XYBas& dataset) {
    PointSet s;
    s.hasXErrors = !dataset.xErrors.empty();
    s.hasYErrors = !dataset.yErrors.empty();
    return s;
}

void PointSet::appendPoint(const XYBas& dataset, int i, double xOffset, double yOffset) {
    x.push_back(dataset.x(i) - xOffset);
    y.push_back(dataset.y(i) - yOffset);
    if (hasXErrors) xErrors.push_back(dataset.xError(i));
    if (hasYErrors) yErrors.push_back(dataset.yError(i));
}

void PointSet::reserve(int n) {
    if (n <= 0) return;
    const auto size = static_cast<size_t>(n);
    x.reserve(size);
    y.reserve(size);
    if (hasXErrors) xErrors.reserve(size);
    if (hasYErrors) yErrors.reserve(size);
}

void PointSet::storeInto(XYBas& dataset) const {
    auto array = [](const std::vector<double>& values) {
        return DoubleArray(static_cast<int>(values.size()), values.data());
    };
    const DoubleArray xs = array(x), ys = array(y);
    dataset.setData(&xs, &ys);
    dataset.xErrors = hasXErrors ? array(xErrors) : DoubleArray();
    dataset.yErrors = hasYErrors ? array(yErrors) : DoubleArray();
}

PointSet pointsAt(const XYBas& dataset, const std::vector<int>& indexes) {
    PointSet s = PointSet::like(dataset);
    s.reserve(static_cast<int>(indexes.size()));
    for (int i : indexes) s.appendPoint(dataset, i);
    return s;
}
