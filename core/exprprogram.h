#pragma once

#include <cstdint>
#include <vector>

class DoubleArray;
class ExprNode;

// The flat form of an expression tree that its TopNode runs: the nodes in postfix order for an
// accumulator with a spill stack, constant subtrees folded, and a constant, a referenced value or
// an array element merged into the operator that takes it as an operand; a constant small integer
// exponent makes its power a product (exprmath::integerPower). Values, error codes and
// the order in which operands are read are those of the tree. Node kinds it does not know are
// called through their evaluate().
class ExprProgram {
public:
    // Compiles the tree under root (null gives an invalid program). The tree must not change
    // afterwards; the values it points to may.
    explicit ExprProgram(ExprNode* root);

    // Whether the tree is valid now.
    bool isValid() const {
        return structurallyValid_ && (!hasChangingValidity_ || changingPartsValid());
    }
    // Runs the program: 0 with the value in result, or an evaluation error code. A node kind
    // outside the compiled set may throw its int error code through this call.
    int32_t run(double& result);

    // Points evaluated together by runBlock.
    static constexpr int blockSize = 64;
    // Whether runBlock may be used: false when the program draws random numbers, whose order
    // would differ from point-by-point evaluation.
    bool canRunBlocks() const { return canRunBlocks_; }
    // Evaluates the n (at most blockSize) points from start on, with *index as the point index:
    // operands that read *index read each point's element, and foreign node kinds give their
    // pointValues or are evaluated point by point with *index set. True with out[0..n) written when
    // every point evaluated; false (out untouched) when some point failed, which the caller then
    // finds point by point. Foreign node kinds must not depend on each other's side effects.
    bool runBlock(int* index, int start, int n, double* out);

    enum class Op : uint8_t;
    // One value of the stack over a block of points in runBlock: the same for every point (a
    // parameter, a constant, or what is computed from those alone, computed once), or one per
    // point.
    struct BlockLane {
        const double* values = nullptr; // per point; null when uniform
        double value = 0.0;             // the value of every point when uniform
        bool uniform() const { return values == nullptr; }
    };

private:
    // Where the operand of an operator or a load comes from.
    enum class Source : uint8_t { Const, Ref, Element };
    struct ElementRef {
        const DoubleArray* array;
        const int* index;
    };
    struct Instr {
        Op op;
        union {
            double value;
            const double* ref;
            const int* index;
            ElementRef element;
            ExprNode* node;
            int32_t exponent; // of a constant integer power computed as products
        };
    };

    void emit(ExprNode* node);
    // Fills instr with node as a direct operand (a folded constant, a referenced value or an
    // array element); false when node needs code of its own. Pure operands never fail.
    bool asOperand(ExprNode* node, Instr& instr, Source& source, bool pureOnly) const;
    void push(const Instr& instr, int depthChange);
    bool changingPartsValid() const;

    std::vector<Instr> code_;
    std::vector<double> stack_;
    int depth_ = 0;
    int maxDepth_ = 0;
    bool structurallyValid_ = true;
    bool hasChangingValidity_ = false;
    std::vector<const DoubleArray*> arraysToCheck_;
    std::vector<const ExprNode*> nodesToCheck_;
    bool canRunBlocks_ = true;
    std::vector<double> blockSlots_;    // (maxDepth_ + 2) slots of blockSize values, made on demand
    std::vector<BlockLane> blockLanes_; // the (maxDepth_ + 2) lanes that describe them
};
