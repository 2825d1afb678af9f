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
#include <new>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/boundedlock.h"
#include "foundation/contentdigest.h"
#include "foundation/descriptorclosing.h"
#include "foundation/fileaccess.h"
#include "foundation/filelock.h"
#include "foundation/keptcopy.h"
#include "foundation/locktable.h"
#include "foundation/objstream.h"
#include "foundation/saveio.h"
#include "foundation/savenames.h"
#include "foundation/savetesting.h"
#include "foundation/saveturns.h"
#include "foundation/unfinishedsave.h"

namespace {

// The links a path may pass through before the system answers ELOOP (its MAXSYMLINKS).
constexpr int MostLinksFollowed = 40;

// Why a save whose new version is in place failed: its directory could not be forced to the disk.
constexpr const char* UnsyncedRenameText =
    "The disk did not confirm that the new version replaced the old one: after a power failure "
    "the file may hold the old version.";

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

// Whether path names a symbolic link that may not be followed (mayFollow): another user's planted
// in a sticky directory that anyone may write. A copy kept at its name replaces the link itself.
bool unfollowedLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && !mayFollow(path, info);
}

// Whether a save may put a new file in the place of path: when nothing is there, or a regular
// file that the user may open for writing, as the system decides (permissions, a read-only file
// system): a file the user made read-only is not replaced behind its back. Anything else there
// (a directory, a FIFO, a device) is refused without being opened: a save replaces a whole
// file, and an open of a FIFO that nobody reads would wait for ever. *old gets the file's
// status, *exists whether there was one.
// A kept copy (keptCopy) is replaced by a rename alone, which the directory's permissions allow:
// the copy need not be one that the user may open, and a link at its name that may not be
// followed is replaced as it is.
bool mayReplace(const std::string& path, struct stat* old, bool* exists, bool keptCopy) {
    *exists = false;
    if (::lstat(path.c_str(), old) != 0) return errno == ENOENT;
    if (keptCopy && (S_ISREG(old->st_mode) || S_ISLNK(old->st_mode))) {
        *exists = true;
        return true;
    }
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

// Takes the lock of a temporary or an unfinished copy without waiting: one that another process
// holds belongs to a save still running.
bool lockExclusively(int fd) {
    int result = 0;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// Whether the name (not followed) leads to the file that info describes.
bool leadsTo(const std::string& name, const struct stat& info) {
    struct stat named {};
    return ::lstat(name.c_str(), &named) == 0 && sameFile(named, info);
}

// The access list of the file at path (its raw extended attribute); empty when it has none or
// the file system keeps none.
std::string accessListOf(const std::string& path) {
    for (;;) {
        const ssize_t size = ::lgetxattr(path.c_str(), AccessListAttribute, nullptr, 0);
        if (size <= 0) return {};
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got =
            ::lgetxattr(path.c_str(), AccessListAttribute, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            return list;
        }
        // Grown meanwhile: asked again.
        if (errno != ERANGE) return {};
    }
}

// The permissions of a new file: 0666 less the umask, read without changing it (a change would
// reach every thread). Where it cannot be read, the file stays its maker's alone.
mode_t newFileMode() {
    mode_t mask = 077;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                char* end = nullptr;
                const unsigned long read = std::strtoul(line + 6, &end, 8);
                if (end != line + 6 && read <= 0777) mask = static_cast<mode_t>(read);
                break;
            }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

// The path made absolute from the current directory (a marker names the copy for readers in any
// directory).
std::string absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here)) return {};
    return std::string(here) + "/" + path;
}

// Removes the temporary when it is a regular file of a user who could have saved there that no
// process holds locked, and when the name still names the file that was locked (a save may have
// renamed it into place meanwhile). Another user's, which was private while it was written, is
// looked up in the system's lock table instead (maker: the process that made it).
void removeWhenLeft(const std::string& temporary, const struct stat& directory, pid_t maker) {
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat seen {};
    if (fd < 0 && errno == EACCES && ::lstat(temporary.c_str(), &seen) == 0)
        (void)removeUnopenedTemporary(temporary, seen, directory, maker);
    if (fd < 0) return;
    struct stat locked {};
    if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
        ownedByAPossibleSaver(locked, directory) && lockExclusively(fd) &&
        leadsTo(temporary, locked))
        ::unlink(temporary.c_str());
    ::close(fd);
}

