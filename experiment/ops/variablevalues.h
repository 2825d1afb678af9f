#pragma once

#include <string>
#include <string_view>
#include <vector>

class Experiment;

// A series written into the datasets' variable values (the "~Generate" of the variable dialog).
struct VariableSeries {
    double startValue = 250.0;
    double factor = 0.5;
    bool multiplicative = true; // value * factor, else value + factor
    bool backward = false;      // towards the first dataset
    long replicates = 1;        // datasets per value (below 1: 1)
    long interleave = 1;        // distance between a value's replicates (below 1: 1)
};

// Writes the series from dataset start on. The values are laid out in blocks of
// replicates x interleave datasets: the interleave values of a block each go to replicates datasets
// interleave places apart, and the next block begins where the last one ends, so no placed
// replicate is overwritten and no dataset is passed over. Replicates 1 steps by one dataset,
// interleave 1 by the replicates. Nothing happens for a start outside the values.
void generateSeries(std::vector<double>& values, int start, const VariableSeries& series);

// The message of an import text that is no list of numbers.
inline constexpr const char* NonNumericImportText = "Import text contains non-numeric values.";

// The lines of an import text: split at line feeds, a carriage return before each dropped.
std::vector<std::string> importLines(std::string_view content);

// Reads the import lines into values from dataset start on (start below 0 means the first
// dataset): as many lines as datasets remain. A line passes when it is empty or begins with one of
// "+-Ee.0123456789" and holds no control character other than a tab; one line that fails changes
// nothing and answers false. An empty line leaves its value; the others are read as
// single-precision numbers from their beginning.
bool importValues(std::vector<double>& values, int start, const std::vector<std::string>& lines);

// Reads an import file by whole lines; false when it cannot be read.
bool readImportFile(const std::string& path, std::vector<std::string>& lines);

// OK of the variable dialog: the variable's name and every dataset's value; with sortOnValue the
// datasets then stand in ascending order of their values, equal values keeping their order, each
// inserted again through the experiment's insert rule. Values beyond the datasets are ignored.
void applyVariables(Experiment& experiment, const std::string& name,
                    const std::vector<double>& values, bool sortOnValue);
