/*
 * Tests combining datasets. One group covers average, sum and multiply into a destination, and the
 * y errors an average derives from the spread of its sources. Another covers averageSum and
 * autoAverage, which average groups of datasets sharing a variable value in an experiment. Undo
 * and cancel must restore the experiment's order, values and modified count. The ExperimentTools
 * fixture holds three datasets: two with variable 1 and one with 2. Each test opens its own
 * UndoSession on it. The last test checks that plotSelected shows only the selected datasets.
 */
#include "dataedit/ops/combine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "dataedit/ops/tests/edittestsupport.h"
#include "dataedit/ops/undosession.h"

namespace {

TEST(Combine, AverageOfFiveAndThreePointsTakesTheLongerOnesX) {
    DataObject* a = makeDataset("a", {0, 1, 2, 3, 4}, {2, 4, 6, 8, 10});
    DataObject* b = makeDataset("b", {0, 1, 2}, {4, 6, 8});
    DataObject dest;
    Str error;
    // The sources are given shorter first, so the longer one's x is taken regardless of order.
    ASSERT_TRUE(combineDatasets({b, a}, &dest, COMBINE_AVERAGE, false, error));
    EXPECT_EQ(xsOf(dest), (std::vector<double>{0, 1, 2, 3, 4}));
    // Past the shorter one's points it contributes 0: half the longer's y.
    EXPECT_EQ(ysOf(dest), (std::vector<double>{3, 5, 7, 4, 5}));
    EXPECT_EQ(dest.yErrors.count(), 5);
    // Point 0 averages 2 and 4: mean 3, sample deviation sqrt(((2-3)^2 + (4-3)^2) / (2 - 1)) =
    // sqrt(2).
    EXPECT_NEAR(dest.yError(0), std::sqrt(2.0), 1e-12);
    delete a;
    delete b;
}

TEST(Combine, ErrorsOfIdenticalDatasetsAreZeroEvenWhereRoundingGoesNegative) {
    // Three datasets with y 0.1: the sums round the variance below 0.
    DataObject* d[3];
    for (auto& p : d) p = makeDataset("d", {0, 1}, {0.1, 0.1});
    DataObject dest;
    Str error;
    ASSERT_TRUE(combineDatasets({d[0], d[1], d[2]}, &dest, COMBINE_AVERAGE, false, error));
    // An exact 0 is required, not a small value, so any rounding below zero must be clamped before
    // the root.
    EXPECT_EQ(dest.yError(0), 0.0);
    EXPECT_EQ(dest.yError(1), 0.0);
    for (auto* p : d) delete p;
}

TEST(Combine, ErrorsKeepTheSpreadOfValuesFarAboveIt) {
    // Equal datasets at a high level have no spread at all.
    DataObject* d[3];
    // All three datasets hold the same values, with very different magnitudes at each point.
    for (auto& p : d) p = makeDataset("d", {0, 1, 2}, {100000.1, 12345.678, 100000.7});
    DataObject dest;
    Str error;
    ASSERT_TRUE(combineDatasets({d[0], d[1], d[2]}, &dest, COMBINE_AVERAGE, false, error));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dest.yError(i), 0.0) << i;
    // A spread of 1e-9 of the level, and one of 1e-6 of a level of 1e-150, whose squares would
    // be subnormal.
    d[1]->yArray[0] = 100000.1 + 1e-4;
    d[2]->yArray[0] = 100000.1 + 2e-4;
    // The values are 1e-150 times 1, 1 + 1e-6 and 1 + 2e-6.
    for (int k = 0; k < 3; ++k) d[k]->yArray[1] = 1e-150 * (1 + k * 1e-6);
    ASSERT_TRUE(combineDatasets({d[0], d[1], d[2]}, &dest, COMBINE_AVERAGE, false, error));
    for (int i = 0; i < 2; ++i) {
        // The expected error is the sample standard deviation (divided by n - 1), with the squares
        // summed in long double. It is checked to a relative 1e-9.
        const double mean = (d[0]->y(i) + d[1]->y(i) + d[2]->y(i)) / 3;
        long double sq = 0;
        for (auto* p : d) sq += (p->y(i) - static_cast<long double>(mean)) * (p->y(i) - mean);
        const double want = static_cast<double>(std::sqrt(sq / 2));
        EXPECT_NEAR(dest.yError(i), want, 1e-9 * want) << i;
    }
    for (auto* p : d) delete p;
}