// Whether the file at path (not followed) is there, regular, and starts with no marker.
bool isWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && !startsWithMarker(fd);
    ::close(fd);
    return whole;
}

// Whether the owner of the copy (status info, at copyPath) may write the file at path (not
// followed), as far as can be told: only a save of a user who may write a file makes a copy of
// it. Anyone may put a file at a copy's name in a directory that everyone may write, and a
// set-group-id directory gives it its group whoever made it.
bool copyOfAPossibleSaver(const struct stat& copy, const std::string& copyPath,
                          const std::string& path) {
    struct stat info {};
    struct stat directory {};
    FileAccess access;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::stat(directoryOf(copyPath).c_str(), &directory) == 0 &&
           accessAtPath(path, info, false, &access) &&
           writeRightOf(access, copy.st_uid, groupChosenFor(copy, directory)) == WriteRight::Yes;
}

// An unfinished copy beside the file it belongs to (file, beside it), that no save holds locked
// any more, of a user who may write the file: the file's save is finished (finishUnfinishedSave,
// which alone decides whether a copy may be used), and the copy is removed once the file is
// whole. While the file carries a marker (this copy's or a later save's), or is missing, the copy
// stays: it may be the only whole copy of a version. Another user's file at a copy's name is not
// even locked for a moment.
void settleUnfinishedCopy(const std::string& copy, const std::string& file) {
    const int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat locked {};
    if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
        copyOfAPossibleSaver(locked, copy, file) && lockExclusively(fd) && leadsTo(copy, locked)) {
        const int error = errno;
        (void)finishUnfinishedSave(file);
        errno = error;
        if (isWholeFile(file) && leadsTo(copy, locked) && ::unlink(copy.c_str()) == 0)
            syncDirectory(directoryOf(copy));
    }
    ::close(fd);
}

// Removes the left temporaries in the directory of the files the filter accepts, and the lock
// files that locks killed before they let go left for them (filelock.h), and settles their
// unfinished copies. This process's own are always kept: they belong to saves under way in
// its other threads (where locks are per process, as on a network file system, its own lock
// would not keep them), or else to an ended process of the same id, for another program to
// remove. links, when given, gets the directory's symbolic links that followLink accepts (by
// name).
void removeLeftTemporaries(const std::string& directory,
                           const std::function<bool(const SaveFileName&)>& forFile,
                           const std::function<bool(const std::string&)>& followLink = {},
                           std::vector<std::string>* links = nullptr) {
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) return;
    DIR* d = ::opendir(directory.c_str());
    if (!d) return;
    std::vector<std::pair<std::string, pid_t>> temporaries;
    std::vector<std::pair<std::string, SaveFileName>> copies;
    std::vector<std::string> entries;
    std::vector<std::string> standIns;
    while (const dirent* entry = ::readdir(d)) {
        const std::string path = directory + "/" + entry->d_name;
        SaveFileName described;
        if (FileLock::isStandInName(entry->d_name, &described.base) && forFile(described))
            standIns.push_back(path);
        if (isSaveFileName(entry->d_name, &described) && described.pid != ::getpid() &&
            forFile(described)) {
            if (described.unfinished)
                copies.emplace_back(path, described);
            else
                temporaries.emplace_back(path, static_cast<pid_t>(described.pid));
        }
        struct stat info {};
        if (links && followLink && followLink(entry->d_name) &&
            (entry->d_type == DT_LNK ||
             (entry->d_type == DT_UNKNOWN && ::lstat(path.c_str(), &info) == 0 &&
              S_ISLNK(info.st_mode))))
            links->push_back(path);
    }
    // The names of a long name's copies are found among all the entries.
    if (!copies.empty()) {
        entries.clear();
        ::rewinddir(d);
        while (const dirent* entry = ::readdir(d)) entries.emplace_back(entry->d_name);
    }
    ::closedir(d);
    for (const auto& [temporary, maker] : temporaries) removeWhenLeft(temporary, status, maker);
    for (const std::string& standIn : standIns) FileLock::removeWhenLeft(standIn);
    for (const auto& [copy, described] : copies) {
        if (described.mark.empty()) {
            settleUnfinishedCopy(copy, directory + "/" + described.base);
            continue;
        }
        for (const std::string& name : entries)
            if (isSaveFileOf(described, name)) {
                settleUnfinishedCopy(copy, directory + "/" + name);
                break;
            }
    }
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

