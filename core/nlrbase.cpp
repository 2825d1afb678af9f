#include "core/nlrbase.h"

#include "core/nlrworkarrays.h"
#include "core/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double startLambda = 0.001;
constexpr double shrink = 0.1;
constexpr double grow = 10.0;
// The upper end of the search for the chi-square quantile of the confidence limits.
constexpr double chiSquareSearchLimit = 100.0;

} // namespace

NLRBase::NLRBase(int n, int m)
    : nPoints_(n), nParams_(m), x_(nlrwork::takeArray(n)), y_(nlrwork::takeArray(n)),
      sigma_(nlrwork::takeArray(n)), ymod_(nlrwork::takeArray(n)), a_(m), dyda_(m), beta_(m),
      covar_(m, m), alpha_(m, m), da_(m, 1) {}

NLRBase::~NLRBase() {
    // The next fit of this size takes them: see nlrwork.
    for (DoubleArray* array : {&x_, &y_, &sigma_, &ymod_}) nlrwork::giveBack(*array);
}

void NLRBase::resize(int n, int m) {
    if (n != nPoints_) {
        nPoints_ = n;
        for (DoubleArray* array : {&x_, &y_, &sigma_, &ymod_}) {
            nlrwork::giveBack(*array);
            *array = nlrwork::takeArray(n);
        }
    }
    if (m != nParams_) {
        nParams_ = m;
        for (DoubleArray* array : {&a_, &dyda_, &beta_}) {
            array->setSize(m);
            array->fill(0.0);
        }
        covar_.setShape(m, m);
        alpha_.setShape(m, m);
        da_.setShape(m, 1);
    }
    valid_ = false;
    converged_ = false;
    lambda_ = -1.0;
    chiSquare_ = 0.0;
    oldChiSquare_ = 0.0;
}

bool NLRBase::loadWeights() {
    sigma_.fill(1.0);
    return true;
}

bool NLRBase::start() {
    undampedSolved_ = false;
    edgeParameter_ = -1;
    refusedEpsilon_ = 0.0;
    valid_ = loadParameters() && loadData() && loadWeights();
    cycles_ = 0;
    if (valid_) {
        lambda_ = startLambda;
        computeCoefficients(alpha_, beta_);
        oldChiSquare_ = chiSquare_;
    }
    return valid_;
}

void NLRBase::computeCoefficients(DoubleMatrix& A, DoubleArray& b) {
    storeParameters();
    A.fill(0.0);
    b.fill(0.0);
    chiSquare_ = 0.0;
    const int m = nParams_;
    switch (m) {
    case 1:
        accumulate<1>(A, b);
        break;
    case 2:
        accumulate<2>(A, b);
        break;
    case 3:
        accumulate<3>(A, b);
        break;
    case 4:
        accumulate<4>(A, b);
        break;
    case 5:
        accumulate<5>(A, b);
        break;
    case 6:
        accumulate<6>(A, b);
        break;
    case 7:
        accumulate<7>(A, b);
        break;
    case 8:
        accumulate<8>(A, b);
        break;
    case 9:
        accumulate<9>(A, b);
        break;
    default:
        if (m <= maxSummedParams) {
            accumulate<0>(A, b);
            break;
        }
        for (int i = 0; i < nPoints_ && valid_; ++i) {
            if (sigma_[i] <= 0.0) continue;
            if (!evaluatePoint(i)) break;
            const double w = 1.0 / (sigma_[i] * sigma_[i]);
            const double dy = y_[i] - ymod_[i];
            for (int j = 0; j < m; ++j) {
                const double t = w * dyda_[j];
                for (int k = 0; k <= j; ++k) A.at(j, k) += t * dyda_[k];
                b[j] += dy * t;
            }
            chiSquare_ += dy * dy * w;
        }
        break;
    }
    if (valid_)
        for (int j = 1; j < m; ++j)
            for (int k = 0; k < j; ++k) A.at(k, j) = A.at(j, k);
}

