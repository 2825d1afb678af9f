#include "experiment/fit/fitnlr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "core/tests/domainedgecases.h"
#include "core/tests/heldcases.h"
#include "core/tests/switchedoffcases.h"
#include "experiment/fit/lognumber.h"
#include "experiment/fit/tests/fittestsupport.h"

namespace {

using fittest::lines;

// One dataset of five points and its model, fitted through cycles with the log kept.
class FitCycleTest : public testing::Test {
protected:
    void SetUp() override { ensureCoreStartup(); }

    // The model of that text over the points, its parameter b1 starting at start.
    FitNLR& make(const char* text, std::initializer_list<double> ys, double start) {
        data.reset(makeDataset("run.td", {1, 2, 3, 4, 5}, ys));
        data->models.selectOrAdd("M", text);
        Equation& model = *data->currentModel();
        EXPECT_TRUE(model.isValid(true, nullptr));
        model.findParam("b1")->value = start;
        fit = std::make_unique<FitNLR>(&model, 0.95, &epsilon, 100, &log);
        return *fit;
    }
    // Cycles until done (at most limit cycles); the number made.
    int run(int limit = 1000) {
        int n = 0;
        while (!fit->isDone() && n < limit) {
            fit->cycle();
            ++n;
        }
        return n;
    }

    std::atomic<double> epsilon{1e-10};
    std::ostringstream log;
    std::unique_ptr<DataObject> data;
    std::unique_ptr<FitNLR> fit;
};

TEST_F(FitCycleTest, ConvergingFitLogsEachCycleAndTheLastPass) {
    FitNLR& f = make("b1*x", {2.1, 3.9, 6.2, 7.9, 10.1}, 1.0);
    run();
    ASSERT_TRUE(f.converged());
    EXPECT_TRUE(f.isDone());
    const std::vector<std::string> l = lines(log.str());
    ASSERT_GE(l.size(), 2u);
    for (size_t i = 0; i + 1 < l.size(); ++i) {
        const std::string head = "Cycle " + std::to_string(i + 1) + ":  chisq = ";
        EXPECT_EQ(l[i].rfind(head, 0), 0u) << l[i];
        EXPECT_NE(l[i].find(";  deltachi = ", head.size()), std::string::npos) << l[i];
    }
    EXPECT_EQ(l.back(), "Last pass @ lambda=0.");
    // The numbers of the last cycle line are the fit's, 6 significant digits.
    EXPECT_NE(l[l.size() - 2].find("chisq = " + logNumber(f.previousChiSquare())),
              std::string::npos);
    EXPECT_TRUE(f.isWithinEpsilon());
    EXPECT_TRUE(f.publishedDone());
    EXPECT_EQ(f.publishedCycles(), f.cycles());
}

TEST_F(FitCycleTest, ExactDataConvergeOnTheChiSquareFloor) {
    epsilon = 1e-300; // no relative change is below it
    FitNLR& f = make("b1*x", {2, 4, 6, 8, 10}, 1.0);
    run();
    EXPECT_TRUE(f.converged());
    EXPECT_LT(f.currentChiSquare(), NLRBase::ChiSquareFloor);
}

// A bold first step takes b1 below zero, where the logarithm cannot be evaluated: that trial is a
// failed cycle, and the fit goes on with more damping.
TEST_F(FitCycleTest, TrialThatCannotBeEvaluatedIsAFailedCycle) {
    FitNLR& f = make("log(b1)*x", {-4.6, -9.2, -13.8, -18.4, -23.0}, 1.0);
    f.cycle();
    EXPECT_EQ(log.str(), "Minimization cycle  failed.   (try 1)\n");
    EXPECT_EQ(f.failures(), 1);
    EXPECT_FALSE(f.isDone());
    run();
    EXPECT_TRUE(f.converged());
    EXPECT_NEAR(f.a()[0], 0.01, 1e-4);
}

TEST_F(FitCycleTest, StartValuesThatCannotBeEvaluatedQuit) {
    FitNLR& f = make("log(b1)*x", {1, 2, 3, 4, 5}, -1.0);
    f.cycle();
    EXPECT_EQ(log.str(), "Error in data.  Quitting.\n");
    EXPECT_TRUE(f.isDone());
    EXPECT_TRUE(f.publishedDone());
}

// A window with fewer points than the fit needs (its free parameters, and at least two): the first
// cycle says why, naming the dataset and the window, and no step runs.
TEST_F(FitCycleTest, AWindowTheFitCannotTakeSaysWhyAndRunsNoCycle) {
    struct Case {
        std::vector<double> xs;
        float from, to;
        const char* why;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5},
         100,
         200,
         "the window 100 to 200 of run holds 0 points, fewer than the 2 "
         "the fit needs"},
        {{1, 2, 3, 4, 5},
         3,
         3.5,
         "the window 3 to 3.5 of run holds 1 point, fewer than the 2 "
         "the fit needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FitNLR& f = make("b1*x", {1, 2, 3, 4, 5}, 1.0);
        data->xArray = DoubleArray(5, c.xs.data());
        Equation& model = *data->currentModel();
        model.xFrom = c.from;
        model.xTo = c.to;
        log.str("");
        fit = std::make_unique<FitNLR>(&model, 0.95, &epsilon, 100, &log);
        EXPECT_EQ(run(), 1);
        EXPECT_EQ(log.str(), std::string("Error in data:  ") + c.why + ".  Quitting.\n");
        EXPECT_EQ(fit->failure(), c.why);
        EXPECT_TRUE(fit->isDone());
        EXPECT_TRUE(fit->publishedFailed());
        EXPECT_EQ(fit->cycles(), 0);
        (void)f;
    }
}

