#pragma once

#include <cstdint>
#include <vector>

#include "core/eigenstep.h"
#include "foundation/doublematrix.h"
#include "foundation/typedarrays.h"

// The Levenberg-Marquardt solver of non-linear least-squares fits. A subclass supplies the data,
// the start parameters, the weights and the model (its value and partial derivatives at one point);
// the engine performs the start, the damped steps, the last undamped pass and the confidence
// limits. The damping multiplies the diagonal of the curvature matrix by (1 + lambda); lambda
// starts at 0.001 and shrinks tenfold on every improving step and grows tenfold on every other.
//
// A driver may run the cycle itself (step by step as fit does, asking atMinimum where the relative
// change falls below epsilon) and then reads chiSquare, oldChiSquare, cycles, a, ymod, lambda and
// the flags, and writes relChange, error, converged, cycles and lambda (0 for the last pass). One
// thread at a time; the engine takes no lock.
class NLRBase {
public:
    // The default cap on the steps of one fit.
    static constexpr int32_t DefaultMaxCycles = 20000;
    // Chi-square below this ends a fit as converged, whatever its relative change.
    static constexpr double ChiSquareFloor = 1e-20;
    // Non-improving steps in a row that end a fit unconverged.
    static constexpr int MaxFailures = 10;
    // The smallest eigenvalue of the scaled curvature, relative to its largest, whose direction
    // atMinimum's second prediction keeps: below it the direction is rounding.
    static constexpr double SpectralFloor = 1e-14;
    // How often atMinimum halves an undamped step that leaves the model's domain, or doubles the
    // step just accepted.
    static constexpr int MaxHalvings = 60;
    // How near the edge of the model's domain, relative to its size, a parameter whose gradient
    // points out of the domain stands at it for atMinimum.
    static constexpr double EdgeReach = 1e-4;

    // No points, no parameters, not started.
    NLRBase() : NLRBase(0, 0) {}
    // n points and m parameters, all zero; not started (lambda -1).
    NLRBase(int n, int m);
    NLRBase(const NLRBase&) = delete;
    NLRBase& operator=(const NLRBase&) = delete;
    // The point arrays go to the next fit of the same size (nlrwork), not back to the allocator.
    virtual ~NLRBase();

    // Re-sizes the point arrays when n changes and the parameter arrays and matrices when m
    // changes (contents then zero); clears valid and converged, lambda -1, both chi-squares 0.
    void resize(int n, int m);

    // Loads parameters, data and weights (stopping at the first that fails), then with lambda
    // 0.001 the curvature and gradient at the start parameters. False when a load or an evaluation
    // failed; cycles is 0 afterwards.
    bool start();

    // One accumulation pass at the present parameters into A (m x m curvature), b (gradient) and
    // chiSquare, over the points with sigma > 0. An evaluation failure ends the pass with valid
    // false and partial sums.
    void computeCoefficients(DoubleMatrix& A, DoubleArray& b);
    // The chi-square alone at the present parameters, with the same sums in the same order as
    // computeCoefficients (so both give the same bits); the model's derivatives are not asked for.
    // An evaluation failure ends the pass with valid false and a partial sum.
    void computeChiSquare();

    // One damped step; true when it lowered chi-square. Starts a fresh engine first (when that
    // fails: chiSquare -1, false, cycles unchanged, out unwritten). Otherwise cycles grows by one
    // and out receives the accepted chi-square. The trial parameters are judged by their
    // chi-square alone; the derivatives, curvature and gradient are computed only at a point that
    // is accepted. A step that does not improve, whose damped system cannot be solved, or whose
    // trial parameters (or their derivatives) cannot be evaluated restores the parameters and
    // multiplies lambda by 10. Only when the accepted parameters themselves cannot be evaluated
    // (the start failed) is error set, with lambda and out unchanged.
    bool step(double& chiSquareOut);

