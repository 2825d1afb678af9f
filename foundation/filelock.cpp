#include "foundation/filelock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/boundedlock.h"
#include "foundation/saveio.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

constexpr const char* StandInEnd = ".kvlock";

// The lock file that stands for a file not there yet: ".<name>.kvlock" beside it.
std::string lockFileFor(const std::string& file) {
    const std::string::size_type slash = file.rfind('/');
    const std::string::size_type at = slash == std::string::npos ? 0 : slash + 1;
    return file.substr(0, at) + FileLock::standInName(file.substr(at));
}

// Opens the lock file for writing, made when it is not there: only its owner and those whom the
// directory lets write there may write it, and nobody may read it (a read lock on it would be
// in the way of no one, but it would hold its takers up).
int openLockFile(const std::string& name, const std::string& file) {
    int fd = ::open(name.c_str(), Flags);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(name.c_str(), Flags | O_CREAT | O_EXCL, 0200);
    if (fd < 0) return errno == EEXIST ? ::open(name.c_str(), Flags) : -1;
    struct stat directory {};
    const std::string::size_type slash = file.rfind('/');
    const std::string where =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
    if (::stat(where.c_str(), &directory) == 0)
        (void)::fchmod(fd, S_IWUSR | (directory.st_mode & (S_IWGRP | S_IWOTH)));
    return fd;
}

bool lockFileStillAt(const std::string& name, const struct stat& locked) {
    struct stat named {};
    return ::lstat(name.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
           named.st_ino == locked.st_ino;
}

} // namespace

FileLock::FileLock(const std::string& file, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    const std::string standIn = lockFileFor(file);
    // A save that replaced the file while this one waited moves the lock to the new file; a file
    // made meanwhile moves it from the lock file to the file. Lock after lock until the wait is
    // over: other saves ending in turn all that time keep the file busy.
    for (;;) {
        int fd = ::open(file.c_str(), Flags);
        const bool missing = fd < 0 && errno == ENOENT;
        if (missing) fd = openLockFile(standIn, file);
        if (fd < 0) return;
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(deadline - Clock::now(), Clock::duration::zero()));
        const WriteLock lock = writeLockWithin(fd, GuardStart, 1, left);
        struct stat there {};
        if (lock == WriteLock::Held && lockFileStillAt(missing ? standIn : file, locked) &&
            (!missing || (::lstat(file.c_str(), &there) != 0 && errno == ENOENT))) {
            fd_ = fd;
            if (missing) standIn_ = standIn;
            return;
        }
        // A lock file made just as the file came is not left behind.
        if (lock == WriteLock::Held && missing && lockFileStillAt(standIn, locked))
            ::unlink(standIn.c_str());
        ::close(fd);
        if (lock == WriteLock::Busy || (lock == WriteLock::Held && Clock::now() >= deadline)) {
            busy_ = true;
            return;
        }
        if (lock != WriteLock::Held) return;
    }
}

std::string FileLock::standInName(const std::string& name) {
    return "." + name + StandInEnd;
}

bool FileLock::isStandInName(const std::string& entry, std::string* name) {
    const std::string end = StandInEnd;
    if (entry.size() <= 1 + end.size() || entry.front() != '.' ||
        entry.compare(entry.size() - end.size(), end.size(), end) != 0)
        return false;
    *name = entry.substr(1, entry.size() - 1 - end.size());
    return true;
}

void FileLock::removeWhenLeft(const std::string& path) {
    const int fd = ::open(path.c_str(), Flags);
    if (fd < 0) return;
    struct stat locked {};
    if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
        writeLockWithin(fd, GuardStart, 1, std::chrono::milliseconds(0)) == WriteLock::Held &&
        lockFileStillAt(path, locked))
        ::unlink(path.c_str());
    ::close(fd);
}

FileLock::~FileLock() {
    if (!held()) return;
    // The lock file goes while still locked: a taker that waited on it finds it gone and locks
    // the file made meanwhile.
    struct stat locked {};
    if (!standIn_.empty() && ::fstat(fd_, &locked) == 0 && lockFileStillAt(standIn_, locked))
        ::unlink(standIn_.c_str());
    // Closing the file's only descriptor lets go of the lock.
    ::close(fd_);
}
