#include "core/eqnnlr.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/eqntree.h"
#include "core/equation.h"
#include "core/exprprogram.h"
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

void EqnNLR::evaluateRuns(std::vector<double>& out, int begin, int end) {
    EqnTree* tree = model_->tree(false);
    int& index = model_->pointIndex;
    int start = begin;
    end = std::min(end, failAt_);
    while (start < end) {
        while (start < end && !(sigma()[start] > 0.0)) out[start++] = 0.0;
        int stop = start;
        while (stop < end && sigma()[stop] > 0.0) ++stop;
        if (start >= stop) break;
        if (!tree->evaluateRange(&index, first_ + start, first_ + stop - 1, out.data() + start)) {
            // Find the failing point one by one; the failure must not stick to the tree.
            tree->clearEvaluationError();
            for (int i = start; i < stop; ++i) {
                index = first_ + i;
                if (!tree->evaluate(out[i])) {
                    tree->clearEvaluationError();
                    failAt_ = i;
                    return;
                }
            }
        }
        start = stop;
    }
}

void EqnNLR::evaluateBlock() {
    const int n = nPoints();
    const int m = nParams();
    // The values of the parameters the last pass evaluated at are still good: a pass for the
    // curvature right after the chi-square of the same parameters adds the derivatives alone.
    const bool values = !evaluatedAtParams();
    if (values) {
        valuesReady_ = slopesReady_ = false;
        blockParams_.assign(a().data(), a().data() + m);
        failAt_ = model_ ? n : 0;
    }
    const bool slopes = wantsDerivatives() && !slopesReady_;
    valuesReady_ = true;
    slopesReady_ = slopesReady_ || slopes;
    if (!model_ || n == 0 || (!values && !slopes)) return;

    // Every array holds a value per point; a point past failAt_ is never read.
    values_.resize(n);
    differences_.clear();
    if (slopes) {
        plus_.resize(n);
        minus_.resize(n);
        slopes_.resize(m);
        for (int j = 0; j < m; ++j) {
            const EqnParam& p = *freeParam(j);
            Difference d;
            d.at = params()[j];
            const double h = stepFor(d.at);
            d.up = d.at + h;
            d.down = d.at - h;
            d.useUp = allowedValue(p, d.up);
            d.useDown = allowedValue(p, d.down);
            if (!d.useUp && !d.useDown) d.useUp = d.useDown = true;
            differences_.push_back(d);
            slopes_[j].resize(n);
        }
    }
    // A share of the points at a time, with all its evaluations while its values are at hand,
    // unless the evaluations of the whole window are split over threads. The values are the same
    // either way: each point's come from the same arithmetic.
    const bool threads = n >= ExprProgram::concurrentPoints && ExprProgram::maxThreads() > 1;
    const int share = threads ? n : ExprProgram::chunkPoints;
    for (int begin = 0; begin < failAt_; begin += share) {
        const int end = std::min(n, begin + share);
        if (values) evaluateRuns(values_, begin, end);
        for (int j = 0; j < static_cast<int>(differences_.size()); ++j) {
            const Difference& d = differences_[j];
            EqnParam& p = *freeParam(j);
            if (d.useUp) {
                p.value = d.up;
                evaluateRuns(plus_, begin, end);
            }
            if (d.useDown) {
                p.value = d.down;
                evaluateRuns(minus_, begin, end);
            }
            p.value = d.at;
            double* slope = slopes_[j].data();
            const int last = std::min(end, failAt_);
            for (int i = begin; i < last; ++i) {
                if (d.useUp && d.useDown)
                    slope[i] = (plus_[i] - minus_[i]) / (d.up - d.down);
                else if (d.useUp)
                    slope[i] = (plus_[i] - values_[i]) / (d.up - d.at);
                else
                    slope[i] = (values_[i] - minus_[i]) / (d.at - d.down);
            }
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
