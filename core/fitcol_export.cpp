#include <algorithm>
#include <charconv>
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
    // The curve's points know the reads they stand at; null for a dataset.
    const FitData* curve;
    int first = 0;
    int count = 0;
    // With one x column: the source column, when this curve's dataset is written too; its
    // points, x missing left out, in the order of the rows; and the next of them to write.
    const Column* source = nullptr;
    std::vector<int> order;
    std::size_t next = 0;

    Column(const XYBas* d, const FitData* c) : data(d), curve(c) {
        if (!curve) {
            count = d->count();
            return;
        }
        first = d->firstIndex(RANGE_ALL);
        count = std::max(d->lastIndex(RANGE_ALL) - first + 1, 0);
    }
    double x(int row) const { return data->x(first + row); }
    double y(int row) const { return data->y(first + row); }
};

// The rows of the single x column run with the x (falling when every column's x fall, rising
// otherwise); an x is compared as its key, the x itself or its negation, so that rows always
// take rising keys.
struct RowOrder {
    bool falling = false;
    double key(double x) const { return falling ? -x : x; }
};

// Whether numberCell writes x in the fixed form (the other form is a mantissa and an exponent).
bool fixedForm(double x) {
    const double magnitude = std::fabs(x);
    return !(magnitude > 10000.0 || magnitude < 0.01);
}

// The x text of a group of rows, and which x the file prints as it. The text stands for the
// values within half a step of its last digit (1e-4 in the fixed form, 1e-4 of the power of ten
// in the mantissa form): x well inside that reach print as it and x well outside do not, without
// being printed; only the x near its ends, and x in a text whose mantissa lies at a power of ten
// (where "10.0000E4" and "1.0000E5" meet), are printed and compared.
class RowX {
public:
    explicit RowX(double x) : x_(x), text_(numberCell(x)), fixed_(fixedForm(x)) {}
    const std::string& text() const { return text_; }

    bool printsAs(double x) {
        if (x == x_) return true;
        if (fixedForm(x) != fixed_) return false;
        if (!measured_) measure();
        if (inner_) {
            const double apart = std::fabs(x - value_);
            if (apart <= 0.49 * step_) return true;
            if (apart >= 0.51 * step_) return false;
        }
        return numberCell(x) == text_;
    }

private:
    // The text's value and last step, read back from it.
    void measure() {
        measured_ = true;
        const char* begin = text_.data();
        const char* end = begin + text_.size();
        const char* e = std::find(begin, end, 'E');
        double mantissa = 0;
        int exponent = 0;
        if (std::from_chars(begin, e, mantissa).ec != std::errc()) return;
        if (e == end) {
            value_ = mantissa;
            step_ = 1e-4;
            inner_ = fixed_;
            return;
        }
        if (std::from_chars(e + 1, end, exponent).ec != std::errc()) return;
        const double magnitude = std::fabs(mantissa);
        step_ = 1e-4 * std::pow(10.0, exponent);
        value_ = mantissa * std::pow(10.0, exponent);
        // Far from the ends of the doubles, where a power of ten is no longer a normal number.
        inner_ = magnitude >= 1.0001 && magnitude <= 9.9998 && std::abs(exponent) < 300;
    }

    double x_;
    std::string text_;
    bool fixed_;
    bool measured_ = false;
    bool inner_ = false;
    double value_ = 0, step_ = 0;
};

// How a column's x run, the missing ones passed over.
struct Run {
    bool rises = true;
    bool falls = true;
};

Run runOf(const Column& c) {
    Run run;
    bool seen = false;
    double previous = 0;
    for (int r = 0; r < c.count && (run.rises || run.falls); ++r) {
        const double v = c.x(r);
        if (std::isnan(v)) continue;
        if (seen) {
            run.rises = run.rises && previous <= v;
            run.falls = run.falls && v <= previous;
        }
        previous = v;
        seen = true;
    }
    return run;
}

// Orders every column's points for the single x column: rows fall only when every column's x
// fall (and some do); a column whose x run the rows' way is taken as it stands, any other is
// sorted by key once, equal keys in the order of the points (so that a curve's points keep the
// order of its reads).
RowOrder orderColumns(std::vector<Column>& columns) {
    std::vector<Run> runs;
    runs.reserve(columns.size());
    bool everyFalls = true, someStrictlyFalls = false;
    for (const Column& c : columns) {
        runs.push_back(runOf(c));
        everyFalls = everyFalls && runs.back().falls;
        someStrictlyFalls = someStrictlyFalls || !runs.back().rises;
    }
    RowOrder rows;
    rows.falling = everyFalls && someStrictlyFalls;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Column& c = columns[i];
        c.order.clear();
        c.order.reserve(static_cast<std::size_t>(c.count));
        c.next = 0;
        for (int r = 0; r < c.count; ++r)
            if (!std::isnan(c.x(r))) c.order.push_back(r);
        if (rows.falling ? runs[i].falls : runs[i].rises) continue;
        std::vector<std::pair<double, int>> keyed;
        keyed.reserve(c.order.size());
        for (int r : c.order) keyed.emplace_back(rows.key(c.x(r)), r);
        std::sort(keyed.begin(), keyed.end());
        for (std::size_t k = 0; k < keyed.size(); ++k) c.order[k] = keyed[k].second;
    }
    return rows;
}

