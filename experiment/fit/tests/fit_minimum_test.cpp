// The dialog's cycles at its own settings (epsilon 1e-4, 200 cycles) tell a fit completed only
// where it stands at its minimum; elsewhere they go on, and at the maximum say they stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <sstream>

#include "core/tests/minimumcases.h"
#include "experiment/fit/fitnlr.h"

namespace {

class FitNLRMinimum : public testing::TestWithParam<minimumcases::MinimumCase> {};

TEST_P(FitNLRMinimum, AFitToldCompletedStandsAtItsMinimum) {
    const minimumcases::MinimumCase& c = GetParam();
    std::unique_ptr<DataObject> d = c.make(c);
    ASSERT_TRUE(d) << c.what;
    std::atomic<double> epsilon{minimumcases::dialogEpsilon};
    std::ostringstream log;
    FitNLR fit(d->currentModel(), 0.95, &epsilon, minimumcases::dialogMaxCycles, &log);
    while (!fit.isDone()) fit.cycle();
    const double ratio = fit.currentChiSquare() / c.minimum(c);
    std::printf("%-40s %s after %3d cycles at %.6g times the minimum\n", c.what.c_str(),
                fit.converged() ? "completed" : "stopped  ", fit.cycles(), ratio);
    EXPECT_TRUE(fit.converged() || !c.converges) << c.what << ": " << fit.cycles() << " cycles";
    if (fit.converged() && fit.currentChiSquare() >= NLRBase::ChiSquareFloor) {
        EXPECT_LE(ratio, minimumcases::withinMinimum)
            << c.what << ": completed after " << fit.cycles() << " cycles";
    } else if (!fit.converged()) {
        // Not completed: the fit says why it ended.
        EXPECT_TRUE(fit.publishedStopped() || fit.publishedFailed()) << c.what;
        EXPECT_FALSE(fit.stopReason().empty() && fit.failure().empty()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FitNLRMinimum, testing::ValuesIn(minimumcases::cases()),
                         [](const testing::TestParamInfo<minimumcases::MinimumCase>& info) {
                             return minimumcases::caseName(info.param);
                         });

} // namespace
