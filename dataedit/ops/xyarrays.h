#pragma once

#include "foundation/typedarrays.h"

class Bitlist;
class XYBas;

// The working copy of one dataset's points in the dataset editor: one line per point with x,
// x error, y and y error (0.0 where the dataset has no errors). Edits change only the copy;
// applyTo writes it into the dataset.
class XYArrays {
public:
    // Columns of a line.
    enum Column { X = 0, XError = 1, Y = 2, YError = 3 };

    XYArrays() = default;
    explicit XYArrays(XYBas* dataset) { load(dataset); }

    // Takes the dataset (may be null: no lines) and fills the lines from it.
    void load(XYBas* dataset);
    XYBas* dataset() const { return dataset_; }
    int count() const { return count_; }

    double value(int line, Column column) const;
    // Writes the value as given when it differs from the stored one (a missing value, not a
    // number, does not differ from another); true when it did. Lines outside the copy are
    // ignored.
    bool setValue(int line, Column column, double value);

    // Removes the flagged lines; never all of them (false then, as when none is flagged).
    bool deleteLines(const Bitlist& lines);
    // Inserts a zero line at every flagged position of the lengthened list (a single flagged line
    // gets a zero line before it). True when any was inserted.
    bool insertBefore(const Bitlist& lines);
    // Inserts a copy of each flagged line after it, the later ones first so that the earlier
    // insertions do not move them. True when any was inserted.
    bool insertAfter(const Bitlist& lines);

    // Writes the lines into the dataset: x and y (XYBas::setData), and each error column unless it
    // is all 0.0 where the dataset had none of that kind, or all 0.0 for the same number of points
    // (the dataset keeps its errors then). False without a dataset.
    bool applyTo(XYBas& dataset) const;

private:
    DoubleArray& column(Column c);
    const DoubleArray& column(Column c) const;

    XYBas* dataset_ = nullptr;
    DoubleArray x_, xErrors_, y_, yErrors_;
    int count_ = 0;
};
