#pragma once

#include "core/dcevaluator.h"
#include "core/expressiontree.h"

class Equation;

// The parsed form of a model's text: parsed by EqnEvaluator over the model's dataset and point
// index, refused with code 20 "No reference to x." when the text never names x.
class EqnTree : public ExpressionTree {
public:
    // The model must outlive the tree.
    explicit EqnTree(Equation& model) : model_(model) {}

protected:
    void parse() override;

private:
    Equation& model_;
};

// The model parser: the names of a dataset first (x, y, i, constants and functions), then every
// other name binds a parameter of the model, created when the model has none of that name
// (matched without regard to letter case). A function name with no argument at the end of the
// text is a parameter too.
class EqnEvaluator : public DCEvaluator {
public:
    EqnEvaluator(Equation& model);

    bool lookupSymbol(const char* name, ExprNode*& out) override;

private:
    Equation& model_;
};
