#pragma once

#include <vector>

class Collection;
class Experiment;
class Stringcol;
class TempDatacol;

// The main window's answers about its experiment windows, over the windows' experiments in
// window-list order (a window without an experiment stands as null). The window list gathers
// the experiments and hands the answers on; each new collection belongs to the asker.
using ExperimentList = std::vector<Experiment*>;

// The index one place after (step > 0) or before (step < 0) index, wrapping at both ends; step 0,
// or an index outside the list, answers index itself.
int neighbourIndex(int index, int count, int step);
// True when an experiment of the list has the name, compared without regard to case.
bool isExperimentOpen(const ExperimentList& experiments, const char* name);
// A new list (limit 4, step 4) of the names of every experiment other than the given one (null:
// every experiment).
Stringcol* otherExperimentNames(const ExperimentList& experiments, const Experiment* asking);
// A new collection (limit the number of windows, at least 1; step 5) that does not own its items:
// every experiment other than the given one.
Collection* otherExperiments(const ExperimentList& experiments, const Experiment* asking);
// A new read-only view of every dataset of every other experiment, experiment after experiment,
// each in its own order; null when there is no other experiment.
TempDatacol* otherDatasets(const ExperimentList& experiments, const Experiment* asking);
// Whether the path is among the names, both taken without their extensions and compared without
// regard to case; namesOnly compares the file names alone (without directory and extension). A
// null list is false. The names are not changed.
bool isNameInList(const Stringcol* names, const char* path, bool namesOnly);
