#include "experiment/fit/fitlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "core/tests/nistproblem.h"
#include "core/tests/nistuserpath.h"
#include "experiment/fit/fitdialogtext.h"
#include "experiment/fit/fitnlr.h"
#include "experiment/fit/nlrobj.h"
#include "experiment/fit/tests/fittestsupport.h"

namespace {

using fittest::addDataset;

// The dialog's dataset list: a selection the test sets, and the last one it was told to show.
class FakeSelection : public FitList::Selection {
public:
    Bitlist shown{8};
    Bitlist chosen{8};
    void read(Bitlist& into) override { into = chosen; }
    void select(const Bitlist& flagged) override { shown = flagged; }
};

// Three datasets: a line to fit, a model that does not parse, and a fitted one.
class FitListTest : public testing::Test {
protected:
    void SetUp() override {
        ensureCoreStartup();
        line = addDataset(e, "c:\\runs\\line.td", {1, 2, 3, 4, 5}, {2.1, 3.9, 6.2, 7.9, 10.1},
                          "Line", "b1*x");
        line->currentModel()->findParam("b1")->value = 1.0;
        broken = addDataset(e, "broken.td", {1, 2, 3}, {1, 2, 3}, "Broken", "b1*(x");
        done = addDataset(e, "done.td", {1, 2, 3}, {1, 2, 3}, "Done", "b1*x");
        done->currentModel()->relativeChange = 1e-9;
        done->currentModel()->setFitted(true);
        done->currentModel()->relativeChange = 1e-9;
        line->currentModel()->relativeChange = 0.0; // becomes 1.0
        e.maxCycles = 321;
        fittest::selectAll(e);
    }

