// The data export with fitted curves, and the Linear Regressions row of a line without a slope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/fitcol.h"
#include "core/tests/coretestsupport.h"
#include "foundation/numbertext.h"

// Named: the test sources are built as one unit.
namespace fitexport {

// x 0..9, y = 100 + 3x, its model m*x + b at m 3, b 100 over the window from..to.
std::unique_ptr<FitCol> lineExperiment(float from, float to) {
    auto col = std::make_unique<FitCol>("e");
    DataObject* d = makeDataset("run", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                                {100, 103, 106, 109, 112, 115, 118, 121, 124, 127});
    col->insert(d);
    Equation& m = *d->currentModel();
    m.findParam("m")->value = 3;
    m.findParam("b")->value = 100;
    m.xFrom = from;
    m.xTo = to;
    EXPECT_TRUE(m.isValid(true, nullptr));
    return col;
}

std::string exported(FitCol& col, unsigned what) {
    ScratchDir dir("fitexport");
    const std::string path = dir.file("out.asc");
    EXPECT_TRUE(col.exportData(path.c_str(), '\t', what));
    return readWholeFile(path);
}

} // namespace fitexport

using fitexport::exported;
using fitexport::lineExperiment;

// A curve's rows hold its own points, x and model value, from the window's first point on: with
// an x column for each dataset four rows of the curve's 115 to 124 (not of "0.0 0.0"), with one x
// column the curve's values at its own x and an empty cell where it has none.
TEST(FitExport, ACurveWritesItsOwnPoints) {
    struct Case {
        const char* what;
        unsigned bits;
        const char* text;
    };
    const Case cases[] = {
        {"an x column for each dataset", 0x2 | 0x4,
         "X0\trun\tX1\tFit_run\t\n"
         "--\t---\t--\t-------\t\n"
         "0.0\t100.0000\t5.0000\t115.0000\n"
         "1.0000\t103.0000\t6.0000\t118.0000\n"
         "2.0000\t106.0000\t7.0000\t121.0000\n"
         "3.0000\t109.0000\t8.0000\t124.0000\n"
         "4.0000\t112.0000\t\t\n"
         "5.0000\t115.0000\t\t\n"
         "6.0000\t118.0000\t\t\n"
         "7.0000\t121.0000\t\t\n"
         "8.0000\t124.0000\t\t\n"
         "9.0000\t127.0000\t\t\n"},
        {"one x column", 0x1 | 0x2 | 0x4,
         "X0\trun\tFit_run\t\n"
         "--\t---\t-------\t\n"
         "0.0\t100.0000\t\n"
         "1.0000\t103.0000\t\n"
         "2.0000\t106.0000\t\n"
         "3.0000\t109.0000\t\n"
         "4.0000\t112.0000\t\n"
         "5.0000\t115.0000\t115.0000\n"
         "6.0000\t118.0000\t118.0000\n"
         "7.0000\t121.0000\t121.0000\n"
         "8.0000\t124.0000\t124.0000\n"
         "9.0000\t127.0000\t\n"},
        {"the curve alone, one x column", 0x1 | 0x4,
         "X0\tFit_run\t\n"
         "--\t-------\t\n"
         "5.0000\t115.0000\n"
         "6.0000\t118.0000\n"
         "7.0000\t121.0000\n"
         "8.0000\t124.0000\n"},
    };
    auto col = lineExperiment(5, 8);
    for (const Case& c : cases) EXPECT_EQ(exported(*col, c.bits), c.text) << c.what;
}

