#include "foundation/atomicfile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/objstream.h"

namespace {

constexpr const char* TemporaryEnd = ".new";
// The links a path may pass through before the system answers ELOOP (its MAXSYMLINKS).
constexpr int MostLinksFollowed = 40;

// Where the name of a host path starts: after its last '/' (only '/' separates on the host).
std::string::size_type nameStart(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string temporaryNameFor(const std::string& target, long serial) {
    const std::string::size_type at = nameStart(target);
    return target.substr(0, at) + "." + target.substr(at) + "." + std::to_string(::getpid()) + "-" +
           std::to_string(serial) + TemporaryEnd;
}

// Moves p past the digits at it; false when there are none.
bool skipNumber(const char*& p) {
    const char* start = p;
    while (*p >= '0' && *p <= '9') ++p;
    return p != start;
}

// Whether an entry name has the form of a temporary (".<name>.<pid>-<serial>.new"); *base gets
// the name of the file it replaces, *pid the process that made it.
bool isTemporaryName(const std::string& entry, std::string* base, long* pid) {
    const std::string end = TemporaryEnd;
    if (entry.size() <= 1 + end.size() || entry[0] != '.' ||
        entry.compare(entry.size() - end.size(), end.size(), end) != 0)
        return false;
    const std::string inner = entry.substr(1, entry.size() - 1 - end.size()); // <name>.<pid>-<n>
    const std::string::size_type dot = inner.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const char* p = inner.c_str() + dot + 1;
    const char* digits = p;
    if (!skipNumber(p) || *p++ != '-' || !skipNumber(p) || *p != '\0') return false;
    *base = inner.substr(0, dot);
    *pid = std::strtol(digits, nullptr, 10);
    return true;
}

bool lockExclusively(int fd, bool wait) {
    int result = 0;
    while ((result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// Removes the temporary when no process holds it locked, and when the name still names the file
// that was locked (a save may have renamed it into place meanwhile).
void removeWhenLeft(const std::string& temporary) {
    const int fd = ::open(temporary.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && lockExclusively(fd, false) &&
        ::lstat(temporary.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
        named.st_ino == locked.st_ino)
        ::unlink(temporary.c_str());
    ::close(fd);
}

// Removes the left temporaries in the directory of the files the filter accepts (by name). This
// process's own are always kept: they belong to saves under way in its other threads (where locks
// are per process, as on a network file system, its own lock would not keep them), or else to an
// ended process of the same id, for another program to remove.
void removeLeftTemporaries(const std::string& directory,
                           const std::function<bool(const std::string&)>& forFile) {
    DIR* d = ::opendir(directory.c_str());
    if (!d) return;
    std::vector<std::string> temporaries;
    while (const dirent* entry = ::readdir(d)) {
        std::string base;
        long pid = 0;
        if (isTemporaryName(entry->d_name, &base, &pid) && pid != ::getpid() && forFile(base))
            temporaries.push_back(directory + "/" + entry->d_name);
    }
    ::closedir(d);
    for (const std::string& temporary : temporaries) removeWhenLeft(temporary);
}

} // namespace

std::string fileBehindLinks(const std::string& path) {
    std::string file = path;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        // Nothing there (or nothing that can be looked at): the file is made, or the write
        // fails, at this name.
        if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return file;
        if (followed == MostLinksFollowed) {
            errno = ELOOP;
            return {};
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(file.c_str(), target, sizeof target);
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) == sizeof target) {
            errno = ENAMETOOLONG;
            return {};
        }
        // Joined to the link's directory as written, not tidied: ".." after a directory that is
        // itself a link leads where the system would go.
        const std::string held(target, static_cast<std::size_t>(length));
        file = !held.empty() && held.front() == '/' ? held : file.substr(0, nameStart(file)) + held;
    }
}

FileReplacement::FileReplacement(std::string target) : target_(std::move(target)) {
    if (target_.empty() || target_.back() == '/') return;
    target_ = fileBehindLinks(target_);
    if (target_.empty() || target_.back() == '/') return;
    static std::atomic<long> serials{0};
    struct stat old {};
    const bool hadTarget = ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryNameFor(target_, serials++);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return;
        }
        // A cleaner may have found the new file unlocked and removed it before the lock was
        // taken: then another name. A file system without locks saves unguarded.
        struct stat made {};
        const bool locked = lockExclusively(fd, true);
        if (locked && (::fstat(fd, &made) != 0 || made.st_nlink == 0)) {
            ::close(fd);
            continue;
        }
        if (hadTarget) (void)::fchmod(fd, (old.st_mode & 07777) | S_IRUSR | S_IWUSR);
        temporary_ = std::move(name);
        lock_ = fd;
        return;
    }
}

FileReplacement::~FileReplacement() {
    if (!ready()) return;
    if (!committed_) std::remove(temporary_.c_str());
    // Closing drops the lock: only after the rename or the removal.
    ::close(lock_);
}

bool FileReplacement::write(const std::function<bool(ObjFStream&)>& writer) {
    if (!ready()) return false;
    ObjFStream stream(temporary_.c_str(), std::ios::in | std::ios::out | std::ios::trunc);
    if (!stream.isOpen()) return false;
    const bool written = writer(stream) && stream.ok();
    stream.stream().flush();
    // A failed flush on close (a full disk) shows as a failed stream.
    return stream.close() && written && !stream.stream().fail();
}

bool FileReplacement::syncToDisk() {
    if (!ready()) return false;
    synced_ = synced_ || ::fsync(lock_) == 0;
    return synced_;
}

bool FileReplacement::commit() {
    if (!ready() || committed_ || !syncToDisk()) return false;
    committed_ = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    return committed_;
}

bool writeFileAtomically(const char* file, const std::function<bool(ObjFStream&)>& writer) {
    if (!file || !*file) return false;
    removeLeftTemporaries(file);
    FileReplacement replacement(file);
    return replacement.write(writer) && replacement.commit();
}

void removeLeftTemporaries(const std::string& target) {
    const std::string file = fileBehindLinks(target);
    const std::string::size_type at = nameStart(file);
    const std::string name = file.substr(at);
    if (name.empty()) return;
    const std::string directory = at == 0 ? "." : (at == 1 ? "/" : file.substr(0, at - 1));
    removeLeftTemporaries(directory, [&](const std::string& base) { return base == name; });
}

void removeLeftTemporariesIn(const std::string& directory) {
    removeLeftTemporaries(directory.empty() ? std::string(".") : directory,
                          [](const std::string&) { return true; });
}