    // Standard deviations and confidence limits of the m parameters for probability p (0 < p < 1),
    // from C = inverse of the curvature (which is left holding its LU factors: no step may follow
    // without a new start). sd[j] = sqrt(C_jj chi2 / (n - m)) when there are more weighted points
    // n than parameters m, else sqrt(C_jj); cl[j] = sd[j] times the square root of the chi-square
    // value for m degrees of freedom at p. A parameter whose C_jj is negative or not a number has
    // no deviation: its sd and cl are NaN (see hasDeviation) and the answer is false. A parameter
    // whose curvature row is 0 (its derivative 0 at every weighted point: the data say nothing of
    // it) has none either, and the others' are those of the curvature without it, m counting only
    // them: as the fit of the model with that parameter fixed would give.
    bool confidenceLimits(DoubleArray& sd, DoubleArray& cl, double p);
    // Whether a value from confidenceLimits is a deviation (not the mark of a missing one).
    static bool hasDeviation(double sd) { return sd >= 0.0; }

    // Steps until the relative change of chi-square of an improving step is below epsilon and
    // atMinimum holds (or chi-square falls below 1e-20), until ten steps in a row do not improve,
    // until error is set or until cycles reaches maxCycles; after convergence one more step at
    // lambda 0 (the last pass, which leaves the curvature for confidenceLimits). True when
    // converged; a convergence that endsConverged refuses, or at the edge of the model's domain
    // (edgeParameter), ends the fit unconverged, without the last pass.
    //
    // A fit whose chi-square is below the floor is exact: a step from there cannot improve, and
    // one that does not counts as converged (relative change 0) rather than as a failure.
    bool fit(double epsilon, int32_t maxCycles = DefaultMaxCycles);

    // Asked after an improving step whose relative change is below epsilon: whether the accepted
    // parameters stand at a minimum to within epsilon, that is whether the undamped step from
    // them (held parameters left out) lowers chi-square, as their curvature and gradient predict
    // it, by less than epsilon relatively (or by less than the rounding of the sum of the squares).
    // A small change says little by itself: after failed steps the damping is large and the step
    // short far from any minimum. True as well below the chi-square floor and on an error.
    //
    // Where the system cannot be solved, predicts an increase, or is ill-conditioned (a direction
    // of the curvature scaled to a unit diagonal below SpectralFloor of the largest), the decrease
    // is predicted again without the directions below rounding (SpectralStep). That prediction
    // decides; where it alone finds the minimum, the whole solve's step, its shares, and the
    // directions left out are tried first, and one that lowers chi-square by epsilon is taken.
    // A curvature or gradient that is not finite is no minimum.
    //
    // When false the fit goes on, and where the undamped step does lower chi-square by epsilon
    // relatively it is taken: the parameters, chi-square, curvature and gradient become its own,
    // chiSquareOut its chi-square, lambda shrinks tenfold. A step that leaves the model's domain
    // is shortened to its edge. Where it is the edge that stops it (or the gradient of a parameter
    // runs out of the domain within EdgeReach of its size), such parameters are held there and
    // the others solved for alone: at their minimum, the answer is true with edgeParameter set;
    // otherwise their step is tried the same way. Where the prediction fails inside the domain,
    // the step just accepted, carried on twice as far and further while chi-square falls, is
    // taken if that lowers it by epsilon. Otherwise nothing changes. cycles is not counted.
    bool atMinimum(double epsilon, double& chiSquareOut);
    // Whether relChange is below the epsilon at which atMinimum last refused the parameters (and
    // took no step): a change that tells no convergence. False from every start on.
    bool relChangeRefused() const { return relChange_ < refusedEpsilon_; }
    // After atMinimum answered true: the parameter that stands at the edge of the model's domain
    // (the undamped step takes it out, its gradient points out, and the others, it held there, are
    // at their minimum), or -1 when the minimum lies inside. fit then ends unconverged. -1 from
    // every start on.
    int edgeParameter() const { return edgeParameter_; }

