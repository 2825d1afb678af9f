#include "foundation/filelock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "foundation/boundedlock.h"
#include "foundation/fileaccess.h"
#include "foundation/saveio.h"
#include "foundation/savenames.h"
#include "foundation/savetesting.h"
#include "foundation/sidename.h"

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

constexpr unsigned Write = 2;

// The mode of a lock file in the directory (status info): only its owner and those whom the
// directory lets write there may write it, and nobody may read it (a read lock on it would be in
// the way of no one, but it would hold its takers up).
mode_t lockFileMode(const struct stat& directory) {
    return S_IWUSR | (directory.st_mode & (S_IWGRP | S_IWOTH));
}

// Whether every user (but root) whom the directory lets write there may write the lock file
// (access): each of them can then take its lock, and none needs to remove it to go on.
bool writableByEveryWriterOf(const FileAccess& lock, const FileAccess& directory) {
    return forEveryKindOfUser({&directory, &lock}, [&](uid_t user, const std::vector<gid_t>& in) {
        return !(allowedTo(directory, user, in) & Write) || (allowedTo(lock, user, in) & Write);
    });
}

// Whether the directory lets another user than its owner write there.
bool othersWrite(const FileAccess& directory) {
    bool named = false;
    for (const auto& entry : directory.users)
        named = named || (entry.second & directory.mask & Write);
    for (const auto& entry : directory.groups)
        named = named || (entry.second & directory.mask & Write);
    return named || (directory.groupBits & directory.mask & Write) || (directory.otherBits & Write);
}

// Whether the lock file (lstat info, access) is one that this program made in the directory
// (access), to be relied on: a regular file of one name that nobody may read or run, that
// everyone whom the directory lets write there may write, of an owner who may have made it
// (root, the directory's owner, or anyone where the directory lets others than its owner write).
// Every program, of any user, judges one alike, so that none removes a lock file that another
// relies on.
// With anyNames, one of more names (or none left) passes too: a lock file being made without
// unnamed files has its temporary's name as well for a moment.
bool isOwnLockFile(const struct stat& lock, const FileAccess& access, const FileAccess& directory,
                   bool anyNames = false) {
    unsigned bits = access.groupBits;
    for (const auto& entry : access.users) bits |= entry.second;
    for (const auto& entry : access.groups) bits |= entry.second;
    bits = (bits & access.mask) | access.ownerBits | access.otherBits;
    return S_ISREG(lock.st_mode) && (anyNames || lock.st_nlink == 1) &&
           (lock.st_mode & 07000) == 0 && (bits & ~Write) == 0 &&
           (lock.st_uid == 0 || lock.st_uid == directory.owner || othersWrite(directory)) &&
           writableByEveryWriterOf(access, directory);
}

