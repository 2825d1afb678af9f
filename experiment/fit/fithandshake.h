#pragma once

#include <atomic>
#include <functional>

#include "platform/pmdef.h"

class FitCycler;

// The handshake between the fit dialog and its fit thread: a state word, a manual-reset event the
// dialog posts to release the thread, and the command codes the thread posts back.
//
// The thread works on the current item (its fit state and the log) only between a release and its
// next posted code; the dialog reads them when it handles a code, while the thread waits. The
// thread resets the event before it posts a code, so a release the dialog gave while a cycle ran
// (Stop then Go) cannot start a cycle while the dialog reads. On each release the thread acts on
// the state it finds: Run makes a cycle and posts CycleDone (ItemDone when the item is then done),
// SingleStep makes a cycle and posts StepDone (ItemDone likewise), Ready posts Waiting (a Stop
// came before the thread woke: the dialog must learn it waits) and waits again, Terminate ends
// serve without another cycle.
class FitHandshake {
public:
    enum State { Terminate = 0, Ready = 1, SingleStep = 2, Run = 3 };
    // The command codes posted to the dialog.
    enum Code { CycleDone = 4035, ItemDone = 4036, StepDone = 4038, Waiting = 4040 };

    // The dialog's current item's fit state (null when none), read at every release in the fit
    // thread; the dialog makes the fit state before it releases the thread for it.
    using Current = std::function<FitCycler*()>;
    // Posts a code to the dialog (called in the fit thread; the dialog handles it in its own).
    using Post = std::function<void(int code)>;
    // Makes one cycle of the fit state (called in the fit thread): the dialog holds the datasets'
    // lock around it, so that a tool changing them waits for the cycle and the cycle for the
    // tool. Null: the cycle is made as it is.
    using Cycle = std::function<void(FitCycler& fit)>;

    // State Ready, the event created reset.
    FitHandshake(Current current, Post post, Cycle cycle = nullptr);
    ~FitHandshake();
    FitHandshake(const FitHandshake&) = delete;
    FitHandshake& operator=(const FitHandshake&) = delete;

    // --- The dialog's side (user-interface thread)
    int state() const { return state_.load(); }
    // Stores the state and, unless it is Ready, releases the thread. For work (Run, SingleStep)
    // only while no code is to come: a release after the thread's reset and before the dialog
    // has handled that code would start a cycle the dialog does not know of.
    void setState(int state);
    // Stores the state without a release (the dialog then posts itself its next step, or a code
    // still to come releases the thread).
    void storeState(int state) { state_.store(state); }
    // For CycleDone, and for Waiting when a Go was stored meanwhile: releases the thread when the
    // state asks for work (Run, or SingleStep after 1 Cycle was pressed while a stopped run's
    // cycle was ending); true when released.
    bool releaseAfterCycle();

    // --- The fit thread's side
    // The thread's body: waits for releases and acts on them until it finds Terminate.
    void serve();

private:
    // Resets the event: a release before this point has been seen.
    void reset();

    Current current_;
    Post post_;
    Cycle cycle_;
    std::atomic<int> state_{Ready};
    HEV event_ = 0;
};
