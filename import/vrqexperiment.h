#pragma once

class DColBase;
class Experiment;
class TableText;

// The experiment-window side of the raw Vrq peak areas ("Show Vrq Peak Areas" and "Replot Vrq
// Peak Areas"), on the datasets of an experiment as they are now.

// The peak table of the experiment's raw Vrq datasets (see vrqPeakTable); the caller owns it.
TableText* vrqExperimentPeakTable(const DColBase& experiment);
// A new experiment of the two peak areas against the datasets' values of the experimental
// variable: "<name>_Peak1" and "<name>_Peak2" (name: the source's name without directory and
// extension), named "<source without extension>_Vrq.expm" and marked modified; the caller owns it.
// Null, with nothing made, when any dataset was not read from a raw Vrq file.
Experiment* vrqPeakExperiment(const DColBase& experiment);
