#pragma once

// Page faults beside a benchmark's time: a fit that gives its work arrays back to the system
// between runs faults every page in again, which costs time the profile shows only as kernel time.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

// The minor page faults of the process so far.
inline long minorPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Reports the faults since before (a minorPageFaults taken just ahead of the timed loop) per
// iteration, in the benchmark's row as "faults/fit".
inline void reportFaultsPerFit(benchmark::State& state, long before) {
    state.counters["faults/fit"] = benchmark::Counter(
        static_cast<double>(minorPageFaults() - before), benchmark::Counter::kAvgIterations);
}
