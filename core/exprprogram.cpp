#include "core/exprprogram.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <type_traits>
#include <typeinfo>

#include "core/exprmath.h"
#include "core/exprnode.h"
#include "core/sharepool.h"
#include "core/vecmath.h"
#include "foundation/typedarrays.h"

// Load* pushes the accumulator and loads a value into it; a binary operator combines the
// accumulator with its operand: <op>Stack pops the left value (the accumulator is the right),
// <op>Const/Ref/Element take the right value from the instruction, and <op>RevConst/RevRef take
// the left value from it (only for operands that can neither fail nor change anything, so that
// evaluating them after the right subtree is the same as before it).
#define KV_BINARY_OPS(NAME)                                                                        \
    NAME##Stack, NAME##Const, NAME##Ref, NAME##Element, NAME##RevConst, NAME##RevRef

enum class ExprProgram::Op : uint8_t {
    LoadConst,
    LoadRef,
    LoadIndex,
    LoadElement,
    LoadNode,
    KV_BINARY_OPS(Add),
    KV_BINARY_OPS(Subtract),
    KV_BINARY_OPS(Multiply),
    KV_BINARY_OPS(Divide),
    KV_BINARY_OPS(Power),
    KV_BINARY_OPS(OtherBinary), // an operator code outside 1 to 5: 0.0
    PowerInteger,               // the accumulator to a small constant integer power
    Exp,
    Sin,
    Cos,
    Sqrt,
    Abs,
    Log,
    Rand,
    Negate,
    OtherFunction, // a function code outside 1 to 16: 0.0
};

namespace {

using Op = ExprProgram::Op;

// The node as a T, or null. Every node class is final: comparing the dynamic type is enough, and
// cheaper than a cast that walks the class tree.
template <class T>
const T* exactly(const ExprNode* node) {
    static_assert(std::is_final_v<T>);
    return node && typeid(*node) == typeid(T) ? static_cast<const T*>(node) : nullptr;
}

// A binary operator of the language applied at run time; codes outside 1 to 5 give 0.0.
template <int Code>
inline int32_t apply(double left, double right, double& out) {
    if constexpr (Code == OpAdd)
        out = left + right;
    else if constexpr (Code == OpSubtract)
        out = left - right;
    else if constexpr (Code == OpMultiply)
        out = left * right;
    else if constexpr (Code == OpDivide)
        return exprmath::divide(left, right, out);
    else if constexpr (Code == OpPower)
        return exprmath::power(left, right, out);
    else
        out = 0.0;
    return ExprNoError;
}

// The first opcode of an operator's group (KV_BINARY_OPS order).
Op binaryBase(int code) {
    switch (code) {
    case OpAdd:
        return Op::AddStack;
    case OpSubtract:
        return Op::SubtractStack;
    case OpMultiply:
        return Op::MultiplyStack;
    case OpDivide:
        return Op::DivideStack;
    case OpPower:
        return Op::PowerStack;
    default:
        return Op::OtherBinaryStack;
    }
}

Op offset(Op base, int by) {
    return static_cast<Op>(static_cast<int>(base) + by);
}

// Where a binary operator instruction takes its operands from: its place in KV_BINARY_OPS.
enum OperandFrom : int { FromStack, FromConst, FromRef, FromElement, FromRevConst, FromRevRef };

// The operator code (OpAdd, OpSubtract, OpMultiply) of a sum, difference or product
// instruction, with where its operands come from; 0 for other instructions.
int arithmeticCode(Op op, OperandFrom& from) {
    const int at = static_cast<int>(op) - static_cast<int>(Op::AddStack);
    if (at < 0 || at >= 3 * 6) return 0;
    from = static_cast<OperandFrom>(at % 6);
    return OpAdd + at / 6;
}

// Whether an instruction writes every point of its block without failing: the sum, difference
// and product (an element operand's index is checked before anything is written), the index and
// the functions that are defined everywhere.
bool cannotFail(Op op) {
    const int code = static_cast<int>(op);
    const bool additive =
        code >= static_cast<int>(Op::AddStack) && code <= static_cast<int>(Op::MultiplyRevRef);
    return additive || op == Op::LoadIndex || op == Op::Exp || op == Op::Sin || op == Op::Cos ||
           op == Op::Abs || op == Op::Negate;
}

} // namespace

