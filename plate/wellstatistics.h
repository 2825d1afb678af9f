#pragma once

#include "core/xybas.h"

struct PlateWell;

// The points of a dataset within the plate's regression window (XYBas::pointsOfWindow), its two
// ends taken in either order, 0 and 0 a window not set that holds every read as a model's does:
// the reads of a well's line and of its best line. A run that is not whole holds reads whose x
// the window leaves out (regressionEnds).
PointRange regressionPoints(const XYBas& dataset, double regressionStart, double regressionStop);
// The x values the regression window takes (XWindow::ofEnds).
inline XWindow regressionEnds(double regressionStart, double regressionStop) {
    return XWindow::ofEnds(regressionStart, regressionStop);
}

// The eight statistics of a well from its dataset: the means and sample SDs of the x and y
// values of the dataset's valid points (XYBas::meanAndSD), and the least-squares line over the
// points within the regression window (regressionPoints; XYBas::linearRegression without
// outlier rejection); a missing value (not a number) is left out as there. All 0 without a
// dataset, and the line 0 with fewer than two points in the window.
//
// A plate binds 96 datasets of thousands of reads at every change, so a dataset whose points
// are all valid (no model text restricts them) is read straight from its arrays, the means and
// the line in one walk where they cover the same points, with the same sums (SpreadSums) in the
// same order; the results are the same to the last bit.
void computeWellStatistics(const XYBas* dataset, double regressionStart, double regressionStop,
                           PlateWell& well);