// The errors of an average of values at the ends of the number range: subnormal values, spreads
// whose squares underflow or overflow, values further apart than the largest double.
TEST(Combine, ErrorsOfValuesAtTheEndsOfTheNumberRange) {
    // The first case is subnormal. In the second, the spread's squares are near 1e-324. In the
    // third, the squares exceed the double range. In the last, the difference of 2e308 is larger
    // than any double.
    const std::vector<std::vector<double>> cases = {
        {1e-310, 3e-310},
        {1e-150, 1e-150 + 1e-162, 1e-150 - 1e-162},
        {1e160, 2e160, 3e160},
        {-1e308, 1e308},
    };
    for (const std::vector<double>& values : cases) {
        std::vector<XYBas*> group;
        for (double v : values) group.push_back(makeDataset("d", {0}, {v}));
        long double mean = 0, squares = 0;
        for (double v : values) mean += v;
        mean /= values.size();
        for (double v : values) squares += (v - mean) * (v - mean);
        // The reference uses long double for the mean and the squares, then converts the root back
        // to double.
        const auto want = static_cast<double>(std::sqrt(squares / (values.size() - 1)));
        DataObject dest;
        Str error;
        ASSERT_TRUE(combineDatasets(group, &dest, COMBINE_AVERAGE, false, error)) << values[0];
        EXPECT_NEAR(dest.yError(0), want, 1e-9 * want) << values[0];
        for (XYBas* d : group) delete d;
    }
}

TEST(Combine, SumAndMultiplyLeaveNoErrorsEvenInAnExistingDestination) {
    DataObject* a = makeDataset("a", {0, 1, 2}, {1, 2, 3});
    DataObject* b = makeDataset("b", {0, 1, 2}, {1, 2, 3});
    // The destination starts with y errors of 9, so the test can see that they are removed.
    DataObject* dest = makeDataset("dest", {0, 1, 2}, {0, 0, 0});
    dest->yErrors = DoubleArray(3);
    dest->yErrors.fill(9.0);
    Str error;
    // Multiply gives the product of each point: 1*1, 2*2, 3*3.
    ASSERT_TRUE(combineDatasets({a, b}, dest, COMBINE_MULTIPLY, false, error));
    EXPECT_EQ(ysOf(*dest), (std::vector<double>{1, 4, 9}));
    EXPECT_TRUE(dest->yErrors.empty());
    ASSERT_TRUE(combineDatasets({a, b}, dest, COMBINE_SUM, false, error));
    EXPECT_EQ(ysOf(*dest), (std::vector<double>{2, 4, 6}));
    EXPECT_TRUE(dest->yErrors.empty());

    DataObject* empty = makeDataset("e", {}, {});
    // An empty source is refused with the averaging message, even under COMBINE_SUM.
    EXPECT_FALSE(combineDatasets({empty}, dest, COMBINE_SUM, false, error));
    EXPECT_STREQ(error.text(), "Averaging Error:  All datasets are empty!");
    for (auto* p : {a, b, dest, empty}) delete p;
}

