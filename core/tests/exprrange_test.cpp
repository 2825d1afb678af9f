#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/evaluator.h"
#include "core/expressiontree.h"
#include "core/exprnode.h"
#include "core/exprprogram.h"
#include "core/exprrandom.h"
#include "foundation/typedarrays.h"

namespace {

// x read the way a dataset reads it: a node kind outside the compiled set.
class ForeignXNode : public ExprNode {
public:
    ForeignXNode(const DoubleArray& xs, const int& index) : ExprNode(0), xs_(xs), index_(index) {}
    double evaluate() override {
        if (index_ < 0 || index_ >= xs_.count()) throw int32_t{2};
        return xs_.at(index_);
    }
    bool validityMayChange() const override { return false; }

private:
    const DoubleArray& xs_;
    const int& index_;
};

// x and X the point's x (compiled and foreign), i the point index, j another index, w an array
// element at j, a and b parameters.
class RangeEvaluator : public Evaluator {
public:
    DoubleArray xs;
    DoubleArray weights{3};
    int index = 0;
    int other = 1;
    double a = 1.5;
    double b = -0.25;

    explicit RangeEvaluator(int points) : xs(points) {
        for (int i = 0; i < points; ++i) xs.at(i) = (i - 70) * 0.125;
        weights.at(0) = 2.0, weights.at(1) = 3.0, weights.at(2) = 5.0;
    }

    bool lookupSymbol(const char* name, ExprNode*& out) override {
        const std::string n = name;
        if (n == "x")
            out = new ArrNode(&xs, &index);
        else if (n == "X")
            out = new ForeignXNode(xs, index);
        else if (n == "i")
            out = new IndexNode(&index);
        else if (n == "j")
            out = new IndexNode(&other);
        else if (n == "w")
            out = new ArrNode(&weights, &other);
        else if (n == "a")
            out = new ValRefNode(&a);
        else if (n == "b")
            out = new ValRefNode(&b);
        else
            return Evaluator::lookupSymbol(name, out);
        return true;
    }
};

// evaluateRange against evaluate() point by point on a twin tree: same values, same stop.
void expectSameAsPointByPoint(const char* text, int first, int last, int expectedCode) {
    SCOPED_TRACE(text);
    RangeEvaluator ranged(200);
    RangeEvaluator single(200);
    std::unique_ptr<TopNode> rangedTop(ranged.parse(text));
    std::unique_ptr<TopNode> singleTop(single.parse(text));
    ASSERT_TRUE(rangedTop && singleTop);

    const int count = last - first + 1;
    std::vector<double> fromRange(count, 99.0);
    std::vector<double> fromPoints(count, 99.0);
    seedExpressionRandom(7);
    const bool ok = rangedTop->evaluateRange(&ranged.index, first, last, fromRange.data());
    seedExpressionRandom(7);
    for (single.index = first; single.index <= last && singleTop->errorCode() == 0; ++single.index)
        fromPoints[single.index - first] = singleTop->evaluate();

    EXPECT_EQ(ok, expectedCode == 0);
    EXPECT_EQ(rangedTop->errorCode(), expectedCode);
    EXPECT_EQ(singleTop->errorCode(), expectedCode);
    for (int k = 0; k < count; ++k)
        ASSERT_EQ(std::memcmp(&fromRange[k], &fromPoints[k], sizeof(double)), 0)
            << "point " << first + k << ": " << fromRange[k] << " vs " << fromPoints[k];
}

TEST(EvaluateRange, MatchesPointByPointEvaluation) {
    const char* texts[] = {
        "a*exp(-b*x) + 2*x - 1",
        "X^2 - x*i/7 + j",
        "(x - 3)/(a + 2) - 4/(b - 1) + w*j - a^b",
        "sqrt(abs x) + log(i + 1) - sin(x) * cos x + -x",
        "2^3 * {a - [b + x]} / 5 - (a/b)^2",
        "rand(1) + x", // point by point: the draws come in the same order
        "exp(a)*sqrt(b+2)/log(a+1) - -(a^2) + (x + 100)^-3 + (a*a)^(x/70)", // computed once per
                                                                            // block
        "a - X/(b + 1)^2 + abs(-b) * i",
        // an element operation followed by one with a constant or a parameter, every shape of
        // operand: both per point, one of them uniform, both uniform, the constant on the left
        "(x*x + x)*a - (x*2 + w)*b + (a + x)*3 - (a + w)*2",
        "2 - (x + w) + (b*x - x)/a - 0.5*(x + x*x) + (i*x)*x",
        // operations on values of the stack, with a following one on the stack or a constant
        "0.5*(X + x) - 0.01*x + (X - i)*(x - X) - (a - X*X) + w*(a + X)",
        "(x + w) - a + ((i - x) - b)*3 - (2 - X) - (X*x - 3)",
        // products that leave the normal range at some points (pow's values there)
        "(x*1e160)^2 + (x*1e-110)^3 + (x + 1e-170)^-2 + (x*1e100 + 1)^-4 + (x - 100)^3",
    };
    for (const char* text : texts) {
        expectSameAsPointByPoint(text, 0, 199, 0);
        expectSameAsPointByPoint(text, 5, 5, 0);
        expectSameAsPointByPoint(text, 3, 130, 0);
    }
}

// Powers and functions of the point index go through the vector library's widest variant over a
// block, its base or its exponent shared by every point or one per point, in the slot that holds
// the index's own values.
TEST(EvaluateRange, PowersAndFunctionsOfThePointIndexMatchPointByPoint) {
    const char* texts[] = {
        "e^i",
        "i^e",
        "2^i",
        "e^(i*2)",
        "(i + 1)^x",
        "a^(i/9)",
        "(i + 1)^b",
        "i^2.5 - i^a",
        "(x + 20)^(i/50)",
        "exp(i/10) - exp(x)",
        "sin(i) + cos(i/3) - sin(x)",
        "log(i + 1) + log(x + 9)",
    };
    for (const char* text : texts) {
        expectSameAsPointByPoint(text, 0, 199, 0);
        expectSameAsPointByPoint(text, 7, 7, 0);
        expectSameAsPointByPoint(text, 3, 130, 0);
    }
}

TEST(EvaluateRange, StopsAtTheFirstFailingPoint) {
    expectSameAsPointByPoint("1/x", 0, 199, 1);          // x is 0 at point 70
    expectSameAsPointByPoint("a + 1/X", 10, 150, 1);     // the same through the foreign node
    expectSameAsPointByPoint("sqrt(x) + 1", 60, 199, 4); // negative before point 70
    expectSameAsPointByPoint("log(x - 3)", 100, 199, 0); // positive from point 95 on
    expectSameAsPointByPoint("x + X", 150, 230, 2);      // beyond the array from point 200
    expectSameAsPointByPoint("(a + x)*3", 150, 230, 2);
    expectSameAsPointByPoint("X + x", 150, 230, 2);
    expectSameAsPointByPoint("(-1)^(x/3)", 100, 199, 7);
    expectSameAsPointByPoint("x^-2", 0, 199, 6);          // 0 to a negative power at point 70
    expectSameAsPointByPoint("x + a/(b - b)", 20, 90, 1); // a failure the same at every point
    expectSameAsPointByPoint("x + sqrt(b)", 20, 90, 4);
    expectSameAsPointByPoint("log(b + a) + x + log(-x)", 20, 90, 5);
}

TEST(EvaluateRange, InvalidTreeFailsAtTheFirstPoint) {
    TopNode top(new BinOpNode(1, new ValueNode(1.0), nullptr));
    int index = 0;
    double out[3] = {5.0, 5.0, 5.0};
    EXPECT_FALSE(top.evaluateRange(&index, 4, 6, out));
    EXPECT_EQ(top.errorCode(), 3);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 5.0);
    EXPECT_TRUE(top.evaluateRange(&index, 6, 5, out)); // an empty range
}