ExprProgram::ExprProgram(ExprNode* root) {
    if (!root) {
        structurallyValid_ = false;
        return;
    }
    // Constant subtrees are looked for at every node on the way down: each is worked out once.
    ConstantMemo constants;
    constants_ = &constants;
    emit(root);
    constants_ = nullptr;
    hasChangingValidity_ = !arraysToCheck_.empty() || !nodesToCheck_.empty();
    lastCannotFail_ = !code_.empty() && cannotFail(code_.back().op);
    // One slot more than the deepest spill: the first load spills the empty accumulator.
    stack_.resize(maxDepth_ + 1);
}

void ExprProgram::push(const Instr& instr, int depthChange) {
    code_.push_back(instr);
    depth_ += depthChange;
    if (depth_ > maxDepth_) maxDepth_ = depth_;
}

bool ExprProgram::foldConstant(const ExprNode* node, double& value) const {
    return constants_ ? constantValue(node, value, *constants_) : constantValue(node, value);
}

bool ExprProgram::asOperand(ExprNode* node, Instr& instr, Source& source, bool pureOnly) const {
    if (foldConstant(node, instr.value)) {
        source = Source::Const;
    } else if (auto* ref = exactly<ValRefNode>(node)) {
        source = Source::Ref;
        instr.ref = ref->target();
    } else if (auto* symbol = exactly<SymNode2>(node); symbol && symbol->target()) {
        source = Source::Ref;
        instr.ref = symbol->target();
    } else if (auto* element = exactly<ArrNode>(node); element && !pureOnly) {
        if (!element->array()) return false;
        source = Source::Element;
        instr.element = {element->array(), element->index()};
    } else {
        return false;
    }
    return true;
}

void ExprProgram::emit(ExprNode* node) {
    if (!node) {
        structurallyValid_ = false;
        return;
    }
    Instr instr{};
    Source source{};
    if (asOperand(node, instr, source, false)) {
        static constexpr Op loads[] = {Op::LoadConst, Op::LoadRef, Op::LoadElement};
        instr.op = loads[static_cast<int>(source)];
        if (source == Source::Element) arraysToCheck_.push_back(instr.element.array);
        push(instr, 1);
    } else if (auto* symbol = exactly<SymNode2>(node)) {
        (void)symbol; // a statistic that is not set: never valid
        structurallyValid_ = false;
    } else if (auto* index = exactly<IndexNode>(node)) {
        instr.op = Op::LoadIndex;
        instr.index = index->target();
        push(instr, 1);
    } else if (auto* element = exactly<ArrNode>(node)) {
        (void)element; // an element of no array: never valid
        structurallyValid_ = false;
    } else if (exactly<SymNode3>(node)) {
        emit(node->child(0));
    } else if (auto* binary = exactly<BinOpNode>(node)) {
        const Op base = binaryBase(binary->op());
        ExprNode* left = node->child(0);
        ExprNode* right = node->child(1);
        Instr operand{};
        if (binary->hasProductExponent()) {
            emit(left);
            foldConstant(right, operand.value);
            operand.exponent = static_cast<int32_t>(operand.value);
            operand.op = Op::PowerInteger;
            push(operand, 0);
        } else if (asOperand(right, operand, source, false)) {
            emit(left);
            operand.op = offset(base, 1 + static_cast<int>(source));
            if (source == Source::Element) arraysToCheck_.push_back(operand.element.array);
            push(operand, 0);
        } else if (right && asOperand(left, operand, source, true)) {
            emit(right);
            operand.op = offset(base, source == Source::Const ? 4 : 5);
            push(operand, 0);
        } else {
            emit(left);
            emit(right);
            instr.op = base;
            push(instr, -1);
        }
    } else if (auto* unary = exactly<UnOpNode>(node)) {
        emit(node->child(0));
        static constexpr Op functions[] = {Op::Exp, Op::Sin, Op::Cos,  Op::Sqrt,
                                           Op::Abs, Op::Log, Op::Rand, Op::Negate};
        int function = unary->function();
        const bool negated = function > FnNegated && function <= FnNegated + FnNegate;
        if (negated) function -= FnNegated;
        instr.op =
            function >= FnExp && function <= FnNegate ? functions[function - 1] : Op::OtherFunction;
        if (instr.op == Op::Rand) canRunBlocks_ = false;
        push(instr, 0);
        if (negated) {
            instr.op = Op::Negate;
            push(instr, 0);
        }
    } else {
        // A node kind of another part of the program: evaluated through its own interface.
        if (node->validityMayChange())
            nodesToCheck_.push_back(node);
        else if (!node->isValid())
            structurallyValid_ = false;
        instr.op = Op::LoadNode;
        instr.node = node;
        push(instr, 1);
    }
}

