#pragma once

#include <functional>
#include <string>

class Bitlist;
class DColBase;
class DatasetLock;
class Experiment;

// The residual job: the residuals of every chosen dataset against its current model (absolute,
// or proportional with the points where y is 0 dropped) are inserted into target (the experiment
// itself, a new experiment, or a view for a data window) under the experiment's lock. A dataset
// whose model cannot be evaluated gives none and is skipped. Returns the number inserted.
//
// stopRequested, when given, is asked before each dataset: once it answers true the job inserts
// nothing at all (what it computed is dropped) and returns 0, so a stopped job leaves the target
// as it was.
int computeResiduals(Experiment& experiment, const Bitlist& chosen, bool proportional,
                     DColBase& target, DatasetLock* lock,
                     const std::function<bool()>& stopRequested = {});

// The name of a new residual experiment or window: the experiment's directory + "Residuals_" +
// its file name with extension.
std::string residualsName(const char* experimentPath);
