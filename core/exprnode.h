#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

class DoubleArray;
class ExprProgram;
class Str;

// A node of a parsed expression. A node owns its children (a fixed number, 0 to 255, fixed at
// construction) and destroys them with itself. Evaluation errors are thrown as an int error code
// (see ExprError) and caught by the TopNode at the root; nothing in between catches them.
//
// A tree is built bottom-up and not changed afterwards: its TopNode compiles it into a flat
// program on the first evaluation. Node kinds outside this file are evaluated through their own
// evaluate() from that program.
class ExprNode {
public:
    explicit ExprNode(int childCount);
    ExprNode(const ExprNode&) = delete;
    ExprNode& operator=(const ExprNode&) = delete;
    virtual ~ExprNode();

    // The value of the subtree; throws an int error code on an arithmetic error.
    virtual double evaluate() = 0;
    // True when every child is present and valid (a leaf: true).
    virtual bool isValid() const;
    // Whether isValid can change after the tree is built, through data the node points to. The
    // compiled form asks such nodes at every evaluation; the others once. New node kinds whose
    // validity is fixed should answer false.
    virtual bool validityMayChange() const { return true; }
    // When the node's value at each point p from start to start + n - 1 (with *index = p, index
    // being the point index the caller steps) is element p - start of one array, that array;
    // otherwise null. The compiled form then reads a block of points without evaluating the node
    // at each. Here: null.
    virtual const double* pointValues(const int* index, int start, int n) const {
        (void)index, (void)start, (void)n;
        return nullptr;
    }

    int childCount() const { return childCount_; }
    // Child i (0-based), or null when it is missing.
    ExprNode* child(int i) const { return children_[i].get(); }

protected:
    // Takes ownership of node as child i, destroying one that was there.
    void setChild(int i, ExprNode* node);

private:
    std::unique_ptr<std::unique_ptr<ExprNode>[]> children_;
    uint8_t childCount_;
};

// The root of every tree: turns thrown error codes into a kept code and a value of 0.0.
class TopNode final : public ExprNode {
public:
    // Takes ownership of child (which may be null: the tree is then invalid).
    explicit TopNode(ExprNode* child);
    ~TopNode() override;

    // The child's value. An invalid tree stores code 3 and evaluates nothing; a thrown code is
    // stored. Either way the result is then 0.0. A successful evaluation keeps an earlier code.
    double evaluate() override;
    bool validityMayChange() const override { return false; }
    // Evaluates the tree at the points first to last, as evaluate() at each with *index set to
    // the point, into out[0 .. last - first], but a block of points at a time where it can.
    // Stops at the first point that fails: its element is 0.0, the later ones are untouched
    // (also where a large range was split over threads), the code is stored and the result is
    // false. The values do not depend on the number of threads. *index is left at a point of the
    // range or where it was. out may be the very points of an array that the tree reads, but must
    // not overlap them otherwise.
    bool evaluateRange(int* index, int first, int last, double* out);

    int32_t errorCode() const { return errorCode_; }
    // Forgets a stored error code, so that a caller that expects failures (a fit's trial step)
    // can go on with the same tree.
    void clearError() { errorCode_ = 0; }
    // Writes the text of the error code into out; true when the code is not 0.
    bool errorText(Str& out) const;
    // The text of an evaluation error code ("no error" for 0).
    static const char* errorTextOf(int32_t code);

private:
    ExprProgram& program();
    // One evaluation: its error code (the stored code is left alone), value set on success.
    int32_t evaluateOnce(double& value);

    int32_t errorCode_ = 0;
    std::unique_ptr<ExprProgram> program_;
};

// A binary operator: 1 +, 2 -, 3 *, 4 /, 5 ^ (other codes give 0.0). Both children are always
// evaluated, left first. A power whose exponent is a constant small integer is computed as
// products (exprmath::integerPower: x^2 is exactly x*x), every other one through pow.
class BinOpNode final : public ExprNode {
public:
    BinOpNode(int op, ExprNode* left, ExprNode* right);
    double evaluate() override;
    bool validityMayChange() const override { return false; }
    int op() const { return op_; }
    // Whether this is a power computed as products.
    bool hasProductExponent() const { return productExponent_; }
    // The operator applied to two values: 0 with the result in out, or an error code.
    int32_t apply(double left, double right, double& out) const;

private:
    uint8_t op_;
    bool productExponent_ = false;
};

// A function of one argument: 1 exp, 2 sin, 3 cos, 4 sqrt, 5 abs, 6 log, 7 rand, 8 negation;
// 9 to 16 the function of code - 8, negated.
class UnOpNode final : public ExprNode {
public:
    UnOpNode(int function, ExprNode* child);
    double evaluate() override;
    bool validityMayChange() const override { return false; }
    int function() const { return function_; }

private:
    uint8_t function_;
};

// A constant.
class ValueNode final : public ExprNode {
public:
    explicit ValueNode(double value) : ExprNode(0), value_(value) {}
    double evaluate() override { return value_; }
    bool validityMayChange() const override { return false; }
    double value() const { return value_; }

private:
    double value_;
};

// A double that lives elsewhere (a model parameter), read at every evaluation; not owned.
class ValRefNode final : public ExprNode {
public:
    explicit ValRefNode(double* value) : ExprNode(0), value_(value) {}
    double evaluate() override { return *value_; }
    bool validityMayChange() const override { return false; }
    const double* target() const { return value_; }

private:
    double* value_;
};

// An integer that lives elsewhere (the current point index), as a double; not owned.
class IndexNode final : public ExprNode {
public:
    explicit IndexNode(int* index) : ExprNode(0), index_(index) {}
    double evaluate() override { return *index_; }
    bool validityMayChange() const override { return false; }
    const int* target() const { return index_; }

private:
    int* index_;
};

// An element of an array at an index, both owned elsewhere. An index outside the array throws
// code 2; the node is valid only while the array has an element.
class ArrNode final : public ExprNode {
public:
    ArrNode(DoubleArray* array, int* index) : ExprNode(0), array_(array), index_(index) {}
    double evaluate() override;
    bool isValid() const override;
    const DoubleArray* array() const { return array_; }
    const int* index() const { return index_; }

private:
    DoubleArray* array_;
    int* index_;
};

// A named constant.
class SymNode1 final : public ExprNode {
public:
    explicit SymNode1(double value) : ExprNode(0), value_(value) {}
    double evaluate() override { return value_; }
    bool validityMayChange() const override { return false; }
    double value() const { return value_; }

private:
    double value_;
};

// A statistic that lives elsewhere; not owned. Valid when the pointer is set.
class SymNode2 final : public ExprNode {
public:
    explicit SymNode2(double* value) : ExprNode(0), value_(value) {}
    double evaluate() override { return *value_; }
    bool isValid() const override { return value_ != nullptr; }
    bool validityMayChange() const override { return false; }
    const double* target() const { return value_; }

private:
    double* value_;
};

// The value of a subtree made only of constants (numbers, named constants) and pure operators,
// when it evaluates without error; false otherwise.
bool constantValue(const ExprNode* node, double& value);
// The same, remembering the answer for every node of the subtree in memo, so that asking again
// for one of them (as a compiler walking down the tree does) takes no new walk.
using ConstantMemo = std::unordered_map<const ExprNode*, std::pair<bool, double>>;
bool constantValue(const ExprNode* node, double& value, ConstantMemo& memo);

// A named subexpression: the value of its one child.
class SymNode3 final : public ExprNode {
public:
    explicit SymNode3(ExprNode* child);
    double evaluate() override;
    bool validityMayChange() const override { return false; }
};
