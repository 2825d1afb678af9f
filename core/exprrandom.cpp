/*
 * Advances one process-wide linear congruential state with a compare-and-swap loop, so each
 * concurrent draw takes its own step.
 */
#include "core/exprrandom.h"

#include <atomic>

namespace {

std::atomic<uint32_t> randomState{1};

constexpr uint32_t nextState(uint32_t state) {
    return state * 1103515245u + 12345u;
}

} // namespace

int expressionRandom() {
    uint32_t state = randomState.load(std::memory_order_relaxed);
    uint32_t next = nextState(state);
    while (!randomState.compare_exchange_weak(state, next, std::memory_order_relaxed))
        next = nextState(state);
    // The result is bits 16 to 30 of the new state, 0 to 32767.
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

void seedExpressionRandom(uint32_t seed) {
    randomState.store(seed, std::memory_order_relaxed);
}
