#include "core/exprnode.h"

#include <algorithm>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/exprmath.h"
#include "core/exprprogram.h"
#include "foundation/str.h"
#include "foundation/typedarrays.h"

namespace {

// The value of a child that must be there; a missing one is an invalid tree.
double valueOf(ExprNode* node) {
    if (!node) throw int32_t{ExprInvalidNode};
    return node->evaluate();
}

void throwIfError(int32_t error) {
    if (error != ExprNoError) throw error;
}

} // namespace

ExprNode::ExprNode(int childCount) : childCount_(static_cast<uint8_t>(childCount)) {
    if (childCount_ > 0) children_ = std::make_unique<std::unique_ptr<ExprNode>[]>(childCount_);
}

ExprNode::~ExprNode() = default;

bool ExprNode::isValid() const {
    for (int i = 0; i < childCount_; ++i)
        if (!children_[i] || !children_[i]->isValid()) return false;
    return true;
}

void ExprNode::setChild(int i, ExprNode* node) {
    children_[i].reset(node);
}

TopNode::TopNode(ExprNode* child) : ExprNode(1) {
    setChild(0, child);
}

TopNode::~TopNode() = default;

ExprProgram& TopNode::program() {
    if (!program_) program_ = std::make_unique<ExprProgram>(child(0));
    return *program_;
}

int32_t TopNode::evaluateOnce(double& value) {
    ExprProgram& compiled = program();
    if (!compiled.isValid()) return ExprInvalidNode;
    try {
        return compiled.run(value);
    } catch (int32_t code) {
        return code;
    }
}

double TopNode::evaluate() {
    double value = 0.0;
    if (const int32_t error = evaluateOnce(value); error != ExprNoError) {
        errorCode_ = error;
        return 0.0;
    }
    return value;
}

bool TopNode::evaluateRange(int* index, int first, int last, double* out) {
    ExprProgram& compiled = program();
    const bool blocks = compiled.canRunBlocks() && compiled.isValid();
    int from = first;
    // A large range goes over threads first; what they could not do (a failing point, or a node
    // that must be evaluated point by point) is done here, from the first share that failed.
    if (blocks && last - first + 1 >= ExprProgram::concurrentPoints &&
        ExprProgram::maxThreads() > 1) {
        // The shares run side by side, so one after a failing point may be done before it is
        // found: they write into a copy, and out gets only the points before the first share
        // that failed. (A tree that reads out's own points reads each point before it is written
        // either way.)
        std::vector<double> shares(static_cast<std::size_t>(last - first + 1));
        from = compiled.runConcurrently(index, first, last, shares.data());
        std::copy(shares.begin(), shares.begin() + (from - first), out);
    }
    for (int start = from; start <= last; start += ExprProgram::blockSize) {
        const int n = std::min(ExprProgram::blockSize, last - start + 1);
        if (blocks) {
            try {
                if (compiled.runBlock(index, start, n, out + (start - first))) continue;
            } catch (int32_t) {
                // found again below, at its point
            }
        }
        for (int point = start; point < start + n; ++point) {
            *index = point;
            double& value = out[point - first];
            if (const int32_t error = evaluateOnce(value); error != ExprNoError) {
                errorCode_ = error;
                value = 0.0;
                return false;
            }
        }
    }
    return true;
}

const char* TopNode::errorTextOf(int32_t code) {
    switch (code) {
    case ExprNoError:
        return "no error";
    case ExprDivideByZero:
        return "divide by zero";
    case ExprIndexOutOfRange:
        return "index out of range";
    case ExprInvalidNode:
        return "invalid node";
    case ExprNegativeSqrt:
        return "negative square-root";
    case ExprBadLogarithm:
        return "logarithm of zero or negative number";
    case ExprZeroToNegativePower:
        return "divide by zero in power function";
    case ExprNegativeToFractionalPower:
        return "non-integer exponent of negative number";
    default:
        return "unknown error";
    }
}

namespace {

// The node as a T, or null (every node class is final: the dynamic type is compared).
template <class T>
const T* exactly(const ExprNode* node) {
    static_assert(std::is_final_v<T>);
    return typeid(*node) == typeid(T) ? static_cast<const T*>(node) : nullptr;
}

bool constantValueOf(const ExprNode* node, double& value, ConstantMemo* memo);

// constantValueOf through the memo, when there is one.
bool remembered(const ExprNode* node, double& value, ConstantMemo* memo) {
    if (!memo) return constantValueOf(node, value, nullptr);
    if (auto it = memo->find(node); it != memo->end()) {
        value = it->second.second;
        return it->second.first;
    }
    const bool constant = constantValueOf(node, value, memo);
    memo->emplace(node, std::make_pair(constant, constant ? value : 0.0));
    return constant;
}

bool constantValueOf(const ExprNode* node, double& value, ConstantMemo* memo) {
    if (!node) return false;
    if (auto* constant = exactly<ValueNode>(node)) {
        value = constant->value();
        return true;
    }
    if (auto* constant = exactly<SymNode1>(node)) {
        value = constant->value();
        return true;
    }
    if (exactly<SymNode3>(node)) return remembered(node->child(0), value, memo);
    if (auto* binary = exactly<BinOpNode>(node)) {
        double left = 0.0;
        double right = 0.0;
        return remembered(node->child(0), left, memo) && remembered(node->child(1), right, memo) &&
               binary->apply(left, right, value) == ExprNoError;
    }
    if (auto* unary = exactly<UnOpNode>(node)) {
        const int function = unary->function();
        if (function == FnRand || function == FnRand + FnNegated) return false;
        double argument = 0.0;
        return remembered(node->child(0), argument, memo) &&
               exprmath::unary(function, argument, value) == ExprNoError;
    }
    return false;
}

} // namespace

bool constantValue(const ExprNode* node, double& value) {
    return constantValueOf(node, value, nullptr);
}

bool constantValue(const ExprNode* node, double& value, ConstantMemo& memo) {
    return remembered(node, value, &memo);
}

BinOpNode::BinOpNode(int op, ExprNode* left, ExprNode* right)
    : ExprNode(2), op_(static_cast<uint8_t>(op)) {
    setChild(0, left);
    setChild(1, right);
    double exponent = 0.0;
    productExponent_ =
        op == OpPower && constantValue(right, exponent) && exprmath::isProductExponent(exponent);
}

int32_t BinOpNode::apply(double left, double right, double& out) const {
    if (productExponent_) return exprmath::integerPower(left, static_cast<int>(right), out);
    return exprmath::binary(op_, left, right, out);
}

double BinOpNode::evaluate() {
    const double left = valueOf(child(0));
    const double right = valueOf(child(1));
    double result = 0.0;
    throwIfError(apply(left, right, result));
    return result;
}

UnOpNode::UnOpNode(int function, ExprNode* child)
    : ExprNode(1), function_(static_cast<uint8_t>(function)) {
    setChild(0, child);
}

double UnOpNode::evaluate() {
    double result = 0.0;
    throwIfError(exprmath::unary(function_, valueOf(child(0)), result));
    return result;
}

double ArrNode::evaluate() {
    const int i = *index_;
    if (!array_ || i < 0 || i >= array_->count()) throw int32_t{ExprIndexOutOfRange};
    return array_->at(i);
}

bool ArrNode::isValid() const {
    return array_ && array_->count() >= 1;
}

SymNode3::SymNode3(ExprNode* child) : ExprNode(1) {
    setChild(0, child);
}

double SymNode3::evaluate() {
    return valueOf(child(0));
}

bool TopNode::errorText(Str& out) const {
    out.assign(errorTextOf(errorCode_));
    return errorCode_ != ExprNoError;
}
