#pragma once

#include <cstdint>
#include <vector>

class DoubleArray;
class ExprNode;

// The flat form of an expression tree that its TopNode runs: the nodes in postfix order over a
// value stack, constant subtrees folded, and a constant or a referenced value merged into the
// operator that takes it as right operand. Values, error codes and the order in which operands
// are read are those of the tree. Node kinds it does not know are called through their evaluate().
class ExprProgram {
public:
    // Compiles the tree under root (null gives an invalid program). The tree must not change
    // afterwards; the values it points to may.
    explicit ExprProgram(ExprNode* root);

    // Whether the tree is valid now.
    bool isValid() const;
    // Runs the program: 0 with the value in result, or an evaluation error code. A node kind
    // outside the compiled set may throw its int error code through this call.
    int32_t run(double& result);

private:
    enum class Op : uint8_t;
    struct ArrayRef {
        const DoubleArray* array;
        const int* index;
    };
    struct Instr {
        Op op;
        uint8_t code;
        union {
            double value;
            const double* ref;
            const int* index;
            ArrayRef element;
            ExprNode* node;
        };
    };

    void emit(ExprNode* node);
    bool emitOperand(ExprNode* node, Op withConst, Op withRef);
    void push(Instr instr, int depthChange);
    static bool foldConstant(ExprNode* node, double& value);

    std::vector<Instr> code_;
    std::vector<double> stack_;
    int depth_ = 0;
    int maxDepth_ = 0;
    bool structurallyValid_ = true;
    std::vector<const DoubleArray*> arraysToCheck_;
    std::vector<const ExprNode*> nodesToCheck_;
};
