#pragma once

#include <vector>

#include "core/xybas.h"

class FitNLR;

// The model curve of a fit as the watch window draws it. Its points are a copy of the fit's x
// values and model values that the fit dialog takes at each handshake, while the fit thread
// waits (take): the window may repaint at any moment, also while a cycle rewrites the fit's own
// arrays. Point i of the curve is point i of the fit's dataset; the curve covers the model's x
// window only, and reads 0.0 outside it. It is owned by its fit item, never by a graph.
class NLRData : public XYData {
public:
    // A curve over the dataset's points: named "Fit_" + the dataset's name, in its colour with the
    // opposite line thickness; no points copied yet (every value 0.0).
    explicit NLRData(const XYBas& dataset);
    // Copies as a plain XYData of the same points.
    BaseObj* clone() const override;

    // Copies the fit's x values, model values and their extremes; when the fit's solver is valid
    // the y range becomes [lowest, highest] model value. Only while the fit thread waits.
    void take(const FitNLR& fit);
    // Whether the last copy came from a solver that had started (its values mean something).
    bool hasValues() const { return valid_; }

    // The copied x and model value of point i, 0.0 outside the model's window.
    double x(int i) const override;
    double y(int i) const override;
    // Computed points: never one stored array.
    const double* storedY(int first, int n) const override;
    const double* storedX(int first, int n) const override;
    // The first and last point of the model's window, whatever the mode.
    int firstIndex(int mode) const override;
    int lastIndex(int mode) const override;
    // Those of the dataset.
    int indexOf(double v, bool lastOfEqual) const override;
    PointRange pointsWithin(double from, double to) const override;

private:
    const XYBas* dataset_;
    int first_ = 0; // the dataset index of the window's first point
    std::vector<double> xs_, ys_;
    bool valid_ = false;
};
