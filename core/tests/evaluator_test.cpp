/*
 * Tests an expression parser and the tree wrapper built on it. `Evaluator::parse` turns text into
 * a caller-owned `TopNode`, or returns null with a numbered code and message. A `TopNode`
 * evaluates through a compiled form, which the tests compare bit for bit with a plain walk of its
 * first child. `ExpressionTree` keeps the text after any '=', reparses only when that text
 * changes, and holds the parse and evaluation errors that gate later calls. Subclasses bind names
 * through `lookupSymbol` to arrays and parameters held by pointer, so a tree already built reads
 * their current values at each evaluation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "core/evaluator.h"
#include "core/expressiontree.h"
#include "core/exprnode.h"
#include "foundation/str.h"
#include "foundation/typedarrays.h"

namespace {

constexpr int parsed = 0; // expected parse code of a text that parses

// Expected values are compared with EXPECT_DOUBLE_EQ, so they must match to within a few units in
// the last place, not exactly.
struct ValueCase {
    const char* text;
    double value;
};

// The value through the compiled form, checked against a plain walk over the same tree.
double evaluateBothWays(TopNode& top) {
    const double compiled = top.evaluate();
    // A zero code is required here, so this helper suits only texts that evaluate without error.
    EXPECT_EQ(top.errorCode(), 0);
    const double walked = top.child(0)->evaluate();
    // memcmp compares bit patterns, so the two paths must agree even on the sign of zero and on
    // NaN, which EXPECT_EQ would not check.
    EXPECT_EQ(std::memcmp(&compiled, &walked, sizeof compiled), 0) << compiled << " vs " << walked;
    return compiled;
}

TEST(Evaluator, PrecedenceAndValues) {
    const double sin2 = std::sin(2.0);
    // The cases fix the grammar: ^ groups right (2^3^2 is 2^9 = 512), a leading minus binds before
    // ^ (-2^2 = 4), and a function takes one primary before ^ applies (sin 2^2 is (sin 2)^2). A
    // trailing "e" is ignored, and 1e400 overflows to HUGE_VAL.
    const ValueCase cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"[1+2]*{3}", 9},
        {"{[(2)]}", 2},
        {"8/2/2", 2},
        {"2-3-4", -5},
        {"2^3^2", 512},
        {"2*3^2", 18},
        {"-2^2", 4},
        {"2^-2", 0.25},
        {"2^-1", 0.5},
        {"2*-3", -6},
        {"4--2", 6},
        {"+3", 3},
        {"-(2+3)*2", -10},
        {"6/2*3", 9},
        {".5", 0.5},
        {"1e-3", 0.001},
        {"2.5E+4", 25000},
        {"1e", 1},
        {"3.", 3},
        {" 2 +\t3  ", 5},
        {"sin 2 + 1", sin2 + 1},
        {"sin(2)^2", sin2 * sin2},
        {"sin 2^2", sin2 * sin2},
        {"exp 1", std::exp(1.0)},
        {"sqrt 16 * 2", 8},
        {"sqrt(0)", 0},
        {"cos{0}", 1},
        {"abs(-3)", 3},
        {"log e", 1},
        {"pi", std::numbers::pi},
        {"e", std::numbers::e},
        {"2*pi", 2 * std::numbers::pi},
        {"-sin(pi/2)", -1},
        {"(-2)^3", -8},
        {"(-2)^-2", 0.25},
        {"(-2)^-1", -0.5},
        {"0^0", 1},
        {"1e400", HUGE_VAL},
        {"1e-400", 0},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        Evaluator evaluator;
        // The unique_ptr takes ownership of the returned tree; a null return means the parse
        // failed.
        std::unique_ptr<TopNode> top(evaluator.parse(c.text));
        ASSERT_TRUE(top) << evaluator.errorString();
        EXPECT_EQ(evaluator.errorCode(), parsed);
        EXPECT_DOUBLE_EQ(evaluateBothWays(*top), c.value);
    }
}

TEST(Evaluator, PiAndEAreTheTrueConstants) {
    Evaluator evaluator;
    std::unique_ptr<TopNode> top(evaluator.parse("pi - 3.14159265358979323846 + e"));
    ASSERT_TRUE(top);
    // Exact equality holds only if pi is the same double as the literal rounds to: then pi minus
    // the literal is exactly 0 and the sum is exactly e.
    EXPECT_EQ(top->evaluate(), std::numbers::e);
}

struct ErrorCase {
    const char* text;
    int code;
    const char* message;
};

TEST(Evaluator, ParseErrors) {
    // Parse codes as shown: 1 empty, 2 decimal point, 3 brackets, 4 undefined name, 5 unknown
    // character, 6 syntax. A syntax message quotes the text left after the failing point, so "2 3
    // + 4" names " + 4". A function name without its argument counts as an undefined name.
    const ErrorCase cases[] = {
        {"", 1, "empty expression"},
        {" \t ", 1, "empty expression"},
        {"#", 5, "unknown token"},
        {"2_", 5, "unknown token"},
        {"2 + x!", 4, "undefined symbol:  x"},
        {"1.2.3", 2, "misplaced decimal point"},
        {"1e5e2", 6, "syntax error before subexpression e2."},
        {"2e.5", 6, "syntax error before subexpression .5."},
        {"(1+2]", 3, "unmatched parenthesis"},
        {"(1+2", 3, "unmatched parenthesis"},
        {"((1)", 3, "unmatched parenthesis"},
        {"{1+2)", 3, "unmatched parenthesis"},
        {"(", 3, "unmatched parenthesis"},
        {"2+", 6, "syntax error before subexpression ."},
        {"2 3", 6, "syntax error before subexpression ."},
        {"2 3 + 4", 6, "syntax error before subexpression  + 4."},
        {"2+*3", 6, "syntax error before subexpression 3."},
        {"2^", 6, "syntax error before subexpression ."},
        {"4/ ", 6, "syntax error before subexpression  ."},
        {"(1+2)(3)", 6, "syntax error before subexpression 3)."},
        {"Pi", 4, "undefined symbol:  Pi"},
        {"E*2", 4, "undefined symbol:  E"},
        {"Sin(1)", 4, "undefined symbol:  Sin"},
        {"sin", 4, "undefined symbol:  sin"},
        {"2*sqrt", 4, "undefined symbol:  sqrt"},
        {"abs -3", 4, "undefined symbol:  abs"},
        {"rand)", 4, "undefined symbol:  rand"},
        // An operand missing with no binary operator before it is an error too.
        {"*2", 6, "syntax error before subexpression 2."},
        {"()", 6, "syntax error before subexpression ."},
        {"-", 6, "syntax error before subexpression ."},
        {"(-)", 6, "syntax error before subexpression ."},
        {"--2", 6, "syntax error before subexpression 2."},
        {"2*(+)", 6, "syntax error before subexpression ."},
        {"[]+1", 6, "syntax error before subexpression +1."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        Evaluator evaluator;
        std::unique_ptr<TopNode> top(evaluator.parse(c.text));
        EXPECT_FALSE(top);
        EXPECT_EQ(evaluator.errorCode(), c.code);
        // The text starts as "untouched" so that the test can see errorText overwrite it.
        Str text("untouched");
        EXPECT_TRUE(evaluator.errorText(text));
        EXPECT_STREQ(text.text(), c.message);
        int code = -1;
        Str info;
        EXPECT_TRUE(evaluator.errorInfo(code, info));
        EXPECT_EQ(code, c.code);
    }
    // With no error recorded, errorText returns false and leaves its argument as it was. A null
    // text is refused with code 1, the same as empty input.
    Evaluator clean;
    Str text("untouched");
    EXPECT_FALSE(clean.errorText(text));
    EXPECT_STREQ(text.text(), "untouched");
    EXPECT_FALSE(clean.parse(nullptr));
    EXPECT_EQ(clean.errorCode(), 1);
}

TEST(Evaluator, EvaluationErrors) {
    // Evaluation codes are numbered apart from parse codes: 1 division, 4 square root, 5
    // logarithm, 6 zero to a negative power, 7 fractional power of a negative number. Code 4 in
    // "sqrt -1" is the parse code, not the square-root one.
    const ErrorCase cases[] = {
        {"1/0", 1, "divide by zero"},
        {"1/(0*-1)", 1, "divide by zero"},
        {"0^-1", 6, "divide by zero in power function"},
        {"(-8)^(1/3)", 7, "non-integer exponent of negative number"},
        {"sqrt(-1)", 4, "negative square-root"},
        {"sqrt -1", 4, "undefined symbol:  sqrt"}, // a parse error: the argument is a primary
        {"log 0", 5, "logarithm of zero or negative number"},
        {"log(-1)", 5, "logarithm of zero or negative number"},
        {"2 + 3/(1-1)*4", 1, "divide by zero"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        ExpressionTree tree;
        const bool parses = tree.setText(c.text);
        // The start value of 7.0 shows that a failed evaluate writes 0.0 into its output.
        double out = 7.0;
        if (parses) {
            EXPECT_FALSE(tree.evaluate(out));
            EXPECT_EQ(out, 0.0);
        }
        // errorCode reports whichever error came last, parse or evaluation, which is why texts
        // that fail to parse are checked here too.
        EXPECT_EQ(tree.errorCode(), c.code);
        EXPECT_STREQ(tree.errorMessage().text(), c.message);
    }
}

TEST(Evaluator, TooDeepOrTooLongInputFailsCleanly) {
    // 5000 nested levels, 20000 additions and 5000 powers must each be refused with a syntax error
    // rather than exhaust the stack; 40 levels still parse.
    const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
    Evaluator deepEvaluator;
    EXPECT_FALSE(deepEvaluator.parse(deep.c_str()));
    EXPECT_EQ(deepEvaluator.errorCode(), 6);

    std::string chain = "1";
    for (int i = 0; i < 20000; ++i) chain += "+1";
    Evaluator longEvaluator;
    EXPECT_FALSE(longEvaluator.parse(chain.c_str()));
    EXPECT_EQ(longEvaluator.errorCode(), 6);

    std::string power = "1";
    for (int i = 0; i < 5000; ++i) power += "^1";
    Evaluator powerEvaluator;
    EXPECT_FALSE(powerEvaluator.parse(power.c_str()));

    const std::string nested = std::string(40, '(') + "2" + std::string(40, ')') + "*3";
    Evaluator fine;
    std::unique_ptr<TopNode> top(fine.parse(nested.c_str()));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->evaluate(), 6.0);
}

TEST(Evaluator, TraceLines) {
    std::ostringstream trace;
    Evaluator evaluator;
    // At the default level, each constant and symbol bound during the parse writes one line; level
    // 2 writes every token instead, plus the error.
    evaluator.setTraceStream(&trace);
    std::unique_ptr<TopNode> top(evaluator.parse("2*pi + sin 1"));
    ASSERT_TRUE(top);
    EXPECT_EQ(trace.str(), "Constant value assigned to token 2.\n"
                           "Symbol assigned to token pi\n"
                           "Constant value assigned to token 1.\n"
                           "Symbol assigned to token sin\n");

    std::ostringstream tokens;
    Evaluator verbose;
    verbose.setTraceStream(&tokens);
    verbose.setTraceLevel(2);
    std::unique_ptr<TopNode> sum(verbose.parse("1+ab"));
    EXPECT_FALSE(sum);
    EXPECT_EQ(tokens.str(), "New token: 1\nNew token: +\nNew token: ab\n"
                            "Error: undefined symbol:  ab\n");

    std::ostringstream failed;
    Evaluator bad;
    bad.setTraceStream(&failed);
    EXPECT_FALSE(bad.parse("k+1"));
    EXPECT_EQ(failed.str(), "Bad symbol: k\nError: undefined symbol:  k\n");

    testing::internal::CaptureStderr();
    // reportError writes its line to stderr and also appends it to the trace stream.
    bad.reportError();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Evaluator error:  undefined symbol:  k\n");
    EXPECT_EQ(failed.str(), "Bad symbol: k\nError: undefined symbol:  k\n"
                            "Evaluator error:  undefined symbol:  k\n");
}

// A parser with names of its own, as the dataset and model parsers have: x reads an array at the
// current index, and any other unknown name becomes a parameter.
class PointEvaluator : public Evaluator {
public:
    PointEvaluator(DoubleArray& xs, int& index, double* params, int paramCount)
        : xs_(xs), index_(index), params_(params), paramCount_(paramCount) {}

    // Lookup order: x first, then the base names such as pi and sin, then one new parameter per
    // unknown name until paramCount is used up. Any further name fails and becomes an undefined
    // symbol.
    bool lookupSymbol(const char* name, ExprNode*& out) override {
        if (std::string(name) == "x") {
            // The node keeps pointers to the array and the index, so each evaluation reads xs at
            // the index current at that moment.
            out = new ArrNode(&xs_, &index_);
            return true;
        }
        if (Evaluator::lookupSymbol(name, out)) return true;
        if (used_ == paramCount_) return false;
        names += name;
        // Parameters are handed out in the order names are met; "a*exp(-k*x) + b" binds a, k, b to
        // params 0, 1, 2.
        out = new ValRefNode(&params_[used_++]);
        return true;
    }

    // The parameter names joined in binding order, e.g. "akb".
    std::string names;

private:
    // Held by reference; the array, index and parameters must outlive every tree this parser
    // builds.
    DoubleArray& xs_;
    int& index_;
    double* params_;
    int paramCount_;
    // The number of parameter slots already handed out, never above paramCount_.
    int used_ = 0;
};

TEST(Evaluator, SubclassNamesEvaluateOverPoints) {
    DoubleArray xs(3);
    xs.at(0) = 0.0, xs.at(1) = 1.0, xs.at(2) = 2.0;
    int index = 0;
    double params[3] = {2.0, 0.5, 1.0};
    PointEvaluator evaluator(xs, index, params, 3);
    std::unique_ptr<TopNode> top(evaluator.parse("a*exp(-k*x) + b"));
    ASSERT_TRUE(top);
    EXPECT_EQ(evaluator.names, "akb");
    for (index = 0; index < 3; ++index)
        EXPECT_DOUBLE_EQ(evaluateBothWays(*top), 2.0 * std::exp(-0.5 * index) + 1.0);
    // With k at 0 the value at index 2 is 2*exp(0)+1 = 3, read through the pointer with no
    // reparse.
    params[1] = 0.0;
    index = 2;
    EXPECT_DOUBLE_EQ(top->evaluate(), 3.0);
    // Index 3 is past the three-element array, so evaluation yields 0 and sets code 2 on the top
    // node.
    index = 3;
    EXPECT_EQ(top->evaluate(), 0.0);
    EXPECT_EQ(top->errorCode(), 2);
}

TEST(Evaluator, CopiesKeepTextTokenAndError) {
    Evaluator evaluator;
    std::ostringstream trace;
    evaluator.setTraceStream(&trace);
    EXPECT_FALSE(evaluator.parse("1+"));
    // A copy keeps the error code, message and trace stream, while assignment leaves the code at
    // 0.
    Evaluator copy(evaluator);
    EXPECT_EQ(copy.errorCode(), 6);
    EXPECT_EQ(copy.errorString(), "syntax error before subexpression .");
    EXPECT_EQ(copy.traceStream(), &trace);
    Evaluator assigned;
    assigned = evaluator;
    EXPECT_EQ(assigned.errorCode(), 0);
}

TEST(ExpressionTree, SetTextKeepsTheTreeForTheSameText) {
    std::ostringstream trace;
    ExpressionTree tree;
    tree.setTraceStream(&trace);
    // Only the text after '=' is kept, leading space included, so "y = 2*3" and "z= 2*3" count as
    // the same text and keep the same root.
    EXPECT_TRUE(tree.setText("y = 2*3"));
    EXPECT_STREQ(tree.text().text(), " 2*3");
    EXPECT_EQ(tree.value(), 6.0);
    const TopNode* first = tree.root();
    trace.str("");
    EXPECT_TRUE(tree.setText("z= 2*3"));
    EXPECT_EQ(trace.str(), "No change in expression  2*3.\n");
    EXPECT_EQ(tree.root(), first);
    EXPECT_TRUE(tree.setText("2*4"));
    EXPECT_EQ(tree.value(), 8.0);
    EXPECT_STREQ(tree.errorMessage().text(), "No errors in expression.");
    // A null or empty text changes nothing.
    EXPECT_FALSE(tree.setText(""));
    EXPECT_FALSE(tree.setText(nullptr));
    EXPECT_EQ(tree.value(), 8.0);
}

TEST(ExpressionTree, AnEvaluationErrorHoldsUntilTheSecondSetText) {
    ExpressionTree tree;
    ASSERT_TRUE(tree.setText("1/0"));
    double out = 5.0;
    EXPECT_FALSE(tree.evaluate(out));
    EXPECT_EQ(out, 0.0);
    EXPECT_EQ(tree.errorCode(), 1);
    out = 5.0;
    // Once an evaluation error is set, evaluate returns false without writing its output.
    EXPECT_FALSE(tree.evaluate(out)); // nothing is evaluated while the code is set
    EXPECT_EQ(out, 5.0);
    // The first setText after an evaluation error drops the tree and keeps the code; only a second
    // one reparses and clears it.
    EXPECT_FALSE(tree.setText("1/0"));
    EXPECT_EQ(tree.root(), nullptr);
    EXPECT_EQ(tree.errorCode(), 1);
    EXPECT_TRUE(tree.setText("1/0"));
    EXPECT_EQ(tree.errorCode(), 0);
}

TEST(ExpressionTree, ErrorTextsDescribeTheLatestFailure) {
    ExpressionTree tree;
    EXPECT_FALSE(tree.setText("2+"));
    EXPECT_EQ(tree.errorCode(), 6);
    Str text;
    EXPECT_TRUE(tree.errorText(text));
    EXPECT_STREQ(text.text(), "syntax error before subexpression .");
    ASSERT_TRUE(tree.setText("sqrt(0-4)"));
    // errorText reports parse errors only, so after an evaluation error it returns false and
    // errorMessage must be read instead.
    EXPECT_FALSE(tree.errorText(text));
    EXPECT_EQ(tree.value(), 0.0);
    EXPECT_EQ(tree.errorCode(), 4);
    EXPECT_STREQ(tree.errorMessage().text(), "negative square-root");
    EXPECT_FALSE(tree.setText("*2"));
    EXPECT_STREQ(tree.errorMessage().text(), "syntax error before subexpression 2.");
}

TEST(ExpressionTree, ClearedEvaluationErrorLetsTheTreeGoOn) {
    DoubleArray xs(2);
    xs.at(0) = 0.0, xs.at(1) = 4.0;
    int index = 0;
    double k = 1.0;
    class Tree : public ExpressionTree {
    public:
        Tree(DoubleArray& xs, int& index, double& k) : xs_(xs), index_(index), k_(k) {}

    protected:
        void parse() override {
            // An existing root is kept, so the text is parsed once until setText replaces it.
            if (root()) return;
            PointEvaluator evaluator(xs_, index_, &k_, 1);
            adoptParse(evaluator.parse(text().text()), evaluator);
        }

    private:
        DoubleArray& xs_;
        int& index_;
        double& k_;
    } tree(xs, index, k);
    ASSERT_TRUE(tree.setText("k/x"));
    // At index 0, x is 0, so k/x divides by zero: value 0, code 1. After the clear, index 1 gives
    // 1/4 = 0.25.
    EXPECT_EQ(tree.value(), 0.0);
    EXPECT_EQ(tree.errorCode(), 1);
    tree.clearEvaluationError();
    EXPECT_EQ(tree.errorCode(), 0);
    index = 1;
    EXPECT_EQ(tree.value(), 0.25);
    EXPECT_STREQ(tree.errorMessage().text(), "No errors in expression.");
}

TEST(ExpressionTree, CopyParsesItsOwnTree) {
    ExpressionTree tree;
    ASSERT_TRUE(tree.setText("3*3"));
    // A copy parses the text again into its own root and, unlike an Evaluator copy, does not take
    // the trace stream.
    ExpressionTree copy(tree);
    ASSERT_NE(copy.root(), nullptr);
    EXPECT_NE(copy.root(), tree.root());
    EXPECT_EQ(copy.value(), 9.0);
    EXPECT_EQ(copy.traceStream(), nullptr);
    ExpressionTree empty;
    ExpressionTree emptyCopy(empty);
    EXPECT_EQ(emptyCopy.errorCode(), 0);
    EXPECT_EQ(emptyCopy.root(), nullptr);
    double out = 1.0;
    EXPECT_FALSE(emptyCopy.evaluate(out)); // no tree: nothing evaluated
}

TEST(ExpressionTree, TraceWritesBlankLinesFirst) {
    std::ostringstream stream;
    ExpressionTree tree;
    // Output is dropped until a stream is set. Each call writes the given count of blank lines,
    // then the text if not null and a newline: "line",2 gives "\n\nline\n", and null,0 gives "\n".
    tree.trace("lost", 1);
    tree.setTraceStream(&stream);
    tree.trace("line", 2);
    tree.trace(nullptr, 0);
    EXPECT_EQ(stream.str(), "\n\nline\n\n");
}

} // namespace
