#include "experiment/fit/fithandshake.h"

#include <utility>

#include "experiment/fit/fitcycler.h"
#include "platform/pmsem.h"

FitHandshake::FitHandshake(Current current, Post post, Cycle cycle)
    : current_(std::move(current)), post_(std::move(post)), cycle_(std::move(cycle)) {
    DosCreateEventSem(nullptr, &event_, 0, FALSE);
}

FitHandshake::~FitHandshake() {
    if (event_) DosCloseEventSem(event_);
}

void FitHandshake::setState(int state) {
    state_.store(state);
    if (state != Ready) DosPostEventSem(event_);
}

bool FitHandshake::releaseAfterCycle() {
    const int s = state_.load();
    if (s != Run && s != SingleStep) return false;
    DosPostEventSem(event_);
    return true;
}

void FitHandshake::reset() {
    ULONG posts = 0;
    DosResetEventSem(event_, &posts);
}

void FitHandshake::serve() {
    bool wait = true;
    for (;;) {
        if (wait) DosWaitEventSem(event_, SEM_INDEFINITE_WAIT);
        wait = true;
        const int s = state_.load();
        if (s == Terminate) return;
        if (s == Ready) {
            // Nothing to do: wait for the next release, unless a state stored before this reset
            // (whose release the reset erased) asks for work. The release was answered by no
            // cycle: say so, or the dialog would count on a code that never comes.
            reset();
            wait = state_.load() == Ready;
            if (wait && post_) post_(Waiting);
            continue;
        }
        FitCycler* fit = current_ ? current_() : nullptr;
        int code = ItemDone;
        if (fit && !fit->isDone()) {
            if (cycle_)
                cycle_(*fit);
            else
                fit->cycle();
            if (!fit->isDone()) code = s == SingleStep ? StepDone : CycleDone;
        }
        reset();
        // A Terminate stored before the reset lost its release: end now.
        const bool ending = state_.load() == Terminate;
        if (post_) post_(code);
        if (ending) return;
    }
}
