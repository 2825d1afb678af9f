#include "core/eqnnlr.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/coreui.h"
#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/eqntree.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "core/exprprogram.h"
#include "core/tests/coretestsupport.h"
#include "core/tests/domainedgecases.h"
#include "core/tests/heldcases.h"
#include "core/tests/switchedoffcases.h"
#include "foundation/stringcol.h"

namespace {

// Exposes the engine's per-point evaluation.
class ProbedFit : public EqnNLR {
public:
    using EqnNLR::EqnNLR;
    using EqnNLR::evaluate;
    bool prepare() { return start(); }
    double slope(int j) { return dyda()[j]; }
};

// A dataset of x = 0 .. n-1 and y = f(x) (x scaled by xScale), holding the model of that text as
// its current one.
DataObject* datasetWithModel(int n, const std::function<double(double)>& f, const char* text,
                             double xScale = 1.0) {
    ensureCoreStartup();
    auto* d = new DataObject();
    d->name = "run";
    DoubleArray xs(n);
    DoubleArray ys(n);
    for (int i = 0; i < n; ++i) {
        xs[i] = i * xScale;
        ys[i] = f(xs[i]);
    }
    d->xArray = xs;
    d->yArray = ys;
    d->updateRange();
    d->models.selectOrAdd("Model", text);
    return d;
}

TEST(EqnNLRTest, WindowPointsAndDerivatives) {
    std::unique_ptr<DataObject> d(datasetWithModel(
        12, [](double x) { return 3 * x + 1; }, "m*x + b"));
    Equation& model = *d->currentModel();
    model.xFrom = 2.0f;
    model.xTo = 9.0f;
    model.findParam("m")->value = 2.5;
    model.findParam("b")->value = 0.0; // the step of a parameter at 0 is not 0
    ProbedFit fit(&model, 0.95);
    ASSERT_EQ(fit.nPoints(), 8);
    ASSERT_EQ(fit.nParams(), 2);
    ASSERT_TRUE(fit.prepare());
    EXPECT_EQ(fit.x()[0], 2.0);
    EXPECT_EQ(fit.y()[7], 28.0);
    const int m = fit.freeParam(0) == model.findParam("m") ? 0 : 1;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(fit.evaluate(i));
        // The block evaluation gives exactly the tree's value at the point.
        model.pointIndex = 2 + i;
        double single = 0.0;
        ASSERT_TRUE(model.tree(false)->evaluate(single));
        EXPECT_EQ(fit.ymod()[i], single);
        EXPECT_NEAR(fit.slope(m), fit.x()[i], 1e-9 * (1 + fit.x()[i]));
        EXPECT_NEAR(fit.slope(1 - m), 1.0, 1e-9);
    }
}

// The reads x 3,1,2,5,4,7,6 holding the line m*x + b over every read.
DataObject* unorderedLine() {
    DataObject* d = makeDataset("ooo", {3, 1, 2, 5, 4, 7, 6}, {2.9, 1.2, 2.1, 5.3, 3.8, 7.4, 5.9});
    d->models.selectOrAdd("Linear Regression", "m*x + b");
    return d;
}

// The line over every read of unorderedLine is m 28.6/28 and b 0, which rounding leaves as an
// intercept of a few 1e-12. A step relative to that intercept alone is far below the rounding of
// m*x, its derivative came out 0 (or a few ulps over the step), and no step could succeed: the
// fit over the window 3 to 6 (the reads at 3, 5, 4 and 6, whose line is m 1.05, b -0.25,
// chi-square 0.135) quit after ten failures. Every start from such an intercept reaches the line.
TEST(EqnNLRTest, ATinyInterceptIsFittedFromAnyStart) {
    std::unique_ptr<DataObject> d(unorderedLine());
    Equation& model = *d->currentModel();
    model.xFrom = 3.0f;
    model.xTo = 6.0f;
    const auto fitFrom = [&model](double m, double b) {
        model.findParam("m")->value = m;
        model.findParam("b")->value = b;
        EqnNLR fit(&model, 0.95);
        const bool converged = fit.fit(1e-6, 1000);
        fit.storeResults();
        return converged;
    };
    // The start as the parameter list shows it after the fit over every read.
    ASSERT_TRUE(fitFrom(1.0214, 4.325e-12));
    EXPECT_NEAR(model.findParam("m")->value, 1.05, 1e-6);
    EXPECT_NEAR(model.findParam("b")->value, -0.25, 1e-6);
    EXPECT_NEAR(model.chiSquare, 0.135, 1e-12);

    int failed = 0;
    std::string first;
    for (const double m : {28.6 / 28, 1.0214, 1.05})
        for (const double sign : {1.0, -1.0})
            for (const double decade : {1e-13, 1e-12})
                for (int k = 10; k <= 99; ++k) {
                    const double b = sign * decade * k / 10.0;
                    if (fitFrom(m, b) && std::fabs(model.findParam("m")->value - 1.05) < 1e-6 &&
                        std::fabs(model.findParam("b")->value + 0.25) < 1e-6)
                        continue;
                    if (failed++ == 0)
                        first =
                            "m " + std::to_string(m) + ", b " + std::to_string(b * 1e12) + "e-12";
                }
    EXPECT_EQ(failed, 0) << "of 1080 starts, the first " << first;
}

