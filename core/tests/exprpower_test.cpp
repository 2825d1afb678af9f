#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/evaluator.h"
#include "core/exprmath.h"
#include "core/exprnode.h"
#include "foundation/typedarrays.h"

namespace {

// b and c bound to doubles; x the element of an array at the point index.
class PowerEvaluator : public Evaluator {
public:
    double b = 0.0;
    double c = 0.0;
    DoubleArray xs{1};
    int index = 0;

    bool lookupSymbol(const char* name, ExprNode*& out) override {
        const std::string n = name;
        if (n == "b")
            out = new ValRefNode(&b);
        else if (n == "c")
            out = new ValRefNode(&c);
        else if (n == "x")
            out = new ArrNode(&xs, &index);
        else
            return Evaluator::lookupSymbol(name, out);
        return true;
    }
};

bool sameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// The power of a constant exponent through the three ways a tree is evaluated: its compiled
// program point by point, a block of points, and the nodes themselves. Each gives code and value.
struct ThreeWays {
    int32_t code[3] = {};
    double value[3] = {};
};

ThreeWays powerOf(double base, const char* exponent) {
    PowerEvaluator names;
    names.b = base;
    const std::string text = std::string("b^") + exponent;
    std::unique_ptr<TopNode> top(names.parse(text.c_str()));
    ThreeWays out;
    if (!top) {
        ADD_FAILURE() << text << " does not parse";
        return out;
    }
    out.value[0] = top->evaluate();
    out.code[0] = top->errorCode();
    top->clearError();
    int index = 0;
    out.code[1] = top->evaluateRange(&index, 0, 0, &out.value[1]) ? 0 : top->errorCode();
    try {
        out.value[2] = top->child(0)->evaluate();
    } catch (int32_t code) {
        out.code[2] = code;
    }
    return out;
}

TEST(IntegerPower, ConstantSmallExponentsAreProductsOutsideTheExtremes) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double base;
        const char* exponent;
        double expected;
        int32_t code;
    };
    const double t = 1.1;
    const Case cases[] = {
        {t, "2", t * t, 0},
        {t, "3", t * t * t, 0},
        {t, "4", (t * t) * (t * t), 0},
        {t, "(1+1)", t * t, 0}, // a constant subtree
        {-3.0, "3", -27.0, 0},  // a negative base to an integer power is no error
        {t, "1", t, 0},
        {t, "0", 1.0, 0},
        {nan, "0", 1.0, 0},
        {0.0, "0", 1.0, 0},
        {t, "(-1)", 1.0 / t, 0},
        {t, "-2", 1.0 / (t * t), 0},
        {t, "(-4)", 1.0 / ((t * t) * (t * t)), 0},
        {0.0, "(-2)", 0.0, ExprZeroToNegativePower},
        {-0.0, "(-1)", 0.0, ExprZeroToNegativePower},
        {0.0, "3", 0.0, 0},
        // Outside the normal range the power is pow's.
        {1e200, "2", inf, 0},
        {1e-160, "2", std::pow(1e-160, 2.0), 0},
        {1e-100, "(-4)", std::pow(1e-100, -4.0), 0},
        {1e-160, "(-2)", std::pow(1e-160, -2.0), 0},
        {-inf, "3", -inf, 0},
        {t, "5", std::pow(t, 5.0), 0},   // beyond the products
        {t, "2.5", std::pow(t, 2.5), 0}, // not an integer
        {-t, "0.5", 0.0, ExprNegativeToFractionalPower},
    };
    for (const Case& c : cases) {
        const ThreeWays got = powerOf(c.base, c.exponent);
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(std::to_string(c.base) + "^" + c.exponent + " way " + std::to_string(way));
            EXPECT_EQ(got.code[way], c.code);
            if (c.code == 0) {
                EXPECT_TRUE(sameBits(got.value[way], c.expected)) << got.value[way];
            }
        }
    }
}

TEST(IntegerPower, ExponentsThatVaryStayWithPow) {
    // An exponent that is a parameter is an integer only by chance: products there would jump
    // between two formulas as the parameter moves.
    PowerEvaluator names;
    std::unique_ptr<TopNode> top(names.parse("x^c"));
    ASSERT_TRUE(top);
    names.c = 3.0;
    names.xs = DoubleArray(64);
    for (int i = 0; i < 64; ++i) names.xs.at(i) = 1.0 + i / 7.0;
    double out[64];
    ASSERT_TRUE(top->evaluateRange(&names.index, 0, 63, out));
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(sameBits(out[i], std::pow(names.xs.at(i), 3.0))) << i;
}

} // namespace
