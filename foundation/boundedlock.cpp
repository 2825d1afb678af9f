#include "foundation/boundedlock.h"

#include <algorithm>
#include <cerrno>
#include <sys/file.h>
#include <thread>

bool lockWithin(int fd, int operation, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    // The pause grows from a millisecond: a lock held for a moment (another save) is taken almost
    // at once, and a lock held for long costs few tries.
    std::chrono::milliseconds pause{1};
    constexpr std::chrono::milliseconds LongestPause{50};
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return false;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, LongestPause);
    }
}
