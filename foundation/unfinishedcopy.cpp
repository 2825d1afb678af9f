#include "foundation/unfinishedcopy.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/contentdigest.h"
#include "foundation/fileaccess.h"
#include "foundation/savenames.h"
#include "foundation/unfinishedsave.h"

namespace {

constexpr unsigned Read = 4;

std::uint32_t littleEndian(const unsigned char* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// What right to write the file the copy's owner has, as far as can be told (writeRightOf): in the
// copy's group, where they chose it rather than the directory (status directory), and those the
// account database gives them.
WriteRight ownersRight(const FileAccess& copy, const struct stat& copied, const FileAccess& file,
                       const struct stat& directory) {
    return writeRightOf(file, copy.owner, groupChosenFor(copied, directory));
}

// Whether the copy's owner may write the file, as far as can be told.
bool ownerMayWrite(const FileAccess& copy, const struct stat& copied, const FileAccess& file,
                   const struct stat& directory) {
    return ownersRight(copy, copied, file, directory) == WriteRight::Yes;
}

// Whether every user who may read the file may read the copy. The file's owner may always read
// it (they may change its permissions), and is taken in the groups the account database gives
// them where it knows them (a lab member's copy given the lab's group is read by its owner
// through that group); root reads both.
bool readableByEveryReader(const FileAccess& copy, const FileAccess& file) {
    std::vector<gid_t> ownersGroups;
    const bool ownerKnown = file.owner != copy.owner && accountGroupsOf(file.owner, &ownersGroups);
    if (ownerKnown && file.owner != 0 && !(allowedTo(copy, file.owner, ownersGroups) & Read))
        return false;
    return forEveryKindOfUser({&file, &copy}, [&](uid_t user, const std::vector<gid_t>& in) {
        if (user == file.owner && ownerKnown) return true;
        const bool readsFile = user == file.owner || (allowedTo(file, user, in) & Read);
        const bool readsCopy = user == copy.owner || (allowedTo(copy, user, in) & Read);
        return !readsFile || readsCopy;
    });
}

// Whether the copy has the access that a save by its owner, in its group, gives the copy of the
// file (accessForCopyOf): one that lets in fewer than the file does, because the file's
// permissions could not be given to it as they are. Only its owner (or root) can have given it
// that list, naming the file's owner and groups: it was made for this file, and what is in it
// was meant for the file's readers, so its save is finished from it. So is the copy of a save
// made before the named entry of the file's own group was carried over (olderAccessForCopyOf).
bool madeForTheFile(const FileAccess& copy, const FileAccess& file) {
    return copy.owner != 0 &&
           (sameAccess(copy, accessForCopyOf(file, copy.owner, copy.group)) ||
            sameAccess(copy, olderAccessForCopyOf(file, copy.owner, copy.group)));
}

// The access of the entry name of the directory (open as directory; status info), its access list
// read through the directory's path in /proc: false when it cannot be read.
bool accessThrough(int directory, const std::string& name, const struct stat& info,
                   FileAccess* access) {
    const std::string path = "/proc/self/fd/" + std::to_string(directory) + "/" + name;
    return accessAtPath(path, info, false, access);
}

// Whether the path is one a marker may name: absolute, no NUL, no empty, "." or ".." part.
bool isPlainAbsolutePath(const std::string& path) {
    if (path.empty() || path.front() != '/' || path.size() >= PATH_MAX ||
        path.find('\0') != std::string::npos)
        return false;
    for (std::string::size_type at = 1; at <= path.size();) {
        std::string::size_type end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = end + 1;
    }
    return true;
}

// Opens a directory to look in and remove from: for reading where the user may, else only as a
// place (one the user may pass through but not list).
int openDirectory(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
    return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the directory (open as directory) holds a name that the copy's name says it belongs to
// and that leads to the file (status info).
bool holdsANameOf(int directory, const SaveFileName& described, const struct stat& info) {
    struct stat named {};
    if (described.mark.empty())
        return ::fstatat(directory, described.base.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               same(named, info);
    // A long name: only its first bytes and a mark are in the copy's name.
    const int listed = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return false;
    DIR* d = ::fdopendir(listed);
    if (!d) {
        ::close(listed);
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(d))
        if (isSaveFileOf(described, entry->d_name) &&
            ::fstatat(directory, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            same(named, info)) {
            found = true;
            break;
        }
    ::closedir(d);
    return found;
}

// The absolute path of the directory of path (from the current directory).
std::string absoluteDirectoryOf(const std::string& path) {
    const std::string directory = directoryOf(path);
    if (directory.front() == '/') return directory;
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here)) return {};
    return directory == "." ? std::string(here) : std::string(here) + "/" + directory;
}

} // namespace

bool UnfinishedCopy::open(int directory, const std::string& where, const std::string& name,
                          int file, const struct stat& info) {
    SaveFileName described;
    if (!isSaveFileName(name, &described) || !described.unfinished ||
        !holdsANameOf(directory, described, info))
        return false;
    const std::string path = (where == "/" ? "" : where) + "/" + name;
    FileAccess into;
    struct stat place {};
    if (!accessOf(file, info, &into) || ::fstat(directory, &place) != 0) return false;
    const int fd = ::openat(directory, name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A save's own copy that lets in fewer than the file, this user not among them: whoever
        // may not finish from it is told where it is. Its access list is read through its name
        // (no reading of the copy needed).
        struct stat copied {};
        FileAccess copy;
        if (errno == EACCES &&
            ::fstatat(directory, name.c_str(), &copied, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(copied.st_mode) && copied.st_nlink == 1 && !same(copied, info) &&
            accessThrough(directory, name, copied, &copy) &&
            (!digest_.empty() || ownerMayWrite(copy, copied, into, place)) &&
            madeForTheFile(copy, into))
            keptPath_ = path;
        return false;
    }
    struct stat copied {};
    FileAccess copy;
    // The length first: a file of another size is refused before a byte of it is read (a huge
    // sparse file at the copy's name would hold every open and save up while it was digested or
    // copied in), and so is one larger than a copy of a marker without a length may be.
    if (::fstat(fd, &copied) != 0 || !S_ISREG(copied.st_mode) || copied.st_nlink != 1 ||
        same(copied, info) ||
        (length_ >= 0 ? copied.st_size != length_
                      : copied.st_size > LargestCopyOfAMarkerWithoutLength) ||
        !accessOf(fd, copied, &copy)) {
        ::close(fd);
        return false;
    }
    // A user the account database does not know (a member whose account was deleted) counts
    // where a group may write the file, as for a save under way; a user it knows to have no
    // right to the file, or could not answer about (a lookup that failed), has their file left
    // alone.
    const WriteRight right = ownersRight(copy, copied, into, place);
    ownersMayWrite_ = right == WriteRight::Yes || right == WriteRight::Unknown;
    // Only a copy of a user known to write the file is left to its reader's digest: a changed one
    // is found once part of it went into the file, which its owner could have written as well.
    const bool digestNow =
        !digest_.empty() && (digestCheck_ == Digest::Now ||
                             (digestCheck_ == Digest::ByWriters && right != WriteRight::Yes));
    if (digest_.empty() ? right != WriteRight::Yes
                        : digestNow && contentDigestOf(fd, copied.st_size) != digest_) {
        ::close(fd);
        return false;
    }
    digestChecked_ = digestNow;
    // Finishing from any other would show its bytes to readers of the file who may not read them.
    if (!readableByEveryReader(copy, into) && !madeForTheFile(copy, into)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    name_ = name;
    path_ = path;
    return true;
}

UnfinishedCopy::UnfinishedCopy(const std::string& path, int file, const struct stat& info,
                               const std::string& digest, off_t length, Digest check)
    : digest_(digest), length_(digest.empty() ? -1 : length), digestCheck_(check) {
    if (!isPlainAbsolutePath(path)) return;
    const std::string where = directoryOf(path);
    directory_ = openDirectory(where);
    if (directory_ >= 0) open(directory_, where, path.substr(nameStart(path)), file, info);
}

UnfinishedCopy UnfinishedCopy::besideCutMarker(const std::string& path, const std::string& head,
                                               int file, const struct stat& info) {
    // What is left of the marker after its magic: the path's length (four bytes, least
    // significant first), then the path, which ends with "/" and the copy's name.
    constexpr std::size_t Magic = sizeof UnfinishedMagic - 1;
    constexpr std::size_t Head = Magic + 4;
    const std::uint32_t length =
        head.size() < Head
            ? 0
            : littleEndian(reinterpret_cast<const unsigned char*>(head.data()) + Magic, 4) &
                  ~MarkerDigestFollows;
    const auto agrees = [&head, length](const std::string& candidate) {
        if (head.size() < Head) return true;
        const std::string ending = "/" + candidate;
        if (length < ending.size()) return false;
        for (std::size_t i = 0; i < ending.size(); ++i) {
            const std::size_t at = Head + length - ending.size() + i;
            if (at < head.size() && head[at] != ending[i]) return false;
        }
        return true;
    };
    // The copy is beside the name the save went through, which may be the file's name in another
    // directory: what is left of the path names that directory when it goes past its last '/'.
    // A copy there must then agree with all that is left of the path.
    const std::string known =
        head.size() <= Head ? std::string()
                            : head.substr(Head, std::min<std::size_t>(length, head.size() - Head));
    const std::string::size_type slash = known.rfind('/');
    const std::string named =
        slash == std::string::npos || slash == 0 ? std::string() : known.substr(0, slash);
    const auto agreesWhole = [&known, length, &named](const std::string& candidate) {
        const std::string whole = named + "/" + candidate;
        return whole.size() == length && whole.compare(0, known.size(), known) == 0;
    };

    UnfinishedCopy found;
    int usable = 0;
    // Copies of a save that this user may not finish from.
    std::vector<std::string> kept;
    struct stat searched {};
    bool searchedOne = false;
    const auto search = [&](const std::string& where,
                            const std::function<bool(const std::string&)>& fits) {
        const int directory = openDirectory(where);
        struct stat here {};
        if (directory < 0 || ::fstat(directory, &here) != 0 ||
            (searchedOne && same(here, searched))) {
            if (directory >= 0) ::close(directory);
            return;
        }
        searched = here;
        searchedOne = true;
        const int listed = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* d = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!d) {
            if (listed >= 0) ::close(listed);
            ::close(directory);
            return;
        }
        std::vector<std::string> candidates;
        while (const dirent* entry = ::readdir(d)) {
            SaveFileName described;
            if (isSaveFileName(entry->d_name, &described) && described.unfinished)
                candidates.emplace_back(entry->d_name);
        }
        ::closedir(d);
        for (const std::string& candidate : candidates) {
            if (!fits(candidate)) continue;
            UnfinishedCopy tried;
            tried.directory_ = ::dup(directory);
            if (tried.directory_ >= 0 &&
                tried.open(tried.directory_, where, candidate, file, info)) {
                ++usable;
                found = std::move(tried);
            } else if (!tried.keptPath_.empty()) {
                kept.push_back(tried.keptPath_);
            }
        }
        ::close(directory);
    };
    const std::string where = absoluteDirectoryOf(path);
    const std::string name = path.substr(nameStart(path));
    if (where.empty() || name.empty()) return found;
    search(where, agrees);
    if (isPlainAbsolutePath(named)) search(named, agreesWhole);
    if (usable == 1) return found;
    UnfinishedCopy none;
    if (usable == 0 && kept.size() == 1) none.keptPath_ = kept.front();
    return none;
}

UnfinishedCopy::UnfinishedCopy(UnfinishedCopy&& other) noexcept
    : directory_(std::exchange(other.directory_, -1)), fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)), path_(std::move(other.path_)),
      keptPath_(std::move(other.keptPath_)), digest_(std::move(other.digest_)),
      length_(other.length_), digestChecked_(other.digestChecked_),
      digestCheck_(other.digestCheck_), ownersMayWrite_(other.ownersMayWrite_) {}

UnfinishedCopy& UnfinishedCopy::operator=(UnfinishedCopy&& other) noexcept {
    if (this == &other) return *this;
    if (fd_ >= 0) ::close(fd_);
    if (directory_ >= 0) ::close(directory_);
    directory_ = std::exchange(other.directory_, -1);
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    path_ = std::move(other.path_);
    keptPath_ = std::move(other.keptPath_);
    digest_ = std::move(other.digest_);
    length_ = other.length_;
    digestChecked_ = other.digestChecked_;
    digestCheck_ = other.digestCheck_;
    ownersMayWrite_ = other.ownersMayWrite_;
    return *this;
}

UnfinishedCopy::~UnfinishedCopy() {
    if (fd_ >= 0) ::close(fd_);
    if (directory_ >= 0) ::close(directory_);
}

bool UnfinishedCopy::holdsDigest() {
    if (!usable()) return false;
    if (digest_.empty() || digestChecked_) return true;
    struct stat copied {};
    digestChecked_ = ::fstat(fd_, &copied) == 0 && (length_ < 0 || copied.st_size == length_) &&
                     contentDigestOf(fd_, copied.st_size) == digest_;
    return digestChecked_;
}

bool UnfinishedCopy::remove() {
    struct stat copied {};
    struct stat named {};
    // Another user's file is never removed for them, though its bytes finished the file.
    if (!usable() || !ownersMayWrite_ || ::fstat(fd_, &copied) != 0 ||
        ::fstatat(directory_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same(copied, named) || ::unlinkat(directory_, name_.c_str(), 0) != 0)
        return false;
    // A directory open only as a place cannot be forced to the disk: its path then.
    if (::fsync(directory_) != 0) {
        const int synced = ::open(directoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (synced >= 0) {
            (void)::fsync(synced);
            ::close(synced);
        }
    }
    return true;
}
