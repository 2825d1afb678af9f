#pragma once

#include <cstdint>

// The random source of the expression language: 0 to 32767, from a 15-bit linear congruential
// generator of our own, so that a sequence does not depend on the C library. One generator serves
// the whole process; drawing is safe from any thread.
int expressionRandom();

// Restarts the sequence (the start-up seed is 1).
void seedExpressionRandom(uint32_t seed);

constexpr int expressionRandomMax = 32767;
