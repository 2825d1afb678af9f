#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/tests/coretestsupport.h"
#include "core/tests/nistproblem.h"
#include "core/tests/nistuserpath.h"

namespace {

using nist::Case;
using nist::Digits;
using nist::requiredDigits;

// Every problem the language can state (not Roszman1, which needs arctan, nor Nelson, which has
// two predictors): from start 2, and the lower and average difficulty ones from start 1 too.
std::vector<Case> userPathCases() {
    std::vector<Case> out;
    for (const nist::Model& model : nist::models()) {
        if (!*model.text) continue;
        nist::Problem problem;
        std::string error;
        if (nist::readProblem(model.name, problem, error) &&
            problem.difficulty != nist::Difficulty::Higher)
            out.push_back({model.name, 1});
        out.push_back({model.name, 2});
    }
    return out;
}

class NistUserPath : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { ensureCoreStartup(); }
};

TEST_P(NistUserPath, ReachesTheCertifiedValues) {
    const Case& c = GetParam();
    nist::Problem problem;
    std::string error;
    ASSERT_TRUE(nist::readProblem(c.name, problem, error)) << error;
    const nist::UserPathResult r =
        nist::fitUserPath(problem, nist::findModel(c.name)->text, c.start);
    ASSERT_TRUE(r.built) << "the model text or its window does not fit the problem";

    double paramDigits = 15, sdDigits = 15;
    for (int j = 0; j < problem.params(); ++j) {
        paramDigits = std::min(paramDigits, nist::digits(r.params[j], problem.certified[j]));
        sdDigits = std::min(sdDigits, nist::digits(r.sd[j], problem.certifiedSd[j]));
    }
    const double rssDigits = nist::digits(r.rss, problem.certifiedRss);
    std::printf("%-9s start %d: digits %5.2f params, %5.2f RSS, %5.2f SD; %5d cycles%s\n",
                c.name.c_str(), c.start, paramDigits, rssDigits, sdDigits, r.cycles,
                r.converged ? ", converged" : "");
    // The digits tell, not the converged flag: near the rounding floor many fits end on ten
    // failures in a row with accurate values.
    const Digits required = requiredDigits(c);
    EXPECT_GE(paramDigits, required.params);
    EXPECT_GE(rssDigits, required.rss);
    EXPECT_GE(sdDigits, required.sd);
}

INSTANTIATE_TEST_SUITE_P(Problems, NistUserPath, testing::ValuesIn(userPathCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return info.param.name + "_start" + std::to_string(info.param.start);
                         });

} // namespace
