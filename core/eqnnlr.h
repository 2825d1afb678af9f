#pragma once

#include <vector>

#include "core/nlrbase.h"
#include "core/pointrange.h"
#include "foundation/collection.h"

class EqnParam;
class Equation;
class XYBas;

// The fit of one model to the dataset it belongs to: the model's free parameters (not fixed, and
// named by its text) are fitted to the points of its x window, unweighted, with every point in an
// omitted x range left out (sigma 0). Model values come from the model's expression tree,
// evaluated a share of points at a time for each parameter vector; partial derivatives from
// central differences with a step relative to each parameter's size, wider where that step would
// not move the model's values beyond their rounding. A parameter whose derivative is 0 at every
// weighted point stays where it is for the step. The fit holds nothing per point beyond the
// engine's arrays. A parameter with a constraint is held inside it in the parameter vector
// itself, and at the edge of its range is differenced on the allowed side only, so the fitted and
// stored values obey the constraint.
//
// Engine point i is dataset point first + i, first being the start of the model's x window. The
// model and its dataset must outlive the adapter; fixed parameters are never touched.
class EqnNLR : public NLRBase {
public:
    // The relative step of the central differences: the step of parameter a is this times |a|,
    // or this itself when a is 0. Where that step does not move the model (see Resolution) it
    // grows Widening times at a time, up to this times the larger of |a| and the largest |value|
    // of the model over the first share of points a pass takes derivatives of, which decides
    // the steps for the pass. A wider step is taken only where the model evaluates at its
    // points: a later share where it does not chooses again from the relative step, and its
    // choice holds for the shares after it.
    static constexpr double RelativeStep = 6e-6;
    // A difference moves the model when its largest change over a share of points is above this
    // times the largest |value| there: below it, rounding of the values is more than some 1e-6
    // of the change.
    static constexpr double Resolution = 1e-10;
    static constexpr double Widening = 1000.0;

    // Parses the model's text when needed, then sizes the engine to the model's window (n, 0
    // when the window is not valid) and its free parameters (m). pValue is the probability of
    // the confidence limits; relChange starts as the model's stored relative change.
    EqnNLR(Equation* model, double pValue);
    ~EqnNLR() override = default;

    // After a fit: adds the cycles to the model's iterations, stores chi-square and the relative
    // change (1.0 after a fit that stalled, see endsConverged, after one that stopped at the edge
    // of the model's domain, see edgeParameter, and after one that ended unconverged on a change
    // atMinimum refused, see relChangeRefused), and gives every free
    // parameter its fitted value, standard deviation and confidence limit (NaN when the curvature
    // gives none), every other parameter deviation and limit 0. Marks the model fitted when the fit
    // converged; otherwise leaves the mark as it was. A parameter the data say nothing of (its
    // derivative 0 at every point, see confidenceLimits) gets NaN, not determined, and the others'
    // deviations are as if it were fixed. A fit that never started (the model cannot be evaluated
    // at its start values) writes nothing and answers false.
    bool storeResults();

    Equation* model() const { return model_; }
    XYBas* dataset() const { return dataset_; }
    // The free parameters in the model's order (not owned).
    const Collection& freeParams() const { return freeParams_; }
    EqnParam* freeParam(int j) const;
    // The dataset index of engine point 0.
    int firstPoint() const { return first_; }
    // After a start that failed on its data: the dataset index of the first point of the window
    // that is not left out and whose x or y is not a number (NaN or infinite); -1 otherwise. Such
    // a point has no residual, so the fit does not start: its chi-square would be not a number
    // at every parameter vector, and no step could ever improve it.
    int pointNotANumber() const { return notANumber_; }
    // The points of the model's x window the fit takes: those whose x the window holds (a point
    // between them with a missing x, or whose x out of order lies outside, is left out, sigma 0).
    // windowInOrder is false when x out of order puts a point outside the window between them.
    int windowTaken() const { return windowTaken_; }
    bool windowInOrder() const { return window_.inOrder; }
    double pValue() const { return pValue_; }
    // The probability of the confidence limits storeResults writes next.
    void setPValue(double pValue) { pValue_ = pValue; }

    // The step of the central difference for a parameter of value a.
    static double stepFor(double a);

