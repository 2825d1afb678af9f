/*
 * Tests of EqnCollection: its built-in default model, the model library read from beside a program
 * path, lookup and selection, merging and averaging with other collections, how a model's x window
 * carries over to a new dataset, removal, and reading stored and old-format records. The default
 * model and library path are shared by every collection and set by loadDefaultModel, so the tests
 * that load a library finish by loading a path with no library, which puts the built-in Linear
 * Regression back for later tests. Each test first runs ensureCoreStartup through the fixture.
 */
#include "core/eqncollection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "core/coreui.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "core/tests/recordbytes.h"
#include "foundation/basearray.h"
#include "foundation/objstream.h"

namespace {

class EqnCollectionTest : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreStartup(); }
};

// Builds a model whose parameters are named p0, p1, … in the order of the values; an empty list
// gives a model with no parameters. The caller owns it until a collection takes it.
Equation* modelWith(const char* name, const char* text, std::initializer_list<double> values) {
    auto* m = new Equation(name, text);
    int i = 0;
    for (double v : values) {
        std::string pname = "p" + std::to_string(i++);
        m->insert(new EqnParam(pname.c_str(), v));
    }
    return m;
}

// Marks a model partially fitted (iterations done, relative change below 1).
void markFitted(Equation& m) {
    // averageModels pools only models marked like this; a model with iterations but no small
    // relative change, as "Only here" below, is left out.
    m.iterations = 5;
    m.relativeChange = 1e-6;
}

} // namespace

// A fresh collection holds exactly one model, the built-in line, current at index 0, whose first
// parameter starts from the rule "slope0".
TEST_F(EqnCollectionTest, NewCollectionHoldsTheDefaultModel) {
    EqnCollection models;
    ASSERT_EQ(models.count(), 1);
    EXPECT_EQ(models.currentIndex(), 0);
    EXPECT_STREQ(models.current()->name.text(), "Linear Regression");
    EXPECT_STREQ(models.current()->text.text(), "m*x + b");
    ASSERT_EQ(models.current()->paramCount(), 2);
    EXPECT_STREQ(models.current()->param(0)->rule.text(), "slope0");
}

TEST_F(EqnCollectionTest, DefaultModelIsTheFirstModelOfTheLibraryBesideTheProgram) {
    ScratchDir dir("eqnlib");
    // The library is the program path with ".eqns" appended, in the same directory, as libraryPath
    // confirms below.
    writeWholeFile(dir.file("kalvor.eqns"), "; library\n"
                                            "name:    Zeta Decay\n"
                                            "equation:    A*exp(-k*x)\n"
                                            "ini:    A = 2\n"
                                            "END\n"
                                            "name:    Alpha Line\n"
                                            "equation:    a*x\n"
                                            "END\n");
    // A library read, or none at all, is nothing to tell the user.
    EXPECT_STREQ(EqnCollection::loadDefaultModel(dir.file("kalvor").c_str()).text(), "");
    // The default model is the first model in file order, while the loaded library lists models in
    // name order, so Alpha Line comes first there.
    EXPECT_STREQ(EqnCollection::defaultModel().name.text(), "Zeta Decay");
    EXPECT_EQ(EqnCollection::libraryPath().text(), dir.file("kalvor.eqns"));

    // With no path the library is read from the path recorded by loadDefaultModel.
    std::unique_ptr<EqnCollection> library(EqnCollection::loadLibrary(nullptr));
    ASSERT_EQ(library->count(), 2);
    EXPECT_STREQ(library->current()->name.text(), "Alpha Line"); // first in name order
    // Lookup by equation text; a text no library model has gives an empty name.
    EXPECT_STREQ(EqnCollection::libraryNameOf("a*x").text(), "Alpha Line");
    EXPECT_STREQ(EqnCollection::libraryNameOf("q*x").text(), "");

    // A library without models gives the default model.
    writeWholeFile(dir.file("kalvor.eqns"), "; nothing here\n");
    std::unique_ptr<EqnCollection> empty(EqnCollection::loadLibrary(nullptr));
    ASSERT_EQ(empty->count(), 1);
    EXPECT_STREQ(empty->current()->name.text(), "Zeta Decay");

    // A directory with no library puts the built-in model back as the default, which also restores
    // the shared state for other tests.
    EXPECT_STREQ(EqnCollection::loadDefaultModel("/nonexistent-kalvor-dir/kalvor").text(), "");
    EXPECT_STREQ(EqnCollection::defaultModel().name.text(), "Linear Regression");
}

