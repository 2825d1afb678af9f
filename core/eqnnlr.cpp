#include "core/eqnnlr.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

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
    window_ = model_->windowPoints();
    windowEnds_ = model_->windowEnds();
    windowTaken_ = window_.count();
    if (!window_.whole && dataset_) {
        windowTaken_ = 0;
        for (int i = window_.first; i <= window_.last; ++i)
            if (windowEnds_.holds(dataset_->x(i))) ++windowTaken_;
    }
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
    paramsKept_ = false;
    return true;
}

bool EqnNLR::loadParameters() {
    if (model_) model_->tree(true);
    for (int j = 0; j < nParams(); ++j) params()[j] = freeParam(j)->value;
    paramsKept_ = false;
    stalled_ = -1; // a new start has not stalled yet
    return true;
}

bool EqnNLR::loadWeights() {
    // The omitted ranges exist to leave points out of curve-fitting.
    const auto* data = dynamic_cast<const DataObject*>(dataset_);
    for (int i = 0; i < nPoints(); ++i) {
        const bool omitted = (data && data->omitted.contains(static_cast<float>(x()[i]))) ||
                             (!window_.whole && !windowEnds_.holds(x()[i]));
        sigmaData()[i] = omitted ? 0.0 : 1.0;
    }
    paramsKept_ = false;
    notANumber_ = -1;
    for (int i = 0; i < nPoints(); ++i) {
        if (sigma()[i] > 0.0 && !(std::isfinite(x()[i]) && std::isfinite(y()[i]))) {
            notANumber_ = first_ + i;
            return false;
        }
    }
    return true;
}

void EqnNLR::storeParameters() {
    for (int j = 0; j < nParams(); ++j) {
        EqnParam& p = *freeParam(j);
        p.value = params()[j];
        p.applyConstraint();
        params()[j] = p.value;
    }
    // The values of the parameters the last pass evaluated at are still good: a pass for the
    // curvature right after the chi-square of the same parameters adds the derivatives alone.
    if (evaluatedAtParams()) return;
    blockParams_.assign(a().data(), a().data() + nParams());
    paramsKept_ = true;
    valuesEnd_ = slopesBegin_ = slopesEnd_ = 0;
    runsEnd_ = -1; // the weights are found again too: a new start may have changed them
    differences_.clear();
    failAt_ = model_ ? nPoints() : 0;
}

bool EqnNLR::evaluate(int i) {
    if (i < 0 || i >= nPoints()) return false;
    const bool derivatives = wantsDerivatives();
    if (i >= valuesEnd_ || (derivatives && (i < slopesBegin_ || i >= slopesEnd_))) evaluateShare(i);
    if (i >= failAt_) return false;
    // With every parameter fixed there are no slopes (and slopes_ may have no storage at all).
    if (derivatives && nParams() > 0) {
        const double* slope = slopes_.data() + (i - slopesBegin_);
        for (int j = 0; j < nParams(); ++j) dyda()[j] = slope[j * shareRoom_];
    }
    return true;
}

bool EqnNLR::evaluatedAtParams() const {
    const int m = nParams();
    if (!paramsKept_ || static_cast<int>(blockParams_.size()) != m) return false;
    // Bit for bit: a parameter that changed only its sign of zero is evaluated again.
    const double* now = a().data();
    for (int j = 0; j < m; ++j)
        if (std::bit_cast<uint64_t>(blockParams_[j]) != std::bit_cast<uint64_t>(now[j]))
            return false;
    return true;
}

bool EqnNLR::holdsParameter(int j) const {
    if (j < 0 || j >= nParams()) return false;
    // A derivative of 0 at every weighted point (the rate of A*exp(-k*x) at A = 0) leaves a zero
    // row in the curvature, which no damping can make solvable: the parameter stays for this
    // step and the others move, after which it may count again.
    if (alpha().at(j, j) == 0.0) return true;
    const EqnParam& p = *freeParam(j);
    if (!p.hasConstraint()) return false;
    const double aj = a()[j];
    const double h = stepFor(aj);
    // The step moves a parameter roughly along the gradient.
    if (beta()[j] > 0.0) return !allowedValue(p, aj + h);
    if (beta()[j] < 0.0) return !allowedValue(p, aj - h);
    return false;
}

void EqnNLR::findRuns(int begin, int end) {
    runsBegin_ = begin;
    runsEnd_ = end;
    runs_.clear();
    const double* sigma = this->sigma().data();
    for (int start = begin; start < end;) {
        while (start < end && !(sigma[start] > 0.0)) ++start;
        int stop = start;
        while (stop < end && sigma[stop] > 0.0) ++stop;
        if (start < stop) {
            runs_.push_back(start);
            runs_.push_back(stop);
        }
        start = stop;
    }
}