    Experiment e;
    DataObject* line = nullptr;
    DataObject* broken = nullptr;
    DataObject* done = nullptr;
    std::ostringstream log;
};

TEST_F(FitListTest, MakingTheItemsLogsTheValidation) {
    FitList items(&e, &log, nullptr);
    ASSERT_EQ(items.count(), 3);
    const std::string text = log.str();
    EXPECT_EQ(text.rfind("Begin equation parsing/validation:\n", 0), 0u);
    const std::string end = "End equation parsing/validation.\n" + std::string(42, '=') + "\n\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    // The working models are copies: the experiment's are untouched.
    EXPECT_NE(items.item(0)->workingModel(), line->currentModel());
    EXPECT_EQ(items.item(0)->workingModel()->relativeChange, 1.0);
    EXPECT_EQ(line->currentModel()->relativeChange, 0.0);
}

TEST_F(FitListTest, CountsStatusTextsAndFittableItems) {
    FitList items(&e, &log, nullptr);
    // mode: 0 results, 1 fittable, 2 errors, 3 cycled
    EXPECT_EQ(items.count(0, true), 1);
    EXPECT_EQ(items.count(1, true), 1);
    EXPECT_EQ(items.count(2, true), 1);
    EXPECT_EQ(items.count(3, true), 0);
    EXPECT_EQ(items.item(0)->statusText(), "line is ready for fitting.");
    EXPECT_EQ(items.item(1)->statusText().rfind("broken" + std::string("Error: "), 0), 0u);
    EXPECT_FALSE(items.item(1)->isFittable());
    EXPECT_EQ(items.item(2)->statusText(), "done:  fitting completed.");
    EXPECT_EQ(items.nextFittable(nullptr), items.item(0));
    EXPECT_EQ(items.nextFittable(items.item(0)), nullptr);
    // Go after the last fittable item starts again at the first.
    EXPECT_EQ(items.nextFittableWrapping(items.item(2)), items.item(0));
    EXPECT_EQ(items.nextSelected(items.item(0)), items.item(1));
}

TEST_F(FitListTest, ListSelectionDecidesTheItemsCountedAndKept) {
    FakeSelection list;
    list.chosen.set(1);
    list.chosen.set(2);
    FitList items(&e, &log, &list);
    EXPECT_EQ(items.count(1, false), 0);
    EXPECT_EQ(items.count(2, false), 1);
    EXPECT_EQ(items.nextFittable(nullptr), nullptr);
    items.selectFittable();
    EXPECT_TRUE(list.shown.test(0));
    EXPECT_FALSE(list.shown.test(1));
    EXPECT_FALSE(list.shown.test(2));
}

TEST_F(FitListTest, FitStatesStartWithTheExperimentsMaximumCycles) {
    FitList items(&e, &log, nullptr);
    EXPECT_EQ(items.item(0)->fitState()->maxCycles(), 321);
    // Use beside the cycles after the list was made.
    e.maxCycles = 250;
    EXPECT_EQ(items.item(2)->fitState()->maxCycles(), 250);
    items.setMaxCycles(7);
    EXPECT_EQ(e.maxCycles, 7);
    EXPECT_EQ(items.item(0)->fitState()->maxCycles(), 7);
    EXPECT_EQ(items.item(2)->fitState()->maxCycles(), 7);
    // A state that can never be made: the model does not parse.
    EXPECT_FALSE(items.item(1)->isFittable());
}

TEST_F(FitListTest, KeepingWritesOnlyCycledFitsThatImproved) {
    e.pValue = 0.95;
    FitList items(&e, &log, nullptr);
    EXPECT_EQ(items.keepResults(true), 0); // nothing cycled
    NLRObj* item = items.item(0);
    FitNLR* fit = item->fitState();
    items.setEpsilon(1e-10);
    fit->cycle();
    EXPECT_TRUE(item->hasResults(true));
    EXPECT_EQ(items.item(0)->statusText(), "line is partially fitted.");
    while (!fit->isDone()) fit->cycle();
    EXPECT_EQ(item->statusText(), "line:  fitting completed.");
    EXPECT_FALSE(item->isFittable());
    EXPECT_EQ(e.epsilon, 1e-10);
    EXPECT_EQ(items.keepResults(true), 1);
    const Equation& kept = *line->currentModel();
    EXPECT_TRUE(kept.isFitted());
    EXPECT_NEAR(kept.findParam("b1")->value, 2.0, 0.05);
    EXPECT_GT(kept.findParam("b1")->cl, 0.0);
    EXPECT_EQ(kept.findParam("b1")->value, item->workingModel()->findParam("b1")->value);
}

TEST_F(FitListTest, FitThatDidNotLowerTheRelativeChangeIsNotKept) {
    FitList items(&e, &log, nullptr);
    // The fitted item starts from 1e-9: a fresh cycle's change is larger.
    NLRObj* item = items.item(2);
    const double before = done->currentModel()->findParam("b1")->value;
    item->fitState()->cycle();
    EXPECT_FALSE(item->keepResult());
    EXPECT_EQ(done->currentModel()->findParam("b1")->value, before);
}

// Data on straight lines, fitted with a line from a start off them and from the start on them
// (where chi-square is 0 before any step): each fit reaches chi-square 0, which is within epsilon.
// The last cycle logs a relative change of 0, the item says "fitting completed", and the kept model
// is Fitted with the line's values.
TEST(FitListExact, AFitThatReachesChiSquareZeroIsCompletedAndFitted) {
    ensureCoreStartup();
    Experiment e;
    const std::initializer_list<double> xs = {1, 2, 3, 4, 5, 6};
    DataObject* data[2] = {
        addDataset(e, "off.td", xs, {11.5, 12.5, 13.5, 14.5, 15.5, 16.5}, "Line", "m*x + b"),
        addDataset(e, "on.td", xs, {11.5, 12.5, 13.5, 14.5, 15.5, 16.5}, "Line", "m*x + b")};
    data[1]->currentModel()->findParam("m")->value = 1.0;
    data[1]->currentModel()->findParam("b")->value = 10.5;
    fittest::selectAll(e);
    e.pValue = 0.95;
    std::ostringstream log;
    FitList items(&e, &log, nullptr);
    items.setEpsilon(1e-6);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        NLRObj* item = items.item(i);
        FitNLR* fit = item->fitState();
        log.str("");
        int cycles = 0;
        while (!fit->isDone() && cycles < 100) {
            fit->cycle();
            ++cycles;
        }
        EXPECT_TRUE(fit->converged());
        EXPECT_EQ(fit->relChange(), 0.0);
        // The last cycle, which reached chi-square 0, before the last pass.
        const std::vector<std::string> l = fittest::lines(log.str());
        ASSERT_GE(l.size(), 2u) << log.str();
        EXPECT_NE(l[l.size() - 2].find(";  deltachi = 0"), std::string::npos) << log.str();
        EXPECT_EQ(l.back(), "Last pass @ lambda=0.");
        EXPECT_EQ(item->statusText(), std::string(i ? "on" : "off") + ":  fitting completed.");
        EXPECT_EQ(itemEndLine(*item), std::string("Fit of ") + (i ? "on" : "off") + " completed.");
    }
    EXPECT_EQ(runEndStatus(items), "Fitting of selected datasets is completed.");
    EXPECT_EQ(items.keepResults(true), 2);
    for (int i = 0; i < 2; ++i) {
        const Equation& kept = *data[i]->currentModel();
        EXPECT_STREQ(kept.fitStatus().text(), "Fitted");
        EXPECT_NEAR(kept.findParam("m")->value, 1.0, 1e-9);
        EXPECT_NEAR(kept.findParam("b")->value, 10.5, 1e-9);
    }
    // The dialog opened again finds them fitted, not ready for fitting.
    FitList again(&e, &log, nullptr);
    EXPECT_EQ(again.item(0)->statusText(), "off:  fitting completed.");
    EXPECT_FALSE(again.item(0)->isFittable());
}

