#pragma once
// The sweeps of failing allocations: a probe run with its n-th allocation failing (tools/
// systemedge), for the positions a sweep tries out of all the allocations of the work.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/tests/systemedge.h"

namespace allocationsweep {

// The positions tried of total: each of the first hundred, then some forty spread over the rest,
// the last among them.
inline std::vector<long> positionsOf(long total) {
    std::vector<long> positions;
    for (long n = 1; n <= std::min<long>(total, 100); ++n) positions.push_back(n);
    const long step = std::max<long>(1, (total - 100) / 40);
    for (long n = 100 + step; n < total; n += step) positions.push_back(n);
    if (total > 100) positions.push_back(total);
    return positions;
}

// A run of the probe as the test's own user with the position-th allocation failing (none for
// 0), counting the allocations of every thread or, with offMain, of the threads other than the
// main one only; more adds to the probe's environment.
inline systemedge::Run failingAt(long position, const std::vector<std::string>& arguments,
                                 bool offMain = false,
                                 std::map<std::string, std::string> more = {}) {
    more["KALVOR_FAIL_ALLOCATION"] = std::to_string(position);
    more["KALVOR_FAIL_ALLOCATION_OFF_MAIN"] = offMain ? "1" : "0";
    return systemedge::probe(::geteuid(), ::getegid(), {}, arguments, more);
}

// How many allocations the work makes with none failing, as the probe counts them into
// countFile (KALVOR_ALLOCATION_COUNT, removed afterwards); the run itself in clean.
inline long countedAllocations(const std::vector<std::string>& arguments,
                               const std::string& countFile, bool offMain, systemedge::Run& clean) {
    { std::ofstream(countFile, std::ios::trunc); }
    clean = failingAt(0, arguments, offMain, {{"KALVOR_ALLOCATION_COUNT", countFile}});
    long count = 0;
    std::ifstream(countFile) >> count;
    std::filesystem::remove(countFile);
    return count;
}

} // namespace allocationsweep