TEST_F(EqnCollectionTest, WithoutAPathTheRunningProgramIsTheProgram) {
    const Str program = runningProgramPath();
    ASSERT_FALSE(program.isEmpty());
    // A null path falls back to the running program's own path.
    EqnCollection::loadDefaultModel(nullptr);
    EXPECT_STREQ(EqnCollection::libraryPath().text(), (program.directory() + "kalvor.eqns").text());
    // No library beside the test program: the built-in model.
    EXPECT_STREQ(EqnCollection::defaultModel().text.text(), "m*x + b");
    EqnCollection::loadDefaultModel("/nonexistent-kalvor-dir/kalvor");
}

TEST_F(EqnCollectionTest, FindAndSelect) {
    EqnCollection models(modelWith("Exponential Loss", "F0 + Vi*(1-exp(-k*x))/k", {}), nullptr);
    models.addClone(*std::unique_ptr<Equation>(builtinLinearModel()));
    // Seeded with 7 to show which lookups write the index: a hit writes the position, a null name
    // leaves it, a failed text search writes -1.
    int index = 7;
    Equation* found = models.findByName("Linear Regression", index);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(models.findByName(nullptr, index), nullptr);
    EXPECT_EQ(index, 1); // untouched
    EXPECT_EQ(models.findByText("nothing", index), nullptr);
    EXPECT_EQ(index, -1);

    // Only a text no model has: a new model with it becomes current.
    int current = models.selectOrAdd(nullptr, "a*x^2");
    EXPECT_EQ(models.count(), 3);
    EXPECT_STREQ(models.current()->text.text(), "a*x^2");
    EXPECT_EQ(current, models.currentIndex());

    // A model of the same name and text is refused and stays the caller's.
    std::unique_ptr<Equation> twin(builtinLinearModel());
    // The refused model stays owned by the caller, so the unique_ptr still deletes it.
    EXPECT_FALSE(models.addModel(twin.get(), false));
    EXPECT_EQ(models.count(), 3);
}

TEST_F(EqnCollectionTest, MergeCopiesValuesOrAddsClones) {
    EqnCollection here(modelWith("M", "a*x", {1.0}), nullptr);
    EqnCollection other(modelWith("M", "a*x", {5.0}), nullptr);
    // Same name and text with update on: the other's values are copied in and no model is added. A
    // model of a new name is cloned in, counted as 1, and becomes current.
    EXPECT_EQ(here.merge(other, false, true), 0);
    EXPECT_EQ(here.current()->param(0)->value, 5.0);

    EqnCollection third(modelWith("N", "b*x", {2.0}), nullptr);
    EXPECT_EQ(here.merge(third, false, false), 1);
    EXPECT_STREQ(here.current()->name.text(), "N");
}

