// The library's fit at the fit dialog's epsilon converges only at a minimum, also where the
// normal equations are singular or ill-conditioned, and converges at a minimum they misjudge.
#include <gtest/gtest.h>

#include <memory>

#include "core/eqnnlr.h"
#include "core/tests/convergencecases.h"

namespace {

// Each parameter is one case from convergencecases::cases().
class FitConvergence : public testing::TestWithParam<convergencecases::ConvergenceCase> {};

TEST_P(FitConvergence, ConvergesOnlyAtAMinimumAndAtTheMinimaItMisjudged) {
    const convergencecases::ConvergenceCase& c = GetParam();
    std::unique_ptr<DataObject> d = convergencecases::make(c);
    Equation& model = *d->currentModel();
    EqnNLR fit(&model, 0.95);
    // Runs at the fit dialog's epsilon and maximum of cycles.
    const bool converged = fit.fit(minimumcases::dialogEpsilon, minimumcases::dialogMaxCycles);
    fit.storeResults();
    // Read after storeResults, as the chi-square the fit ended at.
    const double reached = fit.oldChiSquare();
    // Any convergence must be at a minimum: a tight fit from the result goes no more than 0.1 %
    // lower.
    if (converged) {
        EXPECT_TRUE(convergencecases::atMinimum(c, model, reached))
            << "converged after " << fit.cycles() << " cycles at " << reached
            << ", a tight fit from there reaches "
            << convergencecases::tightFrom(c, model, reached);
    }
    // A case with completesWithin must converge within that many cycles.
    if (c.completesWithin > 0) {
        EXPECT_TRUE(converged) << fit.cycles() << " cycles at " << reached;
        EXPECT_LE(fit.cycles(), c.completesWithin + 1); // with the last pass
    }
    // A case with an edge parameter that stops must name that parameter, stop before the maximum
    // of cycles and still stand at a minimum.
    if (c.edge && !converged) {
        ASSERT_GE(fit.edgeParameter(), 0) << fit.cycles() << " cycles at " << reached;
        EXPECT_STREQ(fit.freeParam(fit.edgeParameter())->name.text(), c.edge);
        EXPECT_LT(fit.cycles(), minimumcases::dialogMaxCycles);
        EXPECT_TRUE(convergencecases::atMinimum(c, model, reached));
    }
}

// Test names are made from each case's description.
INSTANTIATE_TEST_SUITE_P(Cases, FitConvergence, testing::ValuesIn(convergencecases::cases()),
                         [](const testing::TestParamInfo<convergencecases::ConvergenceCase>& info) {
                             return convergencecases::caseName(info.param);
                         });

} // namespace
