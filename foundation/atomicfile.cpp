#include "foundation/atomicfile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/objstream.h"

namespace {

constexpr const char* TemporaryEnd = ".new";
// The links a path may pass through before the system answers ELOOP (its MAXSYMLINKS).
constexpr int MostLinksFollowed = 40;
// The longest name of a directory entry that the host's file systems take (NAME_MAX).
constexpr std::size_t LongestName = 255;
// How many bytes of a long name the name of its temporary keeps.
constexpr std::size_t KeptOfLongName = 64;

// Where the name of a host path starts: after its last '/' (only '/' separates on the host).
std::string::size_type nameStart(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// The directory that holds the entry a path names (the path has no '/' at its end).
std::string directoryOf(const std::string& path) {
    const std::string::size_type at = nameStart(path);
    return at == 0 ? "." : (at == 1 ? "/" : path.substr(0, at - 1));
}

// The part of a long name that its temporary's name keeps: its first bytes, not cutting a UTF-8
// character in two, so that a listing shows whose temporary it is.
std::string keptOfLongName(const std::string& name) {
    std::string::size_type cut = std::min(name.size(), KeptOfLongName);
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// What tells apart the temporaries of long names that begin alike: 16 hexadecimal digits of
// the whole name's 64-bit FNV-1a hash.
std::string longNameMark(const std::string& name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The temporary's name for a target: ".<name>.<pid>-<serial>.new", or, where that would be longer
// than a name may be (shortened), ".<kept>.<pid>-<serial>-<mark>.new" with the name's first
// bytes and its mark (keptOfLongName, longNameMark). The three numbers of the second form tell
// the two apart, whatever the file names.
std::string temporaryNameFor(const std::string& target, long serial, bool shortened) {
    const std::string::size_type at = nameStart(target);
    const std::string name = target.substr(at);
    const std::string numbers = std::to_string(::getpid()) + "-" + std::to_string(serial);
    return target.substr(0, at) + "." +
           (shortened ? keptOfLongName(name) + "." + numbers + "-" + longNameMark(name)
                      : name + "." + numbers) +
           TemporaryEnd;
}

// Whether the target's temporaries need the shortened form of their names: their whole form
// would be longer than a name may be, for the largest process ids and serials.
bool needsShortening(const std::string& target) {
    const std::size_t digits = std::numeric_limits<long>::digits10 + 1;
    return target.size() - nameStart(target) + 3 + 2 * digits + std::strlen(TemporaryEnd) >
           LongestName;
}

// Moves p past the digits at it; false when there are none.
bool skipNumber(const char*& p) {
    const char* start = p;
    while (*p >= '0' && *p <= '9') ++p;
    return p != start;
}

// A temporary as its name describes it.
struct TemporaryName {
    std::string base; // the name of the file it replaces, or the kept part of a long one
    std::string mark; // the long name's mark; empty for the whole form
    long pid = 0;     // the process that made it
};

// Whether an entry name has the form of a temporary, either of them (temporaryNameFor).
bool isTemporaryName(const std::string& entry, TemporaryName* temporary) {
    const std::string end = TemporaryEnd;
    if (entry.size() <= 1 + end.size() || entry[0] != '.' ||
        entry.compare(entry.size() - end.size(), end.size(), end) != 0)
        return false;
    const std::string inner = entry.substr(1, entry.size() - 1 - end.size()); // <name>.<numbers>
    const std::string::size_type dot = inner.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const char* p = inner.c_str() + dot + 1;
    const char* digits = p;
    if (!skipNumber(p) || *p++ != '-' || !skipNumber(p)) return false;
    std::string mark;
    if (*p == '-') {
        mark = ++p;
        if (mark.size() != 16 || mark.find_first_not_of("0123456789abcdef") != std::string::npos)
            return false;
    } else if (*p != '\0') {
        return false;
    }
    temporary->base = inner.substr(0, dot);
    temporary->mark = std::move(mark);
    temporary->pid = std::strtol(digits, nullptr, 10);
    return true;
}

// Whether a temporary belongs to the file of that name, in either form of its name.
bool isTemporaryOf(const TemporaryName& temporary, const std::string& name) {
    if (temporary.mark.empty()) return temporary.base == name;
    return temporary.base == keptOfLongName(name) && temporary.mark == longNameMark(name);
}

// Whether the system would follow the link at path (info: its lstat), by its rule for links in
// a sticky directory that anyone may write, like /tmp (fs.protected_symlinks): only the user
// who follows it owning the link, or the directory's owner owning it, lets it lead on. Links
// are followed here rather than by the system, and the rule keeps another user's link planted
// in a shared directory from leading a save onto the saving user's own files.
bool mayFollow(const std::string& path, const struct stat& info) {
    if (info.st_uid == ::geteuid()) return true;
    struct stat directory {};
    if (::stat(directoryOf(path).c_str(), &directory) != 0) return false;
    return (directory.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH) ||
           directory.st_uid == info.st_uid;
}

// Whether a save may put a new file in the place of path: when nothing is there, or a regular
// file that the user may open for writing, as the system decides (permissions, a read-only file
// system): a file the user made read-only is not replaced behind its back. Anything else there
// (a directory, a FIFO, a device) is refused without being opened: a save replaces a whole
// file, and an open of a FIFO that nobody reads would wait for ever. *old gets the file's
// status, *exists whether there was one.
bool mayReplace(const std::string& path, struct stat* old, bool* exists) {
    *exists = false;
    if (::lstat(path.c_str(), old) != 0) return errno == ENOENT;
    if (!S_ISREG(old->st_mode)) {
        errno = S_ISDIR(old->st_mode) ? EISDIR : EINVAL;
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    *exists = ::fstat(fd, old) == 0 && S_ISREG(old->st_mode);
    ::close(fd);
    return *exists;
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
// ended process of the same id, for another program to remove. links, when given, gets the
// directory's symbolic links.
void removeLeftTemporaries(const std::string& directory,
                           const std::function<bool(const TemporaryName&)>& forFile,
                           std::vector<std::string>* links = nullptr) {
    DIR* d = ::opendir(directory.c_str());
    if (!d) return;
    std::vector<std::string> temporaries;
    while (const dirent* entry = ::readdir(d)) {
        const std::string path = directory + "/" + entry->d_name;
        TemporaryName temporary;
        if (isTemporaryName(entry->d_name, &temporary) && temporary.pid != ::getpid() &&
            forFile(temporary))
            temporaries.push_back(path);
        struct stat info {};
        if (links && (entry->d_type == DT_LNK ||
                      (entry->d_type == DT_UNKNOWN && ::lstat(path.c_str(), &info) == 0 &&
                       S_ISLNK(info.st_mode))))
            links->push_back(path);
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
        if (!mayFollow(file, info)) {
            errno = EACCES;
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
    bool hadTarget = false;
    if (!mayReplace(target_, &old, &hadTarget)) return;
    bool shortened = needsShortening(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryNameFor(target_, serials++, shortened);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            // A file system whose names are shorter than most: the short form may still fit.
            if (errno == ENAMETOOLONG && !shortened) {
                shortened = true;
                continue;
            }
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
        if (hadTarget) keepOwnerAndMode(fd, old);
        temporary_ = std::move(name);
        lock_ = fd;
        return;
    }
}

void FileReplacement::keepOwnerAndMode(int fd, const struct stat& old) {
    // As a write into the file would leave them: its owner and group where the user may give
    // them (root may; others may keep a group of their own).
    struct stat made {};
    if (::fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0 && made.st_gid != old.st_gid)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    const bool sameOwner = ::fstat(fd, &made) == 0 && made.st_uid == old.st_uid;
    // While it is written, its owner may read and write it (the stream opens it again by name);
    // it gets the file's own permissions before it is synced, except that its owner may read it:
    // what the program saves, it reads back. A file that changes owner gives its new owner the
    // owner's write as well, who could not save it again otherwise.
    const mode_t mode = (old.st_mode & 07777) | S_IRUSR;
    (void)::fchmod(fd, mode | S_IWUSR);
    mode_ = static_cast<int>(sameOwner ? mode : mode | S_IWUSR);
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
    if (!synced_ && mode_ >= 0) (void)::fchmod(lock_, static_cast<mode_t>(mode_));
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
    const std::string name = file.substr(nameStart(file));
    if (name.empty()) return;
    removeLeftTemporaries(directoryOf(file), [&](const TemporaryName& temporary) {
        return isTemporaryOf(temporary, name);
    });
}

void removeLeftTemporariesIn(const std::string& directory) {
    std::vector<std::string> links;
    removeLeftTemporaries(
        directory.empty() ? std::string(".") : directory, [](const TemporaryName&) { return true; },
        &links);
    // A file named here through a link is saved beside the file the link leads to.
    for (const std::string& link : links) removeLeftTemporaries(link);
}
