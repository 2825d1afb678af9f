// The dialog's cycles (as Go runs them, at epsilon 1e-4 and 200 cycles) tell a fit completed only
// at a minimum, also where the normal equations are singular or ill-conditioned; they complete the
// minima those equations misjudge, and tell a minimum on the edge of the model's domain by the
// parameter that stands there, never by the maximum of cycles. Over seeded random fits of the usual
// kinetic models the same holds but for a few fits that no local test can tell from a minimum.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/tests/convergencecases.h"
#include "core/tests/randomfits.h"
#include "experiment/fit/fitnlr.h"

namespace {

class FitNLRConvergence : public testing::TestWithParam<convergencecases::ConvergenceCase> {};

TEST_P(FitNLRConvergence, CompletesOnlyAtAMinimumAndAtTheMinimaItMisjudged) {
    const convergencecases::ConvergenceCase& c = GetParam();
    std::unique_ptr<DataObject> d = convergencecases::make(c);
    Equation& model = *d->currentModel();
    std::atomic<double> epsilon{minimumcases::dialogEpsilon};
    std::ostringstream log;
    FitNLR fit(&model, 0.95, &epsilon, minimumcases::dialogMaxCycles, &log);
    while (!fit.isDone()) fit.cycle();
    fit.storeResults();
    const double reached = fit.currentChiSquare();
    const std::string how = std::to_string(fit.cycles()) + " cycles at " + std::to_string(reached) +
                            ": " + fit.stopReason();
    if (fit.converged()) {
        EXPECT_TRUE(convergencecases::atMinimum(c, model, reached))
            << "completed after " << how << ", a tight fit from there reaches "
            << convergencecases::tightFrom(c, model, reached);
    }
    if (c.completesWithin > 0) {
        EXPECT_TRUE(fit.converged()) << how;
        EXPECT_LE(fit.cycles(), c.completesWithin) << how;
    }
    if (c.edge && !fit.converged()) {
        EXPECT_EQ(fit.stopReason().rfind(std::string("the parameter ") + c.edge +
                                             " stands at the edge of the model's domain at ",
                                         0),
                  0u)
            << how;
        EXPECT_NE(log.str().find(std::string("Parameter ") + c.edge +
                                 " stands at the edge of the model's domain at "),
                  std::string::npos)
            << log.str();
        EXPECT_TRUE(convergencecases::atMinimum(c, model, reached)) << how;
        // Stopped at the edge: never fitted, and not within the epsilon when fitted again.
        EXPECT_FALSE(model.isFitted());
        EXPECT_EQ(model.relativeChange, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FitNLRConvergence, testing::ValuesIn(convergencecases::cases()),
                         [](const testing::TestParamInfo<convergencecases::ConvergenceCase>& info) {
                             return convergencecases::caseName(info.param);
                         });

// Where a fit ended, in the fit's order of parameters: the free ones as the solver holds them, the
// held one at its start.
std::vector<double> endedAt(const randomfits::RandomFit& r, const NLRBase& fit) {
    std::vector<double> at(r.names.size());
    int free = 0;
    for (std::size_t j = 0; j < at.size(); ++j)
        at[j] = static_cast<int>(j) == r.held ? r.start[j] : fit.a()[free++];
    return at;
}

TEST(RandomFits, AreToldCompletedOnlyAtAMinimumAndMinimaAreNotToldStoppedAtTheMaximum) {
    constexpr int fits = 2000;
    std::vector<uint32_t> claims, limited;
    int completed = 0;
    for (uint32_t seed = 0; seed < fits; ++seed) {
        const randomfits::RandomFit r = randomfits::make(seed);
        // As Go runs it.
        std::unique_ptr<DataObject> d = randomfits::dataset(r);
        std::atomic<double> epsilon{minimumcases::dialogEpsilon};
        FitNLR dialog(d->currentModel(), 0.95, &epsilon, minimumcases::dialogMaxCycles, nullptr);
        while (!dialog.isDone()) dialog.cycle();
        const double reached = dialog.currentChiSquare();
        if (dialog.failure().empty() && reached >= 0.0 && std::isfinite(reached)) {
            const double tight = randomfits::tightChiSquare(r, endedAt(r, dialog), reached);
            if (dialog.converged()) ++completed;
            // Told completed where a tight fit goes more than 0.1 % lower.
            if (dialog.converged() && tight * 1.001 < reached) claims.push_back(seed);
            // Told that the maximum of cycles was reached where no cycle can gain epsilon.
            if (!dialog.converged() &&
                dialog.stopReason().find("maximum of") != std::string::npos &&
                tight * (1.0 + minimumcases::dialogEpsilon) >= reached)
                limited.push_back(seed);
        }
        // The library's fit at the same settings.
        std::unique_ptr<DataObject> e = randomfits::dataset(r);
        EqnNLR library(e->currentModel(), 0.95);
        if (library.fit(minimumcases::dialogEpsilon, minimumcases::dialogMaxCycles)) {
            const double ended = library.oldChiSquare();
            if (randomfits::tightChiSquare(r, endedAt(r, library), ended) * 1.001 < ended &&
                (claims.empty() || claims.back() != seed))
                claims.push_back(seed);
        }
    }
    auto named = [](const std::vector<uint32_t>& seeds) {
        std::string text;
        for (uint32_t s : seeds) text += " " + std::to_string(s);
        return text;
    };
    std::printf("%d of %d fits completed; claims away from a minimum:%s; minima at the maximum of "
                "cycles:%s\n",
                completed, fits, named(claims).c_str(), named(limited).c_str());
    // A fit that settles where the curvature predicts less than epsilon while the model bends away
    // beyond (seed 954, a double exponential), and fits that creep along a curved valley a ten-
    // billionth a cycle within epsilon of its floor, look to every local test like a minimum and
    // like a fit still going: at most one in a thousand and one in two hundred of them.
    EXPECT_LE(claims.size(), fits / 1000u) << "seeds" << named(claims);
    EXPECT_LE(limited.size(), fits / 200u) << "seeds" << named(limited);
}

} // namespace
