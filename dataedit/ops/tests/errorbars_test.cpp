/*
 * Tests the error bar tools. They set a dataset's x or y errors from an expression or from an
 * equal-sized dataset, export errors into a new dataset, and switch error bar display flags. Each
 * test opens an UndoSession on the fixture's three datasets. The tests check which datasets the
 * session marks as changed, and that undo or cancel restores the datasets and the modified count.
 */
#include "dataedit/ops/errorbars.h"

#include <gtest/gtest.h>

#include "dataedit/ops/tests/edittestsupport.h"
#include "dataedit/ops/undosession.h"

namespace {

class ErrorBarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name has a directory and an extension, yet the status text and the exported name use
        // just "target".
        e.insert(target = makeDataset("dir/target.dat", {0, 1, 2}, {10, 40, 90}));
        e.insert(source = makeDataset("source", {0, 1, 2}, {0.5, 0.6, 0.7}));
        e.insert(shorter = makeDataset("shorter", {0, 1}, {1, 1}));
        e.modified = 0;
    }
    Experiment e;
    DataObject *target, *source, *shorter;
};

TEST_F(ErrorBarsTest, ErrorsFromExpressions) {
    UndoSession s(e, nullptr);
    ExpressionFailure failure;
    EXPECT_STREQ(errorStatusText(*target).text(), "target: no x errors;  no y errors; ");
    ASSERT_TRUE(errorsFromExpression(s, *target, "0.05*y", false, failure));
    EXPECT_DOUBLE_EQ(target->yError(0), 0.5);
    // The expression is evaluated per point: 0.05 * 90 = 4.5 for the last point.
    EXPECT_DOUBLE_EQ(target->yError(2), 4.5);
    EXPECT_STREQ(errorStatusText(*target).text(), "target: no x errors;  y errors assigned.");
    // The assignment form "err = ..." is accepted too. With true it fills x errors; point 1 gets
    // sqrt(40).
    ASSERT_TRUE(errorsFromExpression(s, *target, "err = sqrt(y)", true, failure));
    EXPECT_DOUBLE_EQ(target->xError(1), std::sqrt(40.0));
    EXPECT_TRUE(s.isChanged(target));
}

TEST_F(ErrorBarsTest, BadExpressionsChangeNothing) {
    UndoSession s(e, nullptr);
    ExpressionFailure failure;
    EXPECT_FALSE(errorsFromExpression(s, *target, "", false, failure));
    EXPECT_STREQ(failure.message.text(), "Please enter an expression.");
    // At x = 1 the expression divides by zero. The message starts with "Error:  " and names the
    // cause.
    EXPECT_FALSE(errorsFromExpression(s, *target, "1/(x - 1)", false, failure));
    EXPECT_EQ(std::string(failure.message.text()).rfind("Error:  ", 0), 0u);
    EXPECT_NE(std::string(failure.message.text()).find("divide by zero"), std::string::npos);
    // An unbalanced parenthesis fails in the parser, which leaves its output in
    // failure.parserOutput.
    EXPECT_FALSE(errorsFromExpression(s, *target, "2*(y", false, failure));
    EXPECT_FALSE(failure.parserOutput.empty());
    // None of the three failures set any errors or marked any change.
    EXPECT_TRUE(target->yErrors.empty());
    EXPECT_FALSE(s.anyChanged());
}

TEST_F(ErrorBarsTest, FromAnotherDatasetAndMoveThenUndoAll) {
    UndoSession s(e, nullptr);
    Str error;
    // Two points against three are refused before anything changes.
    EXPECT_FALSE(errorsFromDataset(s, *target, shorter, false, false, error));
    EXPECT_STREQ(error.text(), "Target and source datasets are not the same size.");
    // The last flag moves the errors: after copying the y values as errors, the source is removed.
    ASSERT_TRUE(errorsFromDataset(s, *target, source, false, true, error));
    EXPECT_DOUBLE_EQ(target->yError(1), 0.6);
    ASSERT_EQ(e.count(), 2); // moved: the source is gone
    EXPECT_TRUE(s.undo(true));
    ASSERT_EQ(e.count(), 3);
    EXPECT_STREQ(e.dataset(1)->name.text(), "source");
    EXPECT_TRUE(target->yErrors.empty());
    // Undo restores both the removed source at its old index and the modified count.
    EXPECT_EQ(e.modified, 0);
}

TEST_F(ErrorBarsTest, ErrorsIntoANewDatasetOnceAndCancelTakesItAway) {
    // Target gets y errors of 2 so there is something to export. modified is reset afterwards.
    target->yErrors = DoubleArray(3);
    target->yErrors.fill(2.0);
    e.modified = 0;
    UndoSession s(e, nullptr);
    EXPECT_TRUE(canExportErrors(s, *target, false));
    ASSERT_TRUE(errorsToDataset(s, *target, false, false));
    ASSERT_EQ(e.count(), 4);
    // The exported dataset is named "YErrors_" plus the display name. Its y are the errors, and
    // its x are the target's x.
    EXPECT_STREQ(e.dataset(3)->name.text(), "YErrors_target");
    EXPECT_EQ(ysOf(*e.dataset(3)), (std::vector<double>{2, 2, 2}));
    EXPECT_EQ(xsOf(*e.dataset(3)), (std::vector<double>{0, 1, 2}));
    EXPECT_FALSE(canExportErrors(s, *target, false)); // the name is taken now
    EXPECT_FALSE(errorsToDataset(s, *target, false, true));
    // Exporting x errors fails because target has none.
    EXPECT_FALSE(errorsToDataset(s, *target, true, false)); // no x errors
    e.modified = 1;
    EXPECT_TRUE(s.anyChanged());
    s.cancel();
    EXPECT_EQ(e.count(), 3);
    EXPECT_EQ(e.modified, 0);
}

TEST_F(ErrorBarsTest, ViewChangesSetsTheBarsOfTheKind) {
    UndoSession s(e, nullptr);
    target->flags = 0;
    showErrorBars(s, *target, false, true);
    EXPECT_EQ(target->flags, 0x180u);
    showErrorBars(s, *target, true, true);
    // The second call adds to the first's bits (0x180 | 0x600 = 0x780). The third removes exactly
    // the bits the first call set.
    EXPECT_EQ(target->flags, 0x780u);
    showErrorBars(s, *target, false, false);
    EXPECT_EQ(target->flags, 0x600u);
}

} // namespace
