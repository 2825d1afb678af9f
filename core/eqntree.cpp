#include "core/eqntree.h"

#include <cstring>
#include <string>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/exprnode.h"

namespace {

constexpr const char* functionNames[] = {"exp", "sin", "cos", "sqrt", "abs", "log", "rand"};

bool isFunctionName(const char* name) {
    for (const char* function : functionNames)
        if (std::strcmp(name, function) == 0) return true;
    return false;
}

bool onlyBlanks(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return *text == '\0';
}

} // namespace

void EqnTree::parse() {
    if (root()) return;
    EqnEvaluator evaluator(model_);
    evaluator.setTraceStream(traceStream());
    model_.startNaming();
    TopNode* parsed = evaluator.parse(text().text());
    adoptParse(parsed, evaluator);
    if (errorCode() == 0 && !evaluator.xUsed()) setParseError(20, "No reference to x.");
    model_.finishNaming(errorCode() == 0 && root(), traceStream());
}

EqnEvaluator::EqnEvaluator(Equation& model)
    : DCEvaluator(model.dataset, &model.pointIndex), model_(model) {}

bool EqnEvaluator::lookupSymbol(const char* name, ExprNode*& out) {
    // A function name that ends the text has no argument: it names a parameter.
    const bool lastFunctionName = isFunctionName(name) && onlyBlanks(rest());
    if (!lastFunctionName) {
        if (DCEvaluator::lookupSymbol(name, out)) return true;
        // A function whose argument did not parse is an error, not a parameter: the parser has
        // read on past the name.
        if (isFunctionName(name)) return false;
    }
    EqnParam* param = model_.findOrAddParam(name);
    model_.noteNamed(*param);
    out = new ValRefNode(&param->value);
    trace(std::string("Symbol ") + name + " referenced to Model parameter.", 1);
    return true;
}
