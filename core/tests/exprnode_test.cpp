/*
 * Tests of expression trees run through TopNode, which holds the root it is given and destroys it
 * with itself. Before evaluating, TopNode asks the tree whether it is valid; an invalid tree gives
 * 0.0 and ExprInvalidNode, and no node is evaluated. An int code thrown by a node is caught and
 * kept as the error code, which stays until clearError even after later successes. Trees are built
 * by hand from value, reference, array, index, operator and symbol nodes plus ProbeNode, and the
 * expression random generator is checked on its own.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/exprmath.h"
#include "core/exprnode.h"
#include "core/exprrandom.h"
#include "foundation/str.h"
#include "foundation/typedarrays.h"

namespace {

// A node kind from outside the compiled set: counts its destruction, can throw a code, and can be
// made invalid, so that the TopNode's handling of foreign kinds shows.
class ProbeNode : public ExprNode {
public:
    // The node keeps a reference to the caller's counter, so the counter must outlive the node.
    ProbeNode(int& destroyed, double value) : ExprNode(0), destroyed_(destroyed), value_(value) {}
    ~ProbeNode() override { ++destroyed_; }
    double evaluate() override {
        ++evaluations;
        // A nonzero code is thrown as an int32_t, which TopNode catches and reports as its error
        // code; zero means no throw.
        if (throwCode) throw throwCode;
        return value_;
    }
    // TopNode checks validity before evaluating, so returning false stops the whole tree before
    // any evaluate call.
    bool isValid() const override { return valid; }

    int evaluations = 0;
    int32_t throwCode = 0;
    bool valid = true;

private:
    int& destroyed_;
    double value_;
};

TEST(TopNode, MissingChildIsInvalidAndEvaluatesNothing) {
    TopNode top(nullptr);
    EXPECT_FALSE(top.isValid());
    EXPECT_EQ(top.evaluate(), 0.0);
    EXPECT_EQ(top.errorCode(), ExprInvalidNode);
    Str text;
    EXPECT_TRUE(top.errorText(text));
    EXPECT_STREQ(text.text(), "invalid node");

    int destroyed = 0;
    auto* probe = new ProbeNode(destroyed, 1.0);
    // A missing right operand makes the whole tree invalid, so even the left probe is never
    // evaluated.
    TopNode partial(new BinOpNode(OpAdd, probe, nullptr));
    EXPECT_EQ(partial.evaluate(), 0.0);
    EXPECT_EQ(partial.errorCode(), ExprInvalidNode);
    EXPECT_EQ(probe->evaluations, 0);
}

TEST(TopNode, ErrorCodeStaysAfterALaterSuccessUntilCleared) {
    double divisor = 0.0;
    TopNode top(new BinOpNode(OpDivide, new ValueNode(6.0), new ValRefNode(&divisor)));
    // 6 / 0 throws the divide-by-zero code; TopNode returns 0.0 instead of a value.
    EXPECT_EQ(top.evaluate(), 0.0);
    EXPECT_EQ(top.errorCode(), ExprDivideByZero);
    divisor = 3.0;
    EXPECT_EQ(top.evaluate(), 2.0);
    // The 6 / 3 = 2 succeeds but does not reset the code left by the earlier failure.
    EXPECT_EQ(top.errorCode(), ExprDivideByZero);
    Str text;
    EXPECT_TRUE(top.errorText(text));
    EXPECT_STREQ(text.text(), "divide by zero");
    top.clearError();
    EXPECT_EQ(top.evaluate(), 2.0);
    EXPECT_EQ(top.errorCode(), 0);
    EXPECT_FALSE(top.errorText(text));
    EXPECT_STREQ(text.text(), "no error");
}

TEST(TopNode, ErrorTexts) {
    const char* texts[] = {"no error",
                           "divide by zero",
                           "index out of range",
                           "invalid node",
                           "negative square-root",
                           "logarithm of zero or negative number",
                           "divide by zero in power function",
                           "non-integer exponent of negative number"};
    // Codes 0 to 7 index the text table directly.
    for (int code = 0; code < 8; ++code) EXPECT_STREQ(TopNode::errorTextOf(code), texts[code]);
}

TEST(ExprNodes, ReferencedValuesAreReadAtEachEvaluation) {
    double k = 2.0;
    int index = 0;
    DoubleArray xs(3);
    xs.at(0) = 1.0, xs.at(1) = 10.0, xs.at(2) = 100.0;
    // k * x[index] + index
    TopNode top(new BinOpNode(
        OpAdd, new BinOpNode(OpMultiply, new ValRefNode(&k), new ArrNode(&xs, &index)),
        new IndexNode(&index)));
    // Index 0 gives 2 * 1 + 0 = 2; index 2 gives 2 * 100 + 2 = 202; then k = -1 gives -100 + 2 =
    // -98.
    EXPECT_EQ(top.evaluate(), 2.0);
    index = 2;
    EXPECT_EQ(top.evaluate(), 202.0);
    k = -1.0;
    EXPECT_EQ(top.evaluate(), -98.0);
    EXPECT_EQ(top.errorCode(), 0);
}

TEST(ExprNodes, ArrayIndexOutsideThrowsCodeTwoAndEmptyArrayIsInvalid) {
    DoubleArray values(2);
    int index = 2;
    TopNode top(new ArrNode(&values, &index));
    // Index 2 equals the size 2, one past the last element, so it is out of range.
    EXPECT_EQ(top.evaluate(), 0.0);
    EXPECT_EQ(top.errorCode(), ExprIndexOutOfRange);
    index = -1;
    ArrNode node(&values, &index);
    // Without a TopNode to catch it, the int code leaves evaluate.
    EXPECT_THROW(node.evaluate(), int);

    DoubleArray empty;
    index = 0;
    TopNode overEmpty(new ArrNode(&empty, &index));
    // An empty array makes its node invalid before any index is tried.
    EXPECT_FALSE(overEmpty.isValid());
    EXPECT_EQ(overEmpty.evaluate(), 0.0);
    EXPECT_EQ(overEmpty.errorCode(), ExprInvalidNode);
    // Validity follows the array: it is checked again at each evaluation.
    empty.setSize(1);
    empty.at(0) = 5.0;
    // Clearing is needed here, or the earlier invalid-node code would still be reported.
    overEmpty.clearError();
    EXPECT_EQ(overEmpty.evaluate(), 5.0);
    EXPECT_EQ(overEmpty.errorCode(), 0);
}

TEST(ExprNodes, ForeignNodeKindsAreEvaluatedInOrderAndTheirCodesCaught) {
    int destroyed = 0;
    auto* left = new ProbeNode(destroyed, 3.0);
    auto* right = new ProbeNode(destroyed, 4.0);
    auto top = std::make_unique<TopNode>(new BinOpNode(OpPower, left, right));
    // 3 ^ 4 = 81, with the left operand evaluated before the right.
    EXPECT_EQ(top->evaluate(), 81.0);
    right->throwCode = 42;
    EXPECT_EQ(top->evaluate(), 0.0);
    EXPECT_EQ(top->errorCode(), 42);
    EXPECT_EQ(left->evaluations, 2); // the left operand comes first, the throw stops the rest
    right->valid = false;
    top->clearError();
    // Validity is checked first, so neither probe runs and the left count stays 2.
    EXPECT_EQ(top->evaluate(), 0.0);
    EXPECT_EQ(top->errorCode(), ExprInvalidNode);
    EXPECT_EQ(left->evaluations, 2);
    top.reset();
    // Both probes die with the TopNode.
    EXPECT_EQ(destroyed, 2);
}

TEST(ExprNodes, DestroyingTheTopDestroysEveryNode) {
    int destroyed = 0;
    // a * (b + c)
    auto* top = new TopNode(new BinOpNode(
        OpMultiply, new ProbeNode(destroyed, 2.0),
        new BinOpNode(OpAdd, new ProbeNode(destroyed, 3.0), new ProbeNode(destroyed, 4.0))));
    // 2 * (3 + 4) = 14.
    EXPECT_EQ(top->evaluate(), 14.0);
    delete top;
    EXPECT_EQ(destroyed, 3);
}

TEST(ExprNodes, SymbolNodes) {
    double statistic = 1.5;
    TopNode top(new BinOpNode(
        OpAdd, new SymNode1(2.0),
        new SymNode3(new BinOpNode(OpMultiply, new SymNode2(&statistic), new ValueNode(2.0)))));
    // The sum 5.0 = 2.0 + 1.5 * 2.0 shows the statistic read through the pointer and the wrapped
    // product passed on unchanged.
    EXPECT_EQ(top.evaluate(), 5.0);
    // A symbol node with no statistic to read is invalid.
    EXPECT_FALSE(SymNode2(nullptr).isValid());
    TopNode unset(new BinOpNode(OpAdd, new ValueNode(1.0), new SymNode2(nullptr)));
    EXPECT_EQ(unset.evaluate(), 0.0);
    EXPECT_EQ(unset.errorCode(), ExprInvalidNode);
}

// Each function code, its negated form, and the operator codes outside the table.
TEST(ExprNodes, FunctionAndOperatorCodes) {
    struct Case {
        int code;
        double argument;
        double expected;
    };
    // Per these values, code 9 gives -exp(0) = -1, 12 gives -sqrt(16) = -4 and 13 gives -|-2| =
    // -2, the negations of codes 1, 4 and 5.
    const Case cases[] = {{1, 1.0, std::exp(1.0)}, {2, 0.5, std::sin(0.5)}, {3, 0.5, std::cos(0.5)},
                          {4, 9.0, 3.0},           {5, -2.5, 2.5},          {6, 1.0, 0.0},
                          {8, 2.0, -2.0},          {9, 0.0, -1.0},          {12, 16.0, -4.0},
                          {13, -2.0, -2.0},        {16, 2.0, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TopNode top(new UnOpNode(c.code, new ValueNode(c.argument)));
        EXPECT_DOUBLE_EQ(top.evaluate(), c.expected);
        // Evaluating the node directly gives the same value as through a TopNode.
        UnOpNode direct(c.code, new ValueNode(c.argument));
        EXPECT_DOUBLE_EQ(direct.evaluate(), c.expected);
    }
    // The negated square root still refuses a negative argument.
    TopNode negatedSqrt(new UnOpNode(12, new ValueNode(-4.0)));
    negatedSqrt.evaluate();
    EXPECT_EQ(negatedSqrt.errorCode(), ExprNegativeSqrt);
    // An operator code outside the table yields 0.0 without setting an error.
    TopNode otherOperator(new BinOpNode(9, new ValueNode(2.0), new ValueNode(3.0)));
    EXPECT_EQ(otherOperator.evaluate(), 0.0);
    EXPECT_EQ(otherOperator.errorCode(), 0);
}

TEST(ExpressionRandom, FifteenBitsFromOurOwnGenerator) {
    // Reseeding with the same value repeats the same sequence.
    seedExpressionRandom(1);
    const int first = expressionRandom();
    const int second = expressionRandom();
    seedExpressionRandom(1);
    EXPECT_EQ(expressionRandom(), first);
    EXPECT_EQ(expressionRandom(), second);
    EXPECT_EQ(first, 16838); // the classic 15-bit sequence from seed 1
    int low = 32767;
    int high = 0;
    // Every draw stays within 0 to 32767 and the extremes come within 10 of both ends.
    for (int i = 0; i < 100000; ++i) {
        const int r = expressionRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_LT(low, 10);
    EXPECT_GT(high, 32757);
}

TEST(ExpressionRandom, RandScalesItsArgumentOverTheClosedRange) {
    // The argument sets the range: each result lies between 0 and 10.
    TopNode top(new UnOpNode(FnRand, new ValueNode(10.0)));
    std::set<double> seen;
    for (int i = 0; i < 50; ++i) {
        const double value = top.evaluate();
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 10.0);
        seen.insert(value);
    }
    // More than 40 distinct values out of 50 shows the draws vary from one evaluation to the next.
    EXPECT_GT(seen.size(), 40u);
}

} // namespace
