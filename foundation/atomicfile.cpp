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
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/objstream.h"
#include "foundation/sidename.h"

namespace {

constexpr const char* TemporaryEnd = ".new";
// What marks a temporary as this program's: the tag before its check mark.
constexpr const char* ProgramTag = "kv";
// The key of the check mark: names that another program, or a user, gives a file match its mark
// only by a chance of one in 2^64.
constexpr std::uint64_t MarkKey = 0x4b616c766f722e31ull;
// The links a path may pass through before the system answers ELOOP (its MAXSYMLINKS).
constexpr int MostLinksFollowed = 40;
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

// 16 hexadecimal digits of a 64-bit hash of the text keyed with MarkKey: FNV-1a from the key,
// then mixed so that every bit of the text moves every digit.
std::string keyedMark(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull ^ MarkKey;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// The temporary's name for a target: ".<name>.<pid>-<serial>.kv<check>.new", or, where that would
// be longer than a name may be (shortened), ".<kept>.<pid>-<serial>-<name mark>.kv<check>.new",
// with the name's first bytes (keptOfLongName) and a mark of the whole name that tells apart long
// names that begin alike. The check is the keyed mark of all before it (from the name to the
// numbers): a name a user chose does not pass it by chance, and a cleaner can check it from the
// entry's name alone.
std::string temporaryNameFor(const std::string& target, long serial, bool shortened) {
    const std::string::size_type at = nameStart(target);
    const std::string name = target.substr(at);
    const std::string numbers = std::to_string(::getpid()) + "-" + std::to_string(serial);
    const std::string body = shortened
                                 ? keptOfLongName(name) + "." + numbers + "-" + keyedMark(name)
                                 : name + "." + numbers;
    return target.substr(0, at) + "." + body + "." + ProgramTag + keyedMark(body) + TemporaryEnd;
}

// Whether the target's temporaries need the shortened form of their names: their whole form
// would be longer than a name may be, for the largest process ids and serials.
bool needsShortening(const std::string& target) {
    const std::size_t digits = std::numeric_limits<long>::digits10 + 1;
    return target.size() - nameStart(target) + 4 + 2 * digits + std::strlen(ProgramTag) + 16 +
               std::strlen(TemporaryEnd) >
           LongestFileName;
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

bool isHexMark(const std::string& text) {
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Whether an entry name is that of a temporary of this program, either form (temporaryNameFor):
// its check mark must check.
bool isTemporaryName(const std::string& entry, TemporaryName* temporary) {
    const std::string end = TemporaryEnd;
    const std::string tag = std::string(".") + ProgramTag;
    const std::size_t tail = tag.size() + 16 + end.size();
    if (entry.size() <= 1 + tail || entry[0] != '.' ||
        entry.compare(entry.size() - end.size(), end.size(), end) != 0)
        return false;
    const std::string body = entry.substr(1, entry.size() - 1 - tail);
    const std::string check = entry.substr(entry.size() - end.size() - 16, 16);
    if (entry.compare(1 + body.size(), tag.size(), tag) != 0 || !isHexMark(check) ||
        keyedMark(body) != check)
        return false;
    const std::string::size_type dot = body.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const char* p = body.c_str() + dot + 1;
    const char* digits = p;
    if (!skipNumber(p) || *p++ != '-' || !skipNumber(p)) return false;
    std::string mark;
    if (*p == '-') {
        mark = ++p;
        if (!isHexMark(mark)) return false;
    } else if (*p != '\0') {
        return false;
    }
    temporary->base = body.substr(0, dot);
    temporary->mark = std::move(mark);
    temporary->pid = std::strtol(digits, nullptr, 10);
    return true;
}

// Whether a temporary belongs to the file of that name, in either form of its name.
bool isTemporaryOf(const TemporaryName& temporary, const std::string& name) {
    if (temporary.mark.empty()) return temporary.base == name;
    return temporary.base == keptOfLongName(name) && temporary.mark == keyedMark(name);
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

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name (not followed) leads to the file that info describes.
bool leadsTo(const std::string& name, const struct stat& info) {
    struct stat named {};
    return ::lstat(name.c_str(), &named) == 0 && sameFile(named, info);
}

// Whether a user who could have saved in the directory (status given) owns the file: the user
// cleaning, root, or one whom the directory's permissions let write there. A group that may write
// counts for a file of that group (who is in a group, a program cannot ask of another user).
bool ownedByAPossibleSaver(const struct stat& file, const struct stat& directory) {
    return file.st_uid == ::geteuid() || file.st_uid == 0 ||
           (file.st_uid == directory.st_uid && (directory.st_mode & S_IWUSR)) ||
           (file.st_gid == directory.st_gid && (directory.st_mode & S_IWGRP)) ||
           (directory.st_mode & S_IWOTH);
}

// Removes the temporary when it is a regular file of a user who could have saved there that no
// process holds locked, and when the name still names the file that was locked (a save may have
// renamed it into place meanwhile).
void removeWhenLeft(const std::string& temporary, const struct stat& directory) {
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat locked {};
    if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
        ownedByAPossibleSaver(locked, directory) && lockExclusively(fd, false) &&
        leadsTo(temporary, locked))
        ::unlink(temporary.c_str());
    ::close(fd);
}

// Removes the left temporaries in the directory of the files the filter accepts (by name). This
// process's own are always kept: they belong to saves under way in its other threads (where locks
// are per process, as on a network file system, its own lock would not keep them), or else to an
// ended process of the same id, for another program to remove. links, when given, gets the
// directory's symbolic links that followLink accepts (by name).
void removeLeftTemporaries(const std::string& directory,
                           const std::function<bool(const TemporaryName&)>& forFile,
                           const std::function<bool(const std::string&)>& followLink = {},
                           std::vector<std::string>* links = nullptr) {
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) return;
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
        if (links && followLink && followLink(entry->d_name) &&
            (entry->d_type == DT_LNK ||
             (entry->d_type == DT_UNKNOWN && ::lstat(path.c_str(), &info) == 0 &&
              S_ISLNK(info.st_mode))))
            links->push_back(path);
    }
    ::closedir(d);
    for (const std::string& temporary : temporaries) removeWhenLeft(temporary, status);
}

// Reads the file open as fd, of size bytes, from its start; false when it cannot.
bool readWhole(int fd, off_t size, std::string* bytes) {
    bytes->resize(static_cast<std::size_t>(size));
    for (off_t done = 0; done < size;) {
        const ssize_t n =
            ::pread(fd, bytes->data() + done, static_cast<std::size_t>(size - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Writes the bytes into the file open as fd from its start; false when it cannot.
bool writeWhole(int fd, const char* bytes, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Copies the whole file open as from over the start of the file open as to, blocks at a time.
bool copyWhole(int from, int to, off_t size) {
    std::vector<char> block(1 << 16);
    for (off_t done = 0; done < size;) {
        const ssize_t n = ::pread(from, block.data(), block.size(), done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t put = 0; put < n;) {
            const ssize_t m =
                ::pwrite(to, block.data() + put, static_cast<std::size_t>(n - put), done + put);
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) return false;
            put += m;
        }
        done += n;
    }
    return true;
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
        // The bytes of a file that exists are kept from other users while they are written: only
        // its maker may open it. A new file gets what any new file gets (0666 less the umask).
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              hadTarget ? 0600 : 0666);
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
        if (::fstat(fd, &made) != 0 || (locked && made.st_nlink == 0)) {
            ::close(fd);
            continue;
        }
        made_ = {made.st_dev, made.st_ino};
        if (hadTarget) {
            old_ = {old.st_dev, old.st_ino};
            mode_ = static_cast<int>(old.st_mode & 07777);
            // A file of no name any more was replaced by another program's save just now: it
            // is replaced again, as the file of one name it was.
            writeInto_ = old.st_nlink > 1 || !takeOwnerAndGroup(fd, old);
        }
        temporary_ = std::move(name);
        lock_ = fd;
        return;
    }
}

bool FileReplacement::takeOwnerAndGroup(int fd, const struct stat& old) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0 && ::fstat(fd, &made) == 0 &&
           made.st_uid == old.st_uid && made.st_gid == old.st_gid;
}

bool FileReplacement::isOurs(const std::string& name) const {
    struct stat named {};
    return ::lstat(name.c_str(), &named) == 0 && named.st_dev == made_.device &&
           named.st_ino == made_.inode;
}

FileReplacement::~FileReplacement() {
    if (!ready()) return;
    // What another user put at the temporary's name meanwhile is not removed for it.
    if (!renamed_ && isOurs(temporary_)) ::unlink(temporary_.c_str());
    // Closing drops the lock: only after the rename or the removal.
    ::close(lock_);
}

bool FileReplacement::write(const std::function<bool(ObjFStream&)>& writer) {
    if (!ready() || committed_) return false;
    // Through the descriptor made with the file: a name in a directory that another user may
    // write may lead elsewhere by now.
    if (::ftruncate(lock_, 0) != 0) return false;
    ObjFStream stream;
    if (!stream.open(lock_, std::ios::in | std::ios::out)) return false;
    const bool written = writer(stream) && stream.ok();
    stream.stream().flush();
    // A failed flush on close (a full disk) shows as a failed stream.
    return stream.close() && written && !stream.stream().fail();
}

bool FileReplacement::syncToDisk() {
    if (!ready()) return false;
    // A replacement gets the file's own permissions, exactly: it has the file's owner and group.
    // Set after the change of owner, which would drop the set-user and set-group bits.
    if (!synced_ && !writeInto_ && mode_ >= 0 && ::fchmod(lock_, static_cast<mode_t>(mode_)) != 0)
        return false;
    synced_ = synced_ || ::fsync(lock_) == 0;
    return synced_;
}

bool FileReplacement::commit() {
    if (!ready() || committed_ || !syncToDisk()) return false;
    committed_ = writeInto_ ? writeIntoFile() : renameIntoPlace();
    return committed_;
}

bool FileReplacement::renameIntoPlace() {
    // Another user who may write the directory may have put something else at the temporary's
    // name: that is never renamed into the file's place.
    if (!isOurs(temporary_)) {
        errno = EEXIST;
        return false;
    }
    const char* from = temporary_.c_str();
    const char* to = target_.c_str();
    // Exchanged with the file it replaces, the names can be changed back when what landed was put
    // at the temporary's name between the check and the exchange: anything but a regular file (a
    // link that would lead later saves elsewhere). A regular file that is not ours may be another
    // program's save of the same file, made just after ours: the later save wins, as it should.
    if (old_.inode != 0 && ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
        struct stat landed {};
        if (::lstat(to, &landed) == 0 && !S_ISREG(landed.st_mode)) {
            if (::renameat2(AT_FDCWD, to, AT_FDCWD, from, RENAME_EXCHANGE) != 0) renamed_ = true;
            errno = EEXIST;
            return false;
        }
        renamed_ = true;
        // The old file is at the temporary's name now.
        ::unlink(from);
        return true;
    }
    // No file to exchange with (none was there, or it went meanwhile), or a file system that does
    // not exchange names: a plain rename.
    if (::rename(from, to) != 0) return false;
    renamed_ = true;
    return true;
}

bool FileReplacement::writeIntoFile() {
    // A regular file, not a link or a FIFO put at its name since: a write into it as any program
    // would write, so the system keeps its owner, group and names, and drops its set-user and
    // set-group bits for a writer who is not its owner. Another program's save may have replaced
    // the file examined meanwhile; the save then goes into the file that is there now, as a
    // write by name would.
    bool readable = true;
    int fd = ::open(target_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        readable = false;
        fd = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) return false;
    struct stat file {};
    struct stat ours {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || ::fstat(lock_, &ours) != 0) {
        ::close(fd);
        errno = EEXIST;
        return false;
    }
    // The room first: a full disk then fails the save before a byte of the file changed. A file
    // system that cannot reserve it is written all the same.
    if (ours.st_size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, ours.st_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        ::close(fd);
        return false;
    }
    // The old bytes, to put back when the copy fails midway. A user who may write the file but
    // not read it cannot keep them: a copy failing then leaves the file as far as it got, and the
    // save answers that it failed.
    std::string old;
    const bool kept = readable && readWhole(fd, file.st_size, &old);
    bool written = copyWhole(lock_, fd, ours.st_size) && ::ftruncate(fd, ours.st_size) == 0 &&
                   ::fsync(fd) == 0;
    if (!written) {
        const int error = errno;
        if (kept && writeWhole(fd, old.data(), old.size()) &&
            ::ftruncate(fd, static_cast<off_t>(old.size())) == 0)
            (void)::fsync(fd);
        errno = error;
    }
    ::close(fd);
    // The temporary has served: its bytes are in the file.
    if (written && isOurs(temporary_)) ::unlink(temporary_.c_str());
    return written;
}

bool writeFileAtomically(const char* file, const std::function<bool(ObjFStream&)>& writer) {
    if (!file || !*file) return false;
    removeLeftTemporaries(file);
    bool written = false;
    int why = 0;
    {
        errno = 0;
        FileReplacement replacement(file);
        written = replacement.write(writer) && replacement.commit();
        why = errno;
    }
    // Removing the temporary of a failed save does not change the reason it failed.
    errno = why;
    return written;
}

void removeLeftTemporaries(const std::string& target) {
    const std::string file = fileBehindLinks(target);
    const std::string name = file.substr(nameStart(file));
    if (name.empty()) return;
    removeLeftTemporaries(directoryOf(file), [&](const TemporaryName& temporary) {
        return isTemporaryOf(temporary, name);
    });
}

void removeLeftTemporariesIn(const std::string& directory,
                             const std::function<bool(const std::string&)>& followLink) {
    std::vector<std::string> links;
    removeLeftTemporaries(
        directory.empty() ? std::string(".") : directory, [](const TemporaryName&) { return true; },
        followLink, &links);
    // A program file named here through a link is saved beside the file the link leads to.
    for (const std::string& link : links) removeLeftTemporaries(link);
}
