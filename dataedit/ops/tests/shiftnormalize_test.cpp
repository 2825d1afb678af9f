#include "dataedit/ops/shiftnormalize.h"

#include <gtest/gtest.h>

#include <cmath>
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
