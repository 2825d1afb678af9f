#include "dataedit/ops/shiftnormalize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/xybas.h"
#include "dataedit/ops/tests/edittestsupport.h"
#include "dataedit/ops/undosession.h"

namespace {

TEST(Shift, ShiftYOnlyMovesYAndAnUntouchedOriginMovesNothing) {
    Experiment e;
    DataObject* d = rampDataset("d", 4, 1.0, 0.3); // y 0.3, 1.3, ...: not exact in single precision
    e.insert(d);
    UndoSession s(e, nullptr);
    EXPECT_EQ(shiftDatasets(s, {d}, SHIFT_Y, 100.0, 5.0), 1);
    EXPECT_EQ(xsOf(*d), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(d->y(0), 5.0);
    EXPECT_DOUBLE_EQ(d->y(3), 8.0);

    // The origin fields prefilled from the data and left alone.
    DataObject* kept = rampDataset("kept", 4, 1.0, 0.3);
    const std::vector<double> before = ysOf(*kept);
    EXPECT_FALSE(shiftDataset(*kept, SHIFT_X | SHIFT_Y, kept->x(0), kept->y(0)));
    EXPECT_EQ(ysOf(*kept), before);
    delete kept;
}

TEST(Shift, AnXMoveDropsOmittedRangesAndImplicitXMovesItsStart) {
    DataObject* d = rampDataset("d", 4);
    d->xArray = DoubleArray();
    d->x0 = 1.0;
    d->dx = 0.5;
    ASSERT_TRUE(shiftDataset(*d, SHIFT_X, -2.0, 0.0));
    EXPECT_EQ(d->x0, -2.0);
    EXPECT_EQ(d->x(2), -1.0);
    delete d;
}

// A dataset of the given x and y (stored x).
DataObject* datasetOf(const std::vector<double>& xs, const std::vector<double>& ys) {
    DataObject* d = makeDataset("d", {}, {});
    d->xArray = DoubleArray(static_cast<int>(xs.size()), xs.data());
    d->yArray = DoubleArray(static_cast<int>(ys.size()), ys.data());
    d->updateRange();
    return d;
}

// Values compared with a missing one equal to a missing one.
bool sameValues(const std::vector<double>& a, const std::vector<double>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](double u, double v) {
        return u == v || (std::isnan(u) && std::isnan(v));
    });
}

// A Shift takes its offset from the first value that is a number: the missing ones stay missing,
// and an axis without a number moves nothing and says so, where a missing first value made every
// value missing and the Shift answered moved.
TEST(Shift, TheOffsetComesFromTheFirstNumber) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case {
        const char* what;
        std::vector<double> xs, ys;
        unsigned axes;
        double x0, y0;
        bool moved;
        std::vector<double> xsAfter, ysAfter;
        unsigned noNumber;
    };
    const Case cases[] = {
        {"x missing first, Shift X to 10",
         {nan, 2, 3, 4},
         {1, 2, 3, 4},
         SHIFT_X,
         10,
         0,
         true,
         {nan, 10, 11, 12},
         {1, 2, 3, 4},
         0},
        {"y missing first, Shift Y to 10",
         {1, 2, 3, 4},
         {nan, 2, 3, 4},
         SHIFT_Y,
         0,
         10,
         true,
         {1, 2, 3, 4},
         {nan, 10, 11, 12},
         0},
        {"x infinite first, then missing",
         {inf, nan, 5, 7},
         {1, 2, 3, 4},
         SHIFT_X,
         0,
         0,
         true,
         {inf, nan, 0, 2},
         {1, 2, 3, 4},
         0},
        {"the first number already at the origin",
         {nan, 10, 11},
         {nan, 5, 6},
         SHIFT_X | SHIFT_Y,
         10,
         5,
         false,
         {nan, 10, 11},
         {nan, 5, 6},
         0},
        {"no x that is a number, y moves",
         {nan, nan},
         {1, 2},
         SHIFT_X | SHIFT_Y,
         3,
         0,
         true,
         {nan, nan},
         {0, 1},
         SHIFT_X},
        {"no number at all",
         {nan, nan},
         {nan, inf},
         SHIFT_X | SHIFT_Y,
         3,
         3,
         false,
         {nan, nan},
         {nan, inf},
         SHIFT_X | SHIFT_Y},
        {"an origin that is no number",
         {1, 2},
         {1, 2},
         SHIFT_X | SHIFT_Y,
         nan,
         nan,
         false,
         {1, 2},
         {1, 2},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DataObject> d(datasetOf(c.xs, c.ys));
        unsigned noNumber = 99;
        EXPECT_EQ(shiftDataset(*d, c.axes, c.x0, c.y0, &noNumber), c.moved);
        EXPECT_TRUE(sameValues(xsOf(*d), c.xsAfter));
        EXPECT_TRUE(sameValues(ysOf(*d), c.ysAfter));
        EXPECT_EQ(noNumber, c.noNumber);
    }
    // Implicit x whose start is missing: nothing to move from.
    std::unique_ptr<DataObject> implicit(rampDataset("implicit", 3));
    implicit->xArray = DoubleArray();
    implicit->x0 = nan;
    implicit->dx = 1;
    unsigned noNumber = 0;
    EXPECT_FALSE(shiftDataset(*implicit, SHIFT_X, 5, 0, &noNumber));
    EXPECT_EQ(noNumber, SHIFT_X);
    EXPECT_TRUE(std::isnan(implicit->x0));
}

