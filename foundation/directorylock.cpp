#include "foundation/directorylock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/boundedlock.h"
#include "foundation/saveio.h"

DirectoryLock::DirectoryLock(const std::string& file, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    // A save that replaced the file while this one waited moves the lock to the new file; a few
    // times at most, as saves of this program end in turn.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd =
            ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(deadline - Clock::now(), Clock::duration::zero()));
        const WriteLock lock = writeLockWithin(fd, GuardStart, 1, left);
        struct stat named {};
        if (lock == WriteLock::Held && ::lstat(file.c_str(), &named) == 0 &&
            named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
            fd_ = fd;
            return;
        }
        ::close(fd);
        if (lock == WriteLock::Busy) {
            busy_ = true;
            return;
        }
        if (lock != WriteLock::Held) return;
    }
}

DirectoryLock::~DirectoryLock() {
    // Closing the file's only descriptor lets go of the lock.
    if (held()) ::close(fd_);
}