// A*exp(-k*x) + C from A = 0: the model does not depend on k there, the curvature has a zero row
// that no damping makes solvable, and every step failed. k stays where it is while A moves, and
// then is fitted with the others.
TEST(EqnNLRTest, AParameterTheModelDoesNotDependOnWaitsForTheOthers) {
    std::unique_ptr<DataObject> d(datasetWithModel(
        20, [](double x) { return 4 * std::exp(-0.3 * x) + 0.5; }, "A*exp(-k*x) + C"));
    Equation& model = *d->currentModel();
    model.findParam("A")->value = 0;
    model.findParam("k")->value = 0.2;
    model.findParam("C")->value = 1;
    EqnNLR fit(&model, 0.95);
    double chi = 0;
    EXPECT_TRUE(fit.step(chi)); // the first step moves A and C
    const int k = fit.freeParam(1) == model.findParam("k") ? 1 : 0;
    EXPECT_EQ(fit.a()[k], 0.2);
    EXPECT_TRUE(fit.fit(1e-12, 1000));
    fit.storeResults();
    EXPECT_NEAR(model.findParam("A")->value, 4.0, 1e-6);
    EXPECT_NEAR(model.findParam("k")->value, 0.3, 1e-6);
    EXPECT_NEAR(model.findParam("C")->value, 0.5, 1e-6);
}

// A wider step that would leave the model's domain is not taken: sqrt(c) at c = 1e-30 has a
// derivative its step cannot resolve beside m*x, and twice the step is below 0. The fit is not
// stopped by an evaluation it never needed.
TEST(EqnNLRTest, AWiderStepOutsideTheDomainIsNotTaken) {
    std::unique_ptr<DataObject> d(datasetWithModel(
        10, [](double x) { return 2 * x; }, "m*x + sqrt(c)"));
    Equation& model = *d->currentModel();
    model.findParam("m")->value = 1;
    model.findParam("c")->value = 1e-30;
    EqnNLR fit(&model, 0.95);
    EXPECT_TRUE(fit.fit(1e-12, 1000));
    EXPECT_FALSE(fit.error());
    fit.storeResults();
    EXPECT_NEAR(model.findParam("m")->value, 2.0, 1e-9);
}

// A start whose every read evaluates is fitted whatever the number of reads: a step widened on
// the first share of reads is never taken where it leaves the model's domain at later reads
// (the fit over 10,000 and 100,000 reads failed at its start, "the model cannot be evaluated").
TEST(EqnNLRTest, AStartInsideTheDomainIsFittedOverAnyNumberOfReads) {
    for (const domainedge::Case& c : domainedge::cases) {
        SCOPED_TRACE(std::string(c.text) + " over " + std::to_string(c.reads) + " reads");
        std::unique_ptr<DataObject> d(domainedge::dataset(c));
        Equation& model = *d->currentModel();
        EqnNLR fit(&model, 0.95);
        EXPECT_TRUE(fit.fit(1e-9, 1000));
        EXPECT_FALSE(fit.error());
        if (!fit.storeResults()) continue; // a fit that never started stores nothing
        EXPECT_NEAR(model.findParam("T")->value, c.trueT, 1e-6 * std::fabs(c.trueT));
        EXPECT_NEAR(model.findParam("k")->value, c.trueK, 1e-4 * c.trueK);
        EXPECT_NEAR(model.findParam("b")->value, c.trueB, 1e-9 * c.trueB);
    }
}

