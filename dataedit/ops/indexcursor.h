#pragma once

class XYBas;

// XYBas::indexOf (v, false) for a run of values, as a walk over a dataset's stored x. The first
// point whose x is not clearly below v can only move on as v grows, so while the values do not
// decrease one walk over the points answers all of them; a value below the one before (or NaN)
// starts the walk again from the first point. The answers are those of indexOf whatever the order
// of x or of the values. A dataset with implicit or computed x is asked directly.
class IndexCursor {
public:
    explicit IndexCursor(const XYBas& dataset);
    int indexOf(double v);

private:
    const XYBas& dataset_;
    const double* xs_ = nullptr; // the stored x values; null: asked directly
    int count_ = 0;
    int at_ = 0;
    double last_;
};
