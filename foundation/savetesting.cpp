/*
 * Holds the save path's test settings: no hook, 65536-byte blocks, a 5000 ms lock wait.
 */
#include "foundation/savetesting.h"

namespace savetesting {

std::function<void(Point, long)> hook;
std::size_t blockBytes = std::size_t{1} << 16;
std::atomic<int> lockWaitMilliseconds{5000};
std::atomic<bool> noUnnamedFiles{false};

} // namespace savetesting