// A window over x out of order is fitted over exactly the reads whose x it holds, as Statistics
// takes them: nothing in the program sorts a dataset's points, so a refusal could not be followed.
TEST_F(FitCycleTest, AWindowOverXOutOfOrderFitsExactlyItsReads) {
    FitNLR& f = make("b1*x", {1, 2, 3, 4, 5}, 1.0);
    const double xs[] = {1, 3, 5, 2, 4};
    data->xArray = DoubleArray(5, xs);
    Equation& model = *data->currentModel();
    model.xFrom = 2;
    model.xTo = 4;
    fit = std::make_unique<FitNLR>(&model, 0.95, &epsilon, 100, &log);
    run();
    EXPECT_FALSE(fit->publishedFailed()) << fit->failure();
    EXPECT_TRUE(fit->converged());
    EXPECT_EQ(fit->windowTaken(), 3);
    // The reads at x 3, 2 and 4 (y 2, 4, 5): b1 = sum(xy) / sum(xx).
    EXPECT_NEAR(fit->a()[0], 34.0 / 29.0, 1e-9);
    (void)f;
}

// The dialog's solver over the models started just inside their domain: the first cycle is a
// cycle like any other, never "Error in data.  Quitting." for a difference step's sake, and the
// fit converges at the curve the reads follow.
TEST(FitDomainEdge, AStartInsideTheDomainIsFittedOverAnyNumberOfReads) {
    for (const domainedge::Case& c : domainedge::cases) {
        SCOPED_TRACE(std::string(c.text) + " over " + std::to_string(c.reads) + " reads");
        std::unique_ptr<DataObject> data(domainedge::dataset(c));
        Equation& model = *data->currentModel();
        std::atomic<double> epsilon{1e-9};
        std::ostringstream log;
        FitNLR fit(&model, 0.95, &epsilon, 1000, &log);
        while (!fit.isDone()) fit.cycle();
        EXPECT_EQ(fit.failure(), "");
        EXPECT_TRUE(fit.converged()) << log.str();
        EXPECT_EQ(lines(log.str()).back(), "Last pass @ lambda=0.");
        if (!fit.storeResults()) continue; // a fit that never started stores nothing
        EXPECT_NEAR(model.findParam("T")->value, c.trueT, 1e-6 * std::fabs(c.trueT));
        EXPECT_TRUE(model.isFitted());
    }
}

TEST_F(FitCycleTest, SuccessfulCycleResetsTheFailureCount) {
    FitNLR& f = make("log(b1)*x", {-4.6, -9.2, -13.8, -18.4, -23.0}, 1.0);
    f.cycle();
    ASSERT_EQ(f.failures(), 1);
    while (!f.isDone() && f.failures() != 0) f.cycle();
    EXPECT_EQ(f.failures(), 0);
    EXPECT_NE(log.str().find("\nCycle "), std::string::npos);
}

// The maximum cycles end the fit at them, never past: with a maximum of 3 the count showed 4. The
// log says it stopped there; a larger maximum lets it go on.
TEST_F(FitCycleTest, TheMaximumCyclesEndTheFitAtThemAndSaySo) {
    epsilon = 1e-300;
    FitNLR& f = make("b1*exp(-x/b1)", {5, 3, 2, 1.2, 0.8}, 1.0);
    f.setMaxCycles(3);
    EXPECT_EQ(run(), 3);
    EXPECT_EQ(f.cycles(), 3);
    EXPECT_EQ(f.publishedCycles(), 3);
    EXPECT_FALSE(f.converged());
    EXPECT_TRUE(f.publishedDone());
    EXPECT_EQ(lines(log.str()).back(), "Maximum of 3 cycles reached.  Quitting.");
    EXPECT_EQ(f.stopReason(), "the maximum of 3 cycles was reached");
    EXPECT_TRUE(f.publishedStopped());
    f.setMaxCycles(10);
    EXPECT_FALSE(f.publishedDone());
    EXPECT_FALSE(f.publishedStopped());
    EXPECT_EQ(f.stopReason(), "");
    run();
    EXPECT_EQ(f.cycles(), 10);
}