// A model handed from one dataset to another (a clone inserted, a merge with or without update,
// a dataset joining an experiment) covers the new dataset's whole x range when it covered the
// whole range of its own; a window narrowed by hand goes along unchanged.
TEST_F(EqnCollectionTest, AModelHandedOnCoversTheNewDatasetUnlessNarrowed) {
    std::unique_ptr<DataObject> shortData(makeDataset("s", {0, 1, 2, 3}, {1, 2, 3, 4}));
    std::unique_ptr<DataObject> longData(makeDataset("l", {0, 2, 4, 6, 8, 10}, {1, 1, 1, 1, 1, 1}));
    struct Case {
        const char* what;
        float from, to;         // the window on the short dataset; 0, 0: its default
        float wantFrom, wantTo; // on the long dataset
    };
    // The short dataset spans x 0..3 and the long one 0..10. A default window (0, 0) widens to the
    // long dataset's whole range; any window with a set end, even starting at 0, goes along
    // unchanged.
    for (const Case& c : {Case{"default window", 0, 0, 0, 10}, Case{"narrowed", 1, 2, 1, 2},
                          Case{"narrowed at its start only", 0, 2, 0, 2}}) {
        SCOPED_TRACE(c.what);
        EqnCollection source(modelWith("M", "a*x", {1.0}), shortData.get());
        source.current()->xFrom = c.from;
        source.current()->xTo = c.to;
        float shownFrom = 0.0f, shownTo = 0.0f;
        source.current()->shownWindow(shownFrom, shownTo);
        // A to of 0 is shown as the dataset's last x, 3.
        ASSERT_EQ(shownTo, c.to == 0 ? 3.0f : c.to);

        EqnCollection cloned(modelWith("other", "b*x", {1.0}), longData.get());
        ASSERT_TRUE(cloned.addClone(*source.current()));
        EqnCollection merged(modelWith("other", "b*x", {1.0}), longData.get());
        EXPECT_EQ(merged.merge(source, true, false), 1);
        // This collection already has M with the same text, so the update merge copies into it and
        // adds nothing.
        EqnCollection updated(modelWith("M", "a*x", {7.0}), longData.get());
        EXPECT_EQ(updated.merge(source, true, true), 0);
        for (EqnCollection* models : {&cloned, &merged, &updated}) {
            int index = -1;
            const Equation* m = models->findByName("M", index);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->dataset, longData.get());
            float from = -1.0f, to = -1.0f;
            m->shownWindow(from, to);
            EXPECT_EQ(from, c.wantFrom);
            EXPECT_EQ(to, c.wantTo);
        }
    }

    // A dataset joining an experiment takes the first dataset's current model over its own range.
    Experiment e;
    e.insert(makeDataset("s", {0, 1, 2, 3}, {1, 2, 3, 4}));
    // The unique_ptr deletes its model at the end of this statement, so the dataset works from its
    // own copy afterwards.
    e.datasetAt(0)->models.selectModel(std::unique_ptr<Equation>(modelWith("M", "a*x", {1})).get());
    e.insert(makeDataset("l", {0, 2, 4, 6, 8, 10}, {1, 1, 1, 1, 1, 1}));
    ASSERT_STREQ(e.modelOf(1)->name.text(), "M");
    float from = -1.0f, to = -1.0f;
    e.modelOf(1)->shownWindow(from, to);
    EXPECT_EQ(to, 10.0f);
    // The carried model's window covers all 6 points of the new dataset.
    EXPECT_EQ(e.modelOf(1)->windowCount(), 6);
}

TEST_F(EqnCollectionTest, RemoveModelKeepsTheCurrentOneAndNeverEmpties) {
    EqnCollection one(modelWith("A", "a*x", {}), nullptr);
    // Removing the only model is refused, so a collection never empties.
    EXPECT_FALSE(one.removeModel(*one.current()));

    EqnCollection abc(modelWith("A", "a*x", {}), nullptr);
    abc.addClone(Equation("B", "b*x"));
    abc.addClone(Equation("C", "c*x"));
    // With C current at 2, removing B before it shifts the current index to 1, so it still names
    // C.
    abc.setCurrentIndex(2);
    EXPECT_TRUE(abc.removeModel(Equation("B", "b*x")));
    EXPECT_EQ(abc.currentIndex(), 1);
    EXPECT_STREQ(abc.current()->name.text(), "C");
}

TEST_F(EqnCollectionTest, AverageModelsPoolsPartiallyFittedModels) {
    EqnCollection here(modelWith("M", "a*x + b", {1.0, 10.0}), nullptr);
    markFitted(*here.current());
    here.addClone(Equation("Only here", "q*x"));
    int at = -1;
    here.findByName("Only here", at)->iterations = 3;

    Collection others;
    auto* second = new EqnCollection(modelWith("M", "a*x + b", {2.0, 20.0}), nullptr);
    auto* third = new EqnCollection(modelWith("M", "a*x + b", {3.0, 30.0}), nullptr);
    markFitted(*second->current());
    markFitted(*third->current());
    others.insert(second);
    others.insert(third);
    // An entry that is not a model collection is skipped while pooling.
    others.insert(new Str("not a model collection"));

    EXPECT_EQ(here.averageModels(others), 1);
    int index = -1;
    const Equation& m = *here.find("M", "a*x + b", index);
    EXPECT_DOUBLE_EQ(m.param(0)->value, 2.0);
    // Values 1, 2, 3 have mean 2 and squared deviations 1 + 0 + 1 = 2; divided by 2 that is 1. For
    // 10, 20, 30 the same gives 10.
    EXPECT_DOUBLE_EQ(m.param(0)->sd, 1.0); // sample standard deviation, divisor 2
    EXPECT_DOUBLE_EQ(m.param(1)->value, 20.0);
    EXPECT_DOUBLE_EQ(m.param(1)->sd, 10.0);
    EXPECT_EQ(m.param(0)->cl, 0.0);
}

