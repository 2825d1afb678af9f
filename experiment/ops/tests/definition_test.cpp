#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/dataobject.h"
#include "core/eqncollection.h"
#include "core/equation.h"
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

namespace {

// A dataset of n points at x = 0, step, 2 step, ...
DataObject* spanning(const char* name, int n, double step) {
    ensureCoreStartup();
    auto* d = new DataObject();
    d->name = name;
    DoubleArray xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
        xs[i] = i * step;
        ys[i] = i % 7;
    }
    d->xArray = xs;
    d->yArray = ys;
    d->updateRange();
    d->models.setOwner(d);
    return d;
}

} // namespace

// Every way the dialog gives the datasets a model they lack (a new model, one from the library
// added or written over the current one, a copy) reaches each dataset over its own x range, not
// over the first dataset's; a window narrowed by hand on the first dataset's model is copied as
// it stands.
TEST(Definition, AModelGivenToEveryDatasetCoversEachOnesOwnRange) {
    struct Route {
        const char* what;
        std::function<void(EqnCollection&)> add;
    };
    const Equation library("lib", "y = k*x + c");
    const std::vector<Route> routes = {
        {"new model",
         [](EqnCollection& m) {
             // The working list keeps a copy of the model the builder made.
             const Equation made("new", "y = q*x");
             m.selectModel(&made);
         }},
        {"library, added",
         [&](EqnCollection& m) {
             bool exists = false;
             takeLibraryModel(m, library, false, false, exists);
         }},
        {"library, over the current",
         [&](EqnCollection& m) {
             bool exists = false;
             takeLibraryModel(m, library, true, false, exists);
         }},
        {"copy",
         [](EqnCollection& m) {
             auto* copy = static_cast<Equation*>(m.current()->clone());
             copy->name.assign("copy");
             m.addModel(copy, true);
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        Experiment e;
        e.insert(spanning("a", 20, 1.0));    // x 0..19
        e.insert(spanning("b", 5000, 0.01)); // x 0..49.99
        e.insert(spanning("c", 1000, 0.1));  // x 0..99.9
        EqnCollection models(e.datasetAt(0)->models);
        route.add(models);
        const std::string name = models.current()->name.text();
        Collection deleted;
        applyDefinition(e, "/d/n.expm", "", "", models, deleted);
        for (int i = 0; i < e.count(); ++i) {
            const DataObject* d = e.datasetAt(i);
            const Equation* m = e.modelOf(i);
            SCOPED_TRACE(d->name.text());
            EXPECT_EQ(m->name.text(), name);
            // The window nobody narrowed, showing each dataset's own ends.
            float from = -1.0f, to = -1.0f;
            m->shownWindow(from, to);
            EXPECT_EQ(from, 0.0f);
            EXPECT_EQ(to, static_cast<float>(d->x(d->count() - 1)));
            EXPECT_EQ(m->windowCount(), d->count());
        }
    }

    // Narrowed by hand on the first dataset: every dataset gets that window.
    Experiment e;
    e.insert(spanning("a", 20, 1.0));
    e.insert(spanning("b", 1000, 0.1));
    e.datasetAt(0)->currentModel()->xFrom = 2.0f;
    e.datasetAt(0)->currentModel()->xTo = 10.0f;
    EqnCollection models(e.datasetAt(0)->models);
    auto* copy = static_cast<Equation*>(models.current()->clone());
    copy->name.assign("narrow");
    models.addModel(copy, true);
    Collection deleted;
    applyDefinition(e, "/d/n.expm", "", "", models, deleted);
    for (int i = 0; i < e.count(); ++i) {
        EXPECT_STREQ(e.modelOf(i)->name.text(), "narrow");
        EXPECT_EQ(e.modelOf(i)->xFrom, 2.0f);
        EXPECT_EQ(e.modelOf(i)->xTo, 10.0f);
    }
    // The second dataset's own model keeps its whole range: OK does not touch it.
    int index = -1;
    const Equation* own =
        e.datasetAt(1)->models.findByName(EqnCollection::defaultModel().name.text(), index);
    ASSERT_TRUE(own);
    float from = -1.0f, to = -1.0f;
    own->shownWindow(from, to);
    EXPECT_EQ(to, static_cast<float>(e.datasetAt(1)->x(999)));
}