template <int M>
void NLRBase::accumulate(DoubleMatrix& A, DoubleArray& b) {
    // The sums are kept in locals, each built by the same additions in the same order as in the
    // matrix (from +0, as the matrix is filled), so that the loop does not store every sum and load
    // it again around the call of evaluate. The sums of a pass that fails are written all the same.
    constexpr int room = M > 0 ? M : maxSummedParams;
    const int m = M > 0 ? M : nParams_;
    double sumA[room * (room + 1) / 2] = {};
    double sumB[room] = {};
    double chiSquare = 0.0;
    for (int i = 0; i < nPoints_ && valid_; ++i) {
        const double s = sigma_[i];
        if (s <= 0.0) continue;
        if (!evaluatePoint(i)) break;
        const double w = 1.0 / (s * s);
        const double dy = y_[i] - ymod_[i];
        const double* d = dyda_.data();
        double* sum = sumA;
        for (int j = 0; j < m; ++j) {
            const double t = w * d[j];
            for (int k = 0; k <= j; ++k) *sum++ += t * d[k];
            sumB[j] += dy * t;
        }
        chiSquare += dy * dy * w;
    }
    const double* sum = sumA;
    for (int j = 0; j < m; ++j) {
        for (int k = 0; k <= j; ++k) A.at(j, k) = *sum++;
        b[j] = sumB[j];
    }
    chiSquare_ = chiSquare;
}

void NLRBase::computeChiSquare() {
    wantsDerivatives_ = false;
    storeParameters();
    double chiSquare = 0.0;
    for (int i = 0; i < nPoints_ && valid_; ++i) {
        const double s = sigma_[i];
        if (s <= 0.0) continue;
        if (!evaluatePoint(i)) break;
        const double w = 1.0 / (s * s);
        const double dy = y_[i] - ymod_[i];
        chiSquare += dy * dy * w;
    }
    chiSquare_ = chiSquare;
    wantsDerivatives_ = true;
}

bool NLRBase::evaluatePoint(int i) {
    valid_ = evaluate(i);
    return valid_;
}

inline void NLRBase::acceptStep(double& chiSquareOut) {
    lambda_ *= shrink;
    oldChiSquare_ = chiSquare_;
    chiSquareOut = chiSquare_;
    alpha_ = covar_;
    beta_ = trialGradient_;
}

void NLRBase::rejectStep(const DoubleArray& kept, double& chiSquareOut) {
    lambda_ *= grow;
    chiSquare_ = oldChiSquare_;
    chiSquareOut = chiSquare_;
    a_ = kept;
}

// Inlined: the step's own solve costs no call.
[[gnu::always_inline]] inline bool NLRBase::solveIncrement(double lambda) {
    covar_ = alpha_;
    for (int j = 0; j < nParams_; ++j) covar_.at(j, j) *= 1.0 + lambda;
    da_.setShape(nParams_, 1);
    for (int j = 0; j < nParams_; ++j) da_.at(j) = beta_[j];
    // A held parameter drops out of the system: its increment is 0.
    for (int j = 0; j < nParams_; ++j) {
        if (!holdsParameter(j)) continue;
        for (int k = 0; k < nParams_; ++k) covar_.at(j, k) = covar_.at(k, j) = 0.0;
        covar_.at(j, j) = 1.0;
        da_.at(j) = 0.0;
    }
    // covar_ and da_ are scratch: solved where they are.
    return covar_.gaussJordanInPlace(da_);
}

