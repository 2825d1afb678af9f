#include <gtest/gtest.h>

#include <filesystem>

#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "experiment/ops/definition.h"

TEST(Definition, NameAndPathGiveTheFile) {
    const std::string start = "/data/old.expm";
    EXPECT_EQ(definedExperimentPath("new", "", start), "/data/new.expm");
    EXPECT_EQ(definedExperimentPath("/x/new.txt", "/other/", start), "/other/new.expm");
    // A path without its final "/" loses its last component.
    EXPECT_EQ(definedExperimentPath("n", "/d/sub", start), "/d/n.expm");
    EXPECT_EQ(definedExperimentPath("", "/d/", start), "");
    // A path typed relative, or none under a starting name without one, is taken from the
    // current directory: a name is recorded whole.
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(definedExperimentPath("n", "sub/", start), here + "/sub/n.expm");
    EXPECT_EQ(definedExperimentPath("n", "", "old.expm"), here + "/n.expm");
    EXPECT_EQ(nameInUseText("/d/a.expm"),
              "Experiment name /d/a.expm is in use.  Please select another name.");
    EXPECT_EQ(notesForStorage("one\r\ntwo\nthree"), "one two three");
}

TEST(Definition, DeletingModelsKeepsTheLast) {
    ensureCoreStartup();
    EqnCollection models;
    models.addModel(new Equation("b", "y = p1*x"), false);
    models.addModel(new Equation("c", "y = p1+x"), false);
    ASSERT_EQ(models.count(), 3);
    Collection deleted;
    EXPECT_TRUE(deleteWorkingModel(models, deleted, 2));
    EXPECT_EQ(models.currentIndex(), 1); // the last went: one up
    EXPECT_TRUE(deleteWorkingModel(models, deleted, 0));
    EXPECT_EQ(models.currentIndex(), 0);
    EXPECT_FALSE(deleteWorkingModel(models, deleted, 0));
    EXPECT_EQ(models.count(), 1);
    EXPECT_EQ(deleted.count(), 2);
}

TEST(Definition, LibraryModelOverwritesOrJoins) {
    ensureCoreStartup();
    EqnCollection models;
    const std::string defaultName = models.current()->name.text();
    Equation lib("lib", "y = k*x");
    bool exists = true;
    takeLibraryModel(models, lib, false, false, exists);
    EXPECT_FALSE(exists);
    EXPECT_EQ(models.count(), 2);
    EXPECT_STREQ(models.current()->name.text(), "lib");

    Equation other("other", "y = k+x");
    takeLibraryModel(models, other, true, false, exists); // replaces the current ("lib")
    EXPECT_EQ(models.count(), 2);
    EXPECT_STREQ(models.current()->name.text(), "other");
    int index = -1;
    EXPECT_FALSE(models.findByName("lib", index));

    takeLibraryModel(models, other, false, true, exists);
    EXPECT_TRUE(exists);
    EXPECT_EQ(models.count(), 2);
    EXPECT_TRUE(models.findByName(defaultName.c_str(), index));
}

TEST(Definition, ApplyRenamesAndSetsModelsOnEveryDataset) {
    Experiment e;
    e.insert(makeDataset("a", {1, 2}, {1, 2}));
    e.insert(makeDataset("b", {1, 2}, {1, 2}));
    EqnCollection models(e.datasetAt(0)->models);
    models.addModel(new Equation("extra", "y = q*x"), true);
    Collection deleted;
    applyDefinition(e, "/d/n.expm", "a\nb", "conc", models, deleted);
    EXPECT_STREQ(e.name.text(), "/d/n.expm");
    EXPECT_STREQ(e.description.text(), "a b");
    for (int i = 0; i < 2; ++i) EXPECT_STREQ(e.modelOf(i)->name.text(), "extra");
}
