#pragma once

class XYBas;

// The extent of datasets' points, taken dataset by dataset: what an automatic plot range must
// hold. Every dataset that has a point counts, one of a single point as much as any other, and
// only finite values enter (a missing value is not a number, and an infinite one has no place on
// an axis). A dataset's y extent is its stored y range (XYBas::updateRange: single precision
// after the first value) where that is finite, else the finite values among its y.
class DataExtent {
public:
    // How the x extent of a dataset is found.
    enum class XOrder {
        Any,   // the smallest and largest finite x, whatever the order of the points
        Rising // the first and last finite x: data read in the order of x, as a plate's reads
    };
    explicit DataExtent(XOrder order = XOrder::Any) : order_(order) {}

    // Widens the extent by the points firstIndex(0)..lastIndex(0) of the dataset: the x extent of
    // their finite x values (see XOrder) and their finite y extent. A dataset without a finite x
    // or without a finite y leaves everything as it was: false.
    bool add(const XYBas& dataset);
    // Whether no dataset was added with a finite point; the values below are then as built.
    bool empty() const { return empty_; }

    int maxLast = -1; // the largest lastIndex(0) of the datasets added
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;

private:
    XOrder order_;
    bool empty_ = true;
};