// A maximum of one cycle is told in the singular, in the log and in the stop reason ("Maximum of 1
// cycles reached.").
TEST_F(FitCycleTest, AMaximumOfOneCycleIsToldInTheSingular) {
    epsilon = 1e-300;
    FitNLR& f = make("b1*exp(-x/b1)", {5, 3, 2, 1.2, 0.8}, 1.0);
    f.setMaxCycles(1);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(lines(log.str()).back(), "Maximum of 1 cycle reached.  Quitting.");
    EXPECT_EQ(f.stopReason(), "the maximum of 1 cycle was reached");
}

// A fit whose step at the maximum converges makes its last pass, which completes that cycle: the
// count stays at the maximum.
TEST_F(FitCycleTest, AFitThatConvergesOnItsLastAllowedCycleCountsNoMore) {
    epsilon = 1e-4;
    make("b1*exp(-x/b1)", {5, 3, 2, 1.2, 0.8}, 1.0);
    run();
    ASSERT_TRUE(fit->converged());
    const int needed = fit->cycles() - 1; // the last pass is the one after
    log.str("");
    FitNLR& f = make("b1*exp(-x/b1)", {5, 3, 2, 1.2, 0.8}, 1.0);
    f.setMaxCycles(needed);
    run();
    EXPECT_TRUE(f.converged());
    EXPECT_EQ(f.cycles(), needed);
    EXPECT_EQ(lines(log.str()).back(), "Last pass @ lambda=0.");
    EXPECT_EQ(f.stopReason(), "");
}

// The models and starts of heldcases through the dialog's cycles: a fit that ends with a parameter
// held for a derivative of 0 at every read stops (it said "fitting completed" at a point that is
// no minimum), naming the parameter and its value in the log and its stop reason, and storing its
// values does not mark the model fitted; a fit that converges is at the minimum.
TEST(FitNLRHeld, AFitThatEndsWithAParameterHeldStopsAndSaysWhich) {
    ensureCoreStartup();
    std::atomic<double> epsilon{1e-9};
    for (const heldcases::Case& c : heldcases::cases()) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DataObject> good(heldcases::datasetAt(c, c.good));
        EqnNLR reference(good->currentModel(), 0.95);
        ASSERT_TRUE(reference.fit(1e-9, 1000));
        std::unique_ptr<DataObject> d(heldcases::datasetAt(c, c.start));
        std::ostringstream log;
        FitNLR fit(d->currentModel(), 0.95, &epsilon, 1000, &log);
        while (!fit.isDone()) fit.cycle();
        if (fit.converged()) {
            EXPECT_NEAR(fit.chiSquare(), reference.chiSquare(), 1e-6 * reference.chiSquare());
        }
        if (c.stalled) {
            EXPECT_FALSE(fit.converged());
            EXPECT_FALSE(fit.publishedFailed());
            EXPECT_TRUE(fit.publishedStopped());
            if (fit.stalledParameter() < 0) {
                ADD_FAILURE() << "no parameter told as stalled";
                continue;
            }
            const double at = fit.a()[fit.stalledParameter()];
            if (c.stalledAt != 0) {
                EXPECT_EQ(at, c.stalledAt);
            }
            const std::string why = std::string("the parameter ") + c.stalled +
                                    " has no influence on the model at " + logNumber(at);
            EXPECT_EQ(fit.stopReason(), why);
            EXPECT_EQ(lines(log.str()).back(), std::string("Parameter ") + c.stalled +
                                                   " has no influence on the model at " +
                                                   logNumber(at) + ".  Quitting.");
        }
        fit.storeResults();
        EXPECT_EQ(d->currentModel()->isFitted(), fit.converged());
    }
}

