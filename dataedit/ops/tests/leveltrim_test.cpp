#include "dataedit/ops/leveltrim.h"

#include <gtest/gtest.h>

#include "dataedit/ops/tests/edittestsupport.h"
#include "dataedit/ops/undosession.h"

namespace {

struct CutCase {
    LevelTrimOp op;
    double xStart, xStop;
    unsigned gaps;
    std::vector<double> xs; // x after the operation (unchanged: 0..9)
    std::vector<double> ys;
};

// A 10-point dataset, x 0..9 and y = 10 + x, with y errors 0.1 * x that must follow their points.
TEST(LevelTrim, TrimAndExciseOnXZeroToNine) {
    const std::vector<double> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> allY{10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    const CutCase cases[] = {
        {LevelTrimOp::Trim, 2, 5, 0, {2, 3, 4, 5}, {12, 13, 14, 15}},
        {LevelTrimOp::Trim, 2, 5, CLOSE_X_GAP, {0, 1, 2, 3}, {12, 13, 14, 15}},
        {LevelTrimOp::Trim, 2, 5, CLOSE_Y_GAP, {2, 3, 4, 5}, {0, 1, 2, 3}},
        // A band between points: X Stop 5.5 keeps point 5, not 6.
        {LevelTrimOp::Trim, 2.2, 5.5, 0, {3, 4, 5}, {13, 14, 15}},
        {LevelTrimOp::Trim, 2, 12, 0, all, allY}, // beyond the last point: unchanged
        {LevelTrimOp::Excise, 2, 5, 0, {0, 1, 6, 7, 8, 9}, {10, 11, 16, 17, 18, 19}},
        {LevelTrimOp::Excise, 2, 5, CLOSE_X_GAP, {-2, -1, 1, 2, 3, 4}, {10, 11, 16, 17, 18, 19}},
        {LevelTrimOp::Excise, 2, 5, CLOSE_Y_GAP, {0, 1, 6, 7, 8, 9}, {-2, -1, 1, 2, 3, 4}},
        {LevelTrimOp::Excise, 2.2, 5.5, 0, {0, 1, 2, 6, 7, 8, 9}, {10, 11, 12, 16, 17, 18, 19}},
        {LevelTrimOp::Excise, -1, 20, 0, all, allY}, // would remove every point
        {LevelTrimOp::Excise, 4, 4, 0, all, allY},   // brackets one point only
    };
    for (const CutCase& c : cases) {
        Experiment e;
        DataObject* d = rampDataset("d", 10, 1.0, 10.0);
        d->yErrors = DoubleArray(10);
        for (int i = 0; i < 10; ++i) d->yErrors[i] = 0.1 * i;
        e.insert(d);
        UndoSession s(e, nullptr);
        Str status;
        const int n = levelTrimDatasets(s, {d}, c.op, c.xStart, c.xStop, c.gaps, status);
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.op) << " " << c.xStart << ".."
                                        << c.xStop << " gaps " << c.gaps);
        EXPECT_EQ(xsOf(*d), c.xs);
        EXPECT_EQ(ysOf(*d), c.ys);
        EXPECT_EQ(n, c.xs == all && c.ys == allY ? 0 : 1);
        EXPECT_EQ(s.isChanged(d), n == 1);
        // The error of each kept point is still its own: 0.1 * its original x.
        if (c.gaps == 0) {
            for (int i = 0; i < d->count(); ++i) EXPECT_DOUBLE_EQ(d->yError(i), 0.1 * d->x(i));
        }
    }
}

TEST(LevelTrim, UndoAfterTrimGivesTheTenPointsBack) {
    Experiment e;
    DataObject* d = rampDataset("d", 10);
    e.insert(d);
    UndoSession s(e, nullptr);
    Str status;
    ASSERT_EQ(levelTrimDatasets(s, {d}, LevelTrimOp::Trim, 2, 5, CLOSE_X_GAP, status), 1);
    EXPECT_EQ(xsOf(*d), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(s.undoPositions(bitsOf({0})), 1);
    EXPECT_EQ(d->count(), 10);
}

TEST(LevelTrim, LevelRemovesTheLineThroughTheBracketingPoints) {
    // y = 3 + 2x: levelled through its own points it becomes 0 everywhere.
    DataObject* line = rampDataset("line", 10, 2.0, 3.0);
    ASSERT_TRUE(levelDataset(*line, 2, 5, 0));
    for (double y : ysOf(*line)) EXPECT_NEAR(y, 0.0, 1e-12);
    delete line;

    // With X Stop between points the line goes through the points' own x (2 and 5), so
    // Y(x-start) and Y(x-stop) come out equal.
    DataObject* bent = rampDataset("bent", 10, 1.0, 0.0);
    for (int i = 0; i < 10; ++i) bent->yArray[i] = i * i;
    bent->updateRange();
    ASSERT_TRUE(levelDataset(*bent, 2, 5.5, 0));
    EXPECT_DOUBLE_EQ(bent->y(2), 0.0);
    EXPECT_DOUBLE_EQ(bent->y(5), 0.0);
    // With Close Y Gap only the slope goes: point 2 keeps its y.
    DataObject* kept = rampDataset("kept", 10, 2.0, 3.0);
    ASSERT_TRUE(levelDataset(*kept, 2, 5, CLOSE_Y_GAP));
    EXPECT_DOUBLE_EQ(kept->y(2), 7.0);
    EXPECT_DOUBLE_EQ(kept->y(9), 7.0);
    delete bent;
    delete kept;

    DataObject* flat = rampDataset("flat", 10, 0.0, 1.0);
    EXPECT_FALSE(levelDataset(*flat, 2, 5, 0));
    delete flat;
}

TEST(LevelTrim, EachDatasetIsCutAtItsOwnIndexesAndAnEmptySelectionIsRefused) {
    Experiment e;
    DataObject* a = rampDataset("a", 10);
    DataObject* b = rampDataset("b", 20);
    for (int i = 0; i < 20; ++i) b->xArray[i] = 0.5 * i;
    e.insert(a);
    e.insert(b);
    UndoSession s(e, nullptr);
    Str status;
    EXPECT_EQ(levelTrimDatasets(s, {}, LevelTrimOp::Trim, 2, 5, 0, status), 0);
    EXPECT_STREQ(status.text(), "No datasets have been selected!");
    EXPECT_EQ(levelTrimDatasets(s, {a, b}, LevelTrimOp::Trim, 2, 5, 0, status), 2);
    EXPECT_EQ(a->count(), 4);
    EXPECT_EQ(b->count(), 7);
    EXPECT_EQ(b->x(0), 2.0);
}

} // namespace
