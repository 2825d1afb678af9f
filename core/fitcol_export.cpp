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

double lastX(const XYBas& column) {
    return column.x(column.lastIndex(0));
}

// Writes the columns' header, dash line and rows (what 0x1: one x column, that of the column
// reaching the largest x).
void writeColumns(std::ostream& file, const std::vector<const XYBas*>& columns, char separator,
                  unsigned what) {
    const bool singleX = (what & 0x1) != 0;
    const bool quoted = separator == '"';
    int rows = 0;
    for (const XYBas* c : columns) rows = std::max(rows, c->count());
    const XYBas* ref = columns[0];
    double largest = lastX(*ref);
    for (const XYBas* c : columns)
        if (lastX(*c) > largest) {
            largest = lastX(*c);
            ref = c;
        }

    std::string header;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c == 0 || !singleX) appendCell(header, "X" + std::to_string(c), separator);
        appendCell(header, columns[c]->displayName(false).text(), separator);
    }
    file << header << '\n';
    Str dashes(header.c_str());
    file << FitCol::dashLine(dashes, separator).text() << '\n';

    for (int r = 0; r < rows; ++r) {
        std::string line;
        if (singleX) {
            const double xr = ref->x(r);
            appendCell(line, numberCell(xr), separator);
            for (const XYBas* c : columns) {
                if (!(lastX(*c) < xr))
                    appendCell(line, numberCell(c->y(c->indexOf(xr, false))), separator);
                else
                    appendCell(line, "", separator);
            }
        } else {
            for (const XYBas* c : columns) {
                if (r < c->count()) {
                    appendCell(line, numberCell(c->x(r)), separator);
                    appendCell(line, numberCell(c->y(r)), separator);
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
    std::vector<const XYBas*> columns;
    std::vector<std::unique_ptr<FitData>> curves;
    for (int i = 0; i < count(); ++i) {
        if (what & 0x2) columns.push_back(datasetAt(i));
        if (what & 0x4) {
            curves.emplace_back(datasetAt(i)->fitData());
            columns.push_back(curves.back().get());
        }
    }
    if (columns.empty() || !path) return false;
    return writeFileAtomically(path, [&](ObjFStream& file) {
        writeColumns(file.stream(), columns, separator, what);
        return true;
    });
}
