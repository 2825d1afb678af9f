/*
 * Tests for reorganising experiments. SplitPlan gives each dataset a destination, where 0 stays
 * put and higher numbers are new experiments, and performSplit carries the plan out. mergeDatasets
 * and mergeCopy gather datasets into one experiment. sortCode, sortPresetOf and sortRequest turn a
 * sort choice into its stored code and back.
 */
#include <gtest/gtest.h>

#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "experiment/ops/mergeops.h"
#include "experiment/ops/sortchoice.h"
#include "experiment/ops/splitplan.h"

namespace {

// Collects each dataset's destination in dataset order.
std::vector<int> targets(const SplitPlan& p) {
    std::vector<int> out;
    for (int i = 0; i < p.datasetCount(); ++i) out.push_back(p.target(i));
    return out;
}

// Builds an experiment on the heap with identical two-point datasets; callers hold it in a
// unique_ptr.
Experiment* experimentOf(const char* name, std::initializer_list<const char*> datasets) {
    auto* e = new Experiment();
    e->name = name;
    for (const char* d : datasets) e->insert(makeDataset(d, {1, 2}, {3, 4}));
    return e;
}

} // namespace

// Dataset 0 cannot go below 0. Stepping dataset 2 up opens destination 1, named data1, where it
// sits alone, so a further step is refused. Dataset 1 can then climb to 2, which adds data2. Index
// 7 lies outside the three datasets and is refused.
TEST(SplitPlan, StepsUpOnlyFromASharedDestinationAndNamesNewOnes) {
    SplitPlan p(3, "data");
    EXPECT_FALSE(p.stepDown(0));
    EXPECT_TRUE(p.stepUp(2));
    EXPECT_EQ(p.names(), std::vector<std::string>{"data1"});
    EXPECT_FALSE(p.stepUp(2)); // alone in destination 1
    EXPECT_TRUE(p.stepUp(1));
    EXPECT_TRUE(p.stepUp(1));
    EXPECT_EQ(targets(p), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(p.names(), (std::vector<std::string>{"data1", "data2"}));
    EXPECT_FALSE(p.stepUp(7));
}

TEST(SplitPlan, EmptyingALowerDestinationKeepsNamesInStep) {
    SplitPlan p(4, "data");
    p.stepUp(1);
    p.stepUp(2);
    p.stepUp(2); // 0 1 2 0
    p.rename(2, "second");
    // The steps above leave targets 0 1 2 0. Stepping dataset 1 down empties destination 1, so
    // destination 2 becomes 1 and keeps its name "second".
    p.stepDown(1); // destination 1 empties: "second" moves down with its dataset
    EXPECT_EQ(targets(p), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(p.names(), std::vector<std::string>{"second"});
    p.stepDown(2);
    EXPECT_TRUE(p.names().empty());
    // Once every dataset is back at 0, no names remain and anyMoved reports false.
    EXPECT_FALSE(p.anyMoved());
}

TEST(SplitPlan, DuplicateNamesAreFoundFromTheEnd) {
    SplitPlan p(4, "d");
    p.stepUp(1);
    p.stepUp(2);
    p.stepUp(2);
    p.stepUp(3);
    p.stepUp(3);
    p.stepUp(3); // destinations 1, 2, 3
    EXPECT_EQ(p.duplicateName(), -1);
    p.rename(1, "x");
    p.rename(3, "x");
    // Destinations 1 and 3 are both named "x". The answer 2 is the index in names() of destination
    // 3, the later of the two.
    EXPECT_EQ(p.duplicateName(), 2);
}

// Runs once moving and once copying. The new experiment takes the source's directory and variable
// name and is marked modified. removed counts the datasets taken from the source: 1 when moving,
// none when copying. A copied dataset must be a new object.
TEST(SplitPlan, SplitMovesOrCopiesIntoNamedExperiments) {
    for (bool copy : {false, true}) {
        std::unique_ptr<Experiment> e(experimentOf("/d/data.expm", {"a", "b", "c"}));
        e->variableName = "conc";
        SplitPlan p(3, "data");
        p.stepUp(1);
        int removed = -1;
        auto made = performSplit(*e, p, copy, removed);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_STREQ(made[0]->name.text(), "/d/data1.expm");
        EXPECT_STREQ(made[0]->variableName.text(), "conc");
        EXPECT_TRUE(made[0]->modified);
        ASSERT_EQ(made[0]->count(), 1);
        EXPECT_STREQ(made[0]->dataset(0)->name.text(), "b");
        EXPECT_EQ(removed, copy ? 0 : 1);
        EXPECT_EQ(e->count(), copy ? 3 : 2);
        EXPECT_NE(made[0]->dataset(0), copy ? e->dataset(1) : nullptr);
    }
}

TEST(SplitPlan, NewNamesMustBePlainFileNames) {
    // An empty name or one that climbs out of its directory is refused with a message. An empty
    // directory gives the bare name with .expm.
    EXPECT_EQ(checkNewExperimentName(""), "A file name is required.");
    EXPECT_FALSE(checkNewExperimentName("../etc/x").empty());
    EXPECT_TRUE(checkNewExperimentName("data1").empty());
    EXPECT_EQ(splitTargetPath("", "x"), "x.expm");
}

TEST(Merge, CopiesLeaveSourcesAndMovesEmptyThem) {
    std::unique_ptr<Experiment> target(experimentOf("/d/t.expm", {"t"}));
    std::unique_ptr<Experiment> a(experimentOf("/d/a.expm", {"a1", "a2"}));
    std::unique_ptr<Experiment> b(experimentOf("/d/b.expm", {"b1"}));
    // A copying merge returns the number of datasets added, 3. The sources keep their datasets and
    // the target holds new objects.
    EXPECT_EQ(mergeDatasets(*target, {a.get(), b.get()}, false), 3);
    EXPECT_EQ(target->count(), 4);
    EXPECT_EQ(a->count(), 2);
    EXPECT_NE(target->dataset(1), a->dataset(0));

    // A moving merge empties the source and appends the very same dataset object at index 4.
    const XYBas* moved = b->dataset(0);
    EXPECT_EQ(mergeDatasets(*target, {b.get()}, true), 1);
    EXPECT_EQ(b->count(), 0);
    EXPECT_EQ(target->dataset(4), moved);
}

TEST(Merge, CopyIsNamedInTheSameDirectory) {
    std::unique_ptr<Experiment> e(experimentOf("/d/t.expm", {"t"}));
    e->readOnly = 1;
    // The copy's path keeps the experiment's directory and only the chosen base name, with .expm.
    // The copy is modified and not read-only even though the source was read-only.
    const std::string path = mergeCopyPath(e->name.text(), "/elsewhere/t0.txt");
    EXPECT_EQ(path, "/d/t0.expm");
    auto copy = mergeCopy(*e, path);
    EXPECT_STREQ(copy->name.text(), "/d/t0.expm");
    EXPECT_EQ(copy->count(), 1);
    EXPECT_TRUE(copy->modified);
    EXPECT_FALSE(copy->readOnly);
}

TEST(SortChoice, CodesPresetsAndRefusals) {
    // Parameter 2 gives 515 and its negative when descending; the variable sort descending gives
    // -2.
    EXPECT_EQ(sortCode(SortByParameter, 2, false), 515);
    EXPECT_EQ(sortCode(SortByParameter, 2, true), -515);
    EXPECT_EQ(sortCode(SortByVariable, 2, true), -2);

    // sortPresetOf reads a code back: -2 gives key index 1 descending, 0 gives key 0, and 515
    // gives parameter 2.
    const SortPreset preset = sortPresetOf(-2);
    EXPECT_EQ(preset.keyIndex, 1);
    EXPECT_TRUE(preset.descending);
    EXPECT_EQ(sortPresetOf(0).keyIndex, 0);
    EXPECT_EQ(sortPresetOf(515).parameter, 2);

    // In these cases a name sort answers SameAsBefore, a descending sort on parameter 2 answers
    // Sort with mode -3 and code -515, and parameter -1 or 0 answers NoParameter.
    SortRequest r = sortRequest(SortByName, -1, 0, false, 1);
    EXPECT_EQ(r.outcome, SortRequest::SameAsBefore);
    r = sortRequest(SortByParameter, 2, 3, true, 1);
    EXPECT_EQ(r.outcome, SortRequest::Sort);
    EXPECT_EQ(r.mode, -3);
    EXPECT_EQ(r.parameter, 2);
    EXPECT_EQ(r.code, -515);
    EXPECT_EQ(sortRequest(SortByParameter, -1, 3, false, 0).outcome, SortRequest::NoParameter);
    EXPECT_EQ(sortRequest(SortByParameter, 0, 0, false, 0).outcome, SortRequest::NoParameter);
}