    // The relative change of an improving step from chi-square previous to current: (previous -
    // current) / previous, and 0 when current is below ChiSquareFloor. A fit that reaches zero is
    // exact and within any epsilon; the ratio would read 1 (or 0/0 from a start already at 0).
    static double relativeChange(double previous, double current);
    // Whether a step from the accepted chi-square that did not improve still ends the fit as
    // converged: the chi-square is already below the floor over weighted points (with none there
    // is nothing fitted), so nothing is left to lower.
    bool exactAlready(double accepted) const;

    // --- Read by drivers ---
    int32_t nPoints() const { return nPoints_; }
    int32_t nParams() const { return nParams_; }
    int32_t cycles() const { return cycles_; }
    double chiSquare() const { return chiSquare_; }
    double oldChiSquare() const { return oldChiSquare_; }
    double lambda() const { return lambda_; }
    double relChange() const { return relChange_; }
    bool valid() const { return valid_; }
    bool error() const { return error_; }
    bool converged() const { return converged_; }
    const DoubleArray& x() const { return x_; }
    const DoubleArray& y() const { return y_; }
    const DoubleArray& sigma() const { return sigma_; }
    const DoubleArray& ymod() const { return ymod_; }
    const DoubleArray& a() const { return a_; }
    const DoubleArray& beta() const { return beta_; }
    const DoubleMatrix& alpha() const { return alpha_; }

    // --- Written by drivers ---
    void setCycles(int32_t cycles) { cycles_ = cycles; }
    // 0 for the last pass; a negative value makes the next step start again.
    void setLambda(double lambda) { lambda_ = lambda; }
    void setRelChange(double relChange) { relChange_ = relChange; }
    void setError(bool error) { error_ = error; }
    void setConverged(bool converged) { converged_ = converged; }

protected:
    // Fill x and y; false when there are no data.
    virtual bool loadData() = 0;
    // Fill a with the start values; false when there are none.
    virtual bool loadParameters() = 0;
    // Fill sigma; a point with sigma <= 0 is left out of every sum. Here every sigma is 1.
    virtual bool loadWeights();
    // Hand a to the model before each accumulation pass.
    virtual void storeParameters() {}
    // Set ymod[i] and dyda for point i at the present parameters; false when the model cannot be
    // evaluated there. A subclass whose model keeps an error state clears it before answering
    // false, so that later evaluations at other parameters can succeed. In a pass where
    // wantsDerivatives() is false only ymod[i] is read: dyda may be left as it is.
    virtual bool evaluate(int i) = 0;
    // Whether the pass under way reads the derivatives (false while a trial step's chi-square is
    // computed).
    bool wantsDerivatives() const { return wantsDerivatives_; }
    // Called by fit at the start of every cycle.
    virtual void onCycle() {}
    // Asked by fit when a step converged: whether the parameters reached are a result the fit
    // may end on as converged. A subclass that holds a parameter (holdsParameter) can answer
    // false: the fit then ends unconverged there, without its last pass. Here always true.
    virtual bool endsConverged() { return true; }
    // Whether parameter j stays where it is in the next step: a parameter held at the edge of
    // its allowed range while the gradient (beta[j]) points out of it. The step then solves for
    // the other parameters alone. Here none is held.
    virtual bool holdsParameter(int j) const {
        (void)j;
        return false;
    }

