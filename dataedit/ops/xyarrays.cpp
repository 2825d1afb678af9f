#include "dataedit/ops/xyarrays.h"

#include <cmath>

#include "core/xybas.h"
#include "foundation/bitlist.h"

void XYArrays::load(XYBas* dataset) {
    dataset_ = dataset;
    count_ = dataset ? dataset->count() : 0;
    x_ = DoubleArray(count_);
    xErrors_ = DoubleArray(count_);
    y_ = DoubleArray(count_);
    yErrors_ = DoubleArray(count_);
    for (int j = 0; j < count_; ++j) {
        x_[j] = dataset->x(j);
        xErrors_[j] = dataset->xError(j);
        y_[j] = dataset->y(j);
        yErrors_[j] = dataset->yError(j);
    }
}

DoubleArray& XYArrays::column(Column c) {
    switch (c) {
    case X:
        return x_;
    case XError:
        return xErrors_;
    case Y:
        return y_;
    default:
        return yErrors_;
    }
}

const DoubleArray& XYArrays::column(Column c) const {
    return const_cast<XYArrays*>(this)->column(c);
}

double XYArrays::value(int line, Column c) const {
    return line >= 0 && line < count_ ? column(c)[line] : 0.0;
}

bool XYArrays::setValue(int line, Column c, double v) {
    if (line < 0 || line >= count_) return false;
    double& stored = column(c)[line];
    // A missing value (not a number) written over a missing one changes nothing either.
    if (stored == v || (std::isnan(stored) && std::isnan(v))) return false;
    stored = v;
    return true;
}

bool XYArrays::deleteLines(const Bitlist& lines) {
    int flagged = 0;
    for (int i = 0; i < count_; ++i)
        if (lines.test(static_cast<uint32_t>(i))) ++flagged;
    if (flagged == 0 || flagged == count_) return false;
    for (DoubleArray* a : {&x_, &xErrors_, &y_, &yErrors_}) a->removeFlagged(lines);
    count_ -= flagged;
    return true;
}

bool XYArrays::insertBefore(const Bitlist& lines) {
    const int flagged = lines.count();
    if (flagged <= 0) return false;
    for (DoubleArray* a : {&x_, &xErrors_, &y_, &yErrors_}) a->insertZeros(lines);
    count_ += flagged;
    return true;
}

bool XYArrays::insertAfter(const Bitlist& lines) {
    bool any = false;
    for (int line = count_ - 1; line >= 0; --line) {
        if (!lines.test(static_cast<uint32_t>(line))) continue;
        for (DoubleArray* a : {&x_, &xErrors_, &y_, &yErrors_}) a->duplicate(line + 1, 1);
        ++count_;
        any = true;
    }
    return any;
}

bool XYArrays::applyTo(XYBas& d) const {
    if (!dataset_) return false;
    const int before = d.count();
    d.setData(&x_, &y_);
    const auto write = [&](DoubleArray& target, const DoubleArray& values) {
        if (values.allEqual(0.0) && (target.empty() || before == count_)) return;
        target = values;
    };
    write(d.xErrors, xErrors_);
    write(d.yErrors, yErrors_);
    return true;
}
