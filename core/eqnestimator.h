#pragma once

#include "core/evaluator.h"

class Equation;
class ExprNode;
class XYBas;

// Statistics of a dataset over four windows (0 all points, 1 first, 2 middle, 3 last window),
// the names that estimation rules may use.
struct EqnStats {
    double meanX[4] = {};
    double meanY[4] = {};
    double intercept[4] = {};
    double slope[4] = {};
};

// The parser of estimation rules. It knows the built-in constants and functions and the
// statistics: x0..x3 and y0..y3 (window means), intercept0..intercept3 and slope0..slope3 (the
// straight line over the window; intercept and slope alone are window 0). Any other name, x, y
// and the parameters included, is unknown.
class EqnEstimator : public Evaluator {
public:
    // stats must outlive the trees parsed here.
    EqnEstimator(Equation& model, EqnStats& stats) : model_(model), stats_(stats) {}

    bool lookupSymbol(const char* name, ExprNode*& out) override;
    Equation& model() const { return model_; }

private:
    Equation& model_;
    EqnStats& stats_;
};

// The means of x and y over the points from <= i < to; both 0 for an empty or reversed range or
// when to lies beyond the points.
void windowMeans(double& meanX, double& meanY, int from, int to, const XYBas* dataset);
