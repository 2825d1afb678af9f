#include <gtest/gtest.h>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "dataedit/ops/replot.h"
#include "dataedit/ops/residuals.h"
#include "dataedit/ops/tests/edittestsupport.h"

namespace {

// Three datasets y = m*x + 1 with m = 2, 4, 6 and variables 1, 2, 3; models set as fitted.
class ReplotTest : public ::testing::Test {
protected:
    void SetUp() override {
        e.name = "/data/runs/kin.expm";
        e.variableName = "conc";
        for (int k = 1; k <= 3; ++k) {
            DataObject* d = rampDataset("d", 5, 2.0 * k, 1.0);
            d->variable = k;
            e.insert(d);
            Equation* m = d->currentModel();
            int mIndex = -1;
            for (int p = 0; p < m->paramCount(); ++p)
                if (std::string(m->param(p)->name.text()) == "m") mIndex = p;
            ASSERT_GE(mIndex, 0);
            m->param(mIndex)->value = 2.0 * k;
            slope = mIndex;
        }
    }
    Experiment e;
    int slope = 0;
};

TEST_F(ReplotTest, VariableAgainstFittedSlope) {
    const ReplotVariables vars = replotVariables(e);
    ASSERT_TRUE(vars.hasVariable);
    EXPECT_STREQ(vars.names[0].text(), "conc");
    const ReplotPoints points = replotValues(e, bitsOf({0, 1, 2}), 0, slope + 1, vars);
    EXPECT_EQ(points.x, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(points.y, (std::vector<double>{2, 4, 6}));
    std::unique_ptr<DataObject> d(makeReplot(e, points));
    EXPECT_STREQ(d->name.text(), "kin Replot: m vs. conc");
    EXPECT_STREQ(d->xUnit.text(), "conc");
    EXPECT_EQ(ysOf(*d), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(replotExperimentPath(e, "other/r.txt"), "/data/runs/r.expm");
}

TEST_F(ReplotTest, EqualVariablesOfferOnlyParametersAndMissingParametersAreLeftOut) {
    for (int i = 0; i < 3; ++i) static_cast<DataObject*>(e.dataset(i))->variable = 5.0;
    const ReplotVariables vars = replotVariables(e);
    EXPECT_FALSE(vars.hasVariable);
    EXPECT_EQ(vars.parameterOf(0), 0);
    // A parameter the models lack gives no points rather than a bad index.
    const ReplotPoints points = replotValues(e, bitsOf({0, 1, 2}), 0, 99, vars);
    EXPECT_TRUE(points.x.empty());
    ReplotVariables one;
    one.names.push_back(Str("k"));
    EXPECT_EQ(one.defaultY(), 0);
}

TEST_F(ReplotTest, ResidualsOfChosenDatasetsSkipThoseThatCannotBeEvaluated) {
    // Dataset 0 lies exactly on its model: residuals 0. Dataset 2's model was never validated
    // and cannot be evaluated: it gives no residual dataset, and nothing takes its place.
    Equation* m = static_cast<DataObject*>(e.dataset(0))->currentModel();
    m->findParam("b")->value = 1.0;
    ASSERT_TRUE(m->isValid(true, nullptr));
    Experiment target;
    EXPECT_EQ(computeResiduals(e, bitsOf({0, 2}), false, target, nullptr), 1);
    ASSERT_EQ(target.count(), 1);
    for (double r : ysOf(*target.dataset(0))) EXPECT_NEAR(r, 0.0, 1e-9);
    EXPECT_EQ(e.count(), 3);
    EXPECT_EQ(residualsName("/data/runs/kin.expm"), "/data/runs/Residuals_kin.expm");
    EXPECT_EQ(residualsName("kin.expm"), "Residuals_kin.expm");
}

TEST_F(ReplotTest, AStoppedResidualJobInsertsNothing) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(static_cast<DataObject*>(e.dataset(i))->currentModel()->isValid(true, nullptr));
    // Asked to stop on its way: what was computed is dropped, the target unchanged.
    int asked = 0;
    EXPECT_EQ(
        computeResiduals(e, bitsOf({0, 1, 2}), false, e, nullptr, [&asked] { return ++asked > 2; }),
        0);
    EXPECT_EQ(e.count(), 3);
    EXPECT_EQ(computeResiduals(e, bitsOf({0, 1, 2}), false, e, nullptr, [] { return false; }), 3);
    EXPECT_EQ(e.count(), 6);
}

} // namespace
