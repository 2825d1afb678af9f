#pragma once

class XYBas;

// The x range of a level-and-trim operation resolved on one dataset: start is the first point
// whose x is not clearly below X Start, stop the last point whose x is not clearly beyond X Stop.
struct XRangeIndexes {
    int start = 0;
    int stop = 0;
    bool stopPastEnd = false; // X Stop lies clearly beyond the last point
};

// The indexes of the range xStart..xStop on the dataset; false when the range does not bracket
// two points (start not below stop).
bool resolveXRange(const XYBas& dataset, double xStart, double xStop, XRangeIndexes& out);

// Gap options of trim and excise.
constexpr unsigned CLOSE_X_GAP = 1;
constexpr unsigned CLOSE_Y_GAP = 2;

// Keeps the points of the range (errors with their points); with CLOSE_X_GAP / CLOSE_Y_GAP the
// first kept point's x / y is subtracted from every kept point. Nothing when the range brackets
// fewer than two points or X Stop lies beyond the last point. True when the dataset changed.
bool trimDataset(XYBas& dataset, double xStart, double xStop, unsigned gaps);
// Removes the points of the range. With a closed gap the points before the range are moved by the
// x / y of the range's first point and those after it by that of its last point, so that both
// parts meet at 0. Nothing when no point would be left. True when the dataset changed.
bool exciseDataset(XYBas& dataset, double xStart, double xStop, unsigned gaps);
// Subtracts the straight line through the range's first and last points (through their own x),
// so that both come out equal: 0 at the first, or, with CLOSE_Y_GAP, the first point's old y is
// kept and only the slope removed. Nothing when the two y values or x values are equal. True when
// the dataset changed.
bool levelDataset(XYBas& dataset, double xStart, double xStop, unsigned gaps);

#include <vector>

#include "foundation/str.h"

class UndoSession;

enum class LevelTrimOp { Trim, Excise, Level };

// The operation on each dataset, each cut at its own indexes for the same x values; the changed
// ones are marked in the session. With no dataset: status "No datasets have been selected!" and 0
// (the caller beeps). Returns the number changed.
int levelTrimDatasets(UndoSession& session, const std::vector<XYBas*>& datasets, LevelTrimOp op,
                      double xStart, double xStop, unsigned gaps, Str& status);
