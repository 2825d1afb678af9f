/*
 * These tests check UndoSession against an experiment of three datasets, A1, A2 and B, whose y
 * runs 0,1,2,3,4, then 0,2,4,6,8, then 0,3,6,9,12. Each test opens a session first, then changes
 * datasets directly or through the session's markChanged, removeDataset and appendDataset. It then
 * calls undoPositions, undo, cancel, resync or finish and checks which dataset objects sit at
 * which positions, their values and the experiment's modified mark. With a CountingLock, a test
 * checks that at least one hold was requested and that holds end balanced.
 */
#include "dataedit/ops/undosession.h"

#include <gtest/gtest.h>

#include "dataedit/ops/datasetlock.h"
#include "dataedit/ops/tests/edittestsupport.h"

namespace {

// Counts the lock's holds, and checks they nest and end.
class CountingLock : public DatasetLock {
public:
    // Requests only ever grow, so a depth back at 0 still shows whether the lock was taken at all.
    void lock() override {
        ++depth;
        ++requests;
    }
    void unlock() override { --depth; }
    int depth = 0;
    int requests = 0;
};

class UndoSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        e.insert(rampDataset("A1", 5));
        e.insert(rampDataset("A2", 5, 2.0));
        e.insert(rampDataset("B", 5, 3.0));
        // The mark is cleared after the inserts, so each test starts from an unmarked experiment
        // unless it sets one.
        e.modified = 0;
    }
    Experiment e;
    CountingLock lock;
};

TEST_F(UndoSessionTest, UndoWritesTheCopyBackIntoTheSameDatasetObject) {
    // The session is made before any change, so the values undo writes back are the ones present
    // here: name A2 and y 0,2,4,6,8.
    UndoSession s(e, &lock);
    XYBas* a2 = e.dataset(1);
    a2->yArray[0] = 99.0;
    a2->name = "renamed";
    ASSERT_TRUE(s.markChanged(a2));
    e.modified = 1;

    // Only position 1 is selected and marked, so one dataset is restored and the count is 1.
    EXPECT_EQ(s.undoPositions(bitsOf({1})), 1);
    EXPECT_EQ(e.dataset(1), a2); // no window is left with a freed dataset
    EXPECT_STREQ(a2->name.text(), "A2");
    EXPECT_EQ(ysOf(*a2), (std::vector<double>{0, 2, 4, 6, 8}));
    EXPECT_FALSE(s.isChanged(a2));
    EXPECT_EQ(lock.depth, 0);
    EXPECT_GT(lock.requests, 0);
}

TEST_F(UndoSessionTest, UndoOfUnmarkedPositionsChangesNothing) {
    UndoSession s(e, nullptr);
    e.dataset(0)->yArray[0] = 7.0; // changed by another window, not by this tool
    // Position 0 changed without markChanged, so none of the three selected positions is restored
    // and 7.0 stands.
    EXPECT_EQ(s.undoPositions(bitsOf({0, 1, 2})), 0);
    EXPECT_EQ(e.dataset(0)->y(0), 7.0);
}

TEST_F(UndoSessionTest, CancelBringsRemovedDatasetsBackInPlaceAndTakesAddedOnesAway) {
    // [A1, A2, B]: A2 removed, a new dataset appended, A1 changed.
    XYBas* a1 = e.dataset(0);
    XYBas* b = e.dataset(2);
    UndoSession s(e, &lock);
    std::vector<XYBas*> released;
    // The hook runs once for each dataset the cancel lets go. The test expects two, the second
    // being the appended one, both while the lock is still held.
    s.setReleaseHook([&](XYBas* d) {
        EXPECT_GT(lock.depth, 0); // still held when the plot lets go of it
        released.push_back(d);
    });
    a1->yArray[1] = 50.0;
    s.markChanged(a1);
    s.removeDataset(e.dataset(1));
    auto* added = rampDataset("new", 3);
    s.appendDataset(added);
    e.modified = 1;
    ASSERT_EQ(e.count(), 3);
    EXPECT_TRUE(s.anyChanged());

    // Cancel puts A2 back at position 1, drops the appended dataset, restores A1's y and returns
    // the mark to 0, its value when the session opened.
    EXPECT_TRUE(s.cancel());
    ASSERT_EQ(e.count(), 3);
    EXPECT_EQ(e.dataset(0), a1);
    EXPECT_STREQ(e.dataset(1)->name.text(), "A2");
    EXPECT_EQ(e.dataset(2), b); // B is neither lost nor overwritten
    EXPECT_EQ(ysOf(*a1), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ysOf(*b), (std::vector<double>{0, 3, 6, 9, 12}));
    EXPECT_EQ(e.modified, 0);
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[1], added);
    EXPECT_FALSE(s.anyChanged());
    EXPECT_EQ(lock.depth, 0);
}

