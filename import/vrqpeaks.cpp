/*
 * Finds the two fluorescence peaks of raw Vrq traces, measures their areas, and builds the table
 * and the replot datasets from them. vrqMinMax locates the maximum in each search window, and a
 * further vrqMinMax finds the valley between the two maxima. vrqPeakArea then integrates each side
 * of the valley above a straight baseline. vrqPeakTable and vrqPeakReplot apply vrqPeakAreas to
 * the y values of those datasets that isVrqFile accepts.
 */
#include "import/vrqpeaks.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/xybas.h"
#include "foundation/numbertext.h"
#include "foundation/tabletext.h"
#include "foundation/typedarrays.h"
#include "import/vrqfile.h"

namespace {

// A view over the dataset's y values, valid only while the dataset's array is unchanged.
std::span<const double> valuesOf(const XYBas& dataset) {
    return {dataset.yArray.data(), static_cast<size_t>(dataset.yArray.count())};
}

} // namespace

bool isVrqFile(const XYBas& dataset) {
    // The extension is compared upper-cased, so "rw2" matches as well.
    return std::string_view(dataset.name.extension(false).upper().text()) == "RW2";
}

bool vrqMinMax(std::span<const double> values, int& from, int& to, double& min, double& max) {
    const int last = static_cast<int>(values.size()) - 1;
    // Example: from = 150 and to = 750 over 500 values clamp to 150..499.
    const int first = std::max(from, 0);
    const int end = std::min(to, last);
    if (first > end) return false;
    int minAt = first, maxAt = first;
    // Strict comparisons keep the first index on ties.
    for (int i = first + 1; i <= end; ++i) {
        if (values[i] < values[minAt]) minAt = i;
        if (values[i] > values[maxAt]) maxAt = i;
    }
    min = values[minAt];
    max = values[maxAt];
    from = minAt;
    to = maxAt;
    return true;
}

double vrqPeakArea(double dx, std::span<const double> values, int from, int to) {
    const int count = static_cast<int>(values.size());
    if (from < 0 || to >= count || to <= from) return 0.0;
    const double* y = values.data();
    // With two samples there is no interior point to smooth, so only the end-value term is
    // returned.
    if (to == from + 1) return (y[to] - y[from]) * dx * 0.5;
    // The half intervals at both ends belong to the window: without them a flat trace would
    // leave a negative area of one sample interval.
    double sum = 0.5 * dx * (y[from] + y[to]);
    // Each interior sample contributes dx times the weighted mean (y[i-1] + 4y[i] + y[i+1]) / 6 of
    // its neighbourhood.
    for (int i = from + 1; i < to; ++i) sum += dx * (y[i - 1] + 4.0 * y[i] + y[i + 1]) / 6.0;
    const double width = dx * (to - from);
    // Subtracts the trapezoid under the line from y[from] to y[to]. Example: a flat trace y = c
    // with from 0, to 2 and dx 1 gives sum = c + c = 2c and trapezoid = 2c, so the area is 0.
    return sum - (width * y[from] + (y[to] - y[from]) * width * 0.5);
}

bool vrqPeakAreas(std::span<const double> values, double& peak1, double& peak2) {
    peak1 = peak2 = 0.0;
    const int last = static_cast<int>(values.size()) - 1;
    // A trace too short to reach sample 150 leaves both areas at 0.
    if (last < VrqPeak1First) return false;
    double min = 0.0, max = 0.0;
    int from = VrqPeak1First, p1 = VrqPeak1Last;
    // After this call p1 is the index of the largest value in 150..750, clamped to the trace;
    // from, min and max serve only as scratch.
    vrqMinMax(values, from, p1, min, max);
    // A trace that ends before the second window has no second peak: its valley is searched up
    // to its end.
    int p2 = last;
    if (last >= VrqPeak1Last) {
        from = VrqPeak1Last;
        p2 = VrqPeak2Last;
        // p2 becomes the index of the largest value in 750..1200, clamped to the trace.
        vrqMinMax(values, from, p2, min, max);
    }
    // The valley is the minimum between the two maxima, whichever of them comes first; after the
    // call, valley holds its index.
    int valley = std::min(p1, p2), unused = std::max(p1, p2);
    vrqMinMax(values, valley, unused, min, max);
    peak1 = vrqPeakArea(VrqSampleInterval, values, VrqPeak1First, valley);
    // The second window runs from the valley to the trace's last sample, not to 1200; when the
    // valley is the last sample, the area is 0.
    peak2 = vrqPeakArea(VrqSampleInterval, values, valley, last);
    return true;
}

bool vrqFilePeakAreas(const char* path, double& peak1, double& peak2) {
    DoubleArray samples;
    if (!vrqReadSamples(path, samples)) return false;
    // The answer of vrqPeakAreas is ignored, so a short trace still gives true with both areas 0.
    vrqPeakAreas({samples.data(), static_cast<size_t>(samples.count())}, peak1, peak2);
    return true;
}

TableText* vrqPeakTable(std::span<const XYBas* const> datasets) {
    // One row per dataset plus the two heading lines.
    auto* table = new TableText(static_cast<int>(datasets.size()) + 2, 10);
    table->add("Dataset\tPeak1\tPeak2");
    table->add("----------------\t----------\t----------");
    char number[64];
    for (const XYBas* dataset : datasets) {
        // Null and non-Vrq datasets are skipped, so the table can have fewer lines than there are
        // datasets.
        if (!dataset || !isVrqFile(*dataset)) continue;
        double peak1 = 0.0, peak2 = 0.0;
        vrqPeakAreas(valuesOf(*dataset), peak1, peak2);
        Str line = dataset->displayName(false);
        line.appendChar('\t');
        line.append(formatNumber(number, peak1, -1));
        line.appendChar('\t');
        line.append(formatNumber(number, peak2, -1));
        table->add(line.text());
    }
    return table;
}

bool vrqPeakReplot(const char* sourceName, std::span<const XYBas* const> datasets,
                   std::span<const double> variables, XYBas& peak1, XYBas& peak2) {
    if (datasets.size() != variables.size()) return false;
    const int n = static_cast<int>(datasets.size());
    DoubleArray x(n), p1(n), p2(n);
    for (int i = 0; i < n; ++i) {
        // A non-Vrq dataset returns false before peak1 and peak2 are touched, because they are
        // filled only after this loop.
        if (!datasets[i] || !isVrqFile(*datasets[i])) return false;
        x[i] = variables[i];
        vrqPeakAreas(valuesOf(*datasets[i]), p1[i], p2[i]);
    }
    const Str base = Str(sourceName).fileName();
    XYBas* targets[] = {&peak1, &peak2};
    const DoubleArray* areas[] = {&p1, &p2};
    const char* suffixes[] = {"_Peak1", "_Peak2"};
    for (int k = 0; k < 2; ++k) {
        XYBas& target = *targets[k];
        target.setData(&x, areas[k]);
        target.name = base + suffixes[k];
        target.xUnit.assign("seconds");
        target.yUnit.assign("integrated rfu");
    }
    return true;
}

Str vrqPeakExperimentName(const char* sourceName) {
    return Str(sourceName).withoutExtension() + "_Vrq.expm";
}
