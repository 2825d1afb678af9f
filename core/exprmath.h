#pragma once

#include <cmath>
#include <cstdint>

#include "core/exprrandom.h"

// The arithmetic of expression nodes, shared by the node tree and its compiled form so that both
// give the same values and the same error codes.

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

// base ^ exponent with the two refused cases of the language.
inline int32_t power(double base, double exponent, double& out) {
    if (base == 0.0 && exponent < 0.0) return ExprZeroToNegativePower;
    if (base < 0.0 && exponent != std::trunc(exponent)) return ExprNegativeToFractionalPower;
    out = std::pow(base, exponent);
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
        out = std::exp(v);
        return ExprNoError;
    case FnSin:
        out = std::sin(v);
        return ExprNoError;
    case FnCos:
        out = std::cos(v);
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
        out = std::log(v);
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