void EqnNLR::evaluateRuns(double* out) {
    EqnTree* tree = model_->tree(false);
    int& index = model_->pointIndex;
    const int begin = runsBegin_;
    const int end = std::min(runsEnd_, failAt_);
    int done = begin; // out holds the points before it
    for (std::size_t r = 0; r < runs_.size(); r += 2) {
        const int start = runs_[r];
        const int stop = std::min(runs_[r + 1], end);
        if (start >= stop) break;
        for (; done < start; ++done) out[done - begin] = 0.0;
        if (!tree->evaluateRange(&index, first_ + start, first_ + stop - 1,
                                 out + (start - begin))) {
            // Find the failing point one by one; the failure must not stick to the tree.
            tree->clearEvaluationError();
            for (int i = start; i < stop; ++i) {
                index = first_ + i;
                if (!tree->evaluate(out[i - begin])) {
                    tree->clearEvaluationError();
                    failAt_ = i;
                    return;
                }
            }
        }
        done = stop;
    }
    for (; done < end; ++done) out[done - begin] = 0.0;
}

namespace {

// The central (or one-sided) differences of a share: (high - low) / width at each point.
void differenceQuotients(const double* __restrict high, const double* __restrict low, double width,
                         double* __restrict out, int n) {
    for (int k = 0; k < n; ++k) out[k] = (high[k] - low[k]) / width;
}

// As differenceQuotients, answering the largest change |high - low| (NaN counts as none).
double measuredQuotients(const double* __restrict high, const double* __restrict low, double width,
                         double* __restrict out, int n) {
    double largest = 0.0;
#pragma omp simd reduction(max : largest)
    for (int k = 0; k < n; ++k) {
        const double change = high[k] - low[k];
        out[k] = change / width;
        largest = std::max(largest, std::fabs(change));
    }
    return largest;
}

// The largest |value| of a share's model values.
double largestMagnitude(const double* values, int n) {
    double largest = 0.0;
#pragma omp simd reduction(max : largest)
    for (int k = 0; k < n; ++k) largest = std::max(largest, std::fabs(values[k]));
    return largest;
}

} // namespace

EqnNLR::Difference EqnNLR::differenceAt(const EqnParam& p, double at, double h) {
    Difference d;
    d.at = at;
    d.up = at + h;
    d.down = at - h;
    d.useUp = allowedValue(p, d.up);
    d.useDown = allowedValue(p, d.down);
    if (!d.useUp && !d.useDown) d.useUp = d.useDown = true;
    d.step = h;
    return d;
}

bool EqnNLR::resolves(double change, double scale) {
    return change > Resolution * scale;
}

bool EqnNLR::widen(Difference& d, const EqnParam& p, double scale) {
    const double cap = RelativeStep * std::max(std::fabs(d.at), scale);
    if (!(d.step < cap)) return false;
    const Difference wider = differenceAt(p, d.at, std::min(d.step * Widening, cap));
    // A step that rounding swallows in the parameter itself moves nothing.
    if (wider.up == d.up && wider.down == d.down) return false;
    d = wider;
    return true;
}

double EqnNLR::differencesOf(int j, const Difference& d, const double* values, int begin, int end,
                             bool measure) {
    EqnParam& p = *freeParam(j);
    if (d.useUp) {
        p.value = d.up;
        evaluateRuns(plus_.data());
    }
    if (d.useDown) {
        p.value = d.down;
        evaluateRuns(minus_.data());
    }
    p.value = d.at;
    double* slope = slopes_.data() + static_cast<std::size_t>(j) * shareRoom_;
    const int count = std::min(end, failAt_) - begin;
    const double* plus = plus_.data();
    const double* minus = minus_.data();
    const double* high = d.useUp ? plus : values;
    const double* low = d.useDown ? minus : values;
    const double width = (d.useUp ? d.up : d.at) - (d.useDown ? d.down : d.at);
    if (measure) return measuredQuotients(high, low, width, slope, count);
    differenceQuotients(high, low, width, slope, count);
    return 0.0;
}

