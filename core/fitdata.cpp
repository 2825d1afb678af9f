#include <algorithm>

#include "core/dataobject.h"
#include "core/equation.h"
#include "foundation/typedarrays.h"

FitData::FitData(DataObject* source) : source_(source), model_(source->currentModel()) {
    yMin = source->yMin;
    yMax = source->yMax;
    flags |= DF_OWNED;
    thickLine = source->thickLine == 0 ? 1 : 0;
    colour = source->colour;
    name = Str("Fit_") + source->name.fileName();
    update();
}

void FitData::update() {
    sourceIndexes_.clear();
    DoubleArray values;
    int first = 0;
    int last = -1;
    // A model that cannot be evaluated over its window (not validated, a window of fewer than
    // two reads, or an evaluation that failed) has no values to draw.
    if (!model_->evaluateWindow(values, first, last) || values.count() != last - first + 1) {
        xArray.setSize(0);
        yArray.setSize(0);
        return;
    }
    // The window's run may hold reads it leaves out (x out of order or missing): the curve has
    // no point there.
    const XWindow window = model_->windowEnds();
    for (int i = first; i <= last; ++i)
        if (window.holds(source_->x(i))) sourceIndexes_.push_back(i);
    const int n = static_cast<int>(sourceIndexes_.size());
    xArray.setSize(n);
    yArray.setSize(n);
    x0 = 0.0;
    dx = 0.0;
    for (int k = 0; k < n; ++k) {
        const int i = sourceIndexes_[static_cast<size_t>(k)];
        xArray[k] = source_->x(i);
        yArray[k] = values[i - first];
    }
}

int FitData::sourceIndex(int i) const {
    if (i < 0 || i >= static_cast<int>(sourceIndexes_.size())) return -1;
    return sourceIndexes_[static_cast<size_t>(i)];
}

int FitData::pointAt(int s) const {
    const auto at = std::lower_bound(sourceIndexes_.begin(), sourceIndexes_.end(), s);
    if (at == sourceIndexes_.end() || *at != s) return -1;
    return static_cast<int>(at - sourceIndexes_.begin());
}
