// NIST problems fitted through the fit items (working model, cycles, keeping) give the numbers of
// EqnNLR::fit of the same model at the same epsilon, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "core/eqnnlr.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "core/tests/nistproblem.h"
#include "core/tests/nistuserpath.h"
#include "experiment/fit/fitlist.h"
#include "experiment/fit/fitnlr.h"
#include "experiment/fit/nlrobj.h"

namespace {

struct NistCase {
    const char* name;
    int start;
    int maxCycles; // the experiment's
    double pValue;
    // The root of the chi-square quantile for the parameter count at pValue, to the digits given
    // (the core finds the quantile to about 7 digits); 0: not checked.
    double quantileRoot;
};

class FitItemsNist : public testing::TestWithParam<NistCase> {
protected:
    void SetUp() override { ensureCoreStartup(); }
};

TEST_P(FitItemsNist, CyclesAndKeepingGiveTheCoresFitBitForBit) {
    const NistCase& c = GetParam();
    nist::Problem problem;
    std::string error;
    ASSERT_TRUE(nist::readProblem(c.name, problem, error)) << error;
    const char* text = nist::findModel(c.name)->text;

    // The core's fit.
    std::unique_ptr<DataObject> reference = nist::userDataset(problem, text);
    Equation& expected = *reference->currentModel();
    ASSERT_TRUE(expected.isValid(false, nullptr));
    ASSERT_TRUE(nist::setStart(expected, problem, c.start));
    EqnNLR core(&expected, c.pValue);
    const bool converged = core.fit(1e-14, 20000);
    ASSERT_TRUE(core.storeResults());

    // The same through an experiment's fit items.
    Experiment e;
    DataObject* d = nist::userDataset(problem, text).release();
    e.insert(d);
    ASSERT_TRUE(d->currentModel()->isValid(false, nullptr));
    ASSERT_TRUE(nist::setStart(*d->currentModel(), problem, c.start));
    e.selection.setSize(1);
    e.selection.set(0);
    e.maxCycles = c.maxCycles;
    e.pValue = c.pValue;
    std::ostringstream log;
    FitList items(&e, &log, nullptr);
    items.setEpsilon(1e-14);
    NLRObj* item = items.nextFittable(nullptr);
    ASSERT_NE(item, nullptr);
    FitNLR* fit = item->fitState();
    while (!fit->isDone()) fit->cycle();
    EXPECT_EQ(fit->converged(), converged);
    // The core counts the priming step; the cycles do not.
    EXPECT_EQ(fit->cycles(), core.cycles() - 1);
    EXPECT_EQ(items.count(3, true), 1);
    ASSERT_EQ(items.keepResults(true), 1);

    const Equation& kept = *d->currentModel();
    EXPECT_EQ(kept.chiSquare, expected.chiSquare);
    EXPECT_EQ(kept.relativeChange, expected.relativeChange);
    EXPECT_EQ(kept.isFitted(), expected.isFitted());
    for (int j = 0; j < problem.params(); ++j) {
        const std::string name = "b" + std::to_string(j + 1);
        const EqnParam& got = *kept.findParam(name.c_str());
        const EqnParam& want = *expected.findParam(name.c_str());
        EXPECT_EQ(got.value, want.value) << name;
        EXPECT_EQ(got.sd, want.sd) << name;
        EXPECT_EQ(got.cl, want.cl) << name;
        if (c.quantileRoot > 0) {
            EXPECT_NEAR(got.cl / got.sd, c.quantileRoot, 1e-6) << name;
        }
    }
    std::printf("%s start %d: %d cycles%s\n", c.name, c.start, fit->cycles(),
                converged ? ", converged" : "");
}

INSTANTIATE_TEST_SUITE_P(Problems, FitItemsNist,
                         testing::Values(NistCase{"Misra1a", 1, 200, 0.99, 3.034854},
                                         NistCase{"Misra1a", 2, 200, 0.95, 2.447747},
                                         NistCase{"MGH09", 2, 200, 0.99, 0.0},
                                         NistCase{"MGH09", 1, 1000, 0.99, 0.0}),
                         [](const testing::TestParamInfo<NistCase>& info) {
                             return std::string(info.param.name) + "_start" +
                                    std::to_string(info.param.start);
                         });

} // namespace