TEST(Combine, ValuesEqual) {
    struct Case {
        double a, b;
        bool equal;
    } cases[] = {{1.0, 1.0005, true}, {1.0, 1.002, false}, {0, 0, true},
                 {1, -1, false},      {-2, -2.001, true},  {0, 1e-300, false}};
    for (const Case& c : cases) EXPECT_EQ(valuesEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}

class ExperimentTools : public ::testing::Test {
protected:
    // [A1 (v 1), A2 (v 1), B (v 2)]
    void SetUp() override {
        e.insert(a1 = makeDataset("A1", {0, 1, 2}, {1, 2, 3}));
        e.insert(a2 = makeDataset("A2", {0, 1, 2}, {3, 4, 5}));
        e.insert(b = makeDataset("B", {0, 1, 2}, {7, 7, 7}));
        a1->variable = a2->variable = 1.0;
        b->variable = 2.0;
        // modified is reset after the inserts, so tests can check that undo or cancel brings it
        // back to 0.
        e.modified = 0;
    }
    Experiment e;
    DataObject *a1, *a2, *b;
};

TEST_F(ExperimentTools, AverageIntoANewDatasetStartsFromTheFirstSource) {
    a1->xUnit = "s";
    // Both sources get a fitted model, with first parameters 2 and 4. The new dataset's parameter
    // must come out as their average, 3.
    a1->currentModel()->param(0)->value = 2.0;
    a1->currentModel()->setFitted(true);
    a1->currentModel()->iterations = 3;
    a1->currentModel()->relativeChange = 0.0;
    a2->currentModel()->param(0)->value = 4.0;
    a2->currentModel()->setFitted(true);
    a2->currentModel()->iterations = 3;
    a2->currentModel()->relativeChange = 0.0;
    UndoSession s(e, nullptr);
    Str error;
    // An empty name for a new destination is refused before anything changes: the result is 0 and
    // the count is still 3.
    EXPECT_EQ(averageSum(s, {a1, a2}, nullptr, "", COMBINE_AVERAGE, true, true, error), 0);
    EXPECT_STREQ(error.text(), "A name must be given for the new destination dataset.");
    EXPECT_EQ(e.count(), 3);

    // Both sources deleted (neither is the destination), one dataset added.
    EXPECT_EQ(averageSum(s, {a1, a2}, nullptr, "mean", COMBINE_AVERAGE, true, true, error), 3);
    // Only B remains of the originals, so the new dataset sits at index 1.
    ASSERT_EQ(e.count(), 2);
    auto* made = static_cast<DataObject*>(e.dataset(1));
    EXPECT_STREQ(made->name.text(), "mean");
    EXPECT_STREQ(made->xUnit.text(), "s");
    EXPECT_DOUBLE_EQ(made->variable, 1.0);
    // This is the point-by-point mean of y (1, 2, 3) and (3, 4, 5).
    EXPECT_EQ(ysOf(*made), (std::vector<double>{2, 3, 4}));
    EXPECT_DOUBLE_EQ(made->currentModel()->param(0)->value, 3.0);

    // Undo of everything: as at opening.
    EXPECT_TRUE(s.undo(true));
    ASSERT_EQ(e.count(), 3);
    EXPECT_STREQ(e.dataset(0)->name.text(), "A1");
    EXPECT_STREQ(e.dataset(1)->name.text(), "A2");
    EXPECT_STREQ(e.dataset(2)->name.text(), "B");
}

TEST_F(ExperimentTools, AverageIntoAnExistingMemberKeepsIt) {
    UndoSession s(e, nullptr);
    Str error;
    // a1 is both a source and the destination, so only a2 is deleted. The result 2 covers a1
    // changed and a2 removed.
    EXPECT_EQ(averageSum(s, {a1, a2}, a1, nullptr, COMBINE_AVERAGE, true, false, error), 2);
    ASSERT_EQ(e.count(), 2);
    EXPECT_EQ(e.dataset(0), a1);
    EXPECT_EQ(ysOf(*a1), (std::vector<double>{2, 3, 4}));
}

TEST_F(ExperimentTools, GroupsByVariableValue) {
    auto* c = makeDataset("C", {0}, {0});
    c->variable = 1.0005; // joins the group of 1
    e.insert(c);
    auto* z = makeDataset("Z", {0}, {0});
    z->variable = 0.0;
    e.insert(z);
    // Groups come out in ascending value: 0, 1, 2. Members keep their experiment order, and C
    // joins the group of 1 within the valuesEqual tolerance.
    const std::vector<ValueGroup> groups = buildGroups(e);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].value, 0.0);
    EXPECT_EQ(groups[1].members, (std::vector<XYBas*>{a1, a2, c}));
    EXPECT_EQ(groups[2].members, (std::vector<XYBas*>{b}));
}

