#pragma once

#include <cstdint>

// The smaller of two signed 32-bit integers.
constexpr int32_t minInt(int32_t a, int32_t b) {
    return a < b ? a : b;
}
// The greater of two signed 32-bit integers.
constexpr int32_t maxInt(int32_t a, int32_t b) {
    return a > b ? a : b;
}