// Whether the two statuses are of one file as it was: its number on the device is given to a
// new file once the old one is gone and nobody holds it open, so its kind and change time count
// too.
bool sameUnchanged(const struct stat& a, const struct stat& b) {
    return sameFile(a, b) && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Removes what is at the name while it is still what lstat found there (seen).
bool removeIfStill(const std::string& name, const struct stat& seen) {
    struct stat named {};
    return ::lstat(name.c_str(), &named) == 0 && sameUnchanged(named, seen) &&
           ::unlink(name.c_str()) == 0;
}

bool lockFileStillAt(const std::string& name, const struct stat& locked);

// Gives a lock file being made (open as fd, not yet at its name) what every user whom the
// directory (status info, access) lets write there needs to take its lock: its mode and the
// directory's group. A maker who may not give that group (one let in by the directory's access
// list, a directory's owner outside its group) gives an access list that lets the directory's
// writers write it; a file system without access lists, write for everyone.
bool giveLockFileItsAccess(int fd, const struct stat& directory, const FileAccess& where) {
    const mode_t mode = lockFileMode(directory);
    struct stat made {};
    if (::fstat(fd, &made) != 0 || ::fchmod(fd, mode) != 0) return false;
    if (made.st_gid != directory.st_gid)
        (void)::fchown(fd, static_cast<uid_t>(-1), directory.st_gid);
    FileAccess given;
    if (::fstat(fd, &made) != 0 || !accessOf(fd, made, &given)) return false;
    if (writableByEveryWriterOf(given, where)) return true;
    FileAccess lock;
    lock.owner = made.st_uid;
    lock.group = made.st_gid;
    lock.ownerBits = Write;
    lock.otherBits = where.otherBits & Write;
    lock.mask = Write;
    const auto writes = [&where](unsigned bits) { return (bits & where.mask & Write) != 0; };
    if (where.owner != lock.owner && (where.ownerBits & Write))
        lock.users.emplace_back(where.owner, Write);
    for (const auto& [id, bits] : where.users)
        if (id != lock.owner && id != where.owner && writes(bits))
            lock.users.emplace_back(id, Write);
    // The lock file's own group holds users of any kind: those the directory lets write as others
    // among them.
    lock.groupBits = lock.otherBits;
    if (writes(where.groupBits)) {
        if (where.group == lock.group)
            lock.groupBits = Write;
        else
            lock.groups.emplace_back(where.group, Write);
    }
    for (const auto& [id, bits] : where.groups)
        if (writes(bits) && id != where.group) {
            if (id == lock.group)
                lock.groupBits = Write;
            else
                lock.groups.emplace_back(id, Write);
        }
    const std::string list = accessListBytes(lock);
    return ::fsetxattr(fd, AccessListAttribute, list.data(), list.size(), 0) == 0 ||
           ::fchmod(fd, S_IWUSR | S_IWGRP | S_IWOTH) == 0;
}

// Makes the lock file, open for writing, with what every user whom the directory lets write there
// needs to lock it before it gets its name (an unnamed file linked into place), so that no kill
// leaves one that others may not use and no other program takes it for one it did not make. -1
// with errno EEXIST when one is there already. A file system without unnamed files gets one made
// at a temporary's name beside it and given its name by a second link.
int makeLockFile(const std::string& name, const std::string& where, const struct stat& directory,
                 const FileAccess& access) {
    int fd = -1;
    if (savetesting::noUnnamedFiles)
        errno = EOPNOTSUPP;
    else
        fd = ::open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IWUSR);
    if (fd >= 0) {
        if (!giveLockFileItsAccess(fd, directory, access)) {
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
    static std::atomic<long> serial{0};
    const std::string temporary = temporaryNameFor(name, ++serial, needsShortening(name));
    // Readable by its maker until it is given its access, so that a clean after a kill may remove
    // the temporary; held as a save's temporary is meanwhile, so that no clean removes it before.
    fd = ::open(temporary.c_str(), Flags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0) return -1;
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    const bool given = giveLockFileItsAccess(fd, directory, access);
    const int linked = given ? ::link(temporary.c_str(), name.c_str()) : -1;
    // A temporary gone before its link (a clean that came first) is made again.
    const int error = !given ? EACCES : errno == ENOENT ? EEXIST : errno;
    (void)::unlink(temporary.c_str());
    (void)::flock(fd, LOCK_UN);
    // Locked only with one name, or taken for a second name of another file (removeNotOwn).
    struct stat made {};
    if (linked == 0 && (::fstat(fd, &made) != 0 || made.st_nlink != 1)) {
        // Removed only under its lock, as every remover of a lock file removes it.
        if (writeLockWithin(fd, GuardStart, 1, std::chrono::milliseconds(0)) == WriteLock::Held &&
            lockFileStillAt(name, made))
            ::unlink(name.c_str());
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    if (linked == 0) return fd;
    ::close(fd);
    errno = error;
    return -1;
}

// Removes the lock file at name that this program did not make (seen, by lstat) from the
// directory (access): a regular file that can be opened for writing only once it is locked here
// (or only readers' locks are in the way), so that a program that holds it, whatever it took it
// for, is waited for rather than left holding a lock file that another then makes anew; and every
// remover of a lock file holds it, so that none removes the one made after it. One that the
// program would have made but for its names (a lock file given its name a moment ago) is waited
// for as well. One of more names that another holds is a second name of a file that it holds as
// its own, and goes at once, as does one that cannot be opened for writing: held by none who may
// write the directory. Busy when a holder keeps it for the whole wait.
bool removeNotOwn(const std::string& name, const struct stat& seen, const FileAccess& directory,
                  std::chrono::milliseconds limit, bool* busy) {
    if (!S_ISREG(seen.st_mode)) return removeIfStill(name, seen);
    const int fd = ::open(name.c_str(), Flags);
    if (fd < 0) return errno != ENOENT && removeIfStill(name, seen);
    struct stat opened {};
    FileAccess access;
    bool removed = false;
    if (::fstat(fd, &opened) == 0 && sameUnchanged(opened, seen)) {
        const bool shapedAsOwn =
            accessOf(fd, opened, &access) && isOwnLockFile(opened, access, directory, true);
        // Tried at once first: one of more names held by another is no lock file of theirs.
        WriteLock lock = writeLockWithin(fd, GuardStart, 1, std::chrono::milliseconds(0));
        struct stat now {};
        const bool counted = lock == WriteLock::Busy && ::fstat(fd, &now) == 0;
        const bool secondName = counted && now.st_nlink > 1 && !shapedAsOwn;
        if (counted && !secondName) lock = writeLockWithin(fd, GuardStart, 1, limit);
        if (lock == WriteLock::Busy && !secondName) *busy = true;
        if ((lock == WriteLock::Held || lock == WriteLock::ReadersOnly || secondName) &&
            lockFileStillAt(name, opened))
            removed = ::unlink(name.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

// Opens the lock file for writing, made when it is not there. One there that this program did not
// make (isOwnLockFile) is not relied on: it is removed where the directory lets the user, once
// nobody holds it (waited for until the deadline: *busy after that), and another made; where it
// cannot be removed, -1 (the caller goes on unguarded).
int openLockFile(const std::string& name, const std::string& file, Clock::time_point deadline,
                 bool* busy) {
    const std::string where = directoryOfFile(file);
    // Other programs may make and remove it again and again meanwhile: it is looked for until
    // the wait is over, and is busy then.
    for (int attempt = 0;; ++attempt) {
        if (attempt >= 8 && Clock::now() >= deadline) {
            *busy = true;
            return -1;
        }
        struct stat directory {};
        FileAccess access;
        if (::stat(where.c_str(), &directory) != 0 ||
            !accessAtPath(where, directory, true, &access))
            return -1;
        const int fd = ::open(name.c_str(), Flags);
        if (fd < 0 && errno == ENOENT) {
            const int made = makeLockFile(name, where, directory, access);
            if (made >= 0 || errno != EEXIST) return made;
            continue;
        }
        struct stat seen {};
        FileAccess found;
        if (fd >= 0) {
            const bool opened = ::fstat(fd, &seen) == 0;
            if (opened && accessOf(fd, seen, &found) && isOwnLockFile(seen, found, access))
                return fd;
            ::close(fd);
            // One let go since it was opened: whatever is at the name now is looked at afresh.
            if (!opened || seen.st_nlink == 0) continue;
        } else if (::lstat(name.c_str(), &seen) != 0) {
            // Gone since the open: looked for again. Any other failure (a path the file system
            // refuses) will not pass with time.
            if (errno == ENOENT) continue;
            return -1;
        } else if (accessAtPath(name, seen, false, &found) && isOwnLockFile(seen, found, access)) {
            return -1;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(deadline - Clock::now(), Clock::duration::zero()));
        // One that went or changed meanwhile is looked at again.
        struct stat now {};
        if (!removeNotOwn(name, seen, access, left, busy) &&
            (*busy || (::lstat(name.c_str(), &now) == 0 && sameUnchanged(now, seen))))
            return -1;
    }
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
        if (missing) fd = openLockFile(standIn, file, deadline, &busy_);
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
    const std::string standIn = "." + name + StandInEnd;
    if (standIn.size() <= LongestFileName) return standIn;
    // A name too long for the ending gets the short companion name that backups of it get.
    return "." + sideName(name, "", true) + StandInEnd;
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
    FileAccess access;
    FileAccess found;
    const std::string where = directoryOfFile(path);
    if (::lstat(path.c_str(), &seen) != 0 || ::stat(where.c_str(), &directory) != 0 ||
        !accessAtPath(where, directory, true, &access))
        return;
    // One that this program did not make locks nothing: it goes once nobody holds it.
    bool busy = false;
    if (!accessAtPath(path, seen, false, &found) || !isOwnLockFile(seen, found, access)) {
        (void)removeNotOwn(path, seen, access, std::chrono::milliseconds(0), &busy);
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