TEST_F(ExperimentTools, AutoAverageWithDeleteThenCancelGivesEverythingBack) {
    // [A1, A2, B, B2]: two groups, averaged into their first datasets, the others deleted.
    auto* b2 = makeDataset("B2", {0, 1, 2}, {9, 9, 9});
    b2->variable = 2.0;
    e.insert(b2);
    e.modified = 0;
    UndoSession s(e, nullptr);
    Str error;
    EXPECT_EQ(autoAverage(s, {1.0, 2.0}, true, "", true, false, error), 0);
    EXPECT_STREQ(error.text(), "A name must be given for new destination dataset(s).");
    // Two groups each average into their first member (A1, B) while A2 and B2 are deleted, giving
    // 4. B becomes the mean of 7 and 9, which is 8.
    EXPECT_EQ(autoAverage(s, {1.0, 2.0}, false, nullptr, true, false, error), 4);
    ASSERT_EQ(e.count(), 2);
    EXPECT_EQ(e.dataset(0), a1);
    EXPECT_EQ(e.dataset(1), b);
    EXPECT_EQ(ysOf(*b), (std::vector<double>{8, 8, 8}));
    // modified is set to 1 here so the test shows that cancel restores the opening value of 0, not
    // merely leaves it.
    e.modified = 1;

    EXPECT_TRUE(s.cancel());
    ASSERT_EQ(e.count(), 4);
    const char* names[] = {"A1", "A2", "B", "B2"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(e.dataset(i)->name.text(), names[i]);
    EXPECT_EQ(ysOf(*b), (std::vector<double>{7, 7, 7}));
    EXPECT_EQ(e.modified, 0);
}

TEST_F(ExperimentTools, AutoAverageIntoNewDatasetsFindsLaterGroupsByValue) {
    UndoSession s(e, nullptr);
    Str error;
    // New datasets are appended at indexes 3 and 4. The group of 2 is found by its value even
    // though B is not the experiment's first dataset.
    EXPECT_EQ(autoAverage(s, {1.0, 2.0}, true, "avg", false, false, error), 3);
    ASSERT_EQ(e.count(), 5);
    EXPECT_EQ(ysOf(*e.dataset(3)), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(static_cast<DataObject*>(e.dataset(3))->variable, 1.0);
    EXPECT_EQ(ysOf(*e.dataset(4)), (std::vector<double>{7, 7, 7}));
    EXPECT_STREQ(e.dataset(4)->name.text(), "avg");
}

} // namespace

#include "dataedit/ops/plotselected.h"

namespace {

TEST_F(ExperimentTools, ViewShowsOnlyTheDatasetsToCombine) {
    Str status;
    // An empty selection is refused with a status message and leaves every flag as it was.
    EXPECT_FALSE(plotSelected(e, bitsOf({}), nullptr, status));
    EXPECT_STREQ(status.text(), "No datasets have been selected.");
    EXPECT_TRUE(a1->flags & DF_SHOWN);
    // Bits 0 and 2 select A1 and B, so only A2 is hidden.
    ASSERT_TRUE(plotSelected(e, bitsOf({0, 2}), nullptr, status));
    EXPECT_TRUE(a1->flags & DF_SHOWN);
    EXPECT_FALSE(a2->flags & DF_SHOWN);
    EXPECT_TRUE(b->flags & DF_SHOWN);
}

} // namespace