    // For subclasses: the arrays they fill.
    DoubleArray& xData() { return x_; }
    DoubleArray& yData() { return y_; }
    DoubleArray& sigmaData() { return sigma_; }
    DoubleArray& ymodData() { return ymod_; }
    DoubleArray& params() { return a_; }
    DoubleArray& dyda() { return dyda_; }

private:
    // The increment of a step with damping lambda into da_ (covar_ its scratch), held parameters
    // left out; false when the system cannot be solved.
    bool solveIncrement(double lambda);
    // What an undamped step of atMinimum (da_, from keptParams_) did: lowered chi-square by
    // epsilon relatively (then accepted as a step is, chiSquareOut its chi-square; a step that
    // leaves the model's domain is shortened to its edge first), lowered it less (the parameters
    // restored), or left the domain with nothing inside lowering it by epsilon (restored;
    // edgeScale_ the shortest share of the step found outside).
    enum class UndampedStep { Lowered, NoGain, AtEdge };
    UndampedStep tryUndampedStep(double epsilon, double& chiSquareOut);
    // The first parameter atMinimum left out for the edge of the domain (not taking, not held)
    // becomes edgeParameter_, unless one is there already.
    void noteEdge(const std::vector<bool>& taking);
    // Carries the step just accepted (from stepStart_ to a) on, twice, four times as far and so
    // on while chi-square keeps falling: where that lowers it by epsilon relatively the best is
    // accepted as a step is (true); otherwise the parameters are restored (false).
    bool extendLastStep(double epsilon, double& chiSquareOut);
    // Where candidate (parameters whose chi-square is lowest) lowers the accepted chi-square by
    // epsilon relatively, accepts it as a step is (its curvature and gradient computed) and answers
    // true; otherwise, or where it cannot be evaluated, restores keptParams_ (false).
    bool takeIfLower(const std::vector<double>& candidate, double lowest, double epsilon,
                     double& chiSquareOut);
    // Probes the directions the spectral solve left out, from keptParams_: where one lowers
    // chi-square by epsilon relatively the best is accepted as a step is (true); otherwise the
    // parameters are restored (false).
    bool probeDropped(double epsilon, double& chiSquareOut);
    // Ends a step that improved: its chi-square (into chiSquareOut), curvature and gradient
    // accepted, damping a tenth.
    void acceptStep(double& chiSquareOut);
    // Ends a step that did not improve: parameters and chi-square restored, damping tenfold.
    void rejectStep(const DoubleArray& kept, double& chiSquareOut);
    // Evaluates point i for a pass; false (valid cleared) when it cannot be evaluated.
    bool evaluatePoint(int i);
    // The most parameters whose sums an accumulation pass keeps in locals.
    static constexpr int maxSummedParams = 16;
    // The points of computeCoefficients into A (lower triangle), b and chiSquare, for m = M (M 0:
    // any m up to maxSummedParams).
    template <int M>
    void accumulate(DoubleMatrix& A, DoubleArray& b);

    int32_t nPoints_ = 0;
    int32_t nParams_ = 0;
    int32_t cycles_ = 0;
    DoubleArray x_;
    DoubleArray y_;
    DoubleArray sigma_;
    DoubleArray ymod_;
    DoubleArray a_;
    DoubleArray dyda_;
    double chiSquare_ = 0.0;
    double oldChiSquare_ = 0.0;
    double lambda_ = -1.0;
    double relChange_ = 1.0;
    DoubleArray beta_;
    DoubleMatrix covar_;
    DoubleMatrix alpha_;
    DoubleMatrix da_;
    bool valid_ = false;
    bool error_ = false;
    bool converged_ = false;
    bool wantsDerivatives_ = true;
    bool undampedSolved_ = false; // da_ holds the undamped increment atMinimum solved
    double refusedEpsilon_ = 0.0; // the epsilon atMinimum last refused at (0: none)
    int edgeParameter_ = -1;      // atMinimum: the parameter held at the domain's edge
    DoubleArray keptParams_;      // step: the parameters it started from
    DoubleArray trialGradient_;   // step: the gradient at the trial parameters
    SpectralStep spectral_;       // atMinimum: the step over the directions above rounding
    DoubleArray stepStart_;       // atMinimum: where the step it was asked after started
    double edgeScale_ = 1.0;      // tryUndampedStep: the shortest share of the step found outside
};