FileReplacement::FileReplacement(std::string target)
    : FileReplacement(std::move(target), std::string()) {}

FileReplacement::FileReplacement(std::string target, std::string keptCopyOf)
    : target_(std::move(target)), keptCopyOf_(std::move(keptCopyOf)) {
    if (target_.empty() || target_.back() == '/') return;
    const bool keptCopy = !keptCopyOf_.empty();
    // A kept copy takes the place of a link at its name that may not be followed, as it takes that
    // of another user's file there: what the link leads to is none of the copy's.
    if (!keptCopy || !unfollowedLink(target_)) target_ = fileBehindLinks(target_);
    if (target_.empty() || target_.back() == '/') return;
    static std::atomic<long> serials{0};
    struct stat old {};
    bool hadTarget = false;
    if (!mayReplace(target_, &old, &hadTarget, keptCopy)) return;
    // A kept copy is replaced whole, never written into, so it is never left unfinished by this
    // program; what an old one holds goes.
    if (hadTarget && !keptCopy) {
        // A file that a save cut short left unfinished is finished first, or the save fails:
        // the mixed bytes under its marker are never what a save starts from.
        const UnfinishedSave left = finishUnfinishedSave(target_);
        if (!left.whole) {
            refusal_ = unfinishedSaveRefusal(left);
            if (errno != EWOULDBLOCK && errno != ENOMEM) errno = EIO;
            return;
        }
        if (!mayReplace(target_, &old, &hadTarget, false)) return;
    }
    if (hadTarget) accessList_ = accessListOf(target_);
    bool shortened = needsShortening(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryNameFor(target_, serials++, shortened);
        // Only its maker may open the temporary while it is written, new file or not: nobody
        // else may read bytes that are not whole, or hold its lock.
        const int fd =
            ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
        // taken, or another process of the user opened and locked it: then another name, never
        // a wait. A file system without locks saves unguarded.
        struct stat made {};
        const bool locked = lockExclusively(fd);
        // Its write lock says, to whoever finds it as an unfinished copy, that its save still
        // runs: taken while nobody else can open it, it cannot be kept from it by a reader.
        if (locked) (void)holdWriteLock(fd);
        if (!locked && errno == EWOULDBLOCK) {
            if (::fstat(fd, &made) == 0 && leadsTo(name, made)) ::unlink(name.c_str());
            ::close(fd);
            continue;
        }
        if (::fstat(fd, &made) != 0 || (locked && made.st_nlink == 0)) {
            ::close(fd);
            continue;
        }
        made_ = {made.st_dev, made.st_ino};
        if (hadTarget) {
            old_ = {old.st_dev, old.st_ino};
            mode_ = static_cast<int>(old.st_mode & 07777);
            owner_ = old.st_uid;
            group_ = old.st_gid;
            // A file of no name any more was replaced by another program's save just now: it
            // is replaced again, as the file of one name it was.
            writeInto_ = !keptCopy && (old.st_nlink > 1 || !takeOwnerAndGroup(fd, old));
        }
        temporary_ = std::move(name);
        lock_ = fd;
        // The calls that failed on the way (the look for a file not there yet) were answered.
        errno = 0;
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

bool FileReplacement::givePermissions() {
    if (!keptCopyOf_.empty()) {
        giveKeptCopyPermissions();
        return true;
    }
    if (mode_ < 0) return ::fchmod(lock_, newFileMode()) == 0;
    // A replacement gets the file's own permissions, exactly: it has the file's owner and group.
    // Set after the change of owner, which would drop the set-user and set-group bits. Then the
    // file's access list, which sets the group's bits to its mask; a temporary that cannot take
    // it gives way to a write into the file, which keeps it.
    if (!writeInto_) {
        if (::fchmod(lock_, static_cast<mode_t>(mode_)) != 0) return false;
        if (accessList_.empty() ||
            ::fsetxattr(lock_, AccessListAttribute, accessList_.data(), accessList_.size(), 0) == 0)
            return true;
        writeInto_ = true;
    }
    // The unfinished copy that a write into the file makes of the temporary may be read by those
    // who may read the file, so that they can finish a save cut short (unfinishedcopy.h), and by
    // nobody whom the file shuts out.
    giveCopyAccess(lock_, owner_, group_, static_cast<mode_t>(mode_), accessList_);
    return true;
}

void FileReplacement::giveKeptCopyPermissions() {
    // The file it keeps (behind its links), as it is now; a file gone leaves the copy private.
    const std::string file = fileBehindLinks(keptCopyOf_);
    struct stat kept {};
    if (file.empty() || ::stat(file.c_str(), &kept) != 0 || !S_ISREG(kept.st_mode)) return;
    giveCopyAccess(lock_, kept.st_uid, kept.st_gid, kept.st_mode, accessListOf(file));
}

bool FileReplacement::syncToDisk() {
    if (!ready()) return false;
    if (!synced_ && !givePermissions()) return false;
    if (!synced_ && writeInto_) {
        // A write into the file names the new version by its digest in its marker: taken while
        // the copy goes to the disk, which leaves the processor idle meanwhile.
        struct stat copy {};
        if (::fstat(lock_, &copy) != 0) return false;
        // The cryptographic library is set up here, not first on the digest's thread: a setup
        // that fails for want of memory fails the save (ENOMEM), the file untouched.
        if (!contentDigestsReady()) return false;
        // Nothing it throws leaves the thread, which would end the program: memory it cannot
        // have (its buffer) leaves the digest empty, to be taken again below.
        const auto digest = [this, size = copy.st_size]() noexcept {
            try {
                copyDigest_ = contentDigestOf(lock_, size);
            } catch (...) {
                copyDigest_.clear();
            }
        };
        std::thread digester;
        try {
            digester = std::thread(digest);
        } catch (const std::exception&) {
            // std::system_error, or std::bad_alloc for the thread's state.
            digest(); // no thread to be had: the digest first, then the sync
        }
        synced_ = ::fsync(lock_) == 0;
        if (digester.joinable()) digester.join();
        if (synced_ && copyDigest_.empty()) {
            // Taken again on this thread; failing here too, the save fails before the file is
            // touched, the temporary removed.
            errno = EIO;
            try {
                copyDigest_ = contentDigestOf(lock_, copy.st_size);
            } catch (const std::bad_alloc&) {
                errno = ENOMEM;
            }
            synced_ = !copyDigest_.empty();
        }
        return synced_;
    }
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
    // Had before the rename: memory that runs out after it would fail a save that landed.
    const std::string directory = directoryOf(target_);
    // The name may be filled or emptied by other programs meanwhile: the way in is chosen again
    // for what is there, a few times.
    // No lock: the exchange is atomic, and of two saves the later one wins, whole. A save
    // writing into the file meanwhile writes into a file of no name then.
    // A kept copy replaces a link at its name as it is (mayReplace).
    for (int attempt = 0; attempt < 4; ++attempt) {
        struct stat there {};
        const bool exists = ::lstat(target_.c_str(), &there) == 0;
        if (!exists && errno != ENOENT) return false;
        if (exists && !S_ISREG(there.st_mode) && (keptCopyOf_.empty() || !S_ISLNK(there.st_mode))) {
            errno = EEXIST;
            return false;
        }
        bool settled = true;
        const bool placed = exists ? exchangeWith(&settled) : placeNew(&settled);
        if (!settled) continue;
        // A power cut after the answer keeps the new name. Until the directory is on the disk it
        // may bring the old file back (or none): a sync that fails fails the save, though the new
        // version is in place, and says so. The directory's name was worked out before the rename,
        // so that no memory is needed once the new version is in place.
        if (placed && !syncDirectory(directory)) {
            refusal_ = UnsyncedRenameText;
            errno = EIO;
            return false;
        }
        return placed;
    }
    errno = EBUSY;
    return false;
}

bool FileReplacement::placeNew(bool* settled) {
    const char* from = temporary_.c_str();
    const char* to = target_.c_str();
    savetesting::reach(savetesting::Point::BeforeRename);
    // Never over a file another program put there meanwhile: that is exchanged with instead.
    int moved = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
        // A file system that does not take the flag: a link made only where no name is.
        moved = ::link(from, to);
        if (moved == 0) {
            renamed_ = true;
            if (isOurs(temporary_)) ::unlink(from);
        }
    }
    if (moved != 0) {
        *settled = errno != EEXIST;
        return false;
    }
    renamed_ = true;
    // What landed is the file this save made, or what another user put at the temporary's name
    // between the check and the rename: that is taken out of the file's name again.
    if (!isOurs(target_)) {
        if (::renameat2(AT_FDCWD, to, AT_FDCWD, from, RENAME_NOREPLACE) != 0) ::unlink(to);
        errno = EEXIST;
        return false;
    }
    return true;
}

bool FileReplacement::exchangeWith(bool* settled) {
    const char* from = temporary_.c_str();
    const char* to = target_.c_str();
    savetesting::reach(savetesting::Point::BeforeRename);
    // Exchanged with the file it replaces, the names can be changed back when what landed was put
    // at the temporary's name between the check and the exchange: anything but a regular file (a
    // link that would lead later saves elsewhere). A regular file that is not ours may be another
    // program's save of the same file, made just after ours: the later save wins, as it should.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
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
    // The file went meanwhile: placed as a new one.
    if (errno == ENOENT) {
        *settled = false;
        return false;
    }
    // A file system that does not exchange names: a plain rename.
    if (errno != EINVAL || ::rename(from, to) != 0) return false;
    renamed_ = true;
    return true;
}

bool FileReplacement::writeIntoFile() {
    // A regular file, not a link or a FIFO put at its name since: a write into it as any program
    // would write, so the system keeps its owner, group and names, and drops its set-user and
    // set-group bits for a writer who is not its owner.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(target_.c_str(), O_RDWR | flags);
    if (fd < 0 && errno == EACCES) fd = ::open(target_.c_str(), O_WRONLY | flags);
    if (fd < 0) return false;
    // Closed however the write ends (memory that runs out throws): it holds the file's save lock.
    const DescriptorClosing closing{fd};
    const auto failed = [](int error) {
        errno = error;
        return false;
    };
    struct stat file {};
    struct stat ours {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || ::fstat(lock_, &ours) != 0)
        return failed(EEXIST);
    savetesting::reach(savetesting::Point::FileOpened);
    // Saves into one file go one at a time. One that waited may find the file replaced by another
    // program's save meanwhile: its bytes would go into a file of no name, so it fails.
    bool held = false;
    if (!lockForSave(fd, nullptr, &held)) return failed(errno);
    if (!leadsTo(target_, file)) return failed(ESTALE);
    // The whole temporary becomes the unfinished copy, which keeps the new version until it is
    // whole in the file, for whoever opens the file should this save be cut short.
    const std::string copy = unfinishedNameFor(temporary_);
    std::string named = absolutePath(copy);
    if (named.empty() || named.size() >= PATH_MAX) return failed(ENAMETOOLONG);
    const std::string copyDirectory = directoryOf(copy);
    bool marked = false;
    bool written = false;
    // Shown on the file until the write is over, unless the save lock shows this save.
    TurnSign sign(!held);
    // Memory that runs out from the copy's rename on fails the save as any error does: the copy
    // kept when the marker went in, removed otherwise.
    try {
        if (!takeTurn(fd, file, copy, sign)) return failed(errno);
        // The room next, once the turn is this save's (a reservation stamps the file's write time,
        // which a save that finds the file busy must leave as it was): a full disk then fails the
        // save before a byte of the file changed. A file system that cannot reserve it is written
        // all the same. Refused, the save steps back as one that failed before its marker.
        const bool room = ours.st_size == 0 ||
                          ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, ours.st_size) == 0 ||
                          errno == EOPNOTSUPP || errno == ENOSYS;
        // The copy's name is forced to the disk before the marker that names it: after a power cut
        // a marker without its copy would leave the file damaged, the new version lost. A sync that
        // fails fails the save, the file as it was.
        if (room && syncDirectory(copyDirectory))
            written = writeThroughMarker(fd, lock_, named, &marked, {}, copyDigest_);
    } catch (const std::bad_alloc&) {
        written = false;
        errno = ENOMEM;
    }
    const int error = errno;
    sign.withdraw();
    // Kept while the file names it: then it holds the only whole new version.
    if ((written || !marked) && isOurs(copy) && ::unlink(copy.c_str()) == 0)
        syncDirectory(copyDirectory);
    if (!written && marked) unfinishedCopy_ = std::move(named);
    errno = error;
    return written;
}