bool ExprProgram::changingPartsValid() const {
    for (const DoubleArray* array : arraysToCheck_)
        if (array->count() < 1) return false;
    for (const ExprNode* node : nodesToCheck_)
        if (!node->isValid()) return false;
    return true;
}

#define KV_ELEMENT(INSTR, OUT)                                                                     \
    do {                                                                                           \
        const int i_ = *(INSTR).element.index;                                                     \
        if (i_ < 0 || i_ >= (INSTR).element.array->count()) return ExprIndexOutOfRange;            \
        OUT = (INSTR).element.array->at(i_);                                                       \
    } while (false)

#define KV_CHECKED(CALL)                                                                           \
    if (const int32_t error_ = (CALL); error_ != ExprNoError) return error_;                       \
    break

#define KV_BINARY_CASES(NAME, CODE)                                                                \
    case Op::NAME##Stack: {                                                                        \
        const double left = *top--;                                                                \
        KV_CHECKED(apply<CODE>(left, acc, acc));                                                   \
    }                                                                                              \
    case Op::NAME##Const:                                                                          \
        KV_CHECKED(apply<CODE>(acc, instr.value, acc));                                            \
    case Op::NAME##Ref:                                                                            \
        KV_CHECKED(apply<CODE>(acc, *instr.ref, acc));                                             \
    case Op::NAME##Element: {                                                                      \
        double right;                                                                              \
        KV_ELEMENT(instr, right);                                                                  \
        KV_CHECKED(apply<CODE>(acc, right, acc));                                                  \
    }                                                                                              \
    case Op::NAME##RevConst:                                                                       \
        KV_CHECKED(apply<CODE>(instr.value, acc, acc));                                            \
    case Op::NAME##RevRef:                                                                         \
        KV_CHECKED(apply<CODE>(*instr.ref, acc, acc));

int32_t ExprProgram::run(double& result) {
    double acc = 0.0;
    double* top = stack_.data() - 1; // the last spilled value
    for (const Instr& instr : code_) {
        switch (instr.op) {
        case Op::LoadConst:
            *++top = acc;
            acc = instr.value;
            break;
        case Op::LoadRef:
            *++top = acc;
            acc = *instr.ref;
            break;
        case Op::LoadIndex:
            *++top = acc;
            acc = *instr.index;
            break;
        case Op::LoadElement:
            *++top = acc;
            KV_ELEMENT(instr, acc);
            break;
        case Op::LoadNode:
            *++top = acc;
            acc = instr.node->evaluate();
            break;
            KV_BINARY_CASES(Add, OpAdd)
            KV_BINARY_CASES(Subtract, OpSubtract)
            KV_BINARY_CASES(Multiply, OpMultiply)
            KV_BINARY_CASES(Divide, OpDivide)
            KV_BINARY_CASES(Power, OpPower)
            KV_BINARY_CASES(OtherBinary, 0)
        case Op::PowerInteger:
            KV_CHECKED(exprmath::integerPower(acc, instr.exponent, acc));
        case Op::Exp:
            acc = vecmath::exp(acc);
            break;
        case Op::Sin:
            acc = vecmath::sin(acc);
            break;
        case Op::Cos:
            acc = vecmath::cos(acc);
            break;
        case Op::Sqrt:
            KV_CHECKED(exprmath::function(FnSqrt, acc, acc));
        case Op::Abs:
            acc = std::fabs(acc);
            break;
        case Op::Log:
            KV_CHECKED(exprmath::function(FnLog, acc, acc));
        case Op::Rand:
            exprmath::function(FnRand, acc, acc);
            break;
        case Op::Negate:
            acc = -acc;
            break;
        case Op::OtherFunction:
            acc = 0.0;
            break;
        }
    }
    result = acc;
    return ExprNoError;
}