void EqnNLR::evaluateShare(int i) {
    const int n = nPoints();
    const int m = nParams();
    if (!model_ || i < 0 || i >= n) return;
    // Asked before any pass handed the parameters over: they are handed over now.
    if (!paramsKept_) storeParameters();
    const int begin = i / sharePoints * sharePoints;
    const int end = std::min(n, begin + sharePoints);
    if (valuesEnd_ < end) {
        // Every value up to the share's end: a pass asks for its points in order.
        findRuns(valuesEnd_, end);
        evaluateRuns(ymodData().data() + valuesEnd_);
        valuesEnd_ = end;
    }
    if (!wantsDerivatives()) return;
    if (static_cast<int>(differences_.size()) != m) {
        differences_.clear();
        for (int j = 0; j < m; ++j) {
            const double at = params()[j];
            differences_.push_back(differenceAt(*freeParam(j), at, stepFor(at)));
        }
        stepsDecided_ = false;
        // A small fit holds no more than its points.
        shareRoom_ = std::min(n, sharePoints);
        plus_.resize(shareRoom_);
        minus_.resize(shareRoom_);
        slopes_.resize(static_cast<std::size_t>(m) * shareRoom_);
    }
    slopesBegin_ = begin;
    slopesEnd_ = end;
    if (runsBegin_ != begin || runsEnd_ != end) findRuns(begin, end);
    const double* values = ymod().data() + begin;
    // The first share a pass asks derivatives of decides the steps; the later ones take them.
    const bool decide = !stepsDecided_;
    stepsDecided_ = true;
    double scale = decide ? largestMagnitude(values, std::min(end, failAt_) - begin) : 0.0;
    for (int j = 0; j < m; ++j) {
        Difference& d = differences_[j];
        const int evaluatedTo = failAt_;
        double change = differencesOf(j, d, values, begin, end, decide);
        bool choose = decide;
        if (failAt_ < evaluatedTo && !decide && d.step > stepFor(d.at)) {
            // The step widened on an earlier share leaves the model's domain at these points
            // (sqrt(T - x) with T just past the last x), where the values evaluated: this share
            // chooses again from the relative step, and its choice holds for the later ones.
            failAt_ = evaluatedTo;
            d = differenceAt(*freeParam(j), d.at, stepFor(d.at));
            scale = largestMagnitude(values, std::min(end, failAt_) - begin);
            change = differencesOf(j, d, values, begin, end, true);
            choose = true;
        }
        // A step the model's rounding swallows (that of an intercept of 1e-12 beside values of
        // 5) gives a derivative of 0 or of a few ulps: the step grows until the model moves.
        while (choose && !resolves(change, scale)) {
            Difference wider = d;
            if (!widen(wider, *freeParam(j), scale)) break;
            const int failedBefore = failAt_;
            const double widerChange = differencesOf(j, wider, values, begin, end, true);
            if (failAt_ < failedBefore) {
                // The wider step leaves the model's domain: the derivative of the step that
                // evaluated stays.
                failAt_ = failedBefore;
                differencesOf(j, d, values, begin, end, false);
                break;
            }
            d = wider;
            change = widerChange;
        }
    }
}

bool EqnNLR::storeResults() {
    // Without a start there are no results, and the curvature would give deviations of nothing.
    if (!model_ || lambda() < 0.0 || chiSquare() < 0.0) return false;
    model_->iterations += cycles();
    model_->chiSquare = chiSquare();
    // A fit that stalled measured no convergence: its small last change must not read as one
    // when the model is fitted again (a model below the epsilon counts as done). Nor did one that
    // ended on a change refused away from a minimum.
    const bool unmeasured =
        stalled_ >= 0 || edgeParameter() >= 0 || (!converged() && relChangeRefused());
    model_->relativeChange = unmeasured ? 1.0 : relChange();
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

bool EqnNLR::endsConverged() {
    stalled_ = -1;
    for (int j = 0; j < nParams(); ++j) {
        // The zero row of holdsParameter: the step before held the parameter for it.
        if (alpha().at(j, j) != 0.0) continue;
        if (dependsOn(j)) {
            stalled_ = j;
            return false;
        }
    }
    return true;
}

bool EqnNLR::dependsOn(int j) {
    if (!model_ || !model_->tree(false)) return true;
    // The model may hold a rejected trial: the accepted parameters are handed over first.
    storeParameters();
    EqnParam& p = *freeParam(j);
    const double at = params()[j];
    std::vector<double> values;
    std::vector<double> probed;
    if (!evaluateWindow(values)) return true;
    const double size = std::max(1.0, std::fabs(at));
    // A probe the model cannot be evaluated at (t2 = 0 in x/t2, sqrt of a negative q), and a value
    // that is not a number (0 times an exp that overflowed), say nothing either way: a component
    // switched off by a factor of 0 gives both. Any other value that differs from the model's is
    // a dependence; without a finite value that equals it the parameter is not shown to be idle,
    // and counts as a dependence too.
    const double* sigma = this->sigma().data();
    bool agreed = false;
    bool depends = false;
    for (const double probe :
         {0.0, 1.0, -1.0, -at, 2.0 * at, 0.5 * at, at + size, at - size, 1e6 * size, -1e6 * size}) {
        p.value = probe;
        if (!evaluateWindow(probed)) continue;
        for (std::size_t i = 0; i < probed.size() && !depends; ++i) {
            const double u = probed[i];
            if (!(sigma[i] > 0.0) || std::isnan(u)) continue;
            if (u == values[i])
                agreed = agreed || std::isfinite(u);
            else
                depends = true;
        }
        if (depends) break;
    }
    p.value = at;
    return depends || !agreed;
}

bool EqnNLR::evaluateWindow(std::vector<double>& out) {
    const int n = nPoints();
    out.assign(static_cast<std::size_t>(n), 0.0);
    EqnTree* tree = model_->tree(false);
    int& index = model_->pointIndex;
    const double* sigma = this->sigma().data();
    for (int start = 0; start < n;) {
        while (start < n && !(sigma[start] > 0.0)) ++start;
        int stop = start;
        while (stop < n && sigma[stop] > 0.0) ++stop;
        if (start < stop &&
            !tree->evaluateRange(&index, first_ + start, first_ + stop - 1, out.data() + start)) {
            tree->clearEvaluationError();
            return false;
        }
        start = stop;
    }
    return true;
}