bool FileReplacement::takeTurn(int fd, const struct stat& file, const std::string& copy,
                               TurnSign& sign) {
    const std::string directory = directoryOf(target_);
    const std::string named = absolutePath(copy);
    struct stat ours {};
    if (::fstat(lock_, &ours) != 0) return false;
    for (TurnPauses pauses;;) {
        if (!isOurs(temporary_)) {
            errno = EEXIST;
            return false;
        }
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE) !=
            0)
            return false;
        renamed_ = true;
        if (!isOurs(copy)) {
            errno = EEXIST;
            return false;
        }
        // The sign names the copy, and is put on the file only once the copy is there: whoever
        // finds the sign finds the copy it names locked.
        const bool shown = sign.show(fd, file, named);
        // Shown: a save that looks from now on finds this one, through any name of the file.
        // One that went on before does not hide from this look.
        if (shown && !saveUnderWay(fd, false) && !anotherSaveWritesInto(fd, file) &&
            !anotherCopyUnderWay(directory, fd, file, ours) && !anotherSaveSignedOn(fd, file, ours))
            return true;
        const int signError = errno;
        // Steps back: the sign goes before the copy does (a sign never names a copy gone while
        // its save may still write), then a temporary again, which nobody takes for a save under
        // way, until the next try. A copy that cannot go back is taken away, as no marker names it.
        sign.withdraw();
        if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, temporary_.c_str(), RENAME_NOREPLACE) !=
            0) {
            const int error = errno;
            if (isOurs(copy)) ::unlink(copy.c_str());
            errno = error;
            return false;
        }
        renamed_ = false;
        if (!shown) {
            errno = signError;
            return false;
        }
        if (!pauses.pause()) {
            errno = EWOULDBLOCK;
            return false;
        }
    }
}