// A dataset with a point that is not a number (as the importer reads the text "nan"): the first
// cycle stops the fit with the point named in the log, the item's status, the item's end line and
// the run's status line; nothing is kept and the dataset's model stays Not fitted.
TEST(FitListNotANumber, AFitThatCannotStartSaysWhyAndKeepsNothing) {
    ensureCoreStartup();
    Experiment e;
    DataObject* neg = addDataset(e, "c:\\runs\\neg.td", {1, 2, 3, 4, 5, 6},
                                 {3, -2, std::nan(""), 5, 1, 4}, "Line", "m*x + b");
    DataObject* line = addDataset(e, "line.td", {1, 2, 3}, {2, 4, 6}, "Line", "m*x + b");
    fittest::selectAll(e);
    std::ostringstream log;
    FitList items(&e, &log, nullptr);
    NLRObj* item = items.item(0);
    FitNLR* fit = item->fitState();
    log.str("");
    fit->cycle();
    EXPECT_TRUE(fit->isDone());
    EXPECT_TRUE(fit->publishedDone());
    EXPECT_FALSE(fit->converged());
    EXPECT_FALSE(item->isFittable());
    EXPECT_EQ(log.str(), "Error in data:  y of point 3 (x = 3) is not a number.  Quitting.\n");
    EXPECT_EQ(item->statusText(), "neg:  fitting failed, y of point 3 (x = 3) is not a number.");
    EXPECT_EQ(itemEndLine(*item), "Fit of neg failed:  y of point 3 (x = 3) is not a number.");
    EXPECT_EQ(runEndStatus(items), "Fitting of neg failed:  y of point 3 (x = 3) is not a number.");
    EXPECT_FALSE(item->hasResults(false));
    EXPECT_EQ(items.keepResults(true), 0);
    const Equation& model = *neg->currentModel();
    EXPECT_STREQ(model.fitStatus().text(), "Not fitted");
    EXPECT_EQ(model.iterations, 0);

    // A second failed dataset: the run's status names the first and counts the others.
    line->yArray[0] = std::nan("");
    items.item(1)->fitState()->cycle();
    EXPECT_EQ(items.item(1)->statusText(),
              "line:  fitting failed, y of point 1 (x = 1) is not a number.");
    EXPECT_EQ(runEndStatus(items), "Fitting of neg and 1 more dataset failed:  see the log.");
}