// A window that starts at the first point gives the file it always gave, byte for byte.
TEST(FitExport, AWindowFromTheFirstPointWritesAsBefore) {
    auto col = lineExperiment(0, 3);
    EXPECT_EQ(exported(*col, 0x2 | 0x4), "X0\trun\tX1\tFit_run\t\n"
                                         "--\t---\t--\t-------\t\n"
                                         "0.0\t100.0000\t0.0\t100.0000\n"
                                         "1.0000\t103.0000\t1.0000\t103.0000\n"
                                         "2.0000\t106.0000\t2.0000\t106.0000\n"
                                         "3.0000\t109.0000\t3.0000\t109.0000\n"
                                         "4.0000\t112.0000\t\t\n"
                                         "5.0000\t115.0000\t\t\n"
                                         "6.0000\t118.0000\t\t\n"
                                         "7.0000\t121.0000\t\t\n"
                                         "8.0000\t124.0000\t\t\n"
                                         "9.0000\t127.0000\t\t\n");
    EXPECT_EQ(exported(*col, 0x1 | 0x2 | 0x4), "X0\trun\tFit_run\t\n"
                                               "--\t---\t-------\t\n"
                                               "0.0\t100.0000\t100.0000\n"
                                               "1.0000\t103.0000\t103.0000\n"
                                               "2.0000\t106.0000\t106.0000\n"
                                               "3.0000\t109.0000\t109.0000\n"
                                               "4.0000\t112.0000\t\n"
                                               "5.0000\t115.0000\t\n"
                                               "6.0000\t118.0000\t\n"
                                               "7.0000\t121.0000\t\n"
                                               "8.0000\t124.0000\t\n"
                                               "9.0000\t127.0000\t\n");
}