// Writes the rows of the single x column: one group of rows for each x text the columns' x print
// as, in the order of the x, with as many rows as the column with the most points there has. A
// column writes its points at that x, one a row in the order of the points, and empty cells below
// them; a curve whose dataset is written too writes each point on the row of its read. Each row
// shows the text every point on it prints its own x as, so that no point stands at another x.
// Every point whose x is a number is written once; a point whose x is missing has no row.
void writeSingleXRows(std::ostream& file, std::vector<Column>& columns, char separator) {
    const RowOrder rows = orderColumns(columns);
    const bool quoted = separator == '"';
    const std::size_t n = columns.size();
    const auto indexOf = [&](const Column* c) {
        return static_cast<std::size_t>(c - columns.data());
    };
    // Per column: its points in the group, and for a curve beside its dataset how many of them
    // are written.
    std::vector<std::size_t> taken(n), curveAt(n);
    for (;;) {
        const Column* lowest = nullptr;
        double g = 0;
        for (const Column& c : columns)
            if (c.next < c.order.size()) {
                const double k = rows.key(c.x(c.order[c.next]));
                if (!lowest || k < g) {
                    g = k;
                    lowest = &c;
                }
            }
        if (!lowest) break;
        RowX rowX(lowest->x(lowest->order[lowest->next]));
        std::size_t height = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Column& c = columns[i];
            std::size_t t = 0;
            while (c.next + t < c.order.size() && rowX.printsAs(c.x(c.order[c.next + t]))) ++t;
            taken[i] = t;
            if (!c.source) height = std::max(height, t);
        }
        std::fill(curveAt.begin(), curveAt.end(), 0);
        for (std::size_t j = 0; j < height; ++j) {
            std::string line;
            appendCell(line, rowX.text(), separator);
            for (std::size_t i = 0; i < n; ++i) {
                const Column& c = columns[i];
                std::string cell;
                if (c.source) {
                    // The curve's points in the group, walked beside its source's reads there.
                    const Column& s = *c.source;
                    const std::size_t si = indexOf(&s);
                    std::size_t& k = curveAt[i];
                    if (j < taken[si] && k < taken[i] &&
                        c.curve->sourceIndex(c.first + c.order[c.next + k]) ==
                            s.first + s.order[s.next + j])
                        cell = numberCell(c.y(c.order[c.next + k++]));
                } else if (j < taken[i]) {
                    cell = numberCell(c.y(c.order[c.next + j]));
                }
                appendCell(line, cell, separator);
            }
            if (!quoted && !line.empty()) line.pop_back();
            file << line << '\n';
        }
        for (std::size_t i = 0; i < n; ++i) columns[i].next += taken[i];
    }
}

// Writes the columns' header, dash line and rows (what 0x1: one x column).
void writeColumns(std::ostream& file, std::vector<Column>& columns, char separator, unsigned what) {
    const bool singleX = (what & 0x1) != 0;
    const bool quoted = separator == '"';
    std::string header;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c == 0 || !singleX) appendCell(header, "X" + std::to_string(c), separator);
        appendCell(header, columns[c].data->displayName(false).text(), separator);
    }
    file << header << '\n';
    Str dashes(header.c_str());
    file << FitCol::dashLine(dashes, separator).text() << '\n';

    if (singleX) {
        writeSingleXRows(file, columns, separator);
        return;
    }
    int rows = 0;
    for (const Column& c : columns) rows = std::max(rows, c.count);
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (const Column& c : columns) {
            if (r < c.count) {
                appendCell(line, numberCell(c.x(r)), separator);
                appendCell(line, numberCell(c.y(r)), separator);
            } else {
                appendCell(line, "", separator);
                appendCell(line, "", separator);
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
        if (what & 0x2) columns.emplace_back(datasetAt(i), nullptr);
        if (what & 0x4) {
            curves.emplace_back(datasetAt(i)->fitData());
            columns.emplace_back(curves.back().get(), curves.back().get());
        }
    }
    if (columns.empty() || !path) return false;
    // A curve beside its dataset writes its points on the rows of their reads.
    if ((what & 0x6) == 0x6)
        for (std::size_t c = 1; c < columns.size(); c += 2) columns[c].source = &columns[c - 1];
    return writeFileAtomically(path, [&](ObjFStream& file) {
        writeColumns(file.stream(), columns, separator, what);
        return true;
    });
}
