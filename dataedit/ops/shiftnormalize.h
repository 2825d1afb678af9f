#pragma once

#include <string>

#include "foundation/str.h"

class XYBas;

// Moves the dataset's origin in double precision: SHIFT_X (2) so that its first x that is a number
// becomes x0 (implicit x: x0 itself), SHIFT_Y (1) so that its first y that is a number becomes
// y0; missing values stay missing. An axis already at its origin is not moved, so an origin taken
// from the data and left alone changes nothing; nor is an axis given an origin that is no number,
// nor one with no number at all, which is added to noNumber when given. An x move of an experiment
// dataset drops its omitted ranges and moves each narrowed model window with the x, keeping its
// reads; a window nobody narrowed goes on holding every read. True when anything moved.
bool shiftDataset(XYBas& dataset, unsigned axes, double x0, double y0,
                  unsigned* noNumber = nullptr);

// The first x (axis SHIFT_X) or y (SHIFT_Y) of the dataset that is a number, the origin a Shift
// moves; false, with value 0, when it has none.
bool firstNumber(const XYBas& dataset, unsigned axis, double& value);

// What the user is told of a dataset whose noNumber axes (SHIFT_X, SHIFT_Y) hold no number to
// shift from.
std::string noNumberMessage(const XYBas& dataset, unsigned noNumber);

// The factor r that scales the rise of d over the x range it shares with base (each one's y above
// its minimum there) to base's. False, with r = 0, when either is missing, they share no point,
// either is flat over the shared points, or the factor is no finite number other than 0 or would
// scale a finite value of d beyond a double (an infinite value makes an area infinite).
bool normalizeRatio(const XYBas* base, const XYBas* d, double& r);

// "Ratio " + changeName + "/" + baseName + ": ", or "Ratio: " when that is longer than 24
// characters (or a name is missing), then the ratio as a number or "not calculated".
Str ratioLabel(const XYBas* change, const XYBas* base, double r, bool notCalculated);

// Scales d's y about its minimum by normalizeRatio's factor and appends the note
// "Data normalized by scaling factor <r>." to its description (after a carriage return when it
// holds text). False, with d unchanged, when there is no ratio.
bool normalizeDataset(const XYBas* base, XYBas& d);

#include <vector>

class UndoSession;

// shiftDataset on each; the moved ones are marked. Returns the number moved. When a dataset had
// an axis with no number, message (when given) receives, for each set of axes lacking (X, Y,
// both) in the order first met, noNumberMessage of the first such and the number of the others
// lacking the same.
int shiftDatasets(UndoSession& session, const std::vector<XYBas*>& datasets, unsigned axes,
                  double x0, double y0, std::string* message = nullptr);
// normalizeDataset on each against base; the scaled ones are marked. Returns the number scaled.
int normalizeDatasets(UndoSession& session, const XYBas* base, const std::vector<XYBas*>& datasets);
