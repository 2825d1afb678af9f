#include "core/dcevaluator.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "core/xybas.h"
#include "foundation/collection.h"

DCEvaluator::DCEvaluator(XYBas* dataset, int* pointIndex)
    : dataset_(dataset), pointIndex_(pointIndex) {}

bool DCEvaluator::lookupSymbol(const char* name, ExprNode*& out) {
    if (std::strcmp(name, "x") == 0) {
        out = new XNode(dataset_, pointIndex_);
        xUsed_ = 1;
        trace("Symbol x referenced to dataset X.", 1);
        return true;
    }
    if (std::strcmp(name, "y") == 0) {
        out = new YNode(dataset_, pointIndex_);
        trace("Symbol y referenced to dataset Y.", 1);
        return true;
    }
    if (std::strcmp(name, "i") == 0) {
        out = new IndexNode(pointIndex_);
        trace("Symbol i referenced to dataset index.", 1);
        return true;
    }
    return Evaluator::lookupSymbol(name, out);
}

namespace {

XYBas* datasetAt(Collection* datasets, int position) {
    if (!datasets || position < 0 || position >= datasets->count()) return nullptr;
    return dynamic_cast<XYBas*>(datasets->at(position));
}

} // namespace

DCListEvaluator::DCListEvaluator(Collection* datasets, int mainPosition, int* pointIndex)
    : DCEvaluator(datasetAt(datasets, mainPosition), pointIndex), collection_(datasets) {}

bool DCListEvaluator::lookupSymbol(const char* name, ExprNode*& out) {
    const char bracket = rest()[0];
    const bool indexed = bracket == '(' || bracket == '[' || bracket == '{';
    if (!indexed || (name[0] != 'x' && name[0] != 'y')) return DCEvaluator::lookupSymbol(name, out);
    const bool isX = name[0] == 'x';
    if (!nextToken()) return false;
    std::unique_ptr<ExprNode> index = parsePrimary();
    if (!index) return false;
    out = new NdxXYNode(index.release(), collection_, pointIndex_, isX);
    setPushBack(); // parsePrimary already read the token after the bracket
    trace(isX ? "Symbol x() referenced to X dataset." : "Symbol y() referenced to Y dataset.", 1);
    return true;
}

double XNode::evaluate() {
    return dataset_ ? dataset_->x(*index_) : 0.0;
}

double YNode::evaluate() {
    return dataset_ ? dataset_->y(*index_) : 0.0;
}

const double* XNode::pointValues(const int* index, int start, int n) const {
    return dataset_ && index == index_ ? dataset_->storedX(start, n) : nullptr;
}

const double* YNode::pointValues(const int* index, int start, int n) const {
    return dataset_ && index == index_ ? dataset_->storedY(start, n) : nullptr;
}

NdxXYNode::NdxXYNode(ExprNode* indexExpression, Collection* datasets, int* index, bool isX)
    : ExprNode(1), collection_(datasets), index_(index), isX_(isX) {
    setChild(0, indexExpression);
    double value = 0.0;
    constantPosition_ = indexExpression && constantValue(indexExpression, value)
                            ? std::trunc(value)
                            : std::numeric_limits<double>::quiet_NaN();
    if (collection_ && constantPosition_ >= 0.0 && constantPosition_ < collection_->count()) {
        constantItem_ = collection_->at(static_cast<int>(constantPosition_));
        constantDataset_ = dynamic_cast<const XYBas*>(constantItem_);
    }
}

double NdxXYNode::evaluate() {
    const double position = std::trunc(child(0)->evaluate());
    if (!collection_ || !(position >= 0.0) || position >= collection_->count()) return 0.0;
    const XYBas* dataset = datasetAt(collection_, static_cast<int>(position));
    if (!dataset) return 0.0;
    return isX_ ? dataset->x(*index_) : dataset->y(*index_);
}

const double* NdxXYNode::pointValues(const int* index, int start, int n) const {
    if (index != index_ || !collection_) return nullptr;
    const double position = constantPosition_;
    if (!(position >= 0.0) || position >= collection_->count()) return nullptr;
    const BaseObj* item = collection_->at(static_cast<int>(position));
    const XYBas* dataset =
        item && item == constantItem_ ? constantDataset_ : dynamic_cast<const XYBas*>(item);
    if (!dataset) return nullptr;
    return isX_ ? dataset->storedX(start, n) : dataset->storedY(start, n);
}
