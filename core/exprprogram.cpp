#include "core/exprprogram.h"

#include "core/exprmath.h"
#include "core/exprnode.h"
#include "foundation/typedarrays.h"

enum class ExprProgram::Op : uint8_t {
    Const,
    Ref,
    Index,
    Element,
    Node,
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    AddConst,
    SubtractConst,
    MultiplyConst,
    DivideConst,
    PowerConst,
    AddRef,
    SubtractRef,
    MultiplyRef,
    DivideRef,
    PowerRef,
    OtherBinary, // an operator code outside 1 to 5: 0.0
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

template <class T>
const T* exactly(const ExprNode* node) {
    return dynamic_cast<const T*>(node);
}

} // namespace

ExprProgram::ExprProgram(ExprNode* root) {
    if (!root) {
        structurallyValid_ = false;
        return;
    }
    emit(root);
    stack_.resize(maxDepth_ > 0 ? maxDepth_ : 1);
}

void ExprProgram::push(Instr instr, int depthChange) {
    code_.push_back(instr);
    depth_ += depthChange;
    if (depth_ > maxDepth_) maxDepth_ = depth_;
}

// The value of a subtree made only of constants and pure operators, when it evaluates without
// error; false otherwise (it is then compiled as it stands).
bool ExprProgram::foldConstant(ExprNode* node, double& value) {
    if (!node) return false;
    if (auto* constant = exactly<ValueNode>(node)) {
        value = constant->value();
        return true;
    }
    if (auto* constant = exactly<SymNode1>(node)) {
        value = constant->value();
        return true;
    }
    if (exactly<SymNode3>(node)) return foldConstant(node->child(0), value);
    if (auto* binary = exactly<BinOpNode>(node)) {
        double left = 0.0;
        double right = 0.0;
        return foldConstant(node->child(0), left) && foldConstant(node->child(1), right) &&
               exprmath::binary(binary->op(), left, right, value) == ExprNoError;
    }
    if (auto* unary = exactly<UnOpNode>(node)) {
        const int function = unary->function();
        if (function == FnRand || function == FnRand + FnNegated) return false;
        double argument = 0.0;
        return foldConstant(node->child(0), argument) &&
               exprmath::unary(function, argument, value) == ExprNoError;
    }
    return false;
}

// A right operand that needs no stack slot: merged into the operator as an immediate.
bool ExprProgram::emitOperand(ExprNode* node, Op withConst, Op withRef) {
    Instr instr{};
    if (foldConstant(node, instr.value)) {
        instr.op = withConst;
    } else if (auto* ref = exactly<ValRefNode>(node)) {
        instr.op = withRef;
        instr.ref = ref->target();
    } else if (auto* symbol = exactly<SymNode2>(node); symbol && symbol->target()) {
        instr.op = withRef;
        instr.ref = symbol->target();
    } else {
        return false;
    }
    push(instr, 0);
    return true;
}

