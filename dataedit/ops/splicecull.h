#pragma once

#include <vector>

#include "foundation/str.h"

class UndoSession;
class XYBas;

// Appends source's points to target's, shifted in x so that source's first point lands on
// target's last x (one step further for a target with implicit x). The errors travel with their
// points (0.0 for the points of a dataset without errors of a kind the other has). With
// removeSource (and source not the target) source is removed from the experiment afterwards.
// Returns 0 without a target or source, 1 after a splice, 2 when source was also removed.
int spliceDatasets(UndoSession& session, XYBas* target, XYBas* source, bool removeSource);

// The bounds of the constrain tool.
struct ConstrainBounds {
    double xMin, xMax, yMin, yMax;
};

// The bounds the constrain tool starts from: the dataset's first and last x and its y extent, in
// double precision (so that they keep every point); a missing y value (not a number) is left
// out of the extent, and a dataset without a number has the extent 0 to 0.
ConstrainBounds boundsOf(const XYBas& dataset);

// Keeps the points inside the bounds (errors with their points). Returns true when points were
// dropped. When every point lies outside, the dataset stays and message receives
// "Dataset <name> would be empty after apply constraints.  Skipping this one.".
bool constrainDataset(XYBas& dataset, const ConstrainBounds& bounds, Str& message);

// Constrains each dataset; the messages of skipped ones are collected. Returns the number
// changed.
int constrainDatasets(UndoSession& session, const std::vector<XYBas*>& datasets,
                      const ConstrainBounds& bounds, std::vector<Str>& messages);

// The largest point count of the datasets (0 for none).
int maxPointCount(const std::vector<XYBas*>& datasets);

// The cull tool's range text: "Total points: n" when all have n points, else
// "Point range: min to max"; "nothing selected" for none.
Str cullRangeText(const std::vector<XYBas*>& datasets);

// Keeps every n-th point of each dataset (XYBas::thin, errors with their points). A factor not
// below a third of the smallest dataset's point count is refused with "Factor is out of range.".
// Returns the number changed.
int cullDatasets(UndoSession& session, const std::vector<XYBas*>& datasets, int n, Str& error);