bool NLRBase::step(double& chiSquareOut) {
    if (lambda_ < 0.0 && !start()) {
        chiSquare_ = -1.0;
        return false;
    }
    ++cycles_;
    // The accepted parameters could not be evaluated (only a failed start leaves this): there
    // is nothing to step from.
    if (!valid_) {
        error_ = true;
        return false;
    }
    // In members, so that a step allocates nothing of its own.
    keptParams_ = a_;
    trialGradient_ = beta_;

    // A damped system that cannot be solved gives no increment: the step fails, and the larger
    // damping of the next one makes the diagonal dominate. The last pass after atMinimum finds
    // the undamped increment solved already.
    bool solved = false;
    if (undampedSolved_) {
        undampedSolved_ = false;
        solved = lambda_ == 0.0;
    }
    if (!solved && !solveIncrement(lambda_)) {
        rejectStep(keptParams_, chiSquareOut);
        return false;
    }
    for (int j = 0; j < nParams_; ++j) a_[j] = keptParams_[j] + da_.at(j);

    // Most trials are judged by their chi-square alone; the curvature and gradient follow only
    // for one that improves (about half of them), from the same sums.
    computeChiSquare();
    if (valid_ && chiSquare_ < oldChiSquare_) computeCoefficients(covar_, trialGradient_);
    if (!valid_) {
        // A trial the model cannot be evaluated at (a logarithm of a negative number after a bold
        // step, or beside it for a derivative) is a worse step; the accepted parameters evaluated
        // before.
        valid_ = true;
        rejectStep(keptParams_, chiSquareOut);
        return false;
    }
    if (chiSquare_ < oldChiSquare_) {
        acceptStep(chiSquareOut);
        return true;
    }
    rejectStep(keptParams_, chiSquareOut);
    return false;
}

bool NLRBase::confidenceLimits(DoubleArray& sd, DoubleArray& cl, double p) {
    const int m = nParams_;
    sd.setSize(m);
    cl.setSize(m);
    sd.fill(0.0);
    cl.fill(0.0);
    if (m <= 0) return true;
    // A parameter with a zero row has no variance, and its row would make every other one
    // singular too: the curvature of the others alone is inverted (fitted lists them).
    int fitted = 0;
    for (int j = 0; j < m; ++j)
        if (alpha_.at(j, j) != 0.0) ++fitted;
    std::vector<int> kept;
    DoubleMatrix reduced;
    if (fitted < m) {
        for (int j = 0; j < m; ++j)
            if (alpha_.at(j, j) != 0.0) kept.push_back(j);
        reduced.setShape(fitted, fitted);
        for (int r = 0; r < fitted; ++r)
            for (int c = 0; c < fitted; ++c) reduced.at(r, c) = alpha_.at(kept[r], kept[c]);
    }
    // No singularity test: a singular curvature shows up as a diagonal element that is not a
    // positive number.
    DoubleMatrix C;
    if (fitted == m)
        C = alpha_.inverse();
    else if (fitted > 0)
        C = reduced.inverse();
    int weighted = 0;
    for (int i = 0; i < nPoints_; ++i)
        if (sigma_[i] > 0.0) ++weighted;
    const double varianceScale = weighted > fitted ? oldChiSquare_ / (weighted - fitted) : 1.0;
    const double quantileRoot =
        fitted > 0 ? std::sqrt(chiSquareCritical(fitted, p, chiSquareSearchLimit)) : 0.0;
    bool all = true;
    for (int j = 0; j < m; ++j) {
        int r = j;
        if (fitted < m) r = static_cast<int>(std::find(kept.begin(), kept.end(), j) - kept.begin());
        const double variance = r < fitted ? C.at(r, r) : std::nan("");
        if (!(variance >= 0.0) || !std::isfinite(variance)) {
            sd[j] = cl[j] = std::numeric_limits<double>::quiet_NaN();
            all = false;
            continue;
        }
        sd[j] = std::sqrt(variance * varianceScale);
        cl[j] = quantileRoot * sd[j];
    }
    return all;
}

double NLRBase::relativeChange(double previous, double current) {
    if (current < ChiSquareFloor) return 0.0;
    return (previous - current) / previous;
}

bool NLRBase::exactAlready(double accepted) const {
    if (!(accepted >= 0.0 && accepted < ChiSquareFloor)) return false;
    for (int i = 0; i < nPoints_; ++i)
        if (sigma_[i] > 0.0) return true;
    return false;
}

