/*
 * Implements the fit's model curve. take copies the fit's x and model values into two vectors of
 * equal length, starting at the fit's first point. x and y map a dataset index onto that window
 * and give 0.0 outside it. Index lookups go to the dataset, so curve and dataset share point
 * numbers.
 */
#include "experiment/fit/nlrdata.h"

#include "experiment/fit/fitnlr.h"

NLRData::NLRData(const XYBas& dataset) : dataset_(&dataset) {
    name = "Fit_";
    name.append(dataset.name.text());
    colour = dataset.colour;
    thickLine = dataset.thickLine == 0 ? 1 : 0;
    // The point count is the dataset's.
    yArray.setSize(dataset.count());
    yArray.fill(0.0);
    flags = 0;
}

BaseObj* NLRData::clone() const {
    // The copy is built from this object's base part, then its arrays are overwritten through x
    // and y, so it holds the window's values and not the zero-filled yArray.
    auto* copy = new XYData(static_cast<const XYBas&>(*this));
    copy->xArray.setSize(count());
    for (int i = 0; i < count(); ++i) {
        copy->xArray[i] = x(i);
        copy->yArray[i] = y(i);
    }
    return copy;
}

void NLRData::take(const FitNLR& fit) {
    first_ = fit.firstPoint();
    const int n = fit.nPoints();
    // Both vectors get the same n values, which lastIndex relies on for either one.
    xs_.assign(fit.x().begin(), fit.x().begin() + n);
    ys_.assign(fit.ymod().begin(), fit.ymod().begin() + n);
    valid_ = fit.valid();
    if (valid_) {
        yMin = fit.lowestModelValue();
        yMax = fit.highestModelValue();
    }
}

double NLRData::x(int i) const {
    // With first_ 3 and five values, i 3 reads xs_[0], i 7 reads xs_[4], and i 2 or 8 gives 0.0.
    const int j = i - first_;
    return j >= 0 && j < static_cast<int>(xs_.size()) ? xs_[j] : 0.0;
}

double NLRData::y(int i) const {
    const int j = i - first_;
    return j >= 0 && j < static_cast<int>(ys_.size()) ? ys_[j] : 0.0;
}

const double* NLRData::storedY(int, int) const {
    return nullptr;
}

const double* NLRData::storedX(int, int) const {
    return nullptr;
}

int NLRData::firstIndex(int) const {
    return first_;
}

int NLRData::lastIndex(int) const {
    // Before any take this is first_ - 1, an empty window.
    return first_ + static_cast<int>(xs_.size()) - 1;
}

int NLRData::indexOf(double v, bool lastOfEqual) const {
    return dataset_->indexOf(v, lastOfEqual);
}

PointRange NLRData::pointsWithin(double from, double to) const {
    return dataset_->pointsWithin(from, to);
}
