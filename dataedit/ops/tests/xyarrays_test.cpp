#include "dataedit/ops/xyarrays.h"

#include <gtest/gtest.h>

#include <limits>

#include "dataedit/ops/tests/edittestsupport.h"

namespace {

std::vector<double> column(const XYArrays& a, XYArrays::Column c) {
    std::vector<double> v;
    for (int i = 0; i < a.count(); ++i) v.push_back(a.value(i, c));
    return v;
}

TEST(XYArrays, InsertBeforeAndAfterSelectedLines) {
    std::unique_ptr<DataObject> d(rampDataset("d", 7, 1.0, 10.0));
    XYArrays before(d.get());
    ASSERT_TRUE(before.insertBefore(bitsOf({2, 5})));
    // Zero lines at 2 and 5 of the lengthened list: old 2 and 3 between them, old 4 after.
    EXPECT_EQ(column(before, XYArrays::X), (std::vector<double>{0, 1, 0, 2, 3, 0, 4, 5, 6}));

    XYArrays after(d.get());
    ASSERT_TRUE(after.insertAfter(bitsOf({2, 5})));
    EXPECT_EQ(column(after, XYArrays::Y),
              (std::vector<double>{10, 11, 12, 12, 13, 14, 15, 15, 16}));
    EXPECT_EQ(after.count(), 9);
}

TEST(XYArrays, DeleteNeverTakesEveryLine) {
    std::unique_ptr<DataObject> d(rampDataset("d", 3));
    XYArrays a(d.get());
    EXPECT_FALSE(a.deleteLines(bitsOf({0, 1, 2})));
    EXPECT_FALSE(a.deleteLines(bitsOf({})));
    ASSERT_TRUE(a.deleteLines(bitsOf({1})));
    EXPECT_EQ(column(a, XYArrays::X), (std::vector<double>{0, 2}));
}

TEST(XYArrays, ValuesAreWrittenAsGivenAndApplied) {
    std::unique_ptr<DataObject> d(rampDataset("d", 3));
    XYArrays a(d.get());
    EXPECT_FALSE(a.setValue(1, XYArrays::Y, 1.0)); // unchanged
    EXPECT_TRUE(a.setValue(1, XYArrays::Y, 1.5e-6));
    EXPECT_TRUE(a.setValue(2, XYArrays::Y, 1000.5));
    EXPECT_FALSE(a.setValue(3, XYArrays::Y, 1.0)); // no such line
    ASSERT_TRUE(a.applyTo(*d));
    EXPECT_EQ(ysOf(*d), (std::vector<double>{0, 1.5e-6, 1000.5}));
    EXPECT_TRUE(d->yErrors.empty()); // all-zero errors are not given to a dataset without errors
}

// A missing value (not a number) read back over itself, as walking over the point does, is no
// change; a number over it, or it over a number, is.
TEST(XYArrays, AMissingValueOverItselfChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::unique_ptr<DataObject> d(rampDataset("d", 3));
    d->yArray[0] = nan;
    d->yArray[1] = -nan;
    XYArrays a(d.get());
    for (int line : {0, 1})
        for (double v : {nan, -nan, std::nan("1")})
            EXPECT_FALSE(a.setValue(line, XYArrays::Y, v)) << line << " " << v;
    EXPECT_TRUE(a.setValue(2, XYArrays::Y, nan));
    EXPECT_TRUE(a.setValue(0, XYArrays::Y, 4.0));
    EXPECT_EQ(a.value(0, XYArrays::Y), 4.0);
}

TEST(XYArrays, ZeroedErrorsLeaveTheOldOnesButMovedLinesTakeTheirErrors) {
    std::unique_ptr<DataObject> d(rampDataset("d", 3));
    d->yErrors = DoubleArray(3);
    d->yErrors.fill(0.5);
    XYArrays a(d.get());
    for (int i = 0; i < 3; ++i) a.setValue(i, XYArrays::YError, 0.0);
    a.applyTo(*d);
    EXPECT_EQ(d->yError(1), 0.5);

    XYArrays b(d.get());
    b.deleteLines(bitsOf({0}));
    b.applyTo(*d);
    EXPECT_EQ(d->count(), 2);
    EXPECT_EQ(d->yErrors.count(), 2);
}

} // namespace
