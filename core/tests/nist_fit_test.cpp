#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/tests/nistproblem.h"
#include "foundation/typedarrays.h"

namespace {

using nist::Case;
using nist::Digits;
using nist::requiredDigits;

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const nist::Model& model : nist::models()) {
        nist::Problem problem;
        std::string error;
        if (!nist::readProblem(model.name, problem, error)) {
            out.push_back({model.name, 2}); // reported by the test
            continue;
        }
        if (problem.difficulty != nist::Difficulty::Higher) out.push_back({model.name, 1});
        out.push_back({model.name, 2});
    }
    return out;
}

class NistFit : public testing::TestWithParam<Case> {};

TEST_P(NistFit, ReachesTheCertifiedValues) {
    const Case& c = GetParam();
    nist::Problem problem;
    std::string error;
    ASSERT_TRUE(nist::readProblem(c.name, problem, error)) << error;
    // Through the expression language, but for the two models it cannot say (Roszman1 needs
    // arctan, Nelson has two predictors): those are compiled.
    const nist::Model& source = *nist::findModel(c.name);
    std::unique_ptr<nist::ModelFunction> model;
    if (*source.text) {
        auto expression = std::make_unique<nist::ExpressionFunction>(source.text);
        ASSERT_TRUE(expression->parsed()) << expression->parseError();
        model = std::move(expression);
    } else {
        model = std::make_unique<nist::CompiledFunction>(source.compiled);
    }
    nist::ProblemFit fit(problem, c.start, *model);
    fit.fit(1e-14, 20000);
    DoubleArray sd, cl;
    fit.confidenceLimits(sd, cl, 0.95);

    double paramDigits = 15, sdDigits = 15;
    for (int j = 0; j < problem.params(); ++j) {
        paramDigits = std::min(paramDigits, nist::digits(fit.a()[j], problem.certified[j]));
        sdDigits = std::min(sdDigits, nist::digits(sd[j], problem.certifiedSd[j]));
    }
    const double rssDigits = nist::digits(fit.oldChiSquare(), problem.certifiedRss);
    // The figures, for the record.
    std::printf("%-9s start %d: digits %5.2f params, %5.2f RSS, %5.2f SD; %5d cycles%s\n",
                c.name.c_str(), c.start, paramDigits, rssDigits, sdDigits, fit.cycles(),
                fit.converged() ? ", converged" : "");
    // Near the rounding floor many fits end on ten failures in a row with accurate values: the
    // digits tell, not the converged flag.
    const Digits required = requiredDigits(c);
    EXPECT_GE(paramDigits, required.params);
    EXPECT_GE(rssDigits, required.rss);
    EXPECT_GE(sdDigits, required.sd);
}

INSTANTIATE_TEST_SUITE_P(Problems, NistFit, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return info.param.name + "_start" + std::to_string(info.param.start);
                         });

TEST(ExpressionModelFit, TrialsOutsideTheModelsDomainAreWorseSteps) {
    // y = 2 log(x - 0.5) at x = 1 .. 10, from b1 = 1, b2 = 0: bold steps take b2 beyond the first
    // x, where the logarithm fails; the fit goes on and finds the curve.
    nist::Problem problem;
    problem.name = "Logarithm";
    problem.x.resize(1);
    for (int i = 1; i <= 10; ++i) {
        problem.x[0].push_back(i);
        problem.y.push_back(2.0 * std::log(i - 0.5));
    }
    problem.start2 = {1.0, 0.0};
    problem.certified = {2.0, 0.5};
    nist::ExpressionFunction model("b1*log(x-b2)");
    ASSERT_TRUE(model.parsed());
    nist::ProblemFit fit(problem, 2, model);
    EXPECT_TRUE(fit.fit(1e-10, 1000));
    EXPECT_GT(model.failures, 0);
    EXPECT_FALSE(fit.error());
    EXPECT_NEAR(fit.a()[0], 2.0, 1e-6);
    EXPECT_NEAR(fit.a()[1], 0.5, 1e-6);
}

} // namespace
