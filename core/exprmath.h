#pragma once

#include <cmath>
#include <cstdint>

#include "core/exprrandom.h"
#include "core/vecmath.h"

// The arithmetic of expression nodes, shared by the node tree and its compiled form so that both
// give the same values and the same error codes. exp, log, sin, cos and pow are the vector math
// library's (vecmath), whose value for one point is the same as for the same point in a block.

// Evaluation error codes, kept by the TopNode of a tree.
enum ExprError : int32_t {
    ExprNoError = 0,
    ExprDivideByZero = 1,
    ExprIndexOutOfRange = 2,
    ExprInvalidNode = 3,
    ExprNegativeSqrt = 4,
    ExprBadLogarithm = 5,
    ExprZeroToNegativePower = 6,
    ExprNegativeToFractionalPower = 7,
};

// BinOpNode operator codes.
enum ExprBinaryOp : uint8_t {
    OpAdd = 1,
    OpSubtract = 2,
    OpMultiply = 3,
    OpDivide = 4,
    OpPower = 5,
};

// UnOpNode function codes; FnNegated + code is the function's result negated.
enum ExprFunction : uint8_t {
    FnExp = 1,
    FnSin = 2,
    FnCos = 3,
    FnSqrt = 4,
    FnAbs = 5,
    FnLog = 6,
    FnRand = 7,
    FnNegate = 8,
    FnNegated = 8,
};

namespace exprmath {

// left / right, or ExprDivideByZero for a divisor of +0 or -0.
inline int32_t divide(double left, double right, double& out) {
    if (right == 0.0) return ExprDivideByZero;
    out = left / right;
    return ExprNoError;
}

// Integer exponents up to this size are products of the base rather than pow: x^2 is exactly x*x,
// and a cube or fourth power may differ from pow in the last bit only.
constexpr int maxProductExponent = 4;

// Whether x is a finite number of the normal range (not 0, subnormal, infinite or NaN).
inline bool isNormalNumber(double x) {
    const double size = std::fabs(x);
    return size >= 0x1p-1022 && size <= 0x1.fffffffffffffp+1023;
}

// base ^ n for 0 < n <= maxProductExponent as products; pow where the product leaves the normal
// range (overflow, underflow, infinities and NaN), so that extremes stay pow's.
inline double positiveIntegerPower(double base, int n) {
    double r;
    switch (n) {
    case 1:
        return base;
    case 2:
        r = base * base;
        break;
    case 3:
        r = base * base * base;
        break;
    default: {
        const double square = base * base;
        r = square * square;
        break;
    }
    }
    return isNormalNumber(r) ? r : vecmath::pow(base, double(n));
}

// Whether exponent is an integer that integerPower computes as products.
inline bool isProductExponent(double exponent) {
    return exponent >= -maxProductExponent && exponent <= maxProductExponent &&
           exponent == std::trunc(exponent);
}

// base ^ n for an n that isProductExponent: 1 for n 0, 1 / base^-n for negative n (pow where the
// power leaves the normal range). A base of 0 with a negative n is the language's error.
inline int32_t integerPower(double base, int n, double& out) {
    if (n == 0) {
        out = 1.0;
    } else if (n > 0) {
        out = positiveIntegerPower(base, n);
    } else {
        if (base == 0.0) return ExprZeroToNegativePower;
        if (n == -1) {
            out = 1.0 / base;
        } else {
            const double r = 1.0 / positiveIntegerPower(base, -n);
            out = isNormalNumber(r) ? r : vecmath::pow(base, double(n));
        }
    }
    return ExprNoError;
}

// base ^ exponent with the two refused cases of the language, through pow. (A constant small
// integer exponent is written as products instead: integerPower.)
inline int32_t power(double base, double exponent, double& out) {
    if (base == 0.0 && exponent < 0.0) return ExprZeroToNegativePower;
    if (base < 0.0 && exponent != std::trunc(exponent)) return ExprNegativeToFractionalPower;
    out = vecmath::pow(base, exponent);
    return ExprNoError;
}

// Operator codes outside 1 to 5 give 0.0.
inline int32_t binary(int op, double left, double right, double& out) {
    switch (op) {
    case OpAdd:
        out = left + right;
        return ExprNoError;
    case OpSubtract:
        out = left - right;
        return ExprNoError;
    case OpMultiply:
        out = left * right;
        return ExprNoError;
    case OpDivide:
        return divide(left, right, out);
    case OpPower:
        return power(left, right, out);
    default:
        out = 0.0;
        return ExprNoError;
    }
}

// One function of codes 1 to 8 (without the negated forms) of v; codes outside give 0.0.
inline int32_t function(int code, double v, double& out) {
    switch (code) {
    case FnExp:
        out = vecmath::exp(v);
        return ExprNoError;
    case FnSin:
        out = vecmath::sin(v);
        return ExprNoError;
    case FnCos:
        out = vecmath::cos(v);
        return ExprNoError;
    case FnSqrt:
        if (v < 0.0) return ExprNegativeSqrt;
        out = std::sqrt(v);
        return ExprNoError;
    case FnAbs:
        out = std::fabs(v);
        return ExprNoError;
    case FnLog:
        if (v <= 0.0) return ExprBadLogarithm;
        out = vecmath::log(v);
        return ExprNoError;
    case FnRand:
        out = v * expressionRandom() / double(expressionRandomMax);
        return ExprNoError;
    case FnNegate:
        out = -v;
        return ExprNoError;
    default:
        out = 0.0;
        return ExprNoError;
    }
}

// A UnOpNode function code 1 to 16 applied to v.
inline int32_t unary(int code, double v, double& out) {
    if (code > FnNegated && code <= FnNegated + FnNegate) {
        const int32_t error = function(code - FnNegated, v, out);
        out = -out;
        return error;
    }
    return function(code, v, out);
}

} // namespace exprmath