// A line through reads all at one x has no slope: the row's slope, SD and intercept cells are
// empty as for fewer than two points, its "#points" counts the reads, and it keeps every column.
TEST(RegressionRow, ReadsAllAtOneXHaveNoLine) {
    struct Case {
        const char* what;
        std::initializer_list<double> xs, ys;
        const char* row;
    };
    const Case cases[] = {
        {"two reads at one x", {4, 4}, {1, 3}, "w.td\t\t\t\t\t0.0\t2\t4.000\t4.000"},
        {"one read", {4}, {1}, "w.td\t\t\t\t\t0.0\t1\t4.000\t4.000"},
        {"two reads at two x",
         {4, 5},
         {1, 3},
         "w.td\t2.000\t0.0\t-7.000\t0.0\t0.0\t2\t4.000\t5.000"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DataObject> d(makeDataset("w.td", c.xs, c.ys));
        Str row;
        d->regressionSummary(row);
        EXPECT_STREQ(row.text(), c.row) << c.what;
    }
}

namespace fitexport {

// A dataset of the table below: its reads (x and y, NaN for a missing x), stored or implicit x,
// and its model m*x + b over the window from..to.
struct Reads {
    const char* name;
    std::vector<double> xs, ys;
    float from = 0, to = 0;
    double m = 1, b = 0;
    bool implicitX = false; // x0 = xs[0], dx = xs[1] - xs[0]
};

DataObject* datasetOf(const Reads& r) {
    DataObject* d = makeDataset(r.name, {}, {});
    d->yArray = DoubleArray(static_cast<int>(r.ys.size()), r.ys.data());
    if (r.implicitX) {
        d->x0 = r.xs[0];
        d->dx = r.xs[1] - r.xs[0];
    } else {
        d->xArray = DoubleArray(static_cast<int>(r.xs.size()), r.xs.data());
    }
    d->updateRange();
    Equation& m = *d->currentModel();
    m.findParam("m")->value = r.m;
    m.findParam("b")->value = r.b;
    m.xFrom = r.from;
    m.xTo = r.to;
    EXPECT_TRUE(m.isValid(true, nullptr)) << r.name;
    return d;
}

// The text a number has in the file.
std::string cellText(double v) {
    const double magnitude = std::fabs(v);
    return magnitude > 10000.0 || magnitude < 0.01 ? scientificString(v, 4) : numberString(v, 4);
}

// The cells of a tab-separated line (the separator behind the last cell is not written).
std::vector<std::string> cellsOf(const std::string& line, std::size_t columns) {
    std::vector<std::string> cells;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
        cells.push_back(line.substr(at, tab - at));
    cells.push_back(line.substr(at));
    cells.resize(std::max(cells.size(), columns), "");
    return cells;
}

using Cells = std::vector<std::pair<std::string, std::string>>;

// Checks a file of one x column against what its columns hold (each as (x, value) texts): every
// number in a column is one of the column's values at the row's x, every value is written once,
// every row holds a value, and the rows run with x one way.
void expectOneXFile(const std::string& text, const std::vector<Cells>& columns, const char* what) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    ASSERT_GE(lines.size(), 2u) << what;
    std::vector<Cells> written(columns.size());
    int rising = 0, falling = 0;
    double previous = 0;
    for (std::size_t l = 2; l < lines.size(); ++l) {
        const auto cells = cellsOf(lines[l], columns.size() + 1);
        ASSERT_EQ(cells.size(), columns.size() + 1) << what << ": " << lines[l];
        EXPECT_FALSE(cells[0].empty()) << what << ": a row without x: " << lines[l];
        bool holds = false;
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (!cells[c + 1].empty()) {
                written[c].emplace_back(cells[0], cells[c + 1]);
                holds = true;
            }
        EXPECT_TRUE(holds) << what << ": a row without a value: " << lines[l];
        const double x = std::stod(cells[0]);
        if (l > 2) {
            rising += previous < x;
            falling += x < previous;
        }
        previous = x;
    }
    EXPECT_FALSE(rising > 0 && falling > 0) << what << ": rows out of order";
    for (std::size_t c = 0; c < columns.size(); ++c) {
        Cells expected = columns[c];
        std::sort(expected.begin(), expected.end());
        std::sort(written[c].begin(), written[c].end());
        EXPECT_EQ(written[c], expected) << what << ", column " << c;
    }
}

// What a dataset's column must hold: its reads whose x is a number.
Cells readsOf(const XYBas& d) {
    Cells cells;
    for (int i = 0; i < d.count(); ++i)
        if (!std::isnan(d.x(i))) cells.emplace_back(cellText(d.x(i)), cellText(d.y(i)));
    return cells;
}

// What a curve's column must hold: m*x + b at each read whose x lies in the window (0 to 0, a
// window not set, holds every x).
Cells curveOf(const Reads& r) {
    Cells cells;
    const bool unset = r.from == 0 && r.to == 0;
    const double lo = unset ? -HUGE_VAL : std::min(r.from, r.to);
    const double hi = unset ? HUGE_VAL : std::max(r.from, r.to);
    for (std::size_t i = 0; i < r.ys.size(); ++i) {
        const double x =
            r.implicitX ? r.xs[0] + static_cast<double>(i) * (r.xs[1] - r.xs[0]) : r.xs[i];
        if (lo <= x && x <= hi) cells.emplace_back(cellText(x), cellText(r.m * x + r.b));
    }
    return cells;
}

constexpr double Missing = std::numeric_limits<double>::quiet_NaN();

} // namespace fitexport