// Three datasets, one with a missing y: after a run over all three the totals count the two fits
// and the failed one among the errors, and hold whether or not the failed one cycled before.
TEST(FitListNotANumber, AFailedFitIsCountedAmongTheErrors) {
    ensureCoreStartup();
    Experiment e;
    addDataset(e, "a.td", {1, 2, 3, 4}, {2.1, 3.9, 6.2, 7.9}, "Line", "m*x + b");
    addDataset(e, "nanfit.td", {1, 2, 3, 4}, {2, std::nan(""), 6, 8}, "Line", "m*x + b");
    addDataset(e, "c.td", {1, 2, 3, 4}, {1, 2.2, 2.9, 4.1}, "Line", "m*x + b");
    fittest::selectAll(e);
    std::ostringstream log;
    FitList items(&e, &log, nullptr);
    EXPECT_EQ(selectionStatusText(items, true), "Fitted: 0  Unfitted: 3  Errors: 0");
    items.item(1)->fitState()->cycle();
    EXPECT_EQ(selectionStatusText(items, true), "Fitted: 0  Unfitted: 2  Errors: 1");
    for (int i : {0, 2}) {
        FitNLR* fit = items.item(i)->fitState();
        for (int n = 0; n < 200 && !fit->isDone(); ++n) fit->cycle();
    }
    EXPECT_EQ(selectionStatusText(items, true), "Fitted: 2  Unfitted: 0  Errors: 1");
    EXPECT_EQ(items.count(2, false), 1);
}

// A fit that no cycle can improve (the model does not depend on its parameter, which stays where
// it is at every step): ten failed cycles end it, and it says it stopped and why, in the item, its
// end line and the run's status line; it is not counted as completed, and there is nothing to
// keep. With a failed fit beside it the run's status line counts both.
TEST_F(FitListTest, AFitThatQuitsAfterTenFailedCyclesIsToldAsStopped) {
    line->currentModel()->text = "b1*(x - x) + 6";
    FakeSelection selection;
    selection.chosen.set(0);
    FitList items(&e, &log, &selection);
    NLRObj* item = items.item(0);
    FitNLR* fit = item->fitState();
    for (int n = 0; n < 100 && !fit->isDone(); ++n) fit->cycle();
    ASSERT_TRUE(fit->isDone());
    EXPECT_FALSE(fit->converged());
    EXPECT_EQ(fittest::lines(log.str()).back(),
              "Minimization cycle  failed.   (try 10)  Quitting.");
    const std::string why = "10 minimization cycles in a row failed";
    EXPECT_EQ(fit->stopReason(), why);
    EXPECT_EQ(item->statusText(), "line:  fitting stopped, " + why + ".");
    EXPECT_EQ(itemEndLine(*item), "Fit of line stopped:  " + why + ".");
    EXPECT_EQ(runEndStatus(items), "Fitting of line stopped:  " + why + ".");
    EXPECT_FALSE(item->isFittable());
    EXPECT_EQ(items.keepResults(true), 0);
    EXPECT_EQ(line->currentModel()->findParam("b1")->value, 1.0);

    // A second dataset whose fit fails: the run names the first and counts the other.
    broken->currentModel()->text = "b1*x";
    broken->yArray[1] = std::nan("");
    FitList both(&e, &log, &selection);
    selection.chosen.set(1);
    for (int i : {0, 1}) {
        FitNLR* f = both.item(i)->fitState();
        for (int n = 0; n < 100 && !f->isDone(); ++n) f->cycle();
    }
    EXPECT_EQ(runEndStatus(both),
              "Fitting of line and 1 more dataset failed or stopped:  see the log.");
}