TEST(EqnNLRTest, FitStoresResultsAndLeavesFixedParametersAlone) {
    std::unique_ptr<DataObject> d(datasetWithModel(
        20, [](double x) { return 4 * std::exp(-0.3 * x) + 0.5 + 0.01 * std::sin(7 * x); },
        "A*exp(-k*x) + C"));
    Equation& model = *d->currentModel();
    model.findParam("A")->value = 3;
    model.findParam("k")->value = 0.2;
    model.findParam("C")->value = 0.5;
    model.findParam("C")->fixed = 1;
    model.findParam("C")->sd = 9; // left from an earlier fit
    model.iterations = 5;
    EqnNLR fit(&model, 0.95);
    ASSERT_EQ(fit.nParams(), 2);
    ASSERT_TRUE(fit.fit(1e-8, 1000));
    fit.storeResults();
    EXPECT_TRUE(model.isFitted());
    EXPECT_EQ(model.iterations, 5 + fit.cycles());
    EXPECT_EQ(model.chiSquare, fit.chiSquare());
    EXPECT_NEAR(model.findParam("A")->value, 4.0, 0.01);
    EXPECT_NEAR(model.findParam("k")->value, 0.3, 0.001);
    EXPECT_GT(model.findParam("k")->sd, 0.0);
    EXPECT_GT(model.findParam("k")->cl, model.findParam("k")->sd);
    EXPECT_EQ(model.findParam("C")->value, 0.5);
    EXPECT_EQ(model.findParam("C")->sd, 0.0);
    EXPECT_EQ(model.findParam("C")->cl, 0.0);
}

TEST(EqnNLRTest, UnconvergedFitWritesResultsButNotTheMark) {
    std::unique_ptr<DataObject> d(datasetWithModel(
        20, [](double x) { return 4 * std::exp(-0.3 * x); }, "A*exp(-k*x)"));
    Equation& model = *d->currentModel();
    model.findParam("A")->value = 3;
    model.findParam("k")->value = 0.2;
    EqnNLR fit(&model, 0.95);
    EXPECT_FALSE(fit.fit(1e-12, 3));
    fit.storeResults();
    EXPECT_FALSE(model.isFitted());
    EXPECT_EQ(model.iterations, 3);
    EXPECT_EQ(model.chiSquare, fit.chiSquare());
    EXPECT_NE(model.findParam("k")->value, 0.2);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(fit.freeParam(j)->value, fit.a()[j]);
        EXPECT_GT(fit.freeParam(j)->sd, 0.0);
    }
}

TEST(EqnNLRTest, EveryParameterFixedChangesNothing) {
    std::unique_ptr<DataObject> d(datasetWithModel(
        10, [](double x) { return 2 * x; }, "m*x + b"));
    Equation& model = *d->currentModel();
    model.findParam("m")->value = 1.5;
    model.findParam("m")->fixed = 1;
    model.findParam("b")->fixed = 1;
    EqnNLR fit(&model, 0.95);
    EXPECT_EQ(fit.nParams(), 0);
    EXPECT_FALSE(fit.fit(1e-10, 100));
    fit.storeResults();
    EXPECT_EQ(model.findParam("m")->value, 1.5);
    EXPECT_EQ(model.findParam("b")->value, 0.0);
}

TEST(EqnNLRTest, SmallParametersFitToFullAccuracy) {
    // A rate constant of 1e-6 and an amplitude of 5e-4: an absolute difference step would drown
    // the one and bias the other.
    std::unique_ptr<DataObject> d(datasetWithModel(
        30, [](double x) { return 5e-4 * std::exp(-1e-6 * x); }, "A*exp(-k*x)", 1e5));
    Equation& model = *d->currentModel();
    model.findParam("A")->value = 4e-4;
    model.findParam("k")->value = 2e-6;
    EqnNLR fit(&model, 0.95);
    fit.fit(1e-14, 1000);
    fit.storeResults();
    EXPECT_NEAR(model.findParam("A")->value, 5e-4, 5e-4 * 1e-8);
    EXPECT_NEAR(model.findParam("k")->value, 1e-6, 1e-6 * 1e-8);
}

// The line a*x + b through y = 2x + 1 at x = 0 .. 9 from a 1, b -2, with b <= 0.
DataObject* lineHeldAtZero() {
    DataObject* d = datasetWithModel(
        10, [](double x) { return 2 * x + 1; }, "a*x + b");
    Equation& model = *d->currentModel();
    model.findParam("a")->value = 1;
    model.findParam("b")->value = -2;
    model.findParam("b")->setConstraint(EqnParam::AtMost, 0.0, 0.0);
    return d;
}

