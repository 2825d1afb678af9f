/*
 * Exercises the window list's lookups over three experiments built by the fixture: stepping from
 * one window index to the next with wrap-around, name checks that ignore case, and gathering the
 * other experiments or their datasets. The gathered collections borrow rather than own. The
 * fixture owns the experiments, while the ExperimentList only points at them in the same order.
 */
#include "shell/windowlistqueries.h"

#include <gtest/gtest.h>

#include "core/dcolbase.h"
#include "foundation/stringcol.h"
#include "shell/tests/shelltestsupport.h"

namespace {

class WindowListQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureShellStartup();
        // Exp0 gets two datasets, Exp1 none and Exp2 three, so the other datasets of Exp0 come
        // only from Exp2.
        const int datasets[] = {2, 0, 3};
        for (int i = 0; i < 3; ++i) {
            auto e = std::make_unique<Experiment>();
            e->name = ("/data/Exp" + std::to_string(i) + ".expm").c_str();
            for (int d = 0; d < datasets[i]; ++d)
                e->insert(makeDataset(("d" + std::to_string(i) + std::to_string(d)).c_str(), {0, 1},
                                      {1, 2}));
            owned.push_back(std::move(e));
            list.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<Experiment>> owned;
    ExperimentList list;
};

TEST_F(WindowListQueriesTest, NeighboursWrapAtBothEnds) {
    EXPECT_EQ(neighbourIndex(2, 3, +1), 0);
    EXPECT_EQ(neighbourIndex(0, 3, -1), 2);
    EXPECT_EQ(neighbourIndex(1, 3, +1), 2);
    EXPECT_EQ(neighbourIndex(0, 1, +1), 0);
    EXPECT_EQ(neighbourIndex(1, 3, 0), 1);
    // An index of -1, meaning no current window, stays -1 whatever the step.
    EXPECT_EQ(neighbourIndex(-1, 3, +1), -1);
}

TEST_F(WindowListQueriesTest, NamesAndOpenChecksIgnoreCase) {
    EXPECT_TRUE(isExperimentOpen(list, "/DATA/exp1.EXPM"));
    EXPECT_FALSE(isExperimentOpen(list, "/data/exp3.expm"));
    std::unique_ptr<Stringcol> all(otherExperimentNames(list, nullptr));
    ASSERT_EQ(all->count(), 3);
    std::unique_ptr<Stringcol> others(otherExperimentNames(list, list[1]));
    ASSERT_EQ(others->count(), 2);
    EXPECT_STREQ(others->textAt(1), "/data/Exp2.expm");

    EXPECT_TRUE(isNameInList(all.get(), "/data/EXP2.expm", false));
    // With true, the directory and extension are ignored, so exp0.kvx elsewhere matches Exp0.expm;
    // with false, the whole path must match.
    EXPECT_TRUE(isNameInList(all.get(), "/elsewhere/exp0.kvx", true));
    EXPECT_FALSE(isNameInList(all.get(), "/elsewhere/exp0.expm", false));
    EXPECT_FALSE(isNameInList(nullptr, "/data/Exp0.expm", false));
}

TEST_F(WindowListQueriesTest, OtherDatasetsComeFromTheOtherExperimentsInOrder) {
    std::unique_ptr<TempDatacol> view(otherDatasets(list, list[0]));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->count(), 3);
    EXPECT_EQ(view->at(0), list[2]->at(0));
    EXPECT_EQ(view->readOnly, 1);
    // The view borrows: deleting it leaves Exp2's three datasets in place.
    view.reset(); // the datasets stay with their experiment
    EXPECT_EQ(list[2]->count(), 3);

    std::unique_ptr<Collection> others(otherExperiments(list, list[1]));
    EXPECT_EQ(others->count(), 2);
    EXPECT_TRUE(others->flags() & Collection::NotOwner);
    EXPECT_EQ(otherDatasets({list[0]}, list[0]), nullptr);
}

} // namespace