// The models of switchedoffcases through the dialog's cycles at its settings (epsilon 1e-4, 200
// cycles): the fit completes as the model without the switched-off component does, and its idle
// parameter is undetermined. It stopped with "Parameter t2 has no influence on the model at 2.
// Quitting." where a probe of t2 could not be evaluated or overflowed.
TEST(FitNLRHeld, AComponentSwitchedOffByAZeroFactorCompletes) {
    ensureCoreStartup();
    std::atomic<double> epsilon{1e-4};
    for (const switchedoff::Case& c : switchedoff::cases()) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DataObject> reducedData(switchedoff::datasetOf(c, c.reduced));
        FitNLR reference(reducedData->currentModel(), 0.95, &epsilon, 200, nullptr);
        while (!reference.isDone()) reference.cycle();
        ASSERT_TRUE(reference.converged());
        std::unique_ptr<DataObject> d(switchedoff::datasetOf(c, c.text));
        Equation& model = *d->currentModel();
        std::ostringstream log;
        FitNLR fit(&model, 0.95, &epsilon, 200, &log);
        while (!fit.isDone()) fit.cycle();
        EXPECT_TRUE(fit.converged()) << lines(log.str()).back();
        EXPECT_EQ(fit.stopReason(), "");
        EXPECT_EQ(lines(log.str()).back(), "Last pass @ lambda=0.");
        EXPECT_NEAR(fit.chiSquare(), reference.chiSquare(), 1e-9 * reference.chiSquare());
        fit.storeResults();
        EXPECT_TRUE(model.isFitted());
        EXPECT_TRUE(std::isnan(model.findParam(c.idle)->sd));
        EXPECT_TRUE(std::isnan(model.findParam(c.idle)->cl));
    }
}

TEST_F(FitCycleTest, ModelExtremesFollowTheLastPass) {
    FitNLR& f = make("b1*x", {2.1, 3.9, 6.2, 7.9, 10.1}, 1.0);
    run();
    // The last pass evaluated the model at (or beside) the fitted slope.
    EXPECT_NEAR(f.lowestModelValue(), f.a()[0] * 1, 1e-9);
    EXPECT_NEAR(f.highestModelValue(), f.a()[0] * 5, 1e-9);
}

// Six reads fitted with A*exp(-k*x) + C from A 3, k 0.5, C 3: after every cycle the values the fit
// holds (what the dialog lists) are its accepted ones, at its chi-square, and at the end what
// storeResults writes; after a rejected trial the model itself holds them too, not the trial (the
// dialog showing the model again took the trial as the start).
TEST(FitResultValues, AreTheAcceptedParametersAfterEveryCycle) {
    ensureCoreStartup();
    std::unique_ptr<DataObject> data(
        makeDataset("six", {0, 1, 2, 4, 7, 11}, {100.5, 101.5, 103, 106, 110, 115.5}));
    data->models.selectOrAdd("M", "A*exp(-k*x) + C");
    Equation& model = *data->currentModel();
    ASSERT_TRUE(model.isValid(true, nullptr));
    const char* names[] = {"A", "k", "C"};
    const double start[] = {3, 0.5, 3};
    for (int i = 0; i < 3; ++i) model.findParam(names[i])->value = start[i];
    std::atomic<double> epsilon{1e-4};
    FitNLR fit(&model, 0.95, &epsilon, 200, nullptr);
    // The chi-square of the six reads at the values.
    const auto chiSquareAt = [&data](const DoubleArray& v) {
        double sum = 0;
        for (int i = 0; i < 6; ++i) {
            const double r = data->yArray[i] - (v[0] * std::exp(-v[1] * data->xArray[i]) + v[2]);
            sum += r * r;
        }
        return sum;
    };
    DoubleArray values;
    fit.resultValues(values);
    ASSERT_EQ(values.count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(values[i], start[i]); // before the start
    int rejected = 0;
    while (!fit.isDone()) {
        const int failuresBefore = fit.failures();
        fit.cycle();
        fit.resultValues(values);
        for (int j = 0; j < fit.nParams(); ++j)
            EXPECT_EQ(values[model.indexOf(fit.freeParam(j))], fit.a()[j]);
        EXPECT_NEAR(chiSquareAt(values), fit.chiSquare(), 1e-9 * fit.chiSquare());
        DoubleArray inModel;
        model.paramValues(inModel, false);
        EXPECT_EQ(std::vector<double>(inModel.begin(), inModel.end()),
                  std::vector<double>(values.begin(), values.end()));
        rejected += fit.failures() > failuresBefore;
    }
    EXPECT_GT(rejected, 0);
    fit.resultValues(values);
    fit.storeResults();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(model.findParam(names[i])->value, values[i]) << names[i];
}

TEST(LogNumber, DefaultStreamFormInTheCLocale) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.5, "0.5"},     {1234567.0, "1.23457e+06"},
                 {3.0, "3"},       {-0.000123456789, "-0.000123457"},
                 {1e-20, "1e-20"}, {123456.4, "123456"}};
    for (const auto& c : cases) EXPECT_EQ(logNumber(c.value), c.text) << c.value;
}

} // namespace
