#pragma once

#include <string>
#include <vector>

#include "foundation/str.h"

class Bitlist;
class DataObject;
class Experiment;

// The variables a replot offers: the experimental variable first, only when the datasets' values
// are not all equal (named by the experiment, "Variable" when it has no name), then the parameter
// names of the first dataset's current model.
struct ReplotVariables {
    std::vector<Str> names;
    bool hasVariable = false;

    // The parameter index a variable index stands for; -1 for the experimental variable.
    int parameterOf(int v) const { return hasVariable ? v - 1 : v; }
    // The variable the y list starts on: the second, or the first when there is only one.
    int defaultY() const { return names.size() > 1 ? 1 : 0; }
};

ReplotVariables replotVariables(const Experiment& experiment);

// One replot point per chosen dataset that has both values.
struct ReplotPoints {
    std::vector<double> x, y;
    Str xLabel, yLabel;
};

// The values of variables xVar and yVar over the chosen datasets, in dataset order. A dataset
// whose current model lacks a chosen parameter is left out.
ReplotPoints replotValues(const Experiment& experiment, const Bitlist& chosen, int xVar, int yVar,
                          const ReplotVariables& variables);

// The replot dataset: x and y units the labels, named <experiment file name> + " Replot: " +
// y label + " vs. " + x label. The caller owns it.
DataObject* makeReplot(const Experiment& experiment, const ReplotPoints& points);

// The path of a replot experiment: this experiment's directory + the file-name part of the typed
// name without extension + ".expm".
std::string replotExperimentPath(const Experiment& experiment, const char* typedName);