TEST(EqnNLRTest, ConstraintsBindTheFittedValues) {
    // The best line through y = 2x + 1 with b <= 0 is b = 0 and the slope of a line through the
    // origin, sum(xy) / sum(xx).
    std::unique_ptr<DataObject> d(lineHeldAtZero());
    Equation& model = *d->currentModel();
    double sxy = 0, sxx = 0;
    for (int i = 0; i < 10; ++i) {
        sxy += i * (2.0 * i + 1);
        sxx += i * i;
    }
    ProbedFit fit(&model, 0.95);
    fit.fit(1e-12, 1000);
    fit.storeResults();
    EXPECT_EQ(model.findParam("b")->value, 0.0);
    EXPECT_NEAR(model.findParam("a")->value, sxy / sxx, 1e-9);
    // At the bound the derivative is taken on the allowed side: still exact for a linear model.
    ASSERT_TRUE(fit.prepare());
    const int b = fit.freeParam(0) == model.findParam("b") ? 0 : 1;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(fit.evaluate(i));
        EXPECT_NEAR(fit.slope(b), 1.0, 1e-9);
    }
}

// At the edge of its constraint a parameter is no more free to move for the test of the minimum
// than for a step: the constrained minimum is one, at the dialog's epsilon and at a tight one.
TEST(EqnNLRTest, AFitHeldAtItsConstraintConvergesThere) {
    for (const double epsilon : {1e-4, 1e-12}) {
        std::unique_ptr<DataObject> d(lineHeldAtZero());
        Equation& model = *d->currentModel();
        EqnNLR fit(&model, 0.95);
        EXPECT_TRUE(fit.fit(epsilon, 1000)) << epsilon << ": " << fit.cycles() << " cycles";
        EXPECT_EQ(fit.a()[fit.freeParam(0) == model.findParam("b") ? 0 : 1], 0.0);
    }
}

TEST(EqnNLRTest, OmittedPointsAreLeftOut) {
    std::unique_ptr<DataObject> d(datasetWithModel(
        10, [](double x) { return 2 * x + 1; }, "m*x + b"));
    d->yArray[4] = 100; // an outlier in the omitted range
    d->yArray[5] = -50;
    ASSERT_TRUE(d->omitted.addRange(3.5f, 5.5f));
    Equation& model = *d->currentModel();
    EqnNLR fit(&model, 0.95);
    ASSERT_EQ(fit.nPoints(), 10);
    fit.fit(1e-12, 1000);
    fit.storeResults();
    EXPECT_EQ(fit.sigma()[4], 0.0);
    EXPECT_EQ(fit.sigma()[3], 1.0);
    EXPECT_NEAR(model.findParam("m")->value, 2.0, 1e-9);
    EXPECT_NEAR(model.findParam("b")->value, 1.0, 1e-9);
}

TEST(EqnNLRTest, ParametersTheTextNoLongerNamesStayOut) {
    std::unique_ptr<DataObject> d(datasetWithModel(
        10, [](double x) { return 2 * x + 1; }, "m*x + b + c"));
    Equation& model = *d->currentModel();
    model.text = "m*x + b";
    model.findParam("c")->value = 7;
    EqnNLR fit(&model, 0.95);
    EXPECT_EQ(fit.nParams(), 2);
    EXPECT_TRUE(fit.fit(1e-12, 1000));
    fit.storeResults();
    EXPECT_NEAR(model.findParam("m")->value, 2.0, 1e-9);
    EXPECT_EQ(model.paramCount(), 3);
    EXPECT_EQ(model.findParam("c")->value, 7.0);
    EXPECT_TRUE(model.isFitted());
}

TEST(EqnNLRTest, TrialsOutsideTheDomainAreWorseSteps) {
    std::unique_ptr<DataObject> d(datasetWithModel(
        10, [](double x) { return 2 * std::log(x + 0.5); }, "a*log(x+c)"));
    Equation& model = *d->currentModel();
    model.findParam("a")->value = 1;
    model.findParam("c")->value = 2;
    EqnNLR fit(&model, 0.95);
    EXPECT_TRUE(fit.fit(1e-12, 1000));
    EXPECT_FALSE(fit.error());
    fit.storeResults();
    EXPECT_NEAR(model.findParam("a")->value, 2.0, 1e-6);
    EXPECT_NEAR(model.findParam("c")->value, 0.5, 1e-6);
}