// With one x column every number in a dataset's column is its y at a read of the row's x, every
// number in a curve's column the model at a read of its window of that x, every read and curve
// point whose x is a number is written once, and no row lies past the data: whatever order the
// x are in, and whichever x each dataset has. The data alone, the curves alone and both.
TEST(FitExport, OneXColumnWritesEachReadAtItsX) {
    using namespace fitexport;
    struct Case {
        const char* what;
        std::vector<Reads> datasets;
    };
    std::vector<double> ramp(10), later(7), rampY(10), rampDown(10), laterY(7), swapped(40),
        swappedY(40);
    for (int i = 0; i < 10; ++i) {
        ramp[i] = i;
        rampY[i] = 100 + 3 * i;
        rampDown[i] = 20 - 1.5 * i;
    }
    for (int i = 0; i < 7; ++i) {
        later[i] = 3.5 + i;
        laterY[i] = 20 + 1.5 * i;
    }
    for (int i = 0; i < 40; ++i) {
        swapped[i] = 0.25 * i;
        swappedY[i] = 7 - 0.5 * i;
    }
    std::swap(swapped[38], swapped[39]);
    const Case cases[] = {
        {"x out of order",
         {{"ooo", {3, 1, 2, 5, 4, 7, 6}, {2.9, 1.2, 2.1, 5.3, 3.8, 7.4, 5.9}, 3, 6, 1.05, -0.25}}},
        {"datasets of different x",
         {{"ramp", ramp, rampY, 5, 8, 3, 100}, {"later", later, laterY, 0, 0, 1.5, 14.75}}},
        {"a missing first x",
         {{"gap", {Missing, 1, 2, 3, 4, 5, 6}, {9, 1, 2, 3, 4, 5, 6}, 0, 0, 1, 0}}},
        {"x falling", {{"down", {5, 4, 3, 2, 1, 0}, {50, 40, 30, 20, 10, 0}, 4, 1, 10, 0}}},
        {"x falling, implicit",
         {{"down", {5, 4, 3, 2, 1, 0}, {50, 40, 30, 20, 10, 0}, 4, 1, 10, 0, true}}},
        {"x falling beside x rising",
         {{"down", {5, 4, 3, 2, 1, 0}, {50, 40, 30, 20, 10, 0}, 4, 1, 10, 0},
          {"up", {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}, 0, 0, 1, 1}}},
        {"x repeated, and a read of a missing x in between",
         {{"twice", {1, 2, 2, 3, Missing, 3}, {1, 2, 2.5, 3, 8, 3.5}, 2, 3, 1, 0.25},
          {"once", {1, 2, 3}, {10, 20, 30}, 0, 0, 10, 0}}},
        {"x rising but the last two swapped", {{"swap", swapped, swappedY, 1, 9.6, -2, 7}}},
        {"shared x in order",
         {{"a", ramp, rampY, 5, 8, 3, 100}, {"b", ramp, rampDown, 0, 0, -1.5, 20}}},
        {"shared x, one stored, one implicit",
         {{"a", ramp, rampY, 0, 0, 3, 100}, {"b", ramp, rampY, 2, 4, 3, 100, true}}},
    };
    for (const Case& c : cases) {
        FitCol col("e");
        for (const Reads& r : c.datasets) col.insert(datasetOf(r));
        for (unsigned what : {0x1u | 0x2, 0x1u | 0x4, 0x1u | 0x2 | 0x4}) {
            std::vector<Cells> columns;
            for (int i = 0; i < col.count(); ++i) {
                if (what & 0x2) columns.push_back(readsOf(*col.datasetAt(i)));
                if (what & 0x4) columns.push_back(curveOf(c.datasets[static_cast<std::size_t>(i)]));
            }
            const std::string label = std::string(c.what) + ", what " + std::to_string(what);
            expectOneXFile(exported(col, what), columns, label.c_str());
        }
        // Their residuals, a dataset each, written the same way.
        FitCol residuals("r");
        for (int i = 0; i < col.count(); ++i)
            if (DataObject* d = col.datasetAt(i)->residuals(false)) residuals.insert(d);
        std::vector<Cells> columns;
        for (int i = 0; i < residuals.count(); ++i)
            columns.push_back(readsOf(*residuals.datasetAt(i)));
        if (!columns.empty())
            expectOneXFile(exported(residuals, 0x1 | 0x2), columns,
                           (std::string(c.what) + ", residuals").c_str());
    }
}

