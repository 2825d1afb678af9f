/*
 * Tests the fit dialog's texts: the selection status line, the question asked before results are
 * kept, the P-value check, and saving the log. Each case builds an Experiment with addDataset,
 * wraps it in a FitList and compares the produced string exactly. The last case saves through a
 * hard link in a child process whose writes fail after one block.
 */
#include "experiment/fit/fitdialogtext.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/equation.h"
#include "core/experiment.h"
#include "experiment/fit/fitlist.h"
#include "experiment/fit/fitnlr.h"
#include "experiment/fit/tests/fittestsupport.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/writefailure.h"

namespace {

using fittest::addDataset;

TEST(FitDialogText, SelectionStatusCountsAllOrTheSelected) {
    ensureCoreStartup();
    Experiment e;
    addDataset(e, "a.td", {1, 2, 3}, {2, 4, 6}, "Line", "b1*x");
    // The unbalanced parenthesis gives a model with an error, counted under Errors.
    addDataset(e, "b.td", {1, 2, 3}, {2, 4, 6}, "Broken", "b1*(x");
    DataObject* c = addDataset(e, "c.td", {1, 2, 3}, {2, 4, 6}, "Line", "b1*x");
    // Dataset c is fitted with a relative change far below any epsilon, so it counts as Fitted and
    // not fittable. The change is written again after setFitted so that it still reads 1e-9 after
    // that call.
    c->currentModel()->relativeChange = 1e-9;
    c->currentModel()->setFitted(true);
    c->currentModel()->relativeChange = 1e-9;
    // Three selection slots with none set: the status counts every item.
    e.selection.setSize(3);
    std::ostringstream log;
    {
        FitList items(&e, &log, nullptr);
        EXPECT_EQ(selectionStatusText(items, false), "Fitted: 1  Unfitted: 1  Errors: 1");
        items.selection().set(0);
        // With a selection, the line counts the selected equations and, in brackets, the fittable
        // ones among them. Only a is fittable, since b has an error and c is fitted.
        EXPECT_EQ(selectionStatusText(items, false), "1 equation selected  [1 fittable]");
        items.selection().set(1);
        EXPECT_EQ(selectionStatusText(items, false), "2 equations selected  [1 fittable]");
        // With true, the counts cover all items even while some are selected.
        EXPECT_EQ(selectionStatusText(items, true), "Fitted: 1  Unfitted: 1  Errors: 1");
    }
    Experiment none;
    addDataset(none, "b.td", {1, 2, 3}, {2, 4, 6}, "Broken", "b1*(x");
    // An experiment whose only model has an error gives the no-fittable message.
    FitList broken(&none, &log, nullptr);
    EXPECT_EQ(selectionStatusText(broken, true),
              "No equations are fittable.  Use model editor to fix.");
}

// The close question counts the fits that cycled, calls them completed only when each of them
// completed, and says "1 fit has" for one: it asked "1 fits have been completed." also for a fit
// that stopped at its maximum or was left partially fitted.
TEST(FitDialogText, TheCloseQuestionCallsOnlyCompletedFitsCompleted) {
    ensureCoreStartup();
    enum Fit { Completed, Stopped, Partial };
    struct Case {
        std::vector<Fit> fits;
        const char* question;
    };
    const Case cases[] = {
        {{Completed}, "1 fit has been completed.  Keep these results?"},
        {{Completed, Completed}, "2 fits have been completed.  Keep these results?"},
        {{Stopped}, "1 fit has been run.  Keep these results?"},
        {{Partial}, "1 fit has been run.  Keep these results?"},
        {{Completed, Stopped}, "2 fits have been run.  Keep these results?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        Experiment e;
        for (Fit fit : c.fits) {
            // Completed uses a linear model that reaches epsilon. Stopped and Partial use a slower
            // exponential model. Every model starts from b1 = 1.
            DataObject* d = fit == Completed
                                ? addDataset(e, "line.td", {1, 2, 3, 4, 5},
                                             {2.1, 3.9, 6.2, 7.9, 10.1}, "Line", "b1*x")
                                : addDataset(e, "slow.td", {1, 2, 3, 4, 5}, {5, 3, 2, 1.2, 0.8},
                                             "Slow", "b1*exp(-x/b1)");
            d->currentModel()->findParam("b1")->value = 1;
        }
        // A dataset the fit never reached is not counted.
        addDataset(e, "idle.td", {1, 2, 3}, {1, 2, 3}, "Idle", "b1*x");
        std::ostringstream log;
        FitList items(&e, &log, nullptr);
        items.setEpsilon(1e-4);
        items.setMaxCycles(1000);
        for (size_t i = 0; i < c.fits.size(); ++i) {
            // Item i is taken as the i-th dataset added. The idle dataset comes last and is never
            // given a fit state.
            FitNLR* fit = items.item(static_cast<int>(i))->fitState();
            // Two cycles are too few for the exponential model, so the fit stops at its maximum
            // short of epsilon, as the check below confirms.
            if (c.fits[i] == Stopped) fit->setMaxCycles(2);
            // A Partial fit runs exactly one cycle, because the loop condition is false at once.
            // It is left undone but has cycled.
            do {
                fit->cycle();
            } while (c.fits[i] != Partial && !fit->isDone());
            ASSERT_EQ(fit->isWithinEpsilon(), c.fits[i] == Completed) << i;
        }
        EXPECT_EQ(keepResultsQuestion(items), c.question);
    }
}

TEST(FitDialogText, PValue) {
    // Valid P-values lie strictly between 0 and 1; both ends are rejected.
    for (double p : {0.95, 0.99, 1e-9}) EXPECT_TRUE(isValidPValue(p)) << p;
    for (double p : {0.0, 1.0, 1.5, -0.5}) EXPECT_FALSE(isValidPValue(p)) << p;
    EXPECT_STREQ(invalidPValueText, "Error:  Invalid P-value.   Enter 0.0 < P-value < 1.0.");
}

TEST(FitDialogText, SavedLogHoldsTheWholeLogAndAFailureIsReported) {
    ScratchDir dir{"fitlog"};
    const std::string path = dir.file("fit.log");
    // A log of over 30000 characters checks that the saved file holds all of it.
    const std::string log = std::string(30000, 'x') + "\nFit of a completed.\n\n";
    std::string status;
    // The file holds a header naming the experiment path, a blank line, then the log unchanged.
    ASSERT_TRUE(saveFitLog(path, "/data/run.exp", log, status));
    EXPECT_EQ(status, "Log file saved.");
    EXPECT_EQ(readWholeFile(path),
              "Log of Non-linear regression analysis applied to /data/run.exp\n\n" + log);
    // A path in a missing directory cannot be written: the call returns false and the status names
    // the path.
    EXPECT_FALSE(saveFitLog(dir.file("none/fit.log"), "/data/run.exp", log, status));
    EXPECT_EQ(status, "Error:  Cannot write the log file " + dir.file("none/fit.log") + ".");

    // A save into a log of two names that fails after it marked the file says where the new log
    // is kept for the next open to finish.
    const std::string second = dir.file("second.log");
    // The hard link gives the log file a second name.
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    const childprocess::Told told = childprocess::runTelling([&](std::string& said) {
        writefailure::failWritesAfterBlock(1);
        // The lambda yields 0 when the save fails, so status 0 below means the failing writes made
        // the save report failure.
        return saveFitLog(path, "/data/run.exp", log + "again\n", said) ? 1 : 0;
    });
    ASSERT_EQ(told.ending.status, 0);
    // copyNamedIn gets the child's report and the plain error text. A non-empty result shows the
    // report named where the new log is kept.
    EXPECT_NE(
        writefailure::copyNamedIn(told.text, "Error:  Cannot write the log file " + path + "."),
        "");
}

} // namespace
