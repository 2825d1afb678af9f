#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "foundation/str.h"

class Evaluator;
class TopNode;

// A formula as its owner keeps it: the text, the parsed tree, an error code with its text and an
// optional trace stream. It parses again only when its text changes (or its tree was dropped), and
// evaluates the kept tree on request. Subclasses choose the parser by overriding parse.
//
// Error codes: 0 none; 1 to 6 parse errors (Evaluator::Error), 1 to 7 evaluation errors
// (ExprError), 20 "No reference to x." (models). The two error texts tell parse and evaluation
// codes apart.
class ExpressionTree {
public:
    ExpressionTree();
    // Copies the text, the error texts and code; no trace stream; parses the text anew.
    ExpressionTree(const ExpressionTree& other);
    ExpressionTree& operator=(const ExpressionTree&) = delete;
    virtual ~ExpressionTree();

    // Takes the part of text after its first "=" (all of it without one) as the expression; a
    // new text drops the tree. Parses when there is no tree, then drops a tree that has an error
    // code or is not valid. True when there is a tree and no error. A null or empty text changes
    // nothing and answers false.
    bool setText(const char* text);

    // out receives the tree's value when there is a tree and no error code. An evaluation error
    // becomes the tree's code (out then 0.0), and from then on nothing is evaluated until the
    // next setText. True when a tree was evaluated without error.
    bool evaluate(double& out);
    // evaluate into a value that starts at 0.0.
    double value();
    // evaluate at each point from first to last with *index set to the point, into
    // out[0 .. last - first], faster than one call per point. Stops at the first evaluation
    // error as evaluate does (that point's element 0.0, later ones untouched). Nothing happens,
    // and the answer is false, while an error code is set or without a tree. out must not
    // overlap an array the tree reads, other than at the very points it reads.
    bool evaluateRange(int* index, int first, int last, double* out);

    // Forgets an evaluation error, so that the same tree can be evaluated again (a fit's trial
    // step that could not be evaluated is a failed step, not the end of the fit).
    void clearEvaluationError();

    // false when the code is 0; otherwise out receives the parse error text, or the evaluation
    // error text when there is none.
    bool errorText(Str& out) const;
    // The error text, or "No errors in expression." when the code is 0.
    Str errorMessage() const;
    int32_t errorCode() const { return errorCode_; }

    const Str& text() const { return text_; }
    // The parsed tree (owned by this object), or null.
    TopNode* root() const { return root_.get(); }

    void setTraceStream(std::ostream* stream) { trace_ = stream; }
    std::ostream* traceStream() const { return trace_; }
    // When a trace stream is set and good: blankLines empty lines, then text (unless null) and a
    // line end.
    void trace(const char* text, int blankLines);

protected:
    // Builds the tree from the text when there is none (here with a plain Evaluator).
    virtual void parse();
    // Takes the parser's result: the tree, its error code and the error text as parse error text.
    void adoptParse(TopNode* root, const Evaluator& evaluator);
    // Drops the tree and records a parse error of the owner's own (such as code 20).
    void setParseError(int32_t code, const char* text);
    void dropTree();

private:
    std::unique_ptr<TopNode> root_;
    Str text_;
    Str parseErrorText_;
    Str evaluationErrorText_;
    int32_t errorCode_ = 0;
    std::ostream* trace_ = nullptr;
};