TEST(EqnNLRTest, OmittedPointsAreNeverEvaluated) {
    // log(x - c) fails at x = 0 from c = 0, but that point is omitted.
    std::unique_ptr<DataObject> d(datasetWithModel(
        10, [](double x) { return x > 0 ? 2 * std::log(x + 0.5) : 0.0; }, "a*log(x-c)"));
    ASSERT_TRUE(d->omitted.addRange(-0.5f, 0.5f));
    Equation& model = *d->currentModel();
    model.findParam("a")->value = 1;
    model.findParam("c")->value = 0;
    EqnNLR fit(&model, 0.95);
    EXPECT_TRUE(fit.fit(1e-12, 1000));
    ASSERT_TRUE(fit.storeResults());
    EXPECT_NEAR(model.findParam("c")->value, -0.5, 1e-6);
}

TEST(EqnNLRTest, FitThatCannotStartStoresNothing) {
    std::unique_ptr<DataObject> d(datasetWithModel(
        10, [](double x) { return x; }, "a*log(x-c)"));
    Equation& model = *d->currentModel();
    model.findParam("a")->value = 1;
    model.findParam("c")->value = 20; // beyond every x
    model.chiSquare = 0.25;
    EqnNLR fit(&model, 0.95);
    EXPECT_FALSE(fit.fit(1e-12, 1000));
    EXPECT_FALSE(fit.storeResults());
    EXPECT_EQ(model.chiSquare, 0.25);
    EXPECT_EQ(model.findParam("c")->value, 20.0);
    EXPECT_EQ(model.findParam("c")->sd, 0.0);
}

// A point whose y is not a number gives no residual: the fit does not start, names the point,
// and writes nothing into the model; the same point in an omitted range is left out, and so is a
// point whose x is missing or infinite, which lies in no window, at its end or inside it.
TEST(EqnNLRTest, APointThatIsNotANumberStopsTheFitBeforeItStarts) {
    struct Case {
        const char* name;
        int point;
        bool onX;
        double value;
    };
    const Case cases[] = {{"y NaN", 3, false, std::nan("")}, {"y infinite", 0, false, HUGE_VAL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DataObject> d(datasetWithModel(
            10, [](double x) { return 2 * x + 1; }, "m*x + b"));
        (c.onX ? d->xArray : d->yArray)[c.point] = c.value;
        Equation& model = *d->currentModel();
        model.chiSquare = 0.25;
        EqnNLR fit(&model, 0.95);
        EXPECT_FALSE(fit.fit(1e-12, 1000));
        EXPECT_EQ(fit.pointNotANumber(), c.point);
        EXPECT_FALSE(fit.storeResults());
        EXPECT_EQ(model.chiSquare, 0.25);
        EXPECT_EQ(model.iterations, 0);
        EXPECT_STREQ(model.fitStatus().text(), "Not fitted");
    }
    std::unique_ptr<DataObject> d(datasetWithModel(
        10, [](double x) { return 2 * x + 1; }, "m*x + b"));
    d->yArray[4] = std::nan("");
    ASSERT_TRUE(d->omitted.addRange(3.5f, 4.5f));
    EqnNLR fit(d->currentModel(), 0.95);
    EXPECT_TRUE(fit.fit(1e-12, 1000));
    EXPECT_EQ(fit.pointNotANumber(), -1);

    // An infinite x is among the points of the window nobody narrowed, which holds every read,
    // and stops the fit as above; a missing x is in no window.
    struct XCase {
        int point;
        double x;
        bool fits;
    };
    const XCase xCases[] = {{5, std::nan(""), true},
                            {9, std::nan(""), true},
                            {9, HUGE_VAL, false},
                            {5, HUGE_VAL, false}};
    for (const XCase& c : xCases) {
        SCOPED_TRACE("x of point " + std::to_string(c.point) + " " + std::to_string(c.x));
        std::unique_ptr<DataObject> withX(datasetWithModel(
            10, [](double x) { return 2 * x + 1; }, "m*x + b"));
        withX->xArray[c.point] = c.x;
        withX->yArray[c.point] = 1e6; // a point the line would miss by far
        Equation& m = *withX->currentModel();
        m.xFrom = m.xTo = 0.0f;
        EqnNLR xFit(withX->currentModel(), 0.95);
        EXPECT_EQ(xFit.windowTaken(), c.fits ? 9 : 10);
        EXPECT_EQ(xFit.fit(1e-12, 1000), c.fits);
        EXPECT_EQ(xFit.pointNotANumber(), c.fits ? -1 : c.point);
        if (c.fits) {
            EXPECT_NEAR(withX->currentModel()->findParam("m")->value, 2.0, 1e-9);
        }
    }
}

TEST(EqnNLRTest, FittedModelIsSavedAndLoadedBack) {
    ScriptedCoreUi ui;
    ScopedCoreUi scoped{ui};
    ScratchDir dir{"eqnnlr"};
    const std::string path = dir.file("fitted.expm");
    auto e = std::make_unique<Experiment>();
    e->name = path.c_str();
    DataObject* d = datasetWithModel(
        15, [](double x) { return 4 * std::exp(-0.3 * x) + 0.02 * std::cos(5 * x); },
        "A*exp(-k*x)");
    e->insert(d);
    Equation& model = *d->currentModel();
    model.findParam("A")->value = 3;
    model.findParam("k")->value = 0.2;
    EqnNLR fit(&model, 0.95);
    ASSERT_TRUE(fit.fit(1e-12, 1000));
    fit.storeResults();
    ASSERT_TRUE(e->save());

    std::unique_ptr<Experiment> loaded(Experiment::open(path.c_str(), false));
    ASSERT_NE(loaded, nullptr);
    const Equation& back = *loaded->datasetAt(0)->currentModel();
    EXPECT_STREQ(back.text.text(), "A*exp(-k*x)");
    EXPECT_TRUE(back.isFitted());
    EXPECT_EQ(back.iterations, model.iterations);
    EXPECT_EQ(back.chiSquare, model.chiSquare);
    ASSERT_EQ(back.paramCount(), model.paramCount());
    for (int i = 0; i < model.paramCount(); ++i) {
        EXPECT_STREQ(back.param(i)->name.text(), model.param(i)->name.text());
        EXPECT_EQ(back.param(i)->value, model.param(i)->value);
        EXPECT_EQ(back.param(i)->sd, model.param(i)->sd);
        EXPECT_EQ(back.param(i)->cl, model.param(i)->cl);
    }
}

} // namespace