// Datasets that share their x in order, what the single x column is for, give the file they always
// gave, byte for byte (the texts as the export wrote them before it wrote each read at its x):
// data and fits, fits alone, quoted cells, stored beside implicit x, a shorter second dataset and
// a longer one (whose x the rows then show), numbers in both forms.
TEST(FitExport, SharedXInOrderWritesAsBefore) {
    using namespace fitexport;
    struct Case {
        const char* what;
        std::vector<Reads> datasets;
        unsigned bits;
        char separator;
        const char* text;
    };
    std::vector<double> x(10), y1(10), y2(10), fine(8), big(8);
    for (int i = 0; i < 10; ++i) {
        x[i] = i;
        y1[i] = 100 + 3 * i;
        y2[i] = 0.004 * i - 0.01;
    }
    for (int i = 0; i < 8; ++i) {
        fine[i] = 0.0025 * i;
        big[i] = 12000 - 2500.5 * i;
    }
    const std::vector<double> head(x.begin(), x.begin() + 6), headY(y1.begin(), y1.begin() + 6);
    const Reads a{"a", x, y1, 5, 8, 3, 100}, b{"b", x, y2, 0, 0, 0.004, -0.01};
    const Case cases[] = {
        {"data and fits",
         {a, b},
         0x7,
         '\t',
         "X0\ta\tFit_a\tb\tFit_b\t\n"
         "--\t-\t-----\t-\t-----\t\n"
         "0.0\t100.0000\t\t-0.0100\t-0.0100\n"
         "1.0000\t103.0000\t\t-6.0000E-3\t-6.0000E-3\n"
         "2.0000\t106.0000\t\t-2.0000E-3\t-2.0000E-3\n"
         "3.0000\t109.0000\t\t2.0000E-3\t2.0000E-3\n"
         "4.0000\t112.0000\t\t6.0000E-3\t6.0000E-3\n"
         "5.0000\t115.0000\t115.0000\t0.0100\t0.0100\n"
         "6.0000\t118.0000\t118.0000\t0.0140\t0.0140\n"
         "7.0000\t121.0000\t121.0000\t0.0180\t0.0180\n"
         "8.0000\t124.0000\t124.0000\t0.0220\t0.0220\n"
         "9.0000\t127.0000\t\t0.0260\t0.0260\n"},
        {"fits alone",
         {a, b},
         0x5,
         '\t',
         "X0\tFit_a\tFit_b\t\n"
         "--\t-----\t-----\t\n"
         "0.0\t\t-0.0100\n"
         "1.0000\t\t-6.0000E-3\n"
         "2.0000\t\t-2.0000E-3\n"
         "3.0000\t\t2.0000E-3\n"
         "4.0000\t\t6.0000E-3\n"
         "5.0000\t115.0000\t0.0100\n"
         "6.0000\t118.0000\t0.0140\n"
         "7.0000\t121.0000\t0.0180\n"
         "8.0000\t124.0000\t0.0220\n"
         "9.0000\t\t0.0260\n"},
        {"quoted",
         {a, b},
         0x7,
         '"',
         "\"X0\"\"a\"\"Fit_a\"\"b\"\"Fit_b\"\n"
         "\"--\"\"-\"\"-----\"\"-\"\"-----\"\n"
         "\"0.0\"\"100.0000\"\"\"\"-0.0100\"\"-0.0100\"\n"
         "\"1.0000\"\"103.0000\"\"\"\"-6.0000E-3\"\"-6.0000E-3\"\n"
         "\"2.0000\"\"106.0000\"\"\"\"-2.0000E-3\"\"-2.0000E-3\"\n"
         "\"3.0000\"\"109.0000\"\"\"\"2.0000E-3\"\"2.0000E-3\"\n"
         "\"4.0000\"\"112.0000\"\"\"\"6.0000E-3\"\"6.0000E-3\"\n"
         "\"5.0000\"\"115.0000\"\"115.0000\"\"0.0100\"\"0.0100\"\n"
         "\"6.0000\"\"118.0000\"\"118.0000\"\"0.0140\"\"0.0140\"\n"
         "\"7.0000\"\"121.0000\"\"121.0000\"\"0.0180\"\"0.0180\"\n"
         "\"8.0000\"\"124.0000\"\"124.0000\"\"0.0220\"\"0.0220\"\n"
         "\"9.0000\"\"127.0000\"\"\"\"0.0260\"\"0.0260\"\n"},
        {"stored and implicit x",
         {a, {"i", x, y1, 2, 4, 3, 100, true}},
         0x7,
         '\t',
         "X0\ta\tFit_a\ti\tFit_i\t\n"
         "--\t-\t-----\t-\t-----\t\n"
         "0.0\t100.0000\t\t100.0000\t\n"
         "1.0000\t103.0000\t\t103.0000\t\n"
         "2.0000\t106.0000\t\t106.0000\t106.0000\n"
         "3.0000\t109.0000\t\t109.0000\t109.0000\n"
         "4.0000\t112.0000\t\t112.0000\t112.0000\n"
         "5.0000\t115.0000\t115.0000\t115.0000\t\n"
         "6.0000\t118.0000\t118.0000\t118.0000\t\n"
         "7.0000\t121.0000\t121.0000\t121.0000\t\n"
         "8.0000\t124.0000\t124.0000\t124.0000\t\n"
         "9.0000\t127.0000\t\t127.0000\t\n"},
        {"a shorter second dataset",
         {a, {"h", head, headY, 0, 0, 3, 100}},
         0x7,
         '\t',
         "X0\ta\tFit_a\th\tFit_h\t\n"
         "--\t-\t-----\t-\t-----\t\n"
         "0.0\t100.0000\t\t100.0000\t100.0000\n"
         "1.0000\t103.0000\t\t103.0000\t103.0000\n"
         "2.0000\t106.0000\t\t106.0000\t106.0000\n"
         "3.0000\t109.0000\t\t109.0000\t109.0000\n"
         "4.0000\t112.0000\t\t112.0000\t112.0000\n"
         "5.0000\t115.0000\t115.0000\t115.0000\t115.0000\n"
         "6.0000\t118.0000\t118.0000\t\t\n"
         "7.0000\t121.0000\t121.0000\t\t\n"
         "8.0000\t124.0000\t124.0000\t\t\n"
         "9.0000\t127.0000\t\t\t\n"},
        {"a longer second dataset",
         {{"h", head, headY, 1, 3, 3, 100}, a},
         0x7,
         '\t',
         "X0\th\tFit_h\ta\tFit_a\t\n"
         "--\t-\t-----\t-\t-----\t\n"
         "0.0\t100.0000\t\t100.0000\t\n"
         "1.0000\t103.0000\t103.0000\t103.0000\t\n"
         "2.0000\t106.0000\t106.0000\t106.0000\t\n"
         "3.0000\t109.0000\t109.0000\t109.0000\t\n"
         "4.0000\t112.0000\t\t112.0000\t\n"
         "5.0000\t115.0000\t\t115.0000\t115.0000\n"
         "6.0000\t\t\t118.0000\t118.0000\n"
         "7.0000\t\t\t121.0000\t121.0000\n"
         "8.0000\t\t\t124.0000\t124.0000\n"
         "9.0000\t\t\t127.0000\t\n"},
        {"small and large numbers",
         {{"f", fine, big, 0, 0, -1.0002e6, 12000}},
         0x7,
         '\t',
         "X0\tf\tFit_f\t\n"
         "--\t-\t-----\t\n"
         "0.0\t1.2000E4\t1.2000E4\n"
         "2.5000E-3\t9499.5000\t9499.5000\n"
         "5.0000E-3\t6999.0000\t6999.0000\n"
         "7.5000E-3\t4498.5000\t4498.5000\n"
         "0.0100\t1998.0000\t1998.0000\n"
         "0.0125\t-502.5000\t-502.5000\n"
         "0.0150\t-3003.0000\t-3003.0000\n"
         "0.0175\t-5503.5000\t-5503.5000\n"},
    };
    for (const Case& c : cases) {
        FitCol col("e");
        for (const Reads& r : c.datasets) col.insert(datasetOf(r));
        ScratchDir dir("fitexport");
        const std::string path = dir.file("out.asc");
        ASSERT_TRUE(col.exportData(path.c_str(), c.separator, c.bits));
        EXPECT_EQ(readWholeFile(path), c.text) << c.what;
    }
}

