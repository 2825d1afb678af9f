#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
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
    static constexpr int blockSize = 256;
    // Whether runBlock may be used: false when the program draws random numbers, whose order
    // would differ from point-by-point evaluation.
    bool canRunBlocks() const { return canRunBlocks_; }
    // Evaluates the n (at most blockSize) points from start on, with *index as the point index:
    // operands that read *index read each point's element, and foreign node kinds give their
    // pointValues or are evaluated point by point with *index set. True with out[0..n) written when
    // every point evaluated; false (out untouched) when some point failed, which the caller then
    // finds point by point. Foreign node kinds must not depend on each other's side effects.
    // out may be the very points that an operand reads, but must not overlap them otherwise.
    bool runBlock(int* index, int start, int n, double* out);

    // A range of at least this many points may be split over threads (runConcurrently).
    static constexpr int concurrentPoints = 50000;
    // The points of one share of such a range, fixed so that the split does not depend on the
    // number of threads.
    static constexpr int chunkPoints = 4096;
    // The most threads a range is split over: threads, or 0 for the default (the hardware's
    // threads, at most 8). One thread evaluates every range on the caller's thread.
    static void setMaxThreads(int threads);
    static int maxThreads();
    // Runs the blocks of the points first to last into out[0 .. last - first] on up to
    // maxThreads threads, without evaluating foreign node kinds (a block that would need one
    // fails). The answer is the first point of the first share in which some block failed
    // (last + 1 when none did): every point before it is evaluated, the later ones may or may not
    // be. The values are those of runBlock, however many threads ran. *index is not written.
    int runConcurrently(const int* index, int first, int last, double* out);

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

    // The scratch space of one block evaluation.
    struct BlockWorkspace {
        std::vector<double> slots; // (maxDepth_ + 2) slots of blockSize values
        std::vector<BlockLane> lanes;
    };
    // runBlock in the given workspace; without evaluateNodes a foreign node kind that gives no
    // pointValues fails the block instead of being evaluated (and *index is never written).
    bool runBlock(int* index, int start, int n, double* out, BlockWorkspace& space,
                  bool evaluateNodes);

    void emit(ExprNode* node);
    // constantValue, through constants_ while the program is compiled.
    bool foldConstant(const ExprNode* node, double& value) const;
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
    bool lastCannotFail_ = false; // the last instruction writes runBlock's out directly
    BlockWorkspace blockSpace_;   // of runBlock, made on demand
    // The constant subtrees found so far, while the constructor compiles.
    std::unordered_map<const ExprNode*, std::pair<bool, double>>* constants_ = nullptr;
};
