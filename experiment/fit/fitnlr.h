#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/eqnnlr.h"
#include "experiment/fit/fitcycler.h"

// The fit state of one fit item: the solver bound to the item's working model, driven one logged
// Marquardt cycle at a time. cycle makes exactly the solver steps of NLRBase::fit (the priming
// step, the damped steps, the undamped ones of NLRBase::atMinimum, the last pass at lambda 0), so a
// fit through cycles gives fit's numbers. A cycle whose relative change is below the epsilon away
// from a minimum does not converge: the fit goes on.
// Each cycle writes its line to the log: "Cycle n:  chisq = ...;  deltachi = ...", a failure line,
// "Error in data.  Quitting.", "Error in data:  " and the point that is not a number with
// ".  Quitting.", "Last pass @ lambda=0.", or the stop at a parameter without influence or at the
// maximum cycles (see cycle), numbers in the stream's default form (6 significant digits) in the
// "C" locale.
//
// cycle runs in the fit thread; the solver's fields, the parameters and the log are then the
// thread's until it hands over (see FitHandshake). What the user-interface thread may read at any
// moment (the done test, the cycle count, the relative change) is published at the end of each
// cycle and on setMaxCycles.
class FitNLR : public EqnNLR, public FitCycler {
public:
    // The working model, the probability of its confidence limits, the experiment's target
    // epsilon (read at every cycle), the maximum cycles and the log (null: none).
    FitNLR(Equation* model, double pValue, const std::atomic<double>* epsilon, int maxCycles,
           std::ostream* log);

    // One cycle: the priming step when the solver has not started yet, one step, and the last
    // pass at lambda 0 when that step converged (not counted when the step reached the maximum
    // cycles: it completes that cycle). A step that converges with a parameter held for a
    // derivative of 0 ends the fit unconverged (stopReason), with the line "Parameter b2 has no
    // influence on the model at 114.7.  Quitting.", and one whose minimum lies on the edge of the
    // model's domain (NLRBase::edgeParameter) with "Parameter v stands at the edge of the model's
    // domain at 3.9e-08.  Quitting."; one that reaches the maximum without
    // converging writes "Maximum of 2 cycles reached.  Quitting." ("1 cycle" for one). After
    // the cycle the working model holds the accepted parameters. Fit thread.
    void cycle() override;
    // Converged, stopped (an evaluation error, ten failures in a row or a parameter without
    // influence), or at the maximum cycles: the count never passes it. Fit thread, or while it
    // waits.
    bool isDone() const override;
    // Converged, with the relative change below the target epsilon (strictly): a small change of
    // a fit that goes on is no convergence (see NLRBase::atMinimum).
    bool isWithinEpsilon() const;

    // Why the fit stopped without a result, as "y of point 4 (x = 3) is not a number" (a point
    // of the data that is not a number: the fit does not start, and stops at its first cycle),
    // "the window 15 to 45 of D1 holds 1 point, fewer than the 3 the fit needs" or "the x values
    // of D1 are out of order in the window 4 to 8:  sort D1 by x first" (no cycle runs either), or
    // "the model cannot be evaluated at its parameters"; empty while it has not failed (a fit
    // that stops on ten failed steps in a row or on the maximum cycles has a result: the best
    // parameters it reached). Fit thread, or while it waits; publishedFailed says when it is set.
    const std::string& failure() const { return failure_; }
    // Why the fit stopped with the best parameters it reached, but not on its criterion: "10
    // minimization cycles in a row failed" after that many cycles in a row lowered nothing; "the
    // parameter b2 has no influence on the model at 114.7" when the others converged while a
    // parameter the model depends on elsewhere had a derivative of 0 at every point (see
    // EqnNLR::endsConverged: the point is no minimum, and a start elsewhere may reach one); "the
    // parameter v stands at the edge of the model's domain at 3.9e-08" when the others are at
    // their minimum with v held where the model's domain ends; "the maximum of 2 cycles was
    // reached" while the cycles counted reach the maximum without convergence (a larger maximum
    // lets the fit go on; a smaller one set after the fit stopped at 2 leaves the text at 2);
    // empty otherwise (converged, failed or still going). Fit thread, or while it waits;
    // publishedStopped says when it is set.
    std::string stopReason() const;

    // The same tests and numbers as of the end of the last cycle: safe at any moment.
    bool publishedFailed() const { return publishedFailed_.load(std::memory_order_acquire); }
    bool publishedStopped() const {
        return publishedQuit_.load(std::memory_order_acquire) || publishedAtLimit();
    }
    bool publishedDone() const;
    int32_t publishedCycles() const { return publishedCycles_.load(); }
    bool publishedWithinEpsilon() const {
        return publishedStopped_.load() && !publishedQuit_.load() && !publishedFailed() &&
               publishedRelChange_.load() < epsilon_->load();
    }

    int maxCycles() const { return maxCycles_.load(); }
    // Replaces the maximum cycles; a count already at it makes the fit done.
    void setMaxCycles(int n) { maxCycles_.store(n); }

    // Every parameter of the working model as the fit holds it now, what storeResults writes and
    // what the dialog lists: the free ones at the accepted vector (the model's own values until
    // the solver has started), the fixed ones as the model has them. The model holds the same
    // values after every cycle; during one it may hold a trial. Fit thread, or while it waits.
    void resultValues(DoubleArray& values) const;

    // -1.0 until the priming step has run; then the chi-square after the previous cycle.
    double previousChiSquare() const { return previous_; }
    // The chi-square after the last step.
    double currentChiSquare() const { return current_; }
    // Whether the solver holds a chi-square it computed: false before the start and after a start
    // that could not evaluate the model (chiSquare then reads 0 and -1).
    bool hasChiSquare() const { return lambda() >= 0.0 && chiSquare() >= 0.0; }
    // Failed cycles in a row.
    int failures() const { return failures_; }
    // The lowest and highest model value of the last evaluation pass.
    double lowestModelValue() const { return lowest_; }
    double highestModelValue() const { return highest_; }

protected:
    // The model value of point i; keeps the lowest and highest of the pass (point 0 starts them).
    bool evaluate(int i) override;

private:
    // The failure of a point that is not a number (pointNotANumber), its number counted from 1.
    std::string notANumberText() const;
    // Why the model's window cannot be fitted, naming the dataset and the window: it takes fewer
    // points than the fit needs (its free parameters, and at least two). Empty when it can; x out
    // of order is no reason, the fit taking exactly the reads whose x the window holds.
    std::string windowFailure() const;
    void writeLine(const char* text);
    void publish();
    // The published count is at the maximum without convergence or a stop of the fit's own.
    bool publishedAtLimit() const {
        return !publishedStopped_.load() && publishedCycles_.load() >= maxCycles();
    }
    // At the maximum cycles without convergence, error or stop.
    bool atLimit() const { return !converged() && !error() && cycles() >= maxCycles(); }

    const std::atomic<double>* epsilon_;
    std::atomic<int> maxCycles_;
    // The maximum a cycle last stopped the fit at; 0 until one did.
    std::atomic<int> limitReached_{0};
    double previous_ = -1.0;
    double current_ = 0.0;
    int failures_ = 0;
    std::ostream* log_;
    double lowest_ = 0.0;
    double highest_ = 0.0;
    std::atomic<int32_t> publishedCycles_{0};
    std::atomic<bool> publishedStopped_{false};
    std::string failure_;
    std::atomic<bool> publishedFailed_{false};
    std::string stopReason_;
    std::atomic<bool> publishedQuit_{false};
    std::atomic<double> publishedRelChange_;
};
