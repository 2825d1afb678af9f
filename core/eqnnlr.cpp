#include "core/eqnnlr.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/eqntree.h"
#include "core/equation.h"
#include "core/xybas.h"

namespace {

// Whether the parameter's constraint lets it take the value v.
bool allowedValue(const EqnParam& p, double v) {
    if (!p.hasConstraint()) return true;
    EqnParam probe;
    probe.constraintType = p.constraintType;
    probe.limit1 = p.limit1;
    probe.limit2 = p.limit2;
    probe.value = v;
    probe.applyConstraint();
    return probe.value == v;
}

} // namespace

EqnNLR::EqnNLR(Equation* model, double pValue)
    : model_(model), dataset_(model ? model->dataset : nullptr), pValue_(pValue) {
    if (!model_) return;
    // The parse marks the parameters the text no longer names, which the fit leaves out.
    model_->tree(true);
    model_->freeParams(freeParams_);
    int last = 0;
    if (!model_->windowIndices(first_, last)) first_ = 0;
    resize(model_->windowCount(), freeParams_.count());
    setRelChange(model_->relativeChange);
}

EqnParam* EqnNLR::freeParam(int j) const {
    return static_cast<EqnParam*>(freeParams_.at(j));
}

double EqnNLR::stepFor(double a) {
    return RelativeStep * (a != 0.0 ? std::fabs(a) : 1.0);
}

bool EqnNLR::loadData() {
    for (int i = 0; i < nPoints(); ++i) {
        xData()[i] = dataset_->x(first_ + i);
        yData()[i] = dataset_->y(first_ + i);
    }
    valuesReady_ = slopesReady_ = false;
    return true;
}

bool EqnNLR::loadParameters() {
    if (model_) model_->tree(true);
    for (int j = 0; j < nParams(); ++j) params()[j] = freeParam(j)->value;
    valuesReady_ = slopesReady_ = false;
    return true;
}

bool EqnNLR::loadWeights() {
    // The omitted ranges exist to leave points out of curve-fitting.
    const auto* data = dynamic_cast<const DataObject*>(dataset_);
    for (int i = 0; i < nPoints(); ++i) {
        const bool omitted = data && data->omitted.contains(static_cast<float>(x()[i]));
        sigmaData()[i] = omitted ? 0.0 : 1.0;
    }
    valuesReady_ = slopesReady_ = false;
    return true;
}

void EqnNLR::storeParameters() {
    for (int j = 0; j < nParams(); ++j) {
        EqnParam& p = *freeParam(j);
        p.value = params()[j];
        p.applyConstraint();
        params()[j] = p.value;
    }
    evaluateBlock();
}

bool EqnNLR::evaluate(int i) {
    const int m = nParams();
    if (!evaluatedAtParams() || !(slopesReady_ || !wantsDerivatives())) storeParameters();
    if (i < 0 || i >= failAt_) return false;
    ymodData()[i] = values_[i];
    if (wantsDerivatives())
        for (int j = 0; j < m; ++j) dyda()[j] = slopes_[j][i];
    return true;
}

bool EqnNLR::evaluatedAtParams() const {
    const int m = nParams();
    if (!valuesReady_ || static_cast<int>(blockParams_.size()) != m) return false;
    // Bit for bit: a parameter that changed only its sign of zero is evaluated again.
    const double* now = a().data();
    for (int j = 0; j < m; ++j)
        if (std::bit_cast<uint64_t>(blockParams_[j]) != std::bit_cast<uint64_t>(now[j]))
            return false;
    return true;
}

bool EqnNLR::holdsParameter(int j) const {
    if (j < 0 || j >= nParams()) return false;
    const EqnParam& p = *freeParam(j);
    if (!p.hasConstraint()) return false;
    const double aj = a()[j];
    const double h = stepFor(aj);
    // The step moves a parameter roughly along the gradient.
    if (beta()[j] > 0.0) return !allowedValue(p, aj + h);
    if (beta()[j] < 0.0) return !allowedValue(p, aj - h);
    return false;
}

void EqnNLR::evaluateRuns(std::vector<double>& out) {
    const int n = nPoints();
    // Every point before failAt_ is written (0.0 for one left out); nothing reads the others.
    out.resize(n);
    EqnTree* tree = model_->tree(false);
    int& index = model_->pointIndex;
    int start = 0;
    while (start < failAt_) {
        while (start < failAt_ && !(sigma()[start] > 0.0)) out[start++] = 0.0;
        int end = start;
        while (end < failAt_ && sigma()[end] > 0.0) ++end;
        if (start >= end) break;
        if (!tree->evaluateRange(&index, first_ + start, first_ + end - 1, out.data() + start)) {
            // Find the failing point one by one; the failure must not stick to the tree.
            tree->clearEvaluationError();
            for (int i = start; i < end; ++i) {
                index = first_ + i;
                if (!tree->evaluate(out[i])) {
                    tree->clearEvaluationError();
                    failAt_ = i;
                    break;
                }
            }
        }
        start = end;
    }
}

void EqnNLR::evaluateBlock() {
    const int n = nPoints();
    const int m = nParams();
    // The values of the parameters the last pass evaluated at are still good: a pass for the
    // curvature right after the chi-square of the same parameters adds the derivatives alone.
    if (!evaluatedAtParams()) {
        valuesReady_ = slopesReady_ = false;
        blockParams_.assign(a().data(), a().data() + m);
        failAt_ = model_ ? n : 0;
        if (model_ && n > 0) evaluateRuns(values_);
        valuesReady_ = true;
    }
    if (!wantsDerivatives() || slopesReady_) return;
    slopesReady_ = true;
    if (!model_ || n == 0) return;
    slopes_.resize(m);
    for (int j = 0; j < m; ++j) {
        EqnParam& p = *freeParam(j);
        const double aj = params()[j];
        const double h = stepFor(aj);
        const double up = aj + h;
        const double down = aj - h;
        bool useUp = allowedValue(p, up);
        bool useDown = allowedValue(p, down);
        if (!useUp && !useDown) useUp = useDown = true;
        if (useUp) {
            p.value = up;
            evaluateRuns(plus_);
        }
        if (useDown) {
            p.value = down;
            evaluateRuns(minus_);
        }
        p.value = aj;
        std::vector<double>& slope = slopes_[j];
        slope.resize(n);
        for (int i = 0; i < failAt_; ++i) {
            if (useUp && useDown)
                slope[i] = (plus_[i] - minus_[i]) / (up - down);
            else if (useUp)
                slope[i] = (plus_[i] - values_[i]) / (up - aj);
            else
                slope[i] = (values_[i] - minus_[i]) / (aj - down);
        }
    }
}

bool EqnNLR::storeResults() {
    // Without a start there are no results, and the curvature would give deviations of nothing.
    if (!model_ || lambda() < 0.0 || chiSquare() < 0.0) return false;
    model_->iterations += cycles();
    model_->chiSquare = chiSquare();
    model_->relativeChange = relChange();
    DoubleArray sd;
    DoubleArray cl;
    confidenceLimits(sd, cl, pValue_);
    for (int i = 0; i < model_->paramCount(); ++i) {
        EqnParam& p = *model_->param(i);
        const int j = freeParams_.indexOf(&p);
        if (j >= 0 && j < nParams()) {
            p.value = a()[j];
            p.sd = sd[j];
            p.cl = cl[j];
        } else {
            p.sd = 0.0;
            p.cl = 0.0;
        }
    }
    if (converged()) model_->setFitted(true);
    return true;
}
