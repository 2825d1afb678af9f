#pragma once

#include <cstdint>

#include "core/evaluator.h"
#include "core/exprnode.h"

class BaseObj;
class Collection;
class XYBas;

// The expression parser with the symbols of a dataset: x and y, the coordinates of the current
// point, and i, its index, all read at evaluation time through a point index the caller steps.
class DCEvaluator : public Evaluator {
public:
    // dataset may be null (x and y then read 0.0); pointIndex is the caller's and must outlive
    // the trees parsed here.
    DCEvaluator(XYBas* dataset, int* pointIndex);

    // x, y and i (case-sensitive), then the names of the plain parser.
    bool lookupSymbol(const char* name, ExprNode*& out) override;
    // Whether a parsed text named x.
    bool xUsed() const { return xUsed_ != 0; }

protected:
    XYBas* dataset_;
    int* pointIndex_;
    uint8_t xUsed_ = 0;
};

// DCEvaluator that also knows x(n) and y(n): the coordinates at the same point index of the n-th
// dataset of a list. The index is the bracketed primary right after the name, so x(1)+2 adds 2 to
// x of dataset 1; any name that begins with x or y and stands right before a bracket is such a
// reference.
class DCListEvaluator : public DCEvaluator {
public:
    // x and y read the collection's dataset at mainPosition (none when it is outside).
    DCListEvaluator(Collection* datasets, int mainPosition, int* pointIndex);

    bool lookupSymbol(const char* name, ExprNode*& out) override;

private:
    Collection* collection_;
};

// The dataset's x at the current point index (0.0 outside its points or without a dataset).
class XNode final : public ExprNode {
public:
    XNode(XYBas* dataset, int* index) : ExprNode(0), dataset_(dataset), index_(index) {}
    double evaluate() override;
    bool validityMayChange() const override { return false; }
    // The dataset's stored values.
    const double* pointValues(const int* index, int start, int n) const override;

private:
    XYBas* dataset_;
    int* index_;
};

// The dataset's y at the current point index.
class YNode final : public ExprNode {
public:
    YNode(XYBas* dataset, int* index) : ExprNode(0), dataset_(dataset), index_(index) {}
    double evaluate() override;
    bool validityMayChange() const override { return false; }
    // The dataset's stored values.
    const double* pointValues(const int* index, int start, int n) const override;

private:
    XYBas* dataset_;
    int* index_;
};

// x or y at the current point index of the dataset whose position in the list is the child's
// value truncated toward zero; 0.0 when there is no dataset at that position.
class NdxXYNode final : public ExprNode {
public:
    NdxXYNode(ExprNode* indexExpression, Collection* datasets, int* index, bool isX);
    double evaluate() override;
    bool validityMayChange() const override { return false; }
    // The stored values of the dataset, when the position is a constant.
    const double* pointValues(const int* index, int start, int n) const override;

private:
    Collection* collection_;
    int* index_;
    bool isX_;
    // The truncated position when the index expression is a constant (it never changes once
    // parsed), so that each block does not work it out again; NaN otherwise.
    double constantPosition_;
    // The item at the constant position when the node was made, and that item as a dataset: a
    // block that finds the same item there needs no type check of its own. Never written after
    // construction, so blocks on several threads may read them.
    const BaseObj* constantItem_ = nullptr;
    const XYBas* constantDataset_ = nullptr;
};
