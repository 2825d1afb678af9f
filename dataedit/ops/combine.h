#pragma once

#include <vector>

#include "foundation/str.h"

class DataObject;
class Experiment;
class UndoSession;
class XYBas;

// Operations of combineDatasets.
constexpr int COMBINE_AVERAGE = 0;
constexpr int COMBINE_SUM = 1;
constexpr int COMBINE_MULTIPLY = 2;

// Combines the datasets point by point into dest (which may be one of them): the points are the x
// values of the first longest dataset; every dataset contributes its y at the point indexOf finds
// for that x (0.0 past its last point; no interpolation). Average stores the sample standard
// deviation as y errors when there are two datasets or more (0 where rounding makes the variance
// negative); sum, multiply and a single average leave dest without y errors. dest's x errors stay
// when they still match its points. With averageModels (and only experiment datasets) dest's
// fitted models take the mean of the datasets' parameter values. False with error =
// "Averaging Error:  All datasets are empty!" when no dataset has a point.
bool combineDatasets(const std::vector<XYBas*>& group, XYBas* dest, int mode, bool averageModels,
                     Str& error);

// Whether two variable values belong to one group: a relative difference below 0.001 of their
// mean magnitude, or exactly equal when that is 0.
bool valuesEqual(double a, double b);

// A new destination dataset: a copy of the first source's texts, units, header, display settings,
// models and variable value, without points and errors. The caller owns it.
DataObject* newDestinationLike(const XYBas& first);

// The Sum/Average tool's Apply. dest null means a new dataset named newName (refused with
// "A name must be given for the new destination dataset." when it is empty). With deleteAfter
// every combined dataset other than dest is removed. Returns the number of datasets changed,
// added or removed; error holds the refusal text (nothing changed then).
int averageSum(UndoSession& session, const std::vector<XYBas*>& group, XYBas* dest,
               const char* newName, int mode, bool deleteAfter, bool averageModels, Str& error);

// One group of the auto-average tool: a variable value and the datasets that have it.
struct ValueGroup {
    double value = 0.0;
    std::vector<XYBas*> members; // in experiment order
};

// The experiment's datasets grouped by variable value (valuesEqual with the group's first value),
// ordered by value.
std::vector<ValueGroup> buildGroups(const Experiment& experiment);

// The auto-average tool's Apply for the groups of the given values, each found again by value in
// the experiment as it stands. toNew: every result goes into a new dataset named newName (refused
// with "A name must be given for new destination dataset(s)." when empty); otherwise into the
// group's first dataset. With deleteAfter the other members are removed. Returns the number of
// datasets combined; error holds a refusal or the last failure text.
int autoAverage(UndoSession& session, const std::vector<double>& groupValues, bool toNew,
                const char* newName, bool deleteAfter, bool averageModels, Str& error);