namespace {

using Lane = ExprProgram::BlockLane;

// left ^ right over a block, as exprmath::power gives it, into to; false when some point is one of
// the language's two refused cases.
bool powerBlock(const Lane& left, const Lane& right, double* to, int n) {
    const double* base = left.uniform() ? &left.value : left.values;
    const double* exponent = right.uniform() ? &right.value : right.values;
    const int baseStep = left.uniform() ? 0 : 1;
    const int exponentStep = right.uniform() ? 0 : 1;
    int refused = 0;
#pragma omp simd reduction(| : refused)
    for (int j = 0; j < n; ++j) {
        const double b = base[j * baseStep];
        const double e = exponent[j * exponentStep];
        refused |= ((b == 0.0) & (e < 0.0)) | ((b < 0.0) & (e != std::trunc(e)));
    }
    if (refused) return false;
    vecmath::pow(base, baseStep, exponent, exponentStep, to, n);
    return true;
}

// A binary operator over a block: left := left op right, into to when a point differs from the
// next. Add, subtract and multiply cannot fail; the others answer false when some point fails (the
// caller then evaluates point by point).
template <int Code>
bool combine(Lane& left, const Lane& right, double* to, int n) {
    if (left.uniform() && right.uniform())
        return apply<Code>(left.value, right.value, left.value) == ExprNoError;
    bool ok = true;
    auto loop = [&](auto&& leftAt, auto&& rightAt) {
        if constexpr (Code == OpAdd) {
            for (int j = 0; j < n; ++j) to[j] = leftAt(j) + rightAt(j);
        } else if constexpr (Code == OpSubtract) {
            for (int j = 0; j < n; ++j) to[j] = leftAt(j) - rightAt(j);
        } else if constexpr (Code == OpMultiply) {
            for (int j = 0; j < n; ++j) to[j] = leftAt(j) * rightAt(j);
        } else if constexpr (Code == OpDivide) {
            // exprmath::divide's refusal, tested beside the loop that divides.
            int zero = 0;
#pragma omp simd reduction(| : zero)
            for (int j = 0; j < n; ++j) {
                const double r = rightAt(j);
                zero |= r == 0.0;
                to[j] = leftAt(j) / r;
            }
            ok = !zero;
        } else if constexpr (Code == OpPower) {
            ok = powerBlock(left, right, to, n);
        } else {
            for (int j = 0; j < n; ++j) {
                double v = 0.0;
                ok &= apply<Code>(leftAt(j), rightAt(j), v) == ExprNoError;
                to[j] = v;
            }
        }
    };
    const double* l = left.values;
    const double* r = right.values;
    const double lv = left.value;
    const double rv = right.value;
    if (left.uniform())
        loop([lv](int) { return lv; }, [r](int j) { return r[j]; });
    else if (right.uniform())
        loop([l](int j) { return l[j]; }, [rv](int) { return rv; });
    else
        loop([l](int j) { return l[j]; }, [r](int j) { return r[j]; });
    left.values = to;
    return ok;
}

// Each value of a lane to the power exponent, as exprmath::integerPower gives it: the products in a
// loop, the rare value outside the normal range again through integerPower.
// base ^ N as products (N one of 2, 3, 4, -2, -3, -4), as exprmath::positiveIntegerPower and
// integerPower compute it when every product stays in the normal range.
template <int N>
inline double productPower(double base) {
    if constexpr (N == 2 || N == -2)
        return base * base;
    else if constexpr (N == 3 || N == -3)
        return base * base * base;
    else
        return (base * base) * (base * base);
}

// Whether x is a number of the normal range, as exprmath::isNormalNumber, without branches (as a
// flag as wide as a double, which keeps the loops that test it vectorised).
inline int64_t normal(double x) {
    const double size = std::fabs(x);
    return int64_t{size >= 0x1p-1022} & int64_t{size <= 0x1.fffffffffffffp+1023};
}

// Each value of a lane to the power N, as exprmath::integerPower gives it: the products over the
// block when every one stays in the normal range (out may be v itself), else point by point.
template <int N>
bool integerPowerBlock(const double* v, double* to, int n) {
    int64_t outside = 0;
#pragma omp simd reduction(| : outside)
    for (int j = 0; j < n; ++j) {
        const double r = productPower<N>(v[j]);
        int64_t inRange = normal(r);
        if constexpr (N < 0) inRange &= normal(1.0 / r);
        outside |= !inRange;
    }
    if (!outside) [[likely]] {
#pragma omp simd
        for (int j = 0; j < n; ++j) {
            const double r = productPower<N>(v[j]);
            if constexpr (N < 0)
                to[j] = 1.0 / r;
            else
                to[j] = r;
        }
        return true;
    }
    bool ok = true;
    for (int j = 0; j < n; ++j) ok &= exprmath::integerPower(v[j], N, to[j]) == ExprNoError;
    return ok;
}

bool integerPower(Lane& lane, int exponent, double* to, int n) {
    if (lane.uniform())
        return exprmath::integerPower(lane.value, exponent, lane.value) == ExprNoError;
    const double* v = lane.values;
    lane.values = to;
    switch (exponent) {
    case 2:
        return integerPowerBlock<2>(v, to, n);
    case 3:
        return integerPowerBlock<3>(v, to, n);
    case 4:
        return integerPowerBlock<4>(v, to, n);
    case -2:
        return integerPowerBlock<-2>(v, to, n);
    case -3:
        return integerPowerBlock<-3>(v, to, n);
    case -4:
        return integerPowerBlock<-4>(v, to, n);
    default: {
        bool ok = true;
        for (int j = 0; j < n; ++j)
            ok &= exprmath::integerPower(v[j], exponent, to[j]) == ExprNoError;
        return ok;
    }
    }
}

// A function of one argument over a lane (codes 1 to 8 of exprmath::function, rand excepted).
bool function(Lane& lane, int code, double* to, int n) {
    if (lane.uniform()) return exprmath::function(code, lane.value, lane.value) == ExprNoError;
    const double* v = lane.values;
    lane.values = to;
    bool ok = true;
    switch (code) {
    case FnExp:
        vecmath::exp(v, to, n);
        break;
    case FnSin:
        vecmath::sin(v, to, n);
        break;
    case FnCos:
        vecmath::cos(v, to, n);
        break;
    case FnSqrt: {
        int negative = 0;
#pragma omp simd reduction(| : negative)
        for (int j = 0; j < n; ++j) {
            negative |= v[j] < 0.0;
            to[j] = std::sqrt(v[j]);
        }
        ok = !negative;
        break;
    }
    case FnAbs:
        for (int j = 0; j < n; ++j) to[j] = std::fabs(v[j]);
        break;
    case FnLog: {
        int refused = 0;
#pragma omp simd reduction(| : refused)
        for (int j = 0; j < n; ++j) refused |= v[j] <= 0.0;
        ok = !refused;
        if (ok) vecmath::log(v, to, n);
        break;
    }
    case FnNegate:
        for (int j = 0; j < n; ++j) to[j] = -v[j];
        break;
    default:
        lane = Lane{nullptr, 0.0};
        break;
    }
    return ok;
}

// A sum, difference or product of two values (operator codes OpAdd to OpMultiply).
template <int Code>
inline double arithmetic(double left, double right) {
    if constexpr (Code == OpAdd)
        return left + right;
    else if constexpr (Code == OpSubtract)
        return left - right;
    else
        return left * right;
}

// Each of a lane's values, read at a point: per point or the same for all.
template <class Use>
void withLane(const Lane& lane, Use&& use) {
    if (lane.uniform())
        use([v = lane.value](int) { return v; });
    else
        use([p = lane.values](int j) { return p[j]; });
}

// Two instructions in one pass over a block: (a first b) second c, or c second (a first b) when
// not innerFirst, each operation rounded as on its own.
template <int First, int Second>
Lane fusedPair(bool innerFirst, const Lane& a, const Lane& b, const Lane& c, double* to, int n) {
    auto both = [innerFirst](double x, double y, double z) {
        const double inner = arithmetic<First>(x, y);
        return innerFirst ? arithmetic<Second>(inner, z) : arithmetic<Second>(z, inner);
    };
    if (a.uniform() && b.uniform() && c.uniform())
        return Lane{nullptr, both(a.value, b.value, c.value)};
    withLane(a, [&](auto&& aAt) {
        withLane(b, [&](auto&& bAt) {
            withLane(c, [&](auto&& cAt) {
                if (innerFirst)
                    for (int j = 0; j < n; ++j)
                        to[j] = arithmetic<Second>(arithmetic<First>(aAt(j), bAt(j)), cAt(j));
                else
                    for (int j = 0; j < n; ++j)
                        to[j] = arithmetic<Second>(cAt(j), arithmetic<First>(aAt(j), bAt(j)));
            });
        });
    });
    return Lane{to, 0.0};
}

template <int First>
Lane fusedPair(int second, bool innerFirst, const Lane& a, const Lane& b, const Lane& c, double* to,
               int n) {
    if (second == OpAdd) return fusedPair<First, OpAdd>(innerFirst, a, b, c, to, n);
    if (second == OpSubtract) return fusedPair<First, OpSubtract>(innerFirst, a, b, c, to, n);
    return fusedPair<First, OpMultiply>(innerFirst, a, b, c, to, n);
}

Lane fusedPair(int first, int second, bool innerFirst, const Lane& a, const Lane& b, const Lane& c,
               double* to, int n) {
    if (first == OpAdd) return fusedPair<OpAdd>(second, innerFirst, a, b, c, to, n);
    if (first == OpSubtract) return fusedPair<OpSubtract>(second, innerFirst, a, b, c, to, n);
    return fusedPair<OpMultiply>(second, innerFirst, a, b, c, to, n);
}

} // namespace