// Two fits that end without reaching epsilon: BoxBOD from b1 1, b2 50 (b2 without influence at
// every read while b1 converges) and the line under a maximum of 2 cycles. Each said "completed"
// in its end line and the run's status line; each now says it stopped and why, in the item, its
// end line and the status line (the pair counted, pointing to the log). Done still keeps the
// values, and the models are not marked fitted.
TEST_F(FitListTest, FitsThatEndHeldOrAtTheMaximumAreToldAsStopped) {
    Experiment box;
    DataObject* boxbod = addDataset(box, "boxbod.td", {1, 2, 3, 5, 7, 10},
                                    {109, 149, 149, 191, 213, 224}, "BoxBOD", "b1*(1-exp(-b2*x))");
    boxbod->currentModel()->findParam("b1")->value = 1;
    boxbod->currentModel()->findParam("b2")->value = 50;
    DataObject* slow =
        addDataset(box, "slow.td", {1, 2, 3, 4, 5}, {5, 3, 2, 1.2, 0.8}, "Slow", "b1*exp(-x/b1)");
    slow->currentModel()->findParam("b1")->value = 1;
    box.maxCycles = 2;
    fittest::selectAll(box);
    FakeSelection selection;
    selection.chosen.set(0);
    selection.chosen.set(1);
    FitList items(&box, &log, &selection);
    items.setMaxCycles(1000);
    items.item(1)->fitState()->setMaxCycles(2);
    for (int i : {0, 1}) {
        FitNLR* fit = items.item(i)->fitState();
        for (int n = 0; n < 1000 && !fit->isDone(); ++n) fit->cycle();
        EXPECT_FALSE(fit->converged());
    }
    const std::string held = "the parameter b2 has no influence on the model at 50";
    const std::string limit = "the maximum of 2 cycles was reached";
    EXPECT_EQ(items.item(0)->statusText(), "boxbod:  fitting stopped, " + held + ".");
    EXPECT_EQ(itemEndLine(*items.item(0)), "Fit of boxbod stopped:  " + held + ".");
    EXPECT_EQ(items.item(1)->statusText(), "slow:  fitting stopped, " + limit + ".");
    EXPECT_EQ(itemEndLine(*items.item(1)), "Fit of slow stopped:  " + limit + ".");
    EXPECT_EQ(items.item(1)->fitState()->cycles(), 2);
    EXPECT_EQ(runEndStatus(items), "Fitting of boxbod and 1 more dataset stopped:  see the log.");
    selection.chosen.set(1, false);
    EXPECT_EQ(runEndStatus(items), "Fitting of boxbod stopped:  " + held + ".");
    EXPECT_FALSE(items.item(0)->isFittable());
    EXPECT_EQ(items.keepResults(true), 2);
    EXPECT_FALSE(boxbod->currentModel()->isFitted());
    EXPECT_FALSE(slow->currentModel()->isFitted());
    EXPECT_EQ(boxbod->currentModel()->findParam("b2")->value, 50.0);
    EXPECT_NE(boxbod->currentModel()->findParam("b1")->value, 1.0);
    // Opened again, the kept BoxBOD is to be fitted, not "fitting completed".
    FitList again(&box, &log, &selection);
    EXPECT_EQ(again.item(0)->statusText(), "boxbod is ready for fitting.");
    EXPECT_TRUE(again.item(0)->isFittable());
}

