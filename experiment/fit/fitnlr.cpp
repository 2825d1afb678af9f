#include "experiment/fit/fitnlr.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/xybas.h"
#include "experiment/fit/lognumber.h"

FitNLR::FitNLR(Equation* model, double pValue, const std::atomic<double>* epsilon, int maxCycles,
               std::ostream* log)
    : EqnNLR(model, pValue), epsilon_(epsilon), maxCycles_(maxCycles), log_(log),
      publishedRelChange_(relChange()) {}

namespace {

// "1 cycle", "2 cycles".
std::string cyclesText(int n) {
    return std::to_string(n) + (n == 1 ? " cycle" : " cycles");
}

} // namespace

bool FitNLR::evaluate(int i) {
    const bool ok = EqnNLR::evaluate(i);
    const double value = ymod()[i];
    if (i == 0) {
        lowest_ = highest_ = value;
    } else if (ok) {
        if (value < lowest_) lowest_ = value;
        if (value > highest_) highest_ = value;
    }
    return ok;
}

void FitNLR::cycle() {
    if (previous_ < 0.0 && !windowFailure().empty()) {
        // A window the fit cannot take: no cycle runs, and the dataset stays as it was.
        setError(true);
        failure_ = windowFailure();
        writeLine(("Error in data:  " + failure_ + ".  Quitting.").c_str());
        publish();
        return;
    }
    if (previous_ < 0.0) {
        // The priming step: the start and the first step, which the counter does not count.
        step(previous_);
        setCycles(0);
    }
    if (pointNotANumber() >= 0) {
        // Data no step can fit: every later cycle would fail the same way.
        setError(true);
        failure_ = notANumberText();
        writeLine(("Error in data:  " + failure_ + ".  Quitting.").c_str());
        publish();
        return;
    }
    const bool improved = step(current_);
    // A step from a chi-square already below the floor cannot improve: the fit is exact.
    if (improved || (!error() && exactAlready(chiSquare()))) {
        const double epsilon = epsilon_->load();
        double change = improved ? relativeChange(previous_, current_) : 0.0;
        bool converged = (0.0 < change && change < epsilon) || current_ < ChiSquareFloor;
        if (improved && converged && !atMinimum(epsilon, current_)) {
            converged = false;
            change = relativeChange(previous_, current_);
        }
        setRelChange(change);
        // The minimum lies on the edge of the model's domain, or the others converged beside a
        // parameter that had no influence: no result to end on.
        const int edge = converged ? edgeParameter() : -1;
        const bool stalled = converged && (edge >= 0 || !endsConverged());
        if (stalled) converged = false;
        setError(converged || stalled);
        writeLine(("Cycle " + std::to_string(cycles()) + ":  chisq = " + logNumber(current_) +
                   ";  deltachi = " + logNumber(change))
                      .c_str());
        if (edge >= 0) {
            const std::string name = freeParam(edge)->name.text();
            stopReason_ = "the parameter " + name +
                          " stands at the edge of the model's domain at " + logNumber(a()[edge]);
            writeLine(("Parameter " + name + " stands at the edge of the model's domain at " +
                       logNumber(a()[edge]) + ".  Quitting.")
                          .c_str());
        } else if (stalled) {
            const int j = stalledParameter();
            stopReason_ = "the parameter " + std::string(freeParam(j)->name.text()) +
                          " has no influence on the model at " + logNumber(a()[j]);
            writeLine(("Parameter " + std::string(freeParam(j)->name.text()) +
                       " has no influence on the model at " + logNumber(a()[j]) + ".  Quitting.")
                          .c_str());
        }
        setConverged(converged);
        failures_ = 0;
    } else {
        ++failures_;
        if (error()) {
            failure_ = "the model cannot be evaluated at its parameters";
            writeLine("Error in data.  Quitting.");
        } else {
            setError(failures_ >= MaxFailures);
            std::string line =
                "Minimization cycle  failed.   (try " + std::to_string(failures_) + ")";
            if (error()) {
                line += "  Quitting.";
                stopReason_ = std::to_string(failures_) + " minimization cycles in a row failed";
            }
            writeLine(line.c_str());
        }
    }
    if (converged()) {
        // The last pass, undamped: its curvature is the one the confidence limits use.
        setLambda(0.0);
        writeLine("Last pass @ lambda=0.");
        const int32_t counted = cycles();
        step(current_);
        if (counted >= maxCycles()) setCycles(counted);
    } else if (atLimit()) {
        limitReached_.store(maxCycles());
        writeLine(("Maximum of " + cyclesText(maxCycles()) + " reached.  Quitting.").c_str());
    }
    // Between cycles the model holds the accepted values, not the trial of a step that was
    // rejected: the dialog lists the model again as the start when a new maximum is used.
    storeParameters();
    previous_ = current_;
    publish();
}

void FitNLR::resultValues(DoubleArray& values) const {
    const Equation* working = model();
    values.setSize(0);
    if (!working) return;
    working->paramValues(values, false);
    // Before the start the vector holds nothing yet.
    if (lambda() < 0.0) return;
    for (int j = 0; j < nParams(); ++j) {
        const int i = working->indexOf(freeParam(j));
        if (i >= 0 && i < values.count()) values[i] = a()[j];
    }
}

bool FitNLR::isDone() const {
    return converged() || error() || cycles() >= maxCycles();
}

bool FitNLR::isWithinEpsilon() const {
    return converged() && relChange() < epsilon_->load();
}

bool FitNLR::publishedDone() const {
    return publishedStopped_.load() || publishedCycles_.load() >= maxCycles();
}

std::string FitNLR::stopReason() const {
    if (!stopReason_.empty()) return stopReason_;
    if (!atLimit()) return {};
    // The maximum the fit stopped at, also when a smaller one has been set since (the count stands
    // where that one stopped it); a fit that cycled on or stopped short of any (Stop) and is now
    // past a smaller one is told at that one.
    const int reached = limitReached_.load();
    const int told = reached > 0 && cycles() == reached ? reached : maxCycles();
    return "the maximum of " + cyclesText(told) + " was reached";
}

std::string FitNLR::notANumberText() const {
    const int i = pointNotANumber();
    const double x = dataset()->x(i);
    const double y = dataset()->y(i);
    const std::string point = " of point " + std::to_string(i + 1);
    if (!std::isfinite(x))
        return "x" + point + (std::isnan(x) ? " is not a number" : " is infinite");
    return "y" + point + " (x = " + logNumber(x) + ")" +
           (std::isnan(y) ? " is not a number" : " is infinite");
}

std::string FitNLR::windowFailure() const {
    const Equation* m = model();
    const XYBas* d = dataset();
    if (!m || !d) return {};
    const std::string name = d->displayName(false).text();
    float from = 0.0f, to = 0.0f;
    m->shownWindow(from, to);
    const std::string window = "the window " + logNumber(from) + " to " + logNumber(to);
    const int needed = std::max(nParams(), 2);
    const int taken = windowTaken();
    if (taken >= needed) return {};
    return window + " of " + name + " holds " + std::to_string(taken) +
           (taken == 1 ? " point" : " points") + ", fewer than the " + std::to_string(needed) +
           " the fit needs";
}

void FitNLR::writeLine(const char* text) {
    if (log_) *log_ << text << '\n';
}

void FitNLR::publish() {
    publishedCycles_.store(cycles());
    publishedStopped_.store(converged() || error());
    publishedRelChange_.store(relChange());
    // The text first: a reader that sees the flag finds it written.
    publishedFailed_.store(!failure_.empty(), std::memory_order_release);
    publishedQuit_.store(!stopReason_.empty(), std::memory_order_release);
}