bool writeFileAtomically(const char* file, const std::function<bool(ObjFStream&)>& writer,
                         std::string* unfinishedCopy, std::string* refusal) {
    if (unfinishedCopy) unfinishedCopy->clear();
    if (refusal) refusal->clear();
    if (!file || !*file) return false;
    bool written = false;
    int why = 0;
    // Memory that runs out anywhere fails the save (ENOMEM), never the program: the replacement's
    // end removes its temporary, and a copy that a marker names is told (its room is had first,
    // so that telling it needs none).
    try {
        if (unfinishedCopy) unfinishedCopy->reserve(PATH_MAX);
        const AccountLookups accounts;
        removeLeftTemporaries(file);
        errno = 0;
        FileReplacement replacement(file);
        try {
            written = replacement.write(writer) && replacement.commit();
            why = errno;
        } catch (const std::bad_alloc&) {
            written = false;
            why = ENOMEM;
        }
        if (unfinishedCopy && replacement.unfinishedCopy().size() < PATH_MAX)
            *unfinishedCopy = replacement.unfinishedCopy();
        if (refusal) *refusal = replacement.refusal();
    } catch (const std::bad_alloc&) {
        written = false;
        why = ENOMEM;
    }
    // A save that ran out of memory says so, in the program's words, once its own memory is
    // given back; left out when even that cannot be had.
    if (!written && why == ENOMEM && refusal && refusal->empty()) {
        try {
            *refusal = NotEnoughMemory;
        } catch (const std::bad_alloc&) {
        }
    }
    // Removing the temporary of a failed save does not change the reason it failed.
    errno = why;
    return written;
}

void removeLeftTemporaries(const std::string& target) {
    // A copy kept at a link's name that may not be followed has its temporaries beside the link.
    const std::string file = unfollowedLink(target) ? target : fileBehindLinks(target);
    const std::string name = file.substr(nameStart(file));
    if (name.empty()) return;
    removeLeftTemporaries(directoryOf(file), [&](const SaveFileName& described) {
        return isSaveFileOf(described, name);
    });
}

void removeLeftTemporariesIn(const std::string& directory,
                             const std::function<bool(const std::string&)>& followLink) {
    std::vector<std::string> links;
    removeLeftTemporaries(
        directory.empty() ? std::string(".") : directory, [](const SaveFileName&) { return true; },
        followLink, &links);
    // A program file named here through a link is saved beside the file the link leads to.
    for (const std::string& link : links) removeLeftTemporaries(link);
}
