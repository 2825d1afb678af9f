#include "dataedit/ops/indexcursor.h"

#include <limits>

#include "core/xybas.h"

IndexCursor::IndexCursor(const XYBas& dataset)
    : dataset_(dataset), last_(-std::numeric_limits<double>::infinity()) {
    count_ = dataset.count();
    // Stored x means the plain accessors (a dataset that computes its points stores none), and so
    // the plain search.
    xs_ = count_ > 0 ? dataset.storedX(0, count_) : nullptr;
}

int IndexCursor::indexOf(double v) {
    if (!xs_) return dataset_.indexOf(v, false);
    if (!(v >= last_)) at_ = 0;
    last_ = v;
    while (at_ < count_ && isClearlyLess(xs_[at_], v)) ++at_;
    return at_;
}