#define KV_BLOCK_BINARY_CASES(NAME, CODE)                                                          \
    case Op::NAME##Stack:                                                                          \
        ok = combine<CODE>(lanes[top - 1], lanes[top], slot(top - 1), n);                          \
        --top;                                                                                     \
        break;                                                                                     \
    case Op::NAME##Const:                                                                          \
        ok = combine<CODE>(lanes[top], Lane{nullptr, instr.value}, slot(top), n);                  \
        break;                                                                                     \
    case Op::NAME##Ref:                                                                            \
        ok = combine<CODE>(lanes[top], Lane{nullptr, *instr.ref}, slot(top), n);                   \
        break;                                                                                     \
    case Op::NAME##Element:                                                                        \
        ok = element(instr, operand) && combine<CODE>(lanes[top], operand, slot(top), n);          \
        break;                                                                                     \
    case Op::NAME##RevConst:                                                                       \
        operand = Lane{nullptr, instr.value};                                                      \
        ok = combine<CODE>(operand, lanes[top], slot(top), n);                                     \
        lanes[top] = operand;                                                                      \
        break;                                                                                     \
    case Op::NAME##RevRef:                                                                         \
        operand = Lane{nullptr, *instr.ref};                                                       \
        ok = combine<CODE>(operand, lanes[top], slot(top), n);                                     \
        lanes[top] = operand;                                                                      \
        break;