TEST_F(EqnCollectionTest, AverageModelsStoresNoErrorCodeAsSpread) {
    // Three equal values whose variance rounds below zero.
    ASSERT_EQ(stdDevFromSums(0.1 * 0.1 + 0.1 * 0.1 + 0.1 * 0.1, 0.1 + 0.1 + 0.1, 3), -2.0);
    EqnCollection here(modelWith("M", "a*x", {0.1}), nullptr);
    markFitted(*here.current());
    Collection others;
    for (int i = 0; i < 2; ++i) {
        auto* more = new EqnCollection(modelWith("M", "a*x", {0.1}), nullptr);
        markFitted(*more->current());
        others.insert(more);
    }
    EXPECT_EQ(here.averageModels(others), 1);
    EXPECT_EQ(here.current()->param(0)->sd, 0.0);
}

// The spread of parameter values far above it is kept: equal values at a high level have none, and
// a spread of 1e-9 of the level keeps its digits.
TEST_F(EqnCollectionTest, AverageModelsKeepsTheSpreadOfValuesFarAboveIt) {
    // b differs by 1e-4 per model on a level of 1e5: deviations -1e-4, 0, 1e-4 give 2e-8, divided
    // by 2 and rooted a spread of 1e-4.
    const double spread = 1e-4;
    EqnCollection here(modelWith("M", "a*x + b", {12345.678, 100000.7}), nullptr);
    markFitted(*here.current());
    Collection others;
    for (int i = 1; i < 3; ++i) {
        auto* more = new EqnCollection(
            modelWith("M", "a*x + b", {12345.678, 100000.7 + i * spread}), nullptr);
        markFitted(*more->current());
        others.insert(more);
    }
    EXPECT_EQ(here.averageModels(others), 1);
    EXPECT_EQ(here.current()->param(0)->sd, 0.0);
    const double b[] = {100000.7, 100000.7 + spread, 100000.7 + 2 * spread};
    const double mean = (b[0] + b[1] + b[2]) / 3;
    double sq = 0;
    for (double v : b) sq += (v - mean) * (v - mean);
    // The expected spread is computed from deviations about the mean and must match to 9
    // significant digits.
    EXPECT_NEAR(here.current()->param(1)->sd, std::sqrt(sq / 2), 1e-9 * std::sqrt(sq / 2));
}

