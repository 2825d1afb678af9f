#pragma once

#include <vector>

#include "foundation/doublematrix.h"
#include "foundation/typedarrays.h"

// The undamped step of a fit's normal equations A d = b (A symmetric, positive semi-definite: a
// curvature) solved in the eigenvectors of A scaled to a unit diagonal, where a direction whose
// eigenvalue lies within the rounding of the largest carries no information: it is left out, as a
// pseudo-inverse leaves it out, rather than amplifying the rounding of b by the inverse of nearly
// nothing. Only the parameters that take part (taking[j]) and whose diagonal is positive and finite
// enter; the others get 0.
struct SpectralStep {
    // The increment, one per parameter of A.
    std::vector<double> increment;
    // d.b over the directions kept: the decrease of chi-square the linear model predicts.
    double predicted = 0.0;
    // The directions kept and those left out for rounding.
    int kept = 0;
    int dropped = 0;
    // The directions left out, in the units of the parameters (m values each, of any length).
    std::vector<std::vector<double>> droppedDirections;
    // Solves A d = b; false when A or b holds a value that is not finite (nothing then predicted).
    // floor is the smallest eigenvalue kept relative to the largest.
    bool solve(const DoubleMatrix& A, const DoubleArray& b, const std::vector<bool>& taking,
               double floor);
};
