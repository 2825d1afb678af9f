#pragma once

// Timing a piece of work and its floor in turn: on a loaded machine, a pair timed back to back
// meets one load on both sides, so the median of the pairs' ratios holds where the ratio of two
// separate runs does not.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// The seconds that work() takes.
double secondsOf(const auto& work) {
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// The median of the values (the upper one of an even count); 0 when there are none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times floor() and then work(), back to back; records work's time over floor's in ratios, and
// work's time as the iteration's (for a benchmark that uses manual time).
void timePair(benchmark::State& state, std::vector<double>& ratios, const auto& floor,
              const auto& work) {
    const double floorSeconds = secondsOf(floor);
    const double workSeconds = secondsOf(work);
    ratios.push_back(workSeconds / floorSeconds);
    state.SetIterationTime(workSeconds);
}

// Prints "label, taken in turn (median of N pairs): ratio (goal goal)" when pairs were timed.
inline void printPairRatio(const char* label, const std::vector<double>& ratios, const char* goal) {
    if (ratios.empty()) return;
    std::printf("%s, taken in turn (median of %zu pairs): %.2f (goal %s)\n", label, ratios.size(),
                median(ratios), goal);
}