namespace {

std::atomic<int> threadLimit{0};

} // namespace

void ExprProgram::setMaxThreads(int threads) {
    threadLimit = threads > 0 ? threads : 0;
}

int ExprProgram::maxThreads() {
    if (const int limit = threadLimit.load(); limit > 0) return limit;
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(hardware, 1, 8);
}

int ExprProgram::runConcurrently(const int* index, int first, int last, double* out) {
    if (last < first) return first;
    const int shares = (last - first) / chunkPoints + 1;
    const int threads = std::min(maxThreads(), shares);
    std::vector<char> done(static_cast<std::size_t>(shares), 0);
    std::atomic<int> next{0};
    const std::function<void()> work = [&] {
        BlockWorkspace space;
        for (int share = next++; share < shares; share = next++) {
            const int begin = first + share * chunkPoints;
            const int end = std::min(last + 1, begin + chunkPoints);
            bool good = true;
            for (int at = begin; at < end && good; at += blockSize)
                // runBlock reads the index pointer only to recognise per-point operands.
                good = runBlock(const_cast<int*>(index), at, std::min(blockSize, end - at),
                                out + (at - first), space, false);
            done[static_cast<std::size_t>(share)] = good;
        }
    };
    SharePool::instance().run(threads - 1, work);
    for (int share = 0; share < shares; ++share)
        if (!done[static_cast<std::size_t>(share)]) return first + share * chunkPoints;
    return last + 1;
}