// A fit stopped at its maximum keeps that maximum in its texts when a smaller one is Used
// afterwards: stopped at 3, then given 2 and 1, the item said "the maximum of 2 cycles" and "1
// cycle". Given more and stopped again, it tells the new one. A fit that was stopped short of its
// maximum (cycled by hand) and is past a smaller one Used afterwards is told at that one.
TEST(FitListMaximum, AStoppedFitKeepsTheMaximumItStoppedAtUnderASmallerOne) {
    ensureCoreStartup();
    Experiment x;
    DataObject* slow =
        addDataset(x, "slow.td", {1, 2, 3, 4, 5}, {5, 3, 2, 1.2, 0.8}, "Slow", "b1*exp(-x/b1)");
    slow->currentModel()->findParam("b1")->value = 1;
    fittest::selectAll(x);
    std::ostringstream log;
    FitList items(&x, &log, nullptr);
    items.setEpsilon(1e-300); // never converges
    items.setMaxCycles(3);
    NLRObj& item = *items.item(0);
    FitNLR* fit = item.fitState();
    const auto runOut = [&] {
        while (!fit->isDone()) fit->cycle();
    };
    runOut();
    const std::string at3 = "slow:  fitting stopped, the maximum of 3 cycles was reached.";
    ASSERT_EQ(item.statusText(), at3);
    for (int smaller : {2, 1}) {
        items.setMaxCycles(smaller);
        EXPECT_EQ(item.statusText(), at3) << smaller;
        EXPECT_EQ(itemEndLine(item), "Fit of slow stopped:  the maximum of 3 cycles was reached.")
            << smaller;
    }
    items.setMaxCycles(5);
    EXPECT_EQ(item.statusText(), "slow is partially fitted.");
    runOut();
    items.setMaxCycles(4);
    EXPECT_EQ(item.statusText(), "slow:  fitting stopped, the maximum of 5 cycles was reached.");
    // Cycled on by hand to 7 under a maximum of 10, then given 6.
    items.setMaxCycles(10);
    fit->cycle();
    fit->cycle();
    ASSERT_EQ(fit->cycles(), 7);
    items.setMaxCycles(6);
    EXPECT_EQ(item.statusText(), "slow:  fitting stopped, the maximum of 6 cycles was reached.");
}

// Eckerle4 from its first start makes steps whose relative change is below the epsilon far from
// its minimum: stopped at the maximum and given more cycles, the item is partially fitted, not
// completed, and kept there its model is to be fitted again when the dialog opens anew.
TEST_F(FitListTest, AFitShortOfItsMinimumIsNeverToldCompleted) {
    nist::Problem problem;
    std::string error;
    ASSERT_TRUE(nist::readProblem("Eckerle4", problem, error)) << error;
    Experiment x;
    DataObject* d = nist::userDataset(problem, nist::findModel("Eckerle4")->text).release();
    x.insert(d);
    ASSERT_TRUE(nist::setStart(*d->currentModel(), problem, 1));
    x.maxCycles = 200;
    fittest::selectAll(x);
    FitList items(&x, &log, nullptr);
    items.setEpsilon(1e-4);
    FitNLR* fit = items.item(0)->fitState();
    while (!fit->isDone()) fit->cycle();
    ASSERT_FALSE(fit->converged());
    EXPECT_LT(fit->relChange(), 1e-4);
    EXPECT_EQ(items.item(0)->statusText(),
              "Eckerle4:  fitting stopped, the maximum of 200 cycles was reached.");
    items.setMaxCycles(300);
    EXPECT_EQ(items.item(0)->statusText(), "Eckerle4 is partially fitted.");
    EXPECT_FALSE(fit->isWithinEpsilon());
    EXPECT_EQ(items.keepResults(true), 1);
    FitList again(&x, &log, nullptr);
    again.setEpsilon(1e-4);
    EXPECT_EQ(again.item(0)->statusText(), "Eckerle4 is ready for fitting.");
    EXPECT_TRUE(again.item(0)->isFittable());
}

// The fit state is made when the dialog first shows an item it may fit; until a cycle ran the
// item still reads as ready for fitting.
TEST_F(FitListTest, AnItemWhoseFitStateIsMadeButNotCycledIsReadyForFitting) {
    FitList items(&e, &log, nullptr);
    NLRObj* item = items.item(0);
    ASSERT_NE(item->fitState(), nullptr);
    EXPECT_EQ(item->statusText(), "line is ready for fitting.");
    EXPECT_TRUE(item->isFittable());
    item->fitState()->cycle();
    EXPECT_EQ(item->statusText(), "line is partially fitted.");
}

} // namespace