bool NLRBase::atMinimum(double epsilon, double& chiSquareOut) {
    refusedEpsilon_ = 0.0;
    edgeParameter_ = -1;
    // The step just accepted started from here.
    stepStart_ = keptParams_;
    const double accepted = oldChiSquare_;
    if (!valid_ || error_ || !(accepted >= ChiSquareFloor)) return true;
    // A decrease within the rounding of the sum of the squares is none (counted only when asked).
    double rounding = -1.0;
    const auto withinRounding = [&](double decrease) {
        if (rounding < 0.0) {
            int weighted = 0;
            for (int i = 0; i < nPoints_; ++i)
                if (sigma_[i] > 0.0) ++weighted;
            rounding = weighted * std::numeric_limits<double>::epsilon() * accepted;
        }
        return !(decrease >= rounding);
    };
    // The undamped step d (alpha d = beta, held parameters left out) lowers chi-square by d.beta
    // as the curvature and gradient predict it: chi-square - 2 d.beta + d.alpha.d.
    const bool solved = solveIncrement(0.0);
    double predicted = 0.0;
    if (solved)
        for (int j = 0; j < nParams_; ++j) predicted += da_.at(j) * beta_[j];
    if (solved && predicted >= 0.0 &&
        (predicted < epsilon * accepted || withinRounding(predicted))) {
        // The last pass that follows solves this very system.
        undampedSolved_ = true;
        return true;
    }

    // A decrease is predicted, or the system could not be solved, or it predicted an increase
    // (which a curvature cannot: rounding). Where a parameter has lost nearly all its influence,
    // or two act alike, the system is singular or ill-conditioned and its solution amplifies the
    // rounding of the gradient: the decrease is predicted again over the directions of the
    // curvature that stand above its rounding, which is no evidence of a minimum by itself either.
    std::vector<bool> taking(static_cast<std::size_t>(nParams_));
    for (int j = 0; j < nParams_; ++j) taking[j] = !holdsParameter(j);
    if (!spectral_.solve(alpha_, beta_, taking, SpectralFloor)) {
        // A curvature or gradient that is not finite tells nothing of a minimum: the fit goes on.
        refusedEpsilon_ = epsilon;
        return false;
    }
    const bool useSpectral = !solved || predicted < 0.0 || spectral_.dropped > 0;
    keptParams_ = a_;
    trialGradient_ = beta_;
    if (useSpectral) {
        const double full = predicted;
        predicted = spectral_.predicted;
        if (predicted < epsilon * accepted || withinRounding(predicted)) {
            // The decrease the whole solve predicted lies in directions below rounding: whether
            // it is there only a step can tell. Where the step, or a shorter one (its length in
            // those directions is rounding too), does not lower chi-square by epsilon, the fit
            // stands at its minimum. The share t of the step lowers chi-square by (2t - t^2)
            // times the decrease predicted where the gradient is true, so shares down to where
            // that falls below epsilon are tried.
            if (solved && full >= epsilon * accepted) {
                for (double t = 1.0; (2.0 * t - t * t) * full >= epsilon * accepted; t *= 0.5) {
                    if (tryUndampedStep(epsilon, chiSquareOut) == UndampedStep::Lowered)
                        return false;
                    for (int j = 0; j < nParams_; ++j) da_.at(j) *= 0.5;
                }
            }
            // Nor can the solve tell how far such a direction goes down (a valley that curves):
            // it is probed both ways over lengths from a thousandth of the parameters to their
            // size.
            if (solved && full >= epsilon * accepted && probeDropped(epsilon, chiSquareOut))
                return false;
            for (int j = 0; j < nParams_; ++j) da_.at(j) = spectral_.increment[j];
            undampedSolved_ = true;
            return true;
        }
        for (int j = 0; j < nParams_; ++j) da_.at(j) = spectral_.increment[j];
    } else if (predicted < epsilon * accepted || withinRounding(predicted)) {
        undampedSolved_ = true;
        return true;
    }

    // No minimum: the fit goes on, from the undamped step itself where that lowers chi-square by
    // epsilon, relatively (after failed steps the damping may have grown too large to get there).
    for (;;) {
        const UndampedStep tried = tryUndampedStep(epsilon, chiSquareOut);
        if (tried == UndampedStep::Lowered) return false;
        // The curvature's prediction failed. Where that is for the edge of the model's domain
        // (the step leaves it before it lowers chi-square by epsilon, or the gradient runs out of
        // it within a ten-thousandth of a parameter, where the derivatives cannot follow), the
        // parameters at the edge are held there, and the others may still lower chi-square;
        // where they cannot either the edge is the minimum. A parameter is at the edge where its
        // own share of the step, or that ten-thousandth, along its gradient leaves the domain.
        int atEdge = 0;
        for (int j = 0; j < nParams_; ++j) {
            if (!taking[j] || beta_[j] == 0.0) continue;
            const double size = keptParams_[j] != 0.0 ? std::fabs(keptParams_[j]) : 1.0;
            double reach = EdgeReach * size;
            if (tried == UndampedStep::AtEdge)
                reach = std::max(reach, edgeScale_ * std::fabs(da_.at(j)));
            a_ = keptParams_;
            a_[j] += beta_[j] > 0.0 ? reach : -reach;
            valid_ = true;
            computeChiSquare();
            if (valid_) continue;
            taking[j] = false;
            ++atEdge;
        }
        valid_ = true;
        a_ = keptParams_;
        chiSquare_ = accepted;
        storeParameters();
        if (atEdge == 0) {
            // No edge of one parameter to stand at. The curvature's prediction failed where the
            // model bends (a valley that curves, a saddle): the damped step just taken, carried
            // further, tells whether more than epsilon is left to gain.
            if (extendLastStep(epsilon, chiSquareOut)) return false;
            refusedEpsilon_ = epsilon;
            return false;
        }
        if (!spectral_.solve(alpha_, beta_, taking, SpectralFloor)) {
            refusedEpsilon_ = epsilon;
            return false;
        }
        predicted = spectral_.predicted;
        for (int j = 0; j < nParams_; ++j) da_.at(j) = spectral_.increment[j];
        if (predicted < epsilon * accepted || withinRounding(predicted)) {
            noteEdge(taking);
            return true;
        }
    }
}