    // After a fit that endsConverged refused: the free parameter that had no influence on the
    // model (its derivative 0 at every weighted point) where the others converged; -1 otherwise
    // (and from every start on).
    int stalledParameter() const { return stalled_; }

protected:
    // x and y of the window's points.
    bool loadData() override;
    // The tree rebuilt from the text; a := the free parameters' values.
    bool loadParameters() override;
    // 1 for every point of the window, 0 for a point in an omitted x range or one between the
    // window's first and last point whose x the window leaves out; false (and
    // pointNotANumber set) when a point not left out has an x or y that is not a number.
    bool loadWeights() override;
    // Moves a into the constraints and hands it to the model for the next accumulation pass; what
    // is already evaluated at these parameters is kept.
    void storeParameters() override;
    // ymod[i] and dyda at the parameters of the last storeParameters, evaluated a share of points
    // at a time as the pass reaches them; false at the first point where an evaluation failed
    // (and every later one).
    bool evaluate(int i) override;
    // A parameter at the edge of its constraint whose gradient points out of the range.
    bool holdsParameter(int j) const override;
    // False when a parameter ends held for a derivative of 0 at every weighted point (not at the
    // edge of its constraint, where the others' convergence is the constrained minimum): exp(-b*x)
    // at b = 115 is 0 at every x and b is held there while the others converge, at a point that
    // is no minimum. Such a parameter is recorded (stalledParameter) unless the model never
    // depends on it: at each of a set of values far and near (0, 1 and -1 among them) where the
    // model can be evaluated, its values at the weighted points are those at the present value,
    // a value that is not a number (0 times an overflow) telling nothing, and at least one finite
    // value agrees. The rule is conservative: a parameter whose influence it cannot see is told as
    // stalled, never hidden. The model of 0*q, or of A*exp(-x/t) with A fixed at 0, is the same
    // for every q or t it can be evaluated at: its fit converges with that parameter undetermined
    // (see storeResults).
    bool endsConverged() override;

private:
    // Points evaluated together: the values, then each parameter's two differences, while the
    // share's points are at hand.
    static constexpr int sharePoints = 4096;

    // Evaluates the share of points that holds point i (0 <= i < n): the values not yet evaluated
    // at the present parameters up to the share's end, and the share's derivatives when the pass
    // wants them.
    void evaluateShare(int i);
    // Whether the evaluations below are of the present a.
    bool evaluatedAtParams() const;
    // Finds the runs of weighted points from begin to before end.
    void findRuns(int begin, int end);
    // Evaluates the model into out[0 .. end - begin) over the runs found for begin to end (and
    // before failAt_), 0.0 for a point left out; lowers failAt_ to the first point that failed.
    void evaluateRuns(double* out);
    // The central difference of one parameter: its value, the two points, and which of them its
    // constraint allows (both when it allows neither); step is the half width asked for.
    struct Difference {
        double at = 0.0, up = 0.0, down = 0.0, step = 0.0;
        bool useUp = true, useDown = true;
    };
    // The difference of parameter p at value at with the half width h.
    static Difference differenceAt(const EqnParam& p, double at, double h);
    // Whether the largest change of a difference over a share moves values of that scale.
    static bool resolves(double change, double scale);
    // Makes d's step Widening times larger, at most RelativeStep times the larger of |at| and
    // scale; false (d unchanged) when it is there already or the wider points are the same.
    static bool widen(Difference& d, const EqnParam& p, double scale);
    // Evaluates the share begin..end at d's points and writes parameter j's derivatives (values:
    // the model at a); with measure, answers the largest change of the model between the two
    // points (0 without).
    double differencesOf(int j, const Difference& d, const double* values, int begin, int end,
                         bool measure);

    Equation* model_;
    XYBas* dataset_;
    Collection freeParams_;
    double pValue_;
    int first_ = 0;
    int notANumber_ = -1;
    PointRange window_;
    XWindow windowEnds_;
    int windowTaken_ = 0;
    // The parameters of the evaluations below: a at the last storeParameters.
    std::vector<double> blockParams_;
    bool paramsKept_ = false;             // blockParams_ hold them
    int valuesEnd_ = 0;                   // ymod holds the model at the points before it
    int slopesBegin_ = 0, slopesEnd_ = 0; // slopes_ hold the derivatives of these points
    int shareRoom_ = 0;                   // points of the share buffers: n, at most sharePoints
    std::vector<double> slopes_;       // [j * shareRoom_ + k]: by parameter j at slopesBegin_ + k
    std::vector<double> plus_, minus_; // scratch: the share's model at a perturbed parameter
    std::vector<Difference> differences_; // of the free parameters (empty until a pass wants them)
    bool stepsDecided_ = false;           // a share has measured the steps of differences_
    int runsBegin_ = 0, runsEnd_ = 0;     // the points of the runs below
    std::vector<int> runs_;               // first and end (after the last) point of each run
    int failAt_ = 0;                      // the first point whose evaluation failed (n: none)

    // Whether the model's values over the weighted points change when free parameter j leaves
    // its present value for one of the probes of endsConverged (or no probe shows that they stay);
    // the parameters as a holds them.
    bool dependsOn(int j);
    // The model at the present parameters at every weighted point of the window, 0.0 at the
    // others, into out (n values); false when a point cannot be evaluated.
    bool evaluateWindow(std::vector<double>& out);
    int stalled_ = -1;
};