bool ExprProgram::runBlock(int* index, int start, int n, double* out) {
    return runBlock(index, start, n, out, blockSpace_, true);
}

bool ExprProgram::runBlock(int* index, int start, int n, double* out, BlockWorkspace& space,
                           bool evaluateNodes) {
    const std::size_t levels = std::size_t(maxDepth_) + 2;
    if (space.slots.empty()) {
        space.slots.resize(levels * blockSize);
        space.lanes.resize(levels);
    }
    if (code_.empty()) return false;
    // The last instruction writes its values straight into out when it cannot fail, which
    // saves copying them there afterwards and leaves out untouched when the block fails.
    const Instr* const lastInstr = &code_.back();
    bool intoOut = false;
    auto slot = [&space, &intoOut, out](int k) {
        return intoOut ? out : space.slots.data() + std::size_t(k) * blockSize;
    };
    Lane* lanes = space.lanes.data();
    // An array element at every point (when its index is the point index) or at one index.
    auto element = [&](const Instr& instr, Lane& lane) {
        const DoubleArray& array = *instr.element.array;
        const bool perPoint = instr.element.index == index;
        const int first = perPoint ? start : *instr.element.index;
        const int last = perPoint ? start + n - 1 : first;
        if (first < 0 || last >= array.count()) return false;
        lane = perPoint ? Lane{array.data() + first, 0.0} : Lane{nullptr, array.at(first)};
        return true;
    };

    int top = 0; // lane 0 stands for the empty accumulator that the first load spills
    // The left and right values of a binary operator instruction; false when its element is
    // out of range.
    auto operands = [&](const Instr& instr, OperandFrom from, Lane& left, Lane& right) {
        // Read field by field: a lane just written in two parts and read whole would wait for
        // every store before it (the values of the last pass) to reach the cache.
        auto lane = [lanes](int k) { return Lane{lanes[k].values, lanes[k].value}; };
        switch (from) {
        case FromStack:
            left = lane(top - 1), right = lane(top);
            return true;
        case FromConst:
        case FromRef:
            left = lane(top);
            right = Lane{nullptr, from == FromConst ? instr.value : *instr.ref};
            return true;
        case FromElement:
            left = lane(top);
            return element(instr, right);
        case FromRevConst:
        case FromRevRef:
            break;
        }
        left = Lane{nullptr, from == FromRevConst ? instr.value : *instr.ref};
        right = lane(top);
        return true;
    };
    bool ok = true;
    Lane operand;
    for (const Instr* at = code_.data(); at <= lastInstr; ++at) {
        const Instr& instr = *at;
        intoOut = at == lastInstr && lastCannotFail_;
        // A sum, difference or product followed by another one that takes its result with a
        // constant, a referenced value or a value of the stack (as in a*(y + y(2)) - b*x) goes
        // in one pass.
        OperandFrom firstFrom = FromStack;
        OperandFrom secondFrom = FromStack;
        const int firstCode = arithmeticCode(instr.op, firstFrom);
        const int secondCode = at < lastInstr ? arithmeticCode(at[1].op, secondFrom) : 0;
        if (firstCode && secondCode && secondFrom != FromElement) {
            Lane a, b;
            if (!operands(instr, firstFrom, a, b)) return false;
            if (firstFrom == FromStack) --top;
            ++at;
            intoOut = at == lastInstr && lastCannotFail_;
            Lane c;
            if (secondFrom == FromStack) {
                --top;
                c = Lane{lanes[top].values, lanes[top].value};
            } else {
                const bool byRef = secondFrom == FromRef || secondFrom == FromRevRef;
                c = Lane{nullptr, byRef ? *at->ref : at->value};
            }
            const bool innerFirst = secondFrom == FromConst || secondFrom == FromRef;
            lanes[top] = fusedPair(firstCode, secondCode, innerFirst, a, b, c, slot(top), n);
            continue;
        }
        switch (instr.op) {
        case Op::LoadConst:
            lanes[++top] = Lane{nullptr, instr.value};
            break;
        case Op::LoadRef:
            lanes[++top] = Lane{nullptr, *instr.ref};
            break;
        case Op::LoadIndex: {
            ++top;
            if (instr.index != index) {
                lanes[top] = Lane{nullptr, double(*instr.index)};
                break;
            }
            double* to = slot(top);
            for (int j = 0; j < n; ++j) to[j] = start + j;
            lanes[top] = Lane{to, 0.0};
            break;
        }
        case Op::LoadElement:
            ok = element(instr, operand);
            if (ok) lanes[++top] = operand;
            break;
        case Op::LoadNode: {
            ++top;
            if (const double* values = instr.node->pointValues(index, start, n)) {
                lanes[top] = Lane{values, 0.0};
                break;
            }
            if (!evaluateNodes) return false;
            double* to = slot(top);
            for (int j = 0; j < n; ++j) {
                *index = start + j;
                to[j] = instr.node->evaluate();
            }
            lanes[top] = Lane{to, 0.0};
            break;
        }
            KV_BLOCK_BINARY_CASES(Add, OpAdd)
            KV_BLOCK_BINARY_CASES(Subtract, OpSubtract)
            KV_BLOCK_BINARY_CASES(Multiply, OpMultiply)
            KV_BLOCK_BINARY_CASES(Divide, OpDivide)
            KV_BLOCK_BINARY_CASES(Power, OpPower)
            KV_BLOCK_BINARY_CASES(OtherBinary, 0)
        case Op::PowerInteger:
            ok = integerPower(lanes[top], instr.exponent, slot(top), n);
            break;
        case Op::Exp:
            ok = function(lanes[top], FnExp, slot(top), n);
            break;
        case Op::Sin:
            ok = function(lanes[top], FnSin, slot(top), n);
            break;
        case Op::Cos:
            ok = function(lanes[top], FnCos, slot(top), n);
            break;
        case Op::Sqrt:
            ok = function(lanes[top], FnSqrt, slot(top), n);
            break;
        case Op::Abs:
            ok = function(lanes[top], FnAbs, slot(top), n);
            break;
        case Op::Log:
            ok = function(lanes[top], FnLog, slot(top), n);
            break;
        case Op::Rand:
            return false; // a program that draws numbers runs point by point
        case Op::Negate:
            ok = function(lanes[top], FnNegate, slot(top), n);
            break;
        case Op::OtherFunction:
            lanes[top] = Lane{nullptr, 0.0};
            break;
        }
        if (!ok) return false;
    }
    const Lane& result = lanes[top];
    if (result.uniform())
        std::fill(out, out + n, result.value);
    else if (result.values != out)
        std::copy(result.values, result.values + n, out);
    return true;
}
