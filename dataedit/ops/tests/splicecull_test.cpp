#include "dataedit/ops/splicecull.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "dataedit/ops/tests/edittestsupport.h"
#include "dataedit/ops/undosession.h"

namespace {

TEST(Splice, SourceFollowsTheTargetsLastXOrOneStepOnForImplicitX) {
    Experiment e;
    DataObject* explicitX = rampDataset("t", 5);
    DataObject* implicitX = rampDataset("i", 5);
    implicitX->xArray = DoubleArray();
    implicitX->dx = 1.0;
    DataObject* source = rampDataset("s", 3, 1.0, 100.0);
    source->yErrors = DoubleArray(3);
    source->yErrors.fill(0.5);
    for (auto* d : {explicitX, implicitX, source}) e.insert(d);
    UndoSession s(e, nullptr);

    EXPECT_EQ(spliceDatasets(s, explicitX, source, false), 1);
    EXPECT_EQ(xsOf(*explicitX), (std::vector<double>{0, 1, 2, 3, 4, 4, 5, 6}));
    EXPECT_EQ(ysOf(*explicitX), (std::vector<double>{0, 1, 2, 3, 4, 100, 101, 102}));
    // The source's errors come with its points; the target's points had none.
    EXPECT_EQ(explicitX->yErrors.count(), 8);
    EXPECT_EQ(explicitX->yError(4), 0.0);
    EXPECT_EQ(explicitX->yError(5), 0.5);

    EXPECT_EQ(spliceDatasets(s, implicitX, source, true), 2);
    EXPECT_EQ(xsOf(*implicitX), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(e.count(), 2);
    EXPECT_EQ(spliceDatasets(s, implicitX, nullptr, true), 0);

    // Undo All: both targets back, the source back in its place.
    s.undo(true);
    ASSERT_EQ(e.count(), 3);
    EXPECT_EQ(explicitX->count(), 5);
    EXPECT_STREQ(e.dataset(2)->name.text(), "s");
}

TEST(Splice, OntoItselfDoubles) {
    Experiment e;
    DataObject* d = rampDataset("d", 3);
    e.insert(d);
    UndoSession s(e, nullptr);
    EXPECT_EQ(spliceDatasets(s, d, d, true), 1); // never removes the target
    EXPECT_EQ(xsOf(*d), (std::vector<double>{0, 1, 2, 2, 3, 4}));
    EXPECT_EQ(e.count(), 1);
}

TEST(Constrain, BoundsTakenFromTheDataKeepEveryPoint) {
    // x 0.3 and y 0.7 round inward in single precision; in double they stay inside.
    DataObject* d = makeDataset("d", {0.3, 0.5, 0.9}, {0.1, 0.7, 0.2});
    Str message;
    EXPECT_FALSE(constrainDataset(*d, boundsOf(*d), message));
    EXPECT_EQ(d->count(), 3);
    EXPECT_TRUE(message.isEmpty());
    delete d;
}

// The bounds the Constrain dialog offers leave a missing value (not a number) out, wherever it
// stands.
TEST(Constrain, BoundsLeaveMissingValuesOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::initializer_list<double> ys;
        double yMin, yMax;
    };
    const Case cases[] = {
        {"first missing", {nan, 0.5, 0.2}, 0.2, 0.5},
        {"middle missing", {0.5, nan, 0.2}, 0.2, 0.5},
        {"one left", {nan, 0.7, nan}, 0.7, 0.7},
        {"all missing", {nan, nan, nan}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DataObject> d(makeDataset("d", {1, 2, 3}, c.ys));
        const ConstrainBounds b = boundsOf(*d);
        EXPECT_EQ(b.yMin, c.yMin) << c.what;
        EXPECT_EQ(b.yMax, c.yMax) << c.what;
    }
}

TEST(Constrain, DropsOutsidePointsWithTheirErrorsAndSkipsWhatWouldBeEmpty) {
    Experiment e;
    DataObject* d = rampDataset("keep", 10);
    d->yErrors = DoubleArray(10);
    for (int i = 0; i < 10; ++i) d->yErrors[i] = i;
    DataObject* gone = rampDataset("far/away.dat", 3, 1.0, 100.0);
    e.insert(d);
    e.insert(gone);
    UndoSession s(e, nullptr);
    std::vector<Str> messages;
    EXPECT_EQ(constrainDatasets(s, {d, gone}, ConstrainBounds{2, 7, 0, 5}, messages), 1);
    EXPECT_EQ(xsOf(*d), (std::vector<double>{2, 3, 4, 5}));
    EXPECT_EQ(d->yError(0), 2.0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_STREQ(messages[0].text(),
                 "Dataset away would be empty after apply constraints.  Skipping this one.");
    EXPECT_EQ(gone->count(), 3);
    EXPECT_FALSE(s.isChanged(gone));
}

TEST(Cull, RangeTextAndFactorLimit) {
    Experiment e;
    DataObject* a = rampDataset("a", 30);
    DataObject* b = rampDataset("b", 31);
    e.insert(a);
    e.insert(b);
    UndoSession s(e, nullptr);
    EXPECT_STREQ(cullRangeText({a, b}).text(), "Point range: 30 to 31");
    EXPECT_STREQ(cullRangeText({a}).text(), "Total points: 30");
    EXPECT_STREQ(cullRangeText({}).text(), "nothing selected");
    EXPECT_EQ(maxPointCount({a, b}), 31);
    Str error;
    EXPECT_EQ(cullDatasets(s, {a, b}, 10, error), 0);
    EXPECT_STREQ(error.text(), "Factor is out of range.");
    EXPECT_EQ(a->count(), 30);
    EXPECT_EQ(cullDatasets(s, {a, b}, 9, error), 2);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(xsOf(*a), (std::vector<double>{0, 9, 18}));
}

} // namespace
