/*
 * Validates beep requests, records each accepted one in a process-wide log and passes it to an
 * optional handler. DosBeep appends to the log under the shared lock and copies the handler. It
 * then calls the handler outside the lock. setBeepHandler, beepLog and clearBeepLog take the same
 * lock to swap the handler, copy out the log or empty it.
 */
#include <mutex>
#include <utility>

#include "platform/pmdos.h"

namespace {

constexpr ULONG LowestFrequency = 37;
constexpr ULONG HighestFrequency = 32767;

struct BeepState {
    std::mutex lock;
    std::vector<BeepRecord> log;
    std::function<void(ULONG, ULONG)> handler;
};

BeepState& beepState() {
    static BeepState state;
    return state;
}

} // namespace

APIRET DosBeep(ULONG frequency, ULONG duration) {
    // Out-of-range frequencies, such as 36 or 32768, are refused before anything is logged or
    // played.
    if (frequency < LowestFrequency || frequency > HighestFrequency) return ERROR_INVALID_FREQUENCY;
    std::function<void(ULONG, ULONG)> handler;
    {
        BeepState& state = beepState();
        std::lock_guard guard(state.lock);
        state.log.push_back({frequency, duration});
        handler = state.handler;
    }
    // The tone lasts; other threads may beep or read the log meanwhile.
    if (handler) handler(frequency, duration);
    return NO_ERROR;
}

void setBeepHandler(std::function<void(ULONG, ULONG)> handler) {
    BeepState& state = beepState();
    std::lock_guard guard(state.lock);
    state.handler = std::move(handler);
}

std::vector<BeepRecord> beepLog() {
    BeepState& state = beepState();
    std::lock_guard guard(state.lock);
    return state.log;
}

void clearBeepLog() {
    BeepState& state = beepState();
    std::lock_guard guard(state.lock);
    state.log.clear();
}