// The Shift of several datasets tells the user of the first without a number and counts the
// others; those it moved are counted and marked.
TEST(Shift, DatasetsWithoutANumberAreNamed) {
    const double nan = std::nan("");
    Experiment e;
    e.insert(makeDataset("gap", {nan, 2, 3}, {1, 2, 3}));
    e.insert(makeDataset("blank", {nan, nan}, {1, 2}));
    e.insert(makeDataset("void", {nan}, {nan}));
    UndoSession s(e, nullptr);
    std::string message;
    EXPECT_EQ(
        shiftDatasets(s, {e.dataset(0), e.dataset(1), e.dataset(2)}, SHIFT_X, 10, 0, &message), 1);
    EXPECT_EQ(message, "Dataset blank has no X value that is a number to shift from.  1 more "
                       "dataset has none either.");
    EXPECT_TRUE(sameValues(xsOf(*e.dataset(0)), {nan, 10, 11}));
    message.clear();
    EXPECT_EQ(shiftDatasets(s, {e.dataset(2)}, SHIFT_X | SHIFT_Y, 10, 0, &message), 0);
    EXPECT_EQ(message, "Dataset void has no X or Y value that is a number to shift from.");
}

// Datasets that lack different axes are each named for the axis they lack; those that lack the
// same one as a dataset named before are counted with it.
TEST(Shift, DatasetsWithoutANumberAreNamedForTheAxisTheyLack) {
    const double nan = std::nan("");
    struct Case {
        std::vector<const char*> names; // "x" in a name: no x number; "y": no y number
        const char* message;
    };
    const Case cases[] = {
        {{"ax", "ay"},
         "Dataset ax has no X value that is a number to shift from.  Dataset ay has no Y value "
         "that is a number to shift from."},
        {{"ay", "ax", "ax2", "ok", "ay2", "axy"},
         "Dataset ay has no Y value that is a number to shift from.  1 more dataset has none "
         "either.  Dataset ax has no X value that is a number to shift from.  1 more dataset has "
         "none either.  Dataset axy has no X or Y value that is a number to shift from."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Experiment e;
        std::vector<XYBas*> all;
        for (const char* name : c.names) {
            const std::string n(name);
            const bool noX = n.find('x') != std::string::npos;
            const bool noY = n.find('y') != std::string::npos;
            e.insert(makeDataset(name, {noX ? nan : 1.0, noX ? nan : 2.0},
                                 {noY ? nan : 3.0, noY ? nan : 4.0}));
            all.push_back(e.dataset(e.count() - 1));
        }
        UndoSession s(e, nullptr);
        std::string message;
        shiftDatasets(s, all, SHIFT_X | SHIFT_Y, 10, 20, &message);
        EXPECT_EQ(message, c.message);
    }
}

TEST(Normalize, RatioOfRisesOverTheSharedRange) {
    DataObject* base = rampDataset("base", 10, 2.0, 5.0);
    DataObject* d = rampDataset("d", 10, 1.0, 1.0);
    double r = 0.0;
    ASSERT_TRUE(normalizeRatio(base, d, r));
    EXPECT_DOUBLE_EQ(r, 2.0);
    // Against itself: 1, and the note is still appended.
    ASSERT_TRUE(normalizeRatio(d, d, r));
    EXPECT_DOUBLE_EQ(r, 1.0);
    d->description = "first";
    ASSERT_TRUE(normalizeDataset(base, *d));
    EXPECT_DOUBLE_EQ(d->y(9), 1.0 + 9.0 * 2.0);
    EXPECT_STREQ(d->description.text(), "first\rData normalized by scaling factor2.00  .");
    delete base;
    delete d;
}

TEST(Normalize, RefusesPairsWithoutOverlapOrWithAFlatSide) {
    DataObject* base = rampDataset("base", 5);
    DataObject* far = rampDataset("far", 5);
    for (int i = 0; i < 5; ++i) far->xArray[i] = 100 + i;
    DataObject* flat = rampDataset("flat", 5, 0.0, 3.0);
    double r = 7.0;
    EXPECT_FALSE(normalizeRatio(base, far, r));
    EXPECT_EQ(r, 0.0);
    EXPECT_FALSE(normalizeRatio(base, flat, r)); // a flat changed dataset
    EXPECT_FALSE(normalizeRatio(flat, base, r)); // a flat base would flatten the other
    EXPECT_FALSE(normalizeRatio(nullptr, base, r));
    const std::vector<double> before = ysOf(*base);
    EXPECT_FALSE(normalizeDataset(flat, *base));
    EXPECT_EQ(ysOf(*base), before);
    delete base;
    delete far;
    delete flat;
}

TEST(Normalize, MissingValuesAreLeftOutOfTheAreas) {
    const double nan = std::nan("");
    DataObject* base = rampDataset("base", 10, 2.0, 5.0);
    base->yArray[0] = nan; // the base's first value missing
    base->updateRange();
    DataObject* d = rampDataset("d", 10, 1.0, 1.0);
    d->yArray[4] = nan; // and one of the changed dataset's
    d->updateRange();
    double r = 0.0;
    ASSERT_TRUE(normalizeRatio(base, d, r));
    EXPECT_DOUBLE_EQ(r, 2.0);
    ASSERT_TRUE(normalizeDataset(base, *d));
    EXPECT_DOUBLE_EQ(d->y(0), 1.0);
    EXPECT_DOUBLE_EQ(d->y(9), 1.0 + 9.0 * 2.0);
    EXPECT_TRUE(std::isnan(d->y(4))); // still missing, and the only one
    for (int i = 0; i < d->count(); ++i) {
        if (i == 4) continue;
        EXPECT_FALSE(std::isnan(d->y(i))) << i;
    }
    EXPECT_STREQ(d->description.text(), "Data normalized by scaling factor2.00  .");
    delete base;
    delete d;
}

TEST(Normalize, ARatioOrResultThatIsNoNumberLeavesTheDatasetAlone) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<double> base, changed;
    };
    const Case cases[] = {
        {"every base value missing", {nan, nan, nan, nan}, {0, 1, 2, 3}},
        {"every shared value of the changed dataset missing", {0, 1, 2, 3}, {nan, nan, nan, nan}},
        // The base's sum overflows: infinity less infinity.
        {"areas beyond a double", {1e308, 1.5e308, 1.7e308, 1.7e308}, {0, 1, 2, 3}},
        {"an infinite ratio", {0, 1e300, 2e300, 3e300}, {0, 1e-300, 2e-300, 3e-300}},
        // An infinite area of the changed dataset: the ratio 0 would flatten its finite values.
        {"an infinite value in the changed dataset", {1, 2, 3, 4}, {1, 5, HUGE_VAL, 2}},
        {"an infinite value in the base", {1, 2, -HUGE_VAL, 4}, {1, 5, 3, 2}},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.base.size());
        DataObject* base = rampDataset("base", n);
        DataObject* d = rampDataset("d", n);
        for (int i = 0; i < n; ++i) base->yArray[i] = c.base[static_cast<size_t>(i)];
        for (int i = 0; i < n; ++i) d->yArray[i] = c.changed[static_cast<size_t>(i)];
        base->updateRange();
        d->updateRange();
        double r = 7.0;
        EXPECT_FALSE(normalizeRatio(base, d, r)) << c.what << ": ratio " << r;
        const std::vector<double> before = ysOf(*d);
        EXPECT_FALSE(normalizeDataset(base, *d)) << c.what;
        const std::vector<double> after = ysOf(*d);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(std::isnan(after[i]), std::isnan(before[i])) << c.what << " at " << i;
        EXPECT_TRUE(d->description.isEmpty()) << c.what << ": " << d->description.text();
        delete base;
        delete d;
    }
    // A finite ratio whose products overflow: the point beyond the base's range would become
    // infinite. The ratio is refused as one of 0 is, before anything is scaled.
    DataObject* base = rampDataset("base", 3, 1e300);
    DataObject* d = rampDataset("d", 4);
    d->yArray[3] = 1e10;
    d->xArray[3] = 50;
    d->updateRange();
    double r = 7.0;
    EXPECT_FALSE(normalizeRatio(base, d, r)) << r;
    const std::vector<double> before = ysOf(*d);
    EXPECT_FALSE(normalizeDataset(base, *d));
    EXPECT_EQ(ysOf(*d), before);
    delete base;
    delete d;
}

TEST(Normalize, RatioLabelNamesBothDatasetsWhileTheyFit) {
    DataObject* a = rampDataset("abcdefg", 3);
    DataObject* b = rampDataset("12345678", 3);  // 15 characters together
    DataObject* c = rampDataset("123456789", 3); // 16
    EXPECT_STREQ(ratioLabel(a, b, 0, true).text(), "Ratio abcdefg/12345678: not calculated");
    EXPECT_STREQ(ratioLabel(a, c, 0, true).text(), "Ratio: not calculated");
    EXPECT_EQ(
        std::string(ratioLabel(a, b, 2.0, false).text()).rfind("Ratio abcdefg/12345678: 2", 0), 0u);
    delete a;
    delete b;
    delete c;
}

} // namespace