TEST(EvaluateRange, ExpressionTreeKeepsTheErrorLikeEvaluate) {
    class Tree : public ExpressionTree {
    public:
        RangeEvaluator names{100};

    protected:
        void parse() override {
            if (root()) return;
            adoptParse(names.parse(text().text()), names);
        }
    } tree;
    ASSERT_TRUE(tree.setText("y = 1/x"));
    std::vector<double> out(100, 9.0);
    EXPECT_TRUE(tree.evaluateRange(&tree.names.index, 0, 69, out.data()));
    EXPECT_DOUBLE_EQ(out[69], -8.0);
    EXPECT_FALSE(tree.evaluateRange(&tree.names.index, 0, 99, out.data()));
    EXPECT_EQ(tree.errorCode(), 1);
    EXPECT_STREQ(tree.errorMessage().text(), "divide by zero");
    EXPECT_EQ(out[70], 0.0);
    EXPECT_EQ(out[71], 9.0);
    EXPECT_FALSE(tree.evaluateRange(&tree.names.index, 0, 9, out.data())); // held until setText
}

} // namespace

namespace {

// A large range over one thread and over several: the same values bit for bit, the same stop, and
// the elements after a failing point as they were.
TEST(EvaluateRange, LargeRangesGiveTheSameOverAnyNumberOfThreads) {
    constexpr int points = 3 * ExprProgram::concurrentPoints / 2;
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = {
        {"a*exp(-b*x/1000) + x^2 - i", 0},
        {"X^2 + x", 0},          // a node evaluated point by point: on the caller's thread
        {"log(x/1000 - 60)", 5}, // fails at the first points, and in the shares before 60,000
        {"1/(x - 9000)", 1},     // fails at x 9000 (point 72,000) only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::vector<double>> results;
        for (int threads : {1, 3, 8}) {
            ExprProgram::setMaxThreads(threads);
            RangeEvaluator names(points);
            for (int i = 0; i < points; ++i) names.xs.at(i) = i / 8.0;
            std::unique_ptr<TopNode> top(names.parse(c.text));
            ASSERT_TRUE(top);
            std::vector<double> out(points, 7.0);
            EXPECT_EQ(top->evaluateRange(&names.index, 0, points - 1, out.data()), c.code == 0);
            EXPECT_EQ(top->errorCode(), c.code);
            if (c.code != 0) {
                // The failing point is 0 and nothing after it was written, whichever share of
                // the threads got there first.
                const auto failing = std::find(out.begin(), out.end(), 0.0);
                ASSERT_NE(failing, out.end());
                EXPECT_TRUE(std::all_of(failing + 1, out.end(), [](double v) { return v == 7.0; }))
                    << threads << " threads";
            }
            results.push_back(std::move(out));
        }
        ExprProgram::setMaxThreads(0);
        for (std::size_t k = 1; k < results.size(); ++k) {
            ASSERT_EQ(results[k].size(), results[0].size());
            EXPECT_EQ(std::memcmp(results[k].data(), results[0].data(),
                                  results[0].size() * sizeof(double)),
                      0);
        }
    }
}

} // namespace