namespace {

// A window larger than the expression passes split over threads, with an omitted range across the
// boundary of two shares and trial steps that fail near x = 0: the fit gives the same bits whether
// the passes may use one thread or several.
TEST(EqnNLRTest, LargeWindowsFitTheSameOverAnyNumberOfThreads) {
    constexpr int n = ExprProgram::concurrentPoints + 10000;
    struct Outcome {
        int cycles = 0;
        double chiSquare = 0.0;
        std::vector<double> params;
    };
    std::vector<Outcome> outcomes;
    for (int threads : {1, 4}) {
        ExprProgram::setMaxThreads(threads);
        std::unique_ptr<DataObject> d(datasetWithModel(
            n,
            [](double x) {
                return 3 * std::exp(-0.1 * x) + 0.5 * std::log(x + 0.2) + 1e-3 * std::sin(7 * x);
            },
            "A*exp(-k*x) + B*log(x + c)", 0.001));
        ASSERT_TRUE(d->omitted.addRange(4.0f, 4.2f)); // points 4000 to 4200: across 4096
        Equation& model = *d->currentModel();
        model.findParam("A")->value = 2;
        model.findParam("k")->value = 0.2;
        model.findParam("B")->value = 1;
        model.findParam("c")->value = 0.05;
        EqnNLR fit(&model, 0.95);
        fit.fit(1e-12, 25);
        Outcome out;
        out.cycles = fit.cycles();
        out.chiSquare = fit.oldChiSquare();
        for (int j = 0; j < fit.nParams(); ++j) out.params.push_back(fit.a()[j]);
        outcomes.push_back(out);
    }
    ExprProgram::setMaxThreads(0);
    EXPECT_GT(outcomes[0].cycles, 5);
    EXPECT_LT(outcomes[0].chiSquare, 1.0);
    EXPECT_EQ(outcomes[1].cycles, outcomes[0].cycles);
    EXPECT_EQ(std::memcmp(&outcomes[1].chiSquare, &outcomes[0].chiSquare, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(outcomes[1].params.data(), outcomes[0].params.data(),
                          outcomes[0].params.size() * sizeof(double)),
              0);
}

long minorPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A typed model fitted again and again to 100,000 points (a fit done again, or a run over wells of
// one size) reuses the memory of the fit before, whatever the heap's layout: even when every block
// freed goes back to the system (the C library's mapping threshold held at its default, so that
// each large block is mapped and unmapped on its own, and the heap trimmed between the fits), each
// fit faults in only a few pages where its point arrays alone are some 800.
TEST(EqnNLRTest, ARepeatedFitReusesItsMemory) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // The page faults counted are then the sanitizer's allocator's and its shadow memory's.
    GTEST_SKIP() << "page faults tell the C library's heap only without a sanitizer";
#endif
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    constexpr int n = 100000;
    std::unique_ptr<DataObject> d(datasetWithModel(
        n, [](double x) { return 3 * std::exp(-0.9 * x) + 0.25 * x + 1.5; },
        "A*exp(-k*x) + B*x + C", 1e-4));
    Equation& model = *d->currentModel();
    const auto fitOnce = [&model] {
        const double start[4] = {2.0, 0.5, 0.1, 1.0};
        for (int j = 0; j < 4; ++j)
            model.findParam(std::string(1, "AkBC"[j]).c_str())->value = start[j];
        EqnNLR fit(&model, 0.95);
        EXPECT_TRUE(fit.fit(1e-10));
        malloc_trim(0);
    };
    fitOnce();
    const long before = minorPageFaults();
    constexpr int fits = 4;
    for (int k = 0; k < fits; ++k) fitOnce();
    const long perFit = (minorPageFaults() - before) / fits;
    EXPECT_LT(perFit, 100);
}

} // namespace

namespace {

// The library's fit of a case of heldcases from the values; the model's chi-square and whether
// the fit answered converged.
struct HeldFit {
    bool converged = false;
    double chiSquare = 0;
    int stalled = -1;
    std::string stalledName;
    double stalledValue = 0;
    bool markedFitted = false;
    double relativeChange = 0;
};

HeldFit fitHeldCase(const heldcases::Case& c, const heldcases::Values& at) {
    std::unique_ptr<DataObject> d(heldcases::datasetAt(c, at));
    Equation& model = *d->currentModel();
    EqnNLR fit(&model, 0.95);
    HeldFit out;
    out.converged = fit.fit(1e-9, 1000);
    out.stalled = fit.stalledParameter();
    if (out.stalled >= 0) {
        out.stalledName = fit.freeParam(out.stalled)->name.text();
        out.stalledValue = fit.a()[out.stalled];
    }
    fit.storeResults();
    out.chiSquare = model.chiSquare;
    out.markedFitted = model.isFitted();
    out.relativeChange = model.relativeChange;
    return out;
}

} // namespace

// A fit whose others converge while a parameter is held for a derivative of 0 at every read ends
// at a point that is no minimum (BoxBOD from b1 1, b2 50 stayed at b2 50 with chi-square 9771.5,
// the minimum being 1168.0): it is not converged, the model is not marked fitted, and the
// parameter and its value are told. A fit that answers converged is at the minimum that a good
// start reaches.
TEST(EqnNLRHeld, AFitThatEndsWithAParameterHeldIsNotConverged) {
    for (const heldcases::Case& c : heldcases::cases()) {
        SCOPED_TRACE(c.what);
        const HeldFit best = fitHeldCase(c, c.good);
        ASSERT_TRUE(best.converged);
        const HeldFit fit = fitHeldCase(c, c.start);
        if (fit.converged) {
            EXPECT_NEAR(fit.chiSquare, best.chiSquare, 1e-6 * best.chiSquare);
        }
        EXPECT_EQ(fit.markedFitted, fit.converged);
        if (fit.stalled >= 0) {
            EXPECT_FALSE(fit.converged);
        }
        if (c.stalled) {
            EXPECT_FALSE(fit.converged) << "chi-square " << fit.chiSquare;
            // A fit of the model again starts anew: its change is not one of convergence.
            EXPECT_EQ(fit.relativeChange, 1.0);
            EXPECT_EQ(fit.stalledName, c.stalled);
            if (c.stalledAt != 0) {
                EXPECT_EQ(fit.stalledValue, c.stalledAt);
            }
        }
    }
}

// m*x + b + 0*q: the model never depends on q, whose derivative is 0 at every read for every
// value. The fit converges, and m and b with their deviations and limits are those of m*x + b
// (n - 2 degrees of freedom, the limits for 2 parameters); q's are not determined (NaN), which
// the parameter table shows as "---".
TEST(EqnNLRHeld, AParameterTheModelNeverDependsOnIsLeftUndetermined) {
    const auto fitLine = [](const char* text, std::unique_ptr<DataObject>& d) {
        d.reset(makeDataset("line", {1, 2, 3, 4, 5, 6, 7}, {2.9, 5.2, 6.8, 9.1, 11.2, 12.8, 15.1}));
        d->models.selectOrAdd("M", text);
        Equation& model = *d->currentModel();
        EXPECT_TRUE(model.isValid(true, nullptr));
        for (int i = 0; i < model.paramCount(); ++i) model.param(i)->value = 1;
        EqnNLR fit(&model, 0.95);
        EXPECT_TRUE(fit.fit(1e-6, 1000));
        EXPECT_EQ(fit.stalledParameter(), -1);
        fit.storeResults();
        return &model;
    };
    std::unique_ptr<DataObject> lineData, idleData;
    const Equation& line = *fitLine("m*x + b", lineData);
    const Equation& idle = *fitLine("m*x + b + 0*q", idleData);
    EXPECT_TRUE(idle.isFitted());
    // The slope's deviation from its closed form: sqrt(chi2 / (n - 2) / Sxx), Sxx = 28.
    EXPECT_NEAR(line.findParam("m")->sd, std::sqrt(line.chiSquare / 5 / 28), 1e-9);
    for (const char* name : {"m", "b"}) {
        SCOPED_TRACE(name);
        const EqnParam& want = *line.findParam(name);
        const EqnParam& got = *idle.findParam(name);
        EXPECT_NEAR(got.value, want.value, 1e-9);
        EXPECT_NEAR(got.sd, want.sd, 1e-9 * want.sd);
        EXPECT_NEAR(got.cl, want.cl, 1e-9 * want.cl);
        EXPECT_GT(got.sd, 0.0);
    }
    EXPECT_TRUE(std::isnan(idle.findParam("q")->sd));
    EXPECT_TRUE(std::isnan(idle.findParam("q")->cl));
    Str row;
    idle.parameterRow(row, true, true);
    EXPECT_EQ(std::string(row.text()).find("nan"), std::string::npos) << row.text();
    EXPECT_NE(std::string(row.text()).find("\t---\t---"), std::string::npos) << row.text();
}

// A component switched off by a factor of 0 leaves its parameter without any influence: the fit
// converges where the model without the component does, with the same values, deviations and
// limits for the others, and the idle parameter undetermined ("---"). The probes of the idle
// parameter that cannot be evaluated (x/0, sqrt(-1)) or overflow (0 times exp(1e6*x)) stopped
// the fit, naming it as a parameter without influence.
TEST(EqnNLRHeld, AComponentSwitchedOffByAZeroFactorIsLeftUndetermined) {
    for (const switchedoff::Case& c : switchedoff::cases()) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DataObject> reducedData(switchedoff::datasetOf(c, c.reduced));
        Equation& reduced = *reducedData->currentModel();
        EqnNLR reference(&reduced, 0.95);
        ASSERT_TRUE(reference.fit(1e-6, 1000));
        reference.storeResults();
        std::unique_ptr<DataObject> d(switchedoff::datasetOf(c, c.text));
        Equation& model = *d->currentModel();
        EqnNLR fit(&model, 0.95);
        EXPECT_TRUE(fit.fit(1e-6, 1000));
        EXPECT_EQ(fit.stalledParameter(), -1)
            << fit.freeParam(std::max(fit.stalledParameter(), 0))->name.text();
        fit.storeResults();
        EXPECT_TRUE(model.isFitted());
        EXPECT_NEAR(model.chiSquare, reduced.chiSquare, 1e-9 * reduced.chiSquare);
        for (int i = 0; i < reduced.paramCount(); ++i) {
            const EqnParam& want = *reduced.param(i);
            const EqnParam& got = *model.findParam(want.name.text());
            SCOPED_TRACE(want.name.text());
            EXPECT_NEAR(got.value, want.value, 1e-7 * std::fabs(want.value));
            EXPECT_NEAR(got.sd, want.sd, 1e-6 * want.sd);
            EXPECT_NEAR(got.cl, want.cl, 1e-6 * want.cl);
        }
        EXPECT_TRUE(std::isnan(model.findParam(c.idle)->sd));
        EXPECT_TRUE(std::isnan(model.findParam(c.idle)->cl));
    }
}