TEST_F(EqnCollectionTest, StoredRecordRoundTripsAndABadCurrentIndexIsMended) {
    EqnCollection models(modelWith("A", "a*x", {1.5}), nullptr);
    models.addClone(Equation("B", "b*x"));
    models.setCurrentIndex(1);
    ObjMStream out;
    out.version = 10;
    models.write(out);
    const std::string bytes = out.bytes();

    EqnCollection back;
    ObjMStream in(bytes);
    in.version = 10;
    back.read(in);
    ASSERT_EQ(in.status, 0);
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back.currentIndex(), 1);
    ObjMStream again;
    back.write(again);
    // Writing the read collection again must reproduce the stored bytes exactly.
    EXPECT_EQ(again.bytes(), bytes);

    for (int32_t stored : {7, -3}) {
        std::string damaged = bytes;
        // The last four bytes hold the current index; 7 and -3 are both outside the two models,
        // and reading must still succeed with an index inside the collection.
        std::memcpy(&damaged[damaged.size() - 4], &stored, 4);
        EqnCollection repaired;
        ObjMStream s(damaged);
        repaired.read(s);
        EXPECT_EQ(s.status, 0);
        EXPECT_GE(repaired.currentIndex(), 0);
        EXPECT_LT(repaired.currentIndex(), repaired.count());
        EXPECT_NE(repaired.current(), nullptr);
    }

    // A record without models still gives a collection that can answer its current model.
    EqnCollection none;
    // A hand-built record with no models; reading it leaves one model, current at 0.
    ObjMStream s(RecordBytes().i32(0).i32(3).i32(3).u16(0).i32(-1).bytes());
    none.read(s);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(none.count(), 1);
    EXPECT_EQ(none.currentIndex(), 0);

    // Sharing flags in a damaged record do not make copies share the models.
    std::string sharing = bytes;
    const uint16_t flags = Collection::CopiesShare | Collection::NotOwner | Collection::EqualKeys;
    // Offset 12 is the 16-bit flags field that follows three 32-bit fields, as in the hand-built
    // records; the flags read from it must not make the copy share models or allow equal keys.
    std::memcpy(&sharing[12], &flags, 2);
    ObjMStream shared(sharing);
    shared.version = 10;
    EqnCollection owner;
    owner.read(shared);
    ASSERT_EQ(shared.status, 0);
    EqnCollection copy(owner);
    EXPECT_NE(copy.model(0), owner.model(0));
    std::unique_ptr<Equation> twin(static_cast<Equation*>(owner.model(0)->clone()));
    // Refused, so the count stays 2 and twin is still deleted by its unique_ptr.
    owner.insert(twin.get()); // refused: equal keys are not allowed here
    EXPECT_EQ(owner.count(), 2);

    // A string where a model belongs is refused.
    ObjMStream wrong(RecordBytes().i32(1).i32(3).i32(3).u16(0).i32(21).str("x", 4).i32(0).bytes());
    EqnCollection refused;
    refused.read(wrong);
    EXPECT_NE(wrong.status, 0);
}

TEST_F(EqnCollectionTest, AnInvalidCurrentIndexEndsTheProgramAfterTheErrorBox) {
    // Asking for the current model at an index past the only model shows the error box and ends
    // the process with code 255; EXPECT_EXIT runs it in a child process.
    EXPECT_EXIT(
        {
            EqnCollection models;
            models.setCurrentIndex(4);
            models.current();
        },
        ::testing::ExitedWithCode(255), "");
}

namespace {

// An old model record (tag 1022) without parameters.
RecordBytes& oldModel(RecordBytes& r, const std::string& name, const std::string& text) {
    // A legacy model record with the given name and text and fixed values for its other fields.
    return r.u16(1022)
        .byte(0)
        .oldText(name)
        .oldText(text)
        .f32(0)
        .f32(0)
        .u16(0)
        .f32(0)
        .f32(1)
        .byte(0)
        .i16(0)
        .i16(3)
        .i16(0);
}

} // namespace

TEST_F(EqnCollectionTest, ReadOldFixesKnownModelsAndClampsTheCurrentIndex) {
    RecordBytes r;
    r.u16(1020).i16(5).u16(3).u16(3).u16(3);
    oldModel(r, "not defined", "");
    oldModel(r, "Slow Inhibition", "old text");
    oldModel(r, "Other", "c*x");
    // A model named "not defined" is dropped on reading, and the current index is clamped to the
    // last model held, 2.
    EqnCollection models; // holds the default model, current 0
    ObjMStream s(r.bytes());
    EXPECT_TRUE(models.readOld(s));
    ASSERT_EQ(models.count(), 3);
    EXPECT_EQ(models.currentIndex(), 2);
    int index = -1;
    const Equation* fixed = models.findByName("Slow Inhibition", index);
    ASSERT_NE(fixed, nullptr);
    // Slow Inhibition's stored text is replaced with the known equation, whatever the record held.
    EXPECT_STREQ(fixed->text.text(), "F0 + Vf*x + (Vi-Vf)*(1-exp(-k*x))/k");
    EXPECT_EQ(models.findByName("not defined", index), nullptr);

    // A header tag other than 1020 is refused with status -2.
    ObjMStream wrongTag(RecordBytes().u16(1021).bytes());
    EqnCollection other;
    EXPECT_FALSE(other.readOld(wrongTag));
    EXPECT_EQ(wrongTag.status, -2);
}
