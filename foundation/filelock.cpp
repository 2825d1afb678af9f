#include "foundation/filelock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/boundedlock.h"
#include "foundation/saveio.h"
#include "foundation/savenames.h"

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

// The directory of a file's path.
std::string directoryOfFile(const std::string& file) {
    const std::string::size_type slash = file.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
}

// The mode of a lock file in the directory (status info): only its owner and those whom the
// directory lets write there may write it, and nobody may read it (a read lock on it would be in
// the way of no one, but it would hold its takers up).
mode_t lockFileMode(const struct stat& directory) {
    return S_IWUSR | (directory.st_mode & (S_IWGRP | S_IWOTH));
}

// Whether the lock file (lstat info) is one that this program made in the directory (status
// info), to be relied on: a regular file of one name, of the mode the program gives one there,
// of the directory's group where only the group's write lets the others in, and of an owner who
// may have made it (root, the directory's owner, the user, or anyone where the directory lets
// others than its owner write).
bool isOwnLockFile(const struct stat& lock, const struct stat& directory) {
    const mode_t mode = lockFileMode(directory);
    return S_ISREG(lock.st_mode) && lock.st_nlink == 1 && (lock.st_mode & 07777) == mode &&
           ((mode & S_IWOTH) || !(mode & S_IWGRP) || lock.st_gid == directory.st_gid) &&
           (lock.st_uid == 0 || lock.st_uid == directory.st_uid || lock.st_uid == ::geteuid() ||
            mode != S_IWUSR);
}

// Removes what is at the name while it is still what lstat found there (seen).
bool removeIfStill(const std::string& name, const struct stat& seen) {
    struct stat named {};
    return ::lstat(name.c_str(), &named) == 0 && sameFile(named, seen) &&
           ::unlink(name.c_str()) == 0;
}

// Makes the lock file, open for writing, with its final mode and group before it gets its name
// (an unnamed file linked into place), so that no kill leaves one that others may not use. -1
// with errno EEXIST when one is there already. A file system without unnamed files gets one made
// at its name and given its mode there when the umask took some of it.
int makeLockFile(const std::string& name, const std::string& where, const struct stat& directory) {
    const mode_t mode = lockFileMode(directory);
    int fd = ::open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IWUSR);
    if (fd >= 0) {
        struct stat made {};
        // The group whose write the mode gives: the directory's (a member may give it).
        if (::fstat(fd, &made) != 0 || ::fchmod(fd, mode) != 0 ||
            (made.st_gid != directory.st_gid && (mode & S_IWGRP) &&
             ::fchown(fd, static_cast<uid_t>(-1), directory.st_gid) != 0 && !(mode & S_IWOTH))) {
            ::close(fd);
            return -1;
        }
        // Linked by its descriptor; without the right to, through its path in /proc.
        int linked = ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (linked != 0 && errno != EEXIST) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        }
        if (linked == 0) return fd;
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    fd = ::open(name.c_str(), Flags | O_CREAT | O_EXCL, mode);
    struct stat made {};
    if (fd >= 0 && ::fstat(fd, &made) == 0 && (made.st_mode & 07777) != mode)
        (void)::fchmod(fd, mode);
    return fd;
}

// Opens the lock file for writing, made when it is not there. One there that this program did not
// make (isOwnLockFile) is not relied on: it is removed where the directory lets the user, and
// another made; where it cannot be removed, -1 (the caller goes on unguarded).
int openLockFile(const std::string& name, const std::string& file) {
    const std::string where = directoryOfFile(file);
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat directory {};
        if (::stat(where.c_str(), &directory) != 0) return -1;
        const int fd = ::open(name.c_str(), Flags);
        if (fd < 0 && errno == ENOENT) {
            const int made = makeLockFile(name, where, directory);
            if (made >= 0 || errno != EEXIST) return made;
            continue;
        }
        struct stat seen {};
        if (fd >= 0) {
            if (::fstat(fd, &seen) == 0 && isOwnLockFile(seen, directory)) return fd;
            ::close(fd);
        } else if (::lstat(name.c_str(), &seen) != 0 || isOwnLockFile(seen, directory)) {
            return -1;
        }
        if (!removeIfStill(name, seen)) return -1;
    }
    return -1;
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
    struct stat seen {};
    struct stat directory {};
    if (::lstat(path.c_str(), &seen) != 0 || ::stat(directoryOfFile(path).c_str(), &directory) != 0)
        return;
    // One that this program did not make locks nothing: it goes, held or not.
    if (!isOwnLockFile(seen, directory)) {
        (void)removeIfStill(path, seen);
        return;
    }
    const int fd = ::open(path.c_str(), Flags);
    if (fd < 0) return;
    struct stat locked {};
    if (::fstat(fd, &locked) == 0 && sameFile(locked, seen) &&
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
