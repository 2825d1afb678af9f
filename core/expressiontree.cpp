#include "core/expressiontree.h"

#include <cstring>
#include <ostream>
#include <string>

#include "core/evaluator.h"
#include "core/exprnode.h"

ExpressionTree::ExpressionTree() : text_(""), parseErrorText_(""), evaluationErrorText_("") {}

ExpressionTree::ExpressionTree(const ExpressionTree& other)
    : text_(other.text_), parseErrorText_(other.parseErrorText_),
      evaluationErrorText_(other.evaluationErrorText_), errorCode_(other.errorCode_) {
    // The copy never shares the tree. A copy that never had a text keeps none (and no error).
    if (!text_.isEmpty()) ExpressionTree::parse();
}

ExpressionTree::~ExpressionTree() = default;

void ExpressionTree::dropTree() {
    root_.reset();
}

bool ExpressionTree::setText(const char* text) {
    if (!text || !*text) return false;
    const char* equals = std::strchr(text, '=');
    const char* expression = equals ? equals + 1 : text;
    if (std::strcmp(expression, text_.text()) != 0) {
        dropTree();
        text_.assign(expression);
    } else {
        trace((std::string("No change in expression ") + text_.text() + ".").c_str(), 0);
    }
    parse();
    if (root_ && (errorCode_ != 0 || !root_->isValid())) dropTree();
    return errorCode_ == 0 && root_;
}

void ExpressionTree::parse() {
    if (root_) return;
    Evaluator evaluator;
    evaluator.setTraceStream(trace_);
    TopNode* root = evaluator.parse(text_.text());
    adoptParse(root, evaluator);
}

void ExpressionTree::adoptParse(TopNode* root, const Evaluator& evaluator) {
    root_.reset(root);
    errorCode_ = evaluator.errorCode();
    // Texts of an earlier failure must not describe this result.
    evaluationErrorText_.assign("");
    parseErrorText_.assign(evaluator.errorString().c_str());
}

void ExpressionTree::setParseError(int32_t code, const char* text) {
    dropTree();
    errorCode_ = code;
    parseErrorText_.assign(text);
}

bool ExpressionTree::evaluate(double& out) {
    if (errorCode_ != 0 || !root_) return false;
    const double result = root_->evaluate();
    if (const int32_t code = root_->errorCode(); code != 0) {
        errorCode_ = code;
        evaluationErrorText_.assign(TopNode::errorTextOf(code));
        out = 0.0;
        return false;
    }
    out = result;
    return true;
}

bool ExpressionTree::evaluateRange(int* index, int first, int last, double* out) {
    if (errorCode_ != 0 || !root_) return false;
    if (root_->evaluateRange(index, first, last, out)) return true;
    errorCode_ = root_->errorCode();
    evaluationErrorText_.assign(TopNode::errorTextOf(errorCode_));
    return false;
}

double ExpressionTree::value() {
    double result = 0.0;
    evaluate(result);
    return result;
}

void ExpressionTree::clearEvaluationError() {
    if (!root_ || root_->errorCode() == 0) return;
    root_->clearError();
    errorCode_ = 0;
    evaluationErrorText_.assign("");
}

bool ExpressionTree::errorText(Str& out) const {
    if (errorCode_ == 0) return false;
    out.assign(parseErrorText_.isEmpty() ? evaluationErrorText_.text() : parseErrorText_.text());
    return true;
}

Str ExpressionTree::errorMessage() const {
    Str message("No errors in expression.");
    errorText(message);
    return message;
}

void ExpressionTree::trace(const char* text, int blankLines) {
    if (!trace_ || !trace_->good()) return;
    for (int i = 0; i < blankLines; ++i) *trace_ << '\n';
    if (text) *trace_ << text;
    *trace_ << '\n';
}
