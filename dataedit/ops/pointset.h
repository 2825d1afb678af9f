#pragma once

#include <vector>

#include "foundation/typedarrays.h"

class XYBas;

// The points of a dataset being rebuilt by an edit: x and y, and the x and y errors that travel
// with them. An error kind the source dataset did not have stays absent. The values collect in
// growing buffers; the dataset's arrays are built once, by storeInto.
struct PointSet {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> xErrors;
    std::vector<double> yErrors;
    bool hasXErrors = false;
    bool hasYErrors = false;

    // An empty set that takes errors of the kinds the dataset has.
    static PointSet like(const XYBas& dataset);
    int count() const { return static_cast<int>(y.size()); }
    // Room for n points without growing again.
    void reserve(int n);
    // Appends point i of the dataset (its errors with it), x and y moved by the offsets.
    void appendPoint(const XYBas& dataset, int i, double xOffset = 0.0, double yOffset = 0.0);
    // Replaces the dataset's points by these (XYBas::setData), and its error arrays by these
    // (emptied for a kind the set does not carry).
    void storeInto(XYBas& dataset) const;
};

// The points of the dataset at the given indexes, in that order.
PointSet pointsAt(const XYBas& dataset, const std::vector<int>& indexes);
