#include "core/dataobject.h"
#include "core/equation.h"

FitData::FitData(DataObject* source) : source_(source), model_(source->currentModel()) {
    yMin = source->yMin;
    yMax = source->yMax;
    flags |= DF_OWNED;
    yArray.setSize(source->count());
    thickLine = source->thickLine == 0 ? 1 : 0;
    colour = source->colour;
    name = Str("Fit_") + source->name.fileName();
    update();
}

void FitData::update() {
    first_ = 0;
    last_ = 0;
    int first = 0;
    int last = 0;
    model_->evaluateWindow(yArray, first, last);
    // A window the model could not take leaves one point at the start.
    if (last < first || first < 0) {
        first = 0;
        last = 0;
    }
    first_ = first;
    last_ = last;
    yArray.resize(last_ - first_ + 1);
}

double FitData::y(int i) const {
    if (i < first_ || i > last_ || i - first_ >= yArray.count()) return 0.0;
    return yArray[i - first_];
}

double FitData::x(int i) const {
    if (i < first_ || i > last_) return 0.0;
    return source_->x(i);
}

int FitData::indexOf(double v, bool) const {
    return source_->indexOf(v, false);
}

PointRange FitData::pointsWithin(double from, double to) const {
    return source_->pointsWithin(from, to);
}

int FitData::firstIndex(int) const {
    return first_;
}

int FitData::lastIndex(int) const {
    return last_;
}
