// The data export with fitted curves, and the Linear Regressions row of a line without a slope.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/fitcol.h"
#include "core/tests/coretestsupport.h"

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
