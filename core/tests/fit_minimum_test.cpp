// A fit at the fit dialog's epsilon that says it converged stands at its minimum: the relative
// change of one step is small also where the damping has made the step small, far from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "core/eqnnlr.h"
#include "core/tests/minimumcases.h"

namespace {

class FitMinimum : public testing::TestWithParam<minimumcases::MinimumCase> {};

TEST_P(FitMinimum, AConvergedFitStandsAtItsMinimum) {
    const minimumcases::MinimumCase& c = GetParam();
    std::unique_ptr<DataObject> d = c.make(c);
    ASSERT_TRUE(d) << c.what;
    EqnNLR fit(d->currentModel(), 0.95);
    const bool converged = fit.fit(minimumcases::dialogEpsilon);
    const double ratio = fit.oldChiSquare() / c.minimum(c);
    std::printf("%-40s %s after %5d cycles at %.6g times the minimum\n", c.what.c_str(),
                converged ? "converged" : "stopped  ", fit.cycles(), ratio);
    EXPECT_TRUE(converged || !c.converges) << c.what << ": " << fit.cycles() << " cycles";
    if (converged && fit.oldChiSquare() >= NLRBase::ChiSquareFloor) {
        EXPECT_LE(ratio, minimumcases::withinMinimum)
            << c.what << ": converged after " << fit.cycles() << " cycles";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FitMinimum, testing::ValuesIn(minimumcases::cases()),
                         [](const testing::TestParamInfo<minimumcases::MinimumCase>& info) {
                             return minimumcases::caseName(info.param);
                         });

} // namespace