TEST_F(UndoSessionTest, RemovedFirstDatasetComesBackAtTheFront) {
    UndoSession s(e, nullptr);
    // Each removal takes whatever is at position 0 now, A1 and then A2. Undo must put both back
    // ahead of B in their old order.
    s.removeDataset(e.dataset(0));
    s.removeDataset(e.dataset(0));
    ASSERT_EQ(e.count(), 1);
    s.undo(false);
    ASSERT_EQ(e.count(), 3);
    EXPECT_STREQ(e.dataset(0)->name.text(), "A1");
    EXPECT_STREQ(e.dataset(1)->name.text(), "A2");
    EXPECT_STREQ(e.dataset(2)->name.text(), "B");
}

TEST_F(UndoSessionTest, UndoEverythingRestoresUnmarkedDatasetsAndTheMark) {
    // The session records a mark of 1 here. undo(true) restores both that mark and B's y, although
    // B was never marked.
    e.modified = 1;
    UndoSession s(e, nullptr);
    e.dataset(2)->yArray[0] = -1.0;
    e.modified = 0;
    EXPECT_TRUE(s.undo(true));
    EXPECT_EQ(e.dataset(2)->y(0), 0.0);
    EXPECT_EQ(e.modified, 1);
}

TEST_F(UndoSessionTest, AnotherToolsRemovalStandsAndItsDatasetLosesItsMark) {
    UndoSession s(e, nullptr);
    XYBas* a2 = e.dataset(1);
    s.markChanged(a2);
    // The dataset is freed outside the session. After resync its mark is gone and undo leaves the
    // count at 2.
    e.atFree(1); // another tool deleted it
    s.resync();
    EXPECT_FALSE(s.changedMarks().any());
    s.undo(false);
    EXPECT_EQ(e.count(), 2);
}

// Another tool frees a changed dataset and makes a new one at the same address: the new one stands
// for nothing, and undo leaves it as that tool made it.
TEST_F(UndoSessionTest, ADatasetMadeWhereAFreedOneWasIsNotTakenForIt) {
    UndoSession s(e, nullptr);
    auto* a2 = static_cast<DataObject*>(e.dataset(1));
    s.markChanged(a2);
    e.atRemove(1);
    // The new dataset has a2's address but was never in the session. After resync it has no
    // opening position (-1), and undo leaves its two points.
    DataObject* made = remakeAtSameAddress(a2);
    made->yArray = DoubleArray(2);
    e.atInsert(1, made);
    ASSERT_EQ(static_cast<XYBas*>(made), e.dataset(1));
    s.resync();
    EXPECT_FALSE(s.isChanged(made));
    EXPECT_EQ(s.openingPosition(made), -1);
    EXPECT_FALSE(s.changedMarks().any());
    EXPECT_FALSE(s.undo(false));
    EXPECT_EQ(made->count(), 2);
}

TEST_F(UndoSessionTest, OkResetsOnlyTheModelsOfMarkedDatasets) {
    for (int i = 0; i < e.count(); ++i)
        static_cast<DataObject*>(e.dataset(i))->models.setFitted(true, true);
    UndoSession s(e, nullptr);
    // With no marks, finish reports nothing done. After B is marked, only B's models lose their
    // fitted state.
    EXPECT_FALSE(s.finish(true));
    s.markChanged(e.dataset(2));
    EXPECT_TRUE(s.finish(true));
    EXPECT_TRUE(static_cast<DataObject*>(e.dataset(0))->models.isFitted(true));
    EXPECT_FALSE(static_cast<DataObject*>(e.dataset(2))->models.isFitted(true));
}

TEST_F(UndoSessionTest, RestoredModelsAreBoundToTheRestoredDataset) {
    auto* d = static_cast<DataObject*>(e.dataset(0));
    // The window 1 to 3 is recorded when the session opens. Undo brings it back and binds the
    // restored model to d itself.
    d->currentModel()->xFrom = 1.0f;
    d->currentModel()->xTo = 3.0f;
    UndoSession s(e, nullptr);
    d->currentModel()->xFrom = 0.0f;
    s.markChanged(d);
    s.undo(false);
    EXPECT_EQ(d->currentModel()->dataset, d);
    EXPECT_EQ(d->currentModel()->xFrom, 1.0f);
    EXPECT_EQ(d->currentModel()->xTo, 3.0f);
}

} // namespace
