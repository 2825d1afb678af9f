#pragma once

#include <atomic>
#include <string>

#include "foundation/bitlist.h"
#include "pmframe/thread.h"

class DColBase;
class Experiment;
class ExpWindow;

// The residual job of an experiment window ("ResidualThread"): under the window's mutex it
// computes the residuals of the chosen datasets against their current models and inserts them
// into the destination: 0 the experiment itself, 1 a new experiment, 2 a view for a data window.
// It reaches windows only by posted messages: its status text, then the hand-over (0: the plot
// selector command to the experiment window; 1: UM_OPEN_EXPERIMENT to the main window; 2:
// UM_OPEN_DATAWINDOW to the experiment window). What a post could not hand over is deleted here.
//
// A job whose datasets give no residual (no model that can be evaluated) hands nothing over and
// says so in the status line. A job asked to stop (its window goes) drops what it computed.
class ResThread : public Thread {
public:
    static constexpr const char* CalculatingText = "Calculating residuals....";
    static constexpr const char* NoResidualsText =
        "No residuals: the models of the chosen datasets cannot be evaluated.";

    // The job for the experiment's window (taken from the experiment in the caller's thread, as
    // are the main window and the name of a new experiment or data window). selection holds one
    // bit per chosen dataset.
    ResThread(Experiment* experiment, const Bitlist& selection, int destination, bool proportional);
    ~ResThread() override = default;

    int32_t run() override;
    // In the window's thread: for residuals inserted into the experiment the change is noted
    // (without recomputing the plot: they show once chosen in the plot selector); the status
    // line is cleared, or tells that there were no residuals (by a posted UM_STATUS_TEXT).
    int32_t onFinished() override;

    int destination() const { return destination_; }
    bool proportional() const { return proportional_; }
    const Bitlist& selection() const { return selection_; }
    // The number of residual datasets the job made (valid once it has run).
    int inserted() const { return inserted_; }
    // The name a new experiment or data window gets.
    const std::string& newName() const { return newName_; }

protected:
    // Called in the worker while it holds the mutex, after its status text was posted and
    // before it computes. Nothing here.
    virtual void whileHoldingLock() {}
    void onStopRequested() override { keepWorking_ = false; }

private:
    bool stopped() const;
    // Hands the filled target over by its message; false when it could not be posted.
    bool handOver(DColBase* target);
    static void deleteTarget(DColBase* target, int destination);

    Experiment* experiment_;
    ExpWindow* window_;
    HWND mainClient_ = 0;
    Bitlist selection_;
    int destination_;
    bool proportional_;
    std::string newName_;
    std::atomic<bool> keepWorking_{true};
    int inserted_ = 0;
};
