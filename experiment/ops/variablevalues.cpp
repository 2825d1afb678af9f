/*
 * Builds and applies the variable values of an experiment's datasets, using a vector indexed like
 * the datasets. generateSeries lays a start value and its successors over that vector. importLines
 * and importValues turn text into values only when every used line looks numeric, and
 * readImportFile feeds a file through importLines. applyVariables writes the vector to the
 * datasets and can reorder them by value.
 */
#include "experiment/ops/variablevalues.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numeric>

#include "core/dataobject.h"
#include "core/experiment.h"

void generateSeries(std::vector<double>& values, int start, const VariableSeries& series) {
    const int64_t count = static_cast<int64_t>(values.size());
    if (start < 0 || start >= count) return;
    // More replicates or a wider interleave than datasets cannot place a second one anyway.
    const int64_t r = std::clamp<int64_t>(series.replicates, 1, count);
    const int64_t k = std::clamp<int64_t>(series.interleave, 1, count);
    const int64_t direction = series.backward ? -1 : 1;
    double value = series.startValue;
    for (int64_t m = 0;; ++m) {
        // Blocks span r×k slots, and value m sits at offset m%k in block m/k. For example, r=2,
        // k=2 and m=2 give 4.
        const int64_t first = (m / k) * r * k + m % k;
        const int64_t i = start + direction * first;
        // The first slot grows with m, so once it leaves the values every later one would too, and
        // the loop ends.
        if (i < 0 || i >= count) break;
        for (int64_t j = 0; j < r; ++j) {
            const int64_t at = i + direction * j * k;
            // Replicates that fall past the end are skipped one by one while the rest of the block
            // is still written.
            if (at >= 0 && at < count) values[static_cast<std::size_t>(at)] = value;
        }
        // The factor is applied after each value is placed, either multiplying or adding.
        value = series.multiplicative ? value * series.factor : value + series.factor;
    }
}

std::vector<std::string> importLines(std::string_view content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        // A last line without a line feed runs to the end. A trailing line feed adds no empty
        // line, because the loop stops when start reaches the size.
        auto end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string line(content.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

namespace {

bool lineIsNumeric(const std::string& line) {
    // An empty line passes, so it can be skipped later instead of failing the import.
    if (line.empty()) return true;
    // Only the first character is checked against the numeric set; the rest is checked only for
    // control characters.
    if (std::string_view("+-Ee.0123456789").find(line[0]) == std::string_view::npos) return false;
    for (unsigned char c : line)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    return true;
}

} // namespace

bool importValues(std::vector<double>& values, int start, const std::vector<std::string>& lines) {
    if (start < 0) start = 0;
    const int count = static_cast<int>(values.size());
    // When start lies past the values there is nothing to read, and the call still succeeds.
    if (start >= count) return true;
    const std::size_t n =
        std::min<std::size_t>(lines.size(), static_cast<std::size_t>(count - start));
    // Every line is checked before any is written, so one failing line leaves all values as they
    // were.
    for (std::size_t i = 0; i < n; ++i)
        if (!lineIsNumeric(lines[i])) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!lines[i].empty())
            values[static_cast<std::size_t>(start) + i] = std::strtof(lines[i].c_str(), nullptr);
    return true;
}

bool readImportFile(const std::string& path, std::vector<std::string>& lines) {
    // Binary mode keeps carriage returns in the text, and importLines strips them.
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::string content((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    if (file.bad()) return false;
    lines = importLines(content);
    return true;
}

void applyVariables(Experiment& experiment, const std::string& name,
                    const std::vector<double>& values, bool sortOnValue) {
    experiment.variableName.assign(name.c_str());
    // Only positions present in both the datasets and the values are written.
    const int count = std::min<int>(experiment.count(), static_cast<int>(values.size()));
    for (int i = 0; i < count; ++i) experiment.datasetAt(i)->variable = values[i];
    if (!sortOnValue) return;

    // The pointers are collected first, every entry is removed from the end, and the entries are
    // inserted again in sorted order. stable_sort keeps equal values in their former order.
    std::vector<BaseObj*> datasets;
    for (int i = 0; i < experiment.count(); ++i) datasets.push_back(experiment.at(i));
    std::vector<int> order(datasets.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return static_cast<DataObject*>(datasets[a])->variable <
               static_cast<DataObject*>(datasets[b])->variable;
    });
    while (experiment.count() > 0) experiment.atRemove(experiment.count() - 1);
    for (int i : order) experiment.insert(datasets[i]);
}