void ExprProgram::emit(ExprNode* node) {
    if (!node) {
        structurallyValid_ = false;
        return;
    }
    Instr instr{};
    if (foldConstant(node, instr.value)) {
        instr.op = Op::Const;
        push(instr, 1);
        return;
    }
    if (auto* ref = exactly<ValRefNode>(node)) {
        instr.op = Op::Ref;
        instr.ref = ref->target();
        push(instr, 1);
    } else if (auto* symbol = exactly<SymNode2>(node)) {
        if (!symbol->target()) structurallyValid_ = false;
        instr.op = Op::Ref;
        instr.ref = symbol->target();
        push(instr, 1);
    } else if (auto* index = exactly<IndexNode>(node)) {
        instr.op = Op::Index;
        instr.index = index->target();
        push(instr, 1);
    } else if (auto* element = exactly<ArrNode>(node)) {
        if (!element->array()) structurallyValid_ = false;
        arraysToCheck_.push_back(element->array());
        instr.op = Op::Element;
        instr.element = {element->array(), element->index()};
        push(instr, 1);
    } else if (exactly<SymNode3>(node)) {
        emit(node->child(0));
    } else if (auto* binary = exactly<BinOpNode>(node)) {
        emit(node->child(0));
        static constexpr Op plain[] = {Op::Add, Op::Subtract, Op::Multiply, Op::Divide, Op::Power};
        static constexpr Op withConst[] = {Op::AddConst, Op::SubtractConst, Op::MultiplyConst,
                                           Op::DivideConst, Op::PowerConst};
        static constexpr Op withRef[] = {Op::AddRef, Op::SubtractRef, Op::MultiplyRef,
                                         Op::DivideRef, Op::PowerRef};
        const int op = binary->op();
        if (op >= OpAdd && op <= OpPower) {
            if (!emitOperand(node->child(1), withConst[op - 1], withRef[op - 1])) {
                emit(node->child(1));
                instr.op = plain[op - 1];
                push(instr, -1);
            }
        } else {
            emit(node->child(1));
            instr.op = Op::OtherBinary;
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
        push(instr, 0);
        if (negated) push(Instr{Op::Negate, 0, {}}, 0);
    } else {
        // A node kind of another part of the program: evaluated through its own interface.
        if (node->validityMayChange())
            nodesToCheck_.push_back(node);
        else if (!node->isValid())
            structurallyValid_ = false;
        instr.op = Op::Node;
        instr.node = node;
        push(instr, 1);
    }
}

bool ExprProgram::isValid() const {
    if (!structurallyValid_) return false;
    for (const DoubleArray* array : arraysToCheck_)
        if (array->count() < 1) return false;
    for (const ExprNode* node : nodesToCheck_)
        if (!node->isValid()) return false;
    return true;
}

int32_t ExprProgram::run(double& result) {
    double* top = stack_.data() - 1; // the top of the value stack
    int32_t error = ExprNoError;
    for (const Instr& instr : code_) {
        switch (instr.op) {
        case Op::Const:
            *++top = instr.value;
            break;
        case Op::Ref:
            *++top = *instr.ref;
            break;
        case Op::Index:
            *++top = *instr.index;
            break;
        case Op::Element: {
            const int i = *instr.element.index;
            if (i < 0 || i >= instr.element.array->count()) return ExprIndexOutOfRange;
            *++top = instr.element.array->at(i);
            break;
        }
        case Op::Node:
            *++top = instr.node->evaluate();
            break;
        case Op::Add:
            top[-1] += top[0], --top;
            break;
        case Op::Subtract:
            top[-1] -= top[0], --top;
            break;
        case Op::Multiply:
            top[-1] *= top[0], --top;
            break;
        case Op::Divide:
            if ((error = exprmath::divide(top[-1], top[0], top[-1]))) return error;
            --top;
            break;
        case Op::Power:
            if ((error = exprmath::power(top[-1], top[0], top[-1]))) return error;
            --top;
            break;
        case Op::AddConst:
            *top += instr.value;
            break;
        case Op::SubtractConst:
            *top -= instr.value;
            break;
        case Op::MultiplyConst:
            *top *= instr.value;
            break;
        case Op::DivideConst:
            if ((error = exprmath::divide(*top, instr.value, *top))) return error;
            break;
        case Op::PowerConst:
            if ((error = exprmath::power(*top, instr.value, *top))) return error;
            break;
        case Op::AddRef:
            *top += *instr.ref;
            break;
        case Op::SubtractRef:
            *top -= *instr.ref;
            break;
        case Op::MultiplyRef:
            *top *= *instr.ref;
            break;
        case Op::DivideRef:
            if ((error = exprmath::divide(*top, *instr.ref, *top))) return error;
            break;
        case Op::PowerRef:
            if ((error = exprmath::power(*top, *instr.ref, *top))) return error;
            break;
        case Op::OtherBinary:
            top[-1] = 0.0, --top;
            break;
        case Op::Exp:
            *top = std::exp(*top);
            break;
        case Op::Sin:
            *top = std::sin(*top);
            break;
        case Op::Cos:
            *top = std::cos(*top);
            break;
        case Op::Sqrt:
            if ((error = exprmath::function(FnSqrt, *top, *top))) return error;
            break;
        case Op::Abs:
            *top = std::fabs(*top);
            break;
        case Op::Log:
            if ((error = exprmath::function(FnLog, *top, *top))) return error;
            break;
        case Op::Rand:
            exprmath::function(FnRand, *top, *top);
            break;
        case Op::Negate:
            *top = -*top;
            break;
        case Op::OtherFunction:
            *top = 0.0;
            break;
        }
    }
    result = *top;
    return ExprNoError;
}
