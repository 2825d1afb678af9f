#include "foundation/boundedlock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Sleeps before the next try, no later than the deadline; false when the deadline has passed. The
// pause grows from a millisecond: a lock held for a moment (another save) is taken almost at once,
// and a lock held for long costs few tries.
bool pausedBefore(Clock::time_point deadline, std::chrono::milliseconds& pause) {
    constexpr std::chrono::milliseconds LongestPause{50};
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, LongestPause);
    return true;
}

struct flock rangeOf(short type, off_t start, off_t length) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    range.l_pid = 0; // as open file description locks require
    return range;
}

// The type of a lock held elsewhere that a lock of the type asked for would meet on the range:
// F_UNLCK when none; -1 when it cannot be asked.
int lockInTheWay(int fd, short asked, off_t start, off_t length) {
    struct flock range = rangeOf(asked, start, length);
    while (::fcntl(fd, F_OFD_GETLK, &range) != 0)
        if (errno != EINTR) return -1;
    return range.l_type;
}

} // namespace

WriteLock writeLockWithin(int fd, off_t start, off_t length, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    std::chrono::milliseconds pause{1};
    for (;;) {
        struct flock range = rangeOf(F_WRLCK, start, length);
        if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return WriteLock::Held;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EACCES) return WriteLock::Unavailable;
        // Who is in the way. A write lock on the whole range leaves room for no read lock of
        // another: a read lock found means no holder of such a write lock, a save, is there.
        const int holder = lockInTheWay(fd, F_WRLCK, start, length);
        if (holder < 0) return WriteLock::Unavailable;
        if (holder == F_RDLCK) return WriteLock::ReadersOnly;
        // Let go meanwhile: taken at once.
        if (holder == F_UNLCK) continue;
        if (!pausedBefore(deadline, pause)) {
            errno = EWOULDBLOCK;
            return WriteLock::Busy;
        }
    }
}

bool writeLockedWithin(int fd, off_t start, off_t length, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    std::chrono::milliseconds pause{1};
    // A read lock asked for meets only the write locks of others.
    while (lockInTheWay(fd, F_RDLCK, start, length) == F_WRLCK)
        if (!pausedBefore(deadline, pause)) return true;
    return false;
}

bool holdWriteLock(int fd) {
    struct flock range = rangeOf(F_WRLCK, 0, 0);
    while (::fcntl(fd, F_OFD_SETLK, &range) != 0)
        if (errno != EINTR) return false;
    return true;
}