void NLRBase::noteEdge(const std::vector<bool>& taking) {
    for (int j = 0; j < nParams_ && edgeParameter_ < 0; ++j)
        if (!taking[j] && !holdsParameter(j)) edgeParameter_ = j;
}

bool NLRBase::extendLastStep(double epsilon, double& chiSquareOut) {
    keptParams_ = a_;
    trialGradient_ = beta_;
    double best = oldChiSquare_;
    std::vector<double> bestStep;
    double scale = 1.0;
    for (int doubling = 0; doubling < MaxHalvings; ++doubling) {
        scale *= 2.0;
        for (int j = 0; j < nParams_; ++j)
            a_[j] = keptParams_[j] + (scale - 1.0) * (keptParams_[j] - stepStart_[j]);
        valid_ = true;
        computeChiSquare();
        if (!valid_ || chiSquare_ > best) break;
        if (chiSquare_ < best) {
            best = chiSquare_;
            bestStep.assign(a_.data(), a_.data() + nParams_);
        }
    }
    return takeIfLower(bestStep, best, epsilon, chiSquareOut);
}

bool NLRBase::takeIfLower(const std::vector<double>& candidate, double lowest, double epsilon,
                          double& chiSquareOut) {
    const double accepted = oldChiSquare_;
    valid_ = true;
    if (!candidate.empty() && accepted - lowest >= epsilon * accepted) {
        for (int j = 0; j < nParams_; ++j) a_[j] = candidate[j];
        computeChiSquare();
        if (valid_) computeCoefficients(covar_, trialGradient_);
        if (valid_) {
            acceptStep(chiSquareOut);
            return true;
        }
    }
    valid_ = true;
    a_ = keptParams_;
    chiSquare_ = accepted;
    storeParameters();
    return false;
}

