#pragma once

#include <span>

#include "foundation/str.h"

class DoubleArray;
class TableText;
class XYBas;

// The two fluorescence peaks of a raw "Vrq" trace and their areas. The first peak is searched
// from 0.5 s to 2.5 s (samples 150 to 750), the second from 2.5 s to 4.0 s (750 to 1200); the
// valley between them splits the trace into the two peak windows.

inline constexpr int VrqPeak1First = 150;
inline constexpr int VrqPeak1Last = 750;
inline constexpr int VrqPeak2Last = 1200;

// Whether the dataset was read from a raw Vrq file: the extension of its name is "RW2" in any
// case.
bool isVrqFile(const XYBas& dataset);
// Over the indexes from..to (inclusive, clamped to the values), the smallest and the largest value,
// the first one winning ties; from := the index of the minimum, to := the index of the maximum.
// Without any index in range nothing changes and the answer is false.
bool vrqMinMax(std::span<const double> values, int& from, int& to, double& min, double& max);
// The area of the window from..to above the straight line from its first to its last value:
// Simpson-smoothed samples summed with half intervals at both ends, less the trapezoid under that
// line. 0 for a window of one sample (or one outside the values); (y[to] - y[from]) * dx / 2 for
// two samples.
double vrqPeakArea(double dx, std::span<const double> values, int from, int to);
// The areas of the two peaks of a trace. Short traces are searched only as far as they reach: one
// that ends before sample 750 has its valley searched from the first peak to its end, and one that
// does not reach sample 150 has no peaks (both areas 0, answer false).
bool vrqPeakAreas(std::span<const double> values, double& peak1, double& peak2);
// The same on the samples of a file; false when the file cannot be read.
bool vrqFilePeakAreas(const char* path, double& peak1, double& peak2);

// The peak table of datasets: "Dataset\tPeak1\tPeak2", a dash line, then one line per raw Vrq
// dataset in order: its display name without extension and its two areas. The caller owns it.
TableText* vrqPeakTable(std::span<const XYBas* const> datasets);

// The replot of the peak areas against the datasets' values of the experimental variable
// (variables[i] belongs to datasets[i]): peak1 and peak2 are filled with x := the variable, y :=
// the first or the second area, named after the source ("<source name>_Peak1", "_Peak2", the
// source without directory and extension), x unit "seconds", y unit "integrated rfu". False with
// nothing filled when any dataset is not a raw Vrq dataset or the lists differ in length.
bool vrqPeakReplot(const char* sourceName, std::span<const XYBas* const> datasets,
                   std::span<const double> variables, XYBas& peak1, XYBas& peak2);
// The name of the replot's experiment: the source's name without its extension and "_Vrq.expm".
Str vrqPeakExperimentName(const char* sourceName);
