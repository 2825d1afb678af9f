#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/dataobject.h"
#include "core/fitcol.h"
#include "foundation/atomicfile.h"
#include "foundation/numbertext.h"
#include "foundation/objstream.h"

namespace {

std::string numberCell(double v) {
    const double magnitude = std::fabs(v);
    return magnitude > 10000.0 || magnitude < 0.01 ? scientificString(v, 4) : numberString(v, 4);
}

// Appends one cell: quoted without anything between cells, or followed by the separator.
void appendCell(std::string& line, const std::string& text, char separator) {
    if (separator == '"') {
        line += '"';
        line += text;
        line += '"';
    } else {
        line += text;
        line += separator;
    }
}

// One column of the file: a dataset, or a fitted curve, and the run of points it writes. A
// curve's points are its own, from its first index to its last, whatever index the first has: a
// curve indexed like its source starts at the window's first point, not at 0.
struct Column {
    const XYBas* data;
    bool curve;
    int first = 0;
    int count = 0;
    // A curve's lowest and highest x, and whether its x never fall: found once.
    double lowX = 0, highX = 0;
    bool rising = true;

    Column(const XYBas* d, bool isCurve) : data(d), curve(isCurve) {
        if (!curve) {
            count = d->count();
            return;
        }
        first = d->firstIndex(RANGE_ALL);
        count = std::max(d->lastIndex(RANGE_ALL) - first + 1, 0);
        if (count > 0) lowX = highX = x(0);
        for (int k = 1; k < count; ++k) {
            const double v = x(k);
            lowX = std::min(lowX, v);
            highX = std::max(highX, v);
            rising = rising && x(k - 1) <= v;
        }
    }
    double x(int row) const { return data->x(first + row); }
    double y(int row) const { return data->y(first + row); }
    double lastX() const { return data->x(data->lastIndex(RANGE_ALL)); }
    // The cell of the row whose single x is xr: the y of the first point whose x is not clearly
    // below xr, or empty where the column has no value. A dataset has one up to its last x (its
    // indexOf finds the point). A curve has one only within the x of its own points, looked up
    // among them: outside its window it has none, where an index of the source would read 0.
    std::string cellAt(double xr) const {
        if (!curve) return lastX() < xr ? "" : numberCell(data->y(data->indexOf(xr, false)));
        if (count == 0 || isClearlyLess(xr, lowX) || highX < xr) return "";
        const auto below = [&](int k) { return isClearlyLess(x(k), xr); };
        int k = 0;
        if (rising) {
            // Halving: the rows of a long curve each ask.
            for (int hi = count; k < hi;) {
                const int mid = k + (hi - k) / 2;
                if (below(mid))
                    k = mid + 1;
                else
                    hi = mid;
            }
        } else {
            while (k < count && below(k)) ++k;
        }
        return k < count ? numberCell(y(k)) : "";
    }
};

// Writes the columns' header, dash line and rows (what 0x1: one x column, that of the column
// reaching the largest x).
void writeColumns(std::ostream& file, const std::vector<Column>& columns, char separator,
                  unsigned what) {
    const bool singleX = (what & 0x1) != 0;
    const bool quoted = separator == '"';
    int rows = 0;
    for (const Column& c : columns) rows = std::max(rows, c.count);
    const Column* ref = &columns[0];
    double largest = ref->lastX();
    for (const Column& c : columns)
        if (c.lastX() > largest) {
            largest = c.lastX();
            ref = &c;
        }

    std::string header;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c == 0 || !singleX) appendCell(header, "X" + std::to_string(c), separator);
        appendCell(header, columns[c].data->displayName(false).text(), separator);
    }
    file << header << '\n';
    Str dashes(header.c_str());
    file << FitCol::dashLine(dashes, separator).text() << '\n';

    for (int r = 0; r < rows; ++r) {
        std::string line;
        if (singleX) {
            const double xr = ref->x(r);
            appendCell(line, numberCell(xr), separator);
            for (const Column& c : columns) appendCell(line, c.cellAt(xr), separator);
        } else {
            for (const Column& c : columns) {
                if (r < c.count) {
                    appendCell(line, numberCell(c.x(r)), separator);
                    appendCell(line, numberCell(c.y(r)), separator);
                } else {
                    appendCell(line, "", separator);
                    appendCell(line, "", separator);
                }
            }
        }
        if (!quoted && !line.empty()) line.pop_back();
        file << line << '\n';
    }
}

} // namespace

bool FitCol::exportData(const char* path, char separator, unsigned what) {
    std::vector<Column> columns;
    std::vector<std::unique_ptr<FitData>> curves;
    for (int i = 0; i < count(); ++i) {
        if (what & 0x2) columns.emplace_back(datasetAt(i), false);
        if (what & 0x4) {
            curves.emplace_back(datasetAt(i)->fitData());
            columns.emplace_back(curves.back().get(), true);
        }
    }
    if (columns.empty() || !path) return false;
    return writeFileAtomically(path, [&](ObjFStream& file) {
        writeColumns(file.stream(), columns, separator, what);
        return true;
    });
}