// With one x column every read and curve point stands on a row whose x is its own x as the file
// prints it, and the rows never fall: x closer than the file's four decimals share a row only when
// they print the same. Rows grouped x within 1e-5 of x and printed the first column's x: a read
// at 100.002 stood at 100.0010, and {10, 10, 20} beside {10.00009, 30} wrote 10.0001 then 10.0000.
TEST(FitExport, OneXColumnRowsShowEachReadsPrintedX) {
    using namespace fitexport;
    struct Case {
        const char* what;
        std::vector<Reads> datasets;
        std::size_t rows; // of the data alone (0: not counted)
    };
    std::vector<double> a(600), b(600), ay(600), by(600), tenths(12), byTen(12), ty(12);
    for (int i = 0; i < 600; ++i) {
        a[i] = 99 + 0.002 * i;
        b[i] = 99.001 + 0.002 * i;
        ay[i] = i;
        by[i] = 1000 + i;
    }
    for (int i = 0; i < 12; ++i) {
        tenths[i] = 0.1 * i;
        byTen[i] = i / 10.0;
        ty[i] = 5 + i;
    }
    // x about the ends of what a text stands for, in both forms, where they meet and at powers of
    // ten ("10.0000E4" and "1.0000E5"): each dataset a read at every offset from each end.
    std::vector<double> near, nearY, nearB, nearBY;
    for (const double end :
         {-10000.00005, -0.0100000001, 0.00099999995, 0.001, 0.00999995, 0.01, 1.00005, 9999.99995,
          10000.0, 20000.5, 99999.5, 100000.0, 100005.0, 1e300}) {
        const double reach = std::fabs(end) * 1e-9 + 1e-12;
        for (int k = -3; k <= 3; ++k) {
            near.push_back(end + k * reach);
            nearY.push_back(static_cast<double>(near.size()));
            nearB.push_back(end + (k + 0.5) * reach);
            nearBY.push_back(-static_cast<double>(nearB.size()));
        }
    }
    const Case cases[] = {
        {"two datasets 0.001 apart from x 99, a read every 0.002",
         {{"a", a, ay}, {"b", b, by}},
         1200},
        {"x that print differently within 1e-5 of x",
         {{"a", {10, 10, 20}, {1, 2, 3}}, {"b", {10.00009, 30}, {4, 5}}},
         5},
        {"x around 20000 in the mantissa form",
         {{"a", {20000.4, 20000.8, 20001.2}, {1, 2, 3}},
          {"b", {20000.55, 20001, 20001.4}, {4, 5, 6}}},
         4},
        {"x around 20000 falling",
         {{"a", {20001.2, 20000.8, 20000.4}, {1, 2, 3}},
          {"b", {20001.4, 20001, 20000.55}, {4, 5, 6}}},
         4},
        {"shared x that differ in the last bits", {{"a", tenths, ty}, {"b", byTen, ty}}, 12},
        {"x about the ends of what a text stands for",
         {{"a", near, nearY}, {"b", nearB, nearBY}},
         0},
    };
    for (const Case& c : cases) {
        FitCol col("e");
        for (const Reads& r : c.datasets) col.insert(datasetOf(r));
        for (unsigned what : {0x1u | 0x2, 0x1u | 0x2 | 0x4}) {
            std::vector<Cells> columns;
            for (int i = 0; i < col.count(); ++i) {
                columns.push_back(readsOf(*col.datasetAt(i)));
                if (what & 0x4) columns.push_back(curveOf(c.datasets[static_cast<std::size_t>(i)]));
            }
            const std::string label = std::string(c.what) + ", what " + std::to_string(what);
            const std::string text = exported(col, what);
            expectOneXFile(text, columns, label.c_str());
            if (c.rows > 0) {
                EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
                          c.rows + 2)
                    << label;
            }
        }
    }
}