bool NLRBase::probeDropped(double epsilon, double& chiSquareOut) {
    double best = oldChiSquare_;
    std::vector<double> bestStep;
    for (const std::vector<double>& direction : spectral_.droppedDirections) {
        // The direction's length where it moves the parameter that it moves most, relative to
        // that parameter's size, by one.
        double reach = 0.0;
        for (int j = 0; j < nParams_; ++j) {
            const double size = std::fabs(keptParams_[j]) > 0.0 ? std::fabs(keptParams_[j]) : 1.0;
            reach = std::max(reach, std::fabs(direction[j]) / size);
        }
        if (!(reach > 0.0) || !std::isfinite(reach)) continue;
        for (const double share : {1e-3, 1e-2, 1e-1, 1.0}) {
            for (const double sign : {1.0, -1.0}) {
                const double length = sign * share / reach;
                for (int j = 0; j < nParams_; ++j) a_[j] = keptParams_[j] + length * direction[j];
                valid_ = true;
                computeChiSquare();
                if (valid_ && chiSquare_ < best) {
                    best = chiSquare_;
                    bestStep.assign(a_.data(), a_.data() + nParams_);
                }
            }
        }
    }
    return takeIfLower(bestStep, best, epsilon, chiSquareOut);
}

NLRBase::UndampedStep NLRBase::tryUndampedStep(double epsilon, double& chiSquareOut) {
    const double accepted = oldChiSquare_;
    for (int j = 0; j < nParams_; ++j) a_[j] = keptParams_[j] + da_.at(j);
    computeChiSquare();
    if (!valid_) {
        // The step leaves the model's domain (a square root of a negative number): along it the
        // model is evaluated as near the edge as halving the step reaches, and on from there
        // while chi-square keeps falling.
        double scale = 1.0;
        edgeScale_ = 1.0;
        bool inside = false;
        double best = accepted;
        double bestScale = 0.0;
        for (int halving = 0; halving < MaxHalvings; ++halving) {
            scale *= 0.5;
            for (int j = 0; j < nParams_; ++j) a_[j] = keptParams_[j] + scale * da_.at(j);
            valid_ = true;
            computeChiSquare();
            if (!valid_) {
                if (inside) break;
                edgeScale_ = scale;
                continue;
            }
            if (inside && !(chiSquare_ < best)) break;
            inside = true;
            if (chiSquare_ < best) {
                best = chiSquare_;
                bestScale = scale;
            }
        }
        valid_ = true;
        if (!(accepted - best >= epsilon * accepted)) {
            a_ = keptParams_;
            chiSquare_ = accepted;
            return UndampedStep::AtEdge;
        }
        for (int j = 0; j < nParams_; ++j) a_[j] = keptParams_[j] + bestScale * da_.at(j);
        computeChiSquare();
    }
    const bool lowers = valid_ && accepted - chiSquare_ >= epsilon * accepted;
    if (lowers) computeCoefficients(covar_, trialGradient_);
    if (lowers && valid_) {
        acceptStep(chiSquareOut);
        return UndampedStep::Lowered;
    }
    valid_ = true;
    a_ = keptParams_;
    chiSquare_ = accepted;
    return UndampedStep::NoGain;
}

bool NLRBase::fit(double epsilon, int32_t maxCycles) {
    error_ = false;
    relChange_ = 0.0;
    converged_ = false;
    lambda_ = -1.0;
    double previous = 0.0;
    step(previous);
    if (lambda_ < 0.0) return false; // nothing to fit: the data or parameters did not load
    int failures = 0;
    bool done = false;
    while (!error_ && !done) {
        onCycle();
        if (error_ || cycles_ >= maxCycles) break;
        double current = previous;
        if (!step(current)) {
            if (!error_ && exactAlready(current)) {
                relChange_ = 0.0;
                converged_ = true;
                break;
            }
            if (++failures >= MaxFailures) break;
            continue;
        }
        relChange_ = relativeChange(previous, current);
        converged_ = (relChange_ > 0.0 && relChange_ < epsilon) || current < ChiSquareFloor;
        if (converged_ && !atMinimum(epsilon, current)) {
            converged_ = false;
            relChange_ = relativeChange(previous, current);
        }
        done = converged_;
        failures = 0;
        previous = current;
    }
    if (converged_ && (edgeParameter_ >= 0 || !endsConverged())) converged_ = false;
    if (converged_) {
        lambda_ = 0.0;
        double last = 0.0;
        step(last);
    }
    return converged_;
}
