#include "foundation/unfinishedsave.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/saveio.h"
#include "foundation/savenames.h"

namespace {

constexpr std::size_t MagicSize = sizeof UnfinishedMagic - 1;
// The marker's bytes before the path: the magic and the path's length.
constexpr std::size_t MarkerHead = MagicSize + 4;

std::string markerFor(const std::string& copyPath) {
    std::string marker(UnfinishedMagic, MagicSize);
    const auto length = static_cast<std::uint32_t>(copyPath.size());
    for (int i = 0; i < 4; ++i) marker.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
    return marker + copyPath;
}

// Whether the directory holds a name that the copy's name says it belongs to, and that leads to
// the file (info: its status).
bool besideANameOf(const std::string& directory, const SaveFileName& described,
                   const struct stat& file) {
    struct stat named {};
    if (described.mark.empty())
        return ::lstat((directory + "/" + described.base).c_str(), &named) == 0 &&
               sameFile(named, file);
    // A long name: only its first bytes and a mark are in the copy's name.
    DIR* d = ::opendir(directory.c_str());
    if (!d) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(d))
        if (isSaveFileOf(described, entry->d_name) &&
            ::lstat((directory + "/" + entry->d_name).c_str(), &named) == 0 &&
            sameFile(named, file)) {
            found = true;
            break;
        }
    ::closedir(d);
    return found;
}

// Opens the copy that a marker names for reading, when it is what a save of the file (status
// given) would have left: an unfinished copy by its name, beside a name of that file, a regular
// file of a user who could have saved there. -1 otherwise, or when it cannot be read.
int openCopyOf(const std::string& copy, const struct stat& file) {
    if (copy.empty() || copy.front() != '/') return -1;
    SaveFileName described;
    const std::string directory = directoryOf(copy);
    if (!isSaveFileName(copy.substr(nameStart(copy)), &described) || !described.unfinished ||
        !besideANameOf(directory, described, file))
        return -1;
    struct stat where {};
    if (::stat(directory.c_str(), &where) != 0) return -1;
    const int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || sameFile(info, file) ||
        !ownedByAPossibleSaver(info, where)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool writeThroughMarker(int file, int copy, const std::string& copyPath, bool* marked) {
    *marked = false;
    struct stat source {};
    struct stat old {};
    if (::fstat(copy, &source) != 0 || ::fstat(file, &old) != 0) return false;
    const off_t size = source.st_size;
    const std::string marker = markerFor(copyPath);
    const auto region = static_cast<off_t>(marker.size());
    // The old bytes under the marker, to put back when the marker cannot be written whole.
    std::string head(marker.size(), '\0');
    const ssize_t kept = readHead(file, head.data(), head.size());
    if (!writeAt(file, marker.data(), marker.size(), 0)) {
        const int error = errno;
        if (kept >= 0 && writeAt(file, head.data(), static_cast<std::size_t>(kept), 0))
            (void)!::ftruncate(file, old.st_size);
        errno = error;
        return false;
    }
    *marked = true;
    long blocks = 0;
    return ::fsync(file) == 0 && copyRange(copy, file, region, size, &blocks) &&
           ::ftruncate(file, std::max(size, region)) == 0 && ::fsync(file) == 0 &&
           copyRange(copy, file, 0, std::min(size, region), &blocks) &&
           ::ftruncate(file, size) == 0 && ::fsync(file) == 0;
}

std::string unfinishedCopyNamedIn(int fd) {
    char head[MarkerHead + PATH_MAX];
    const ssize_t got = readHead(fd, head, sizeof head);
    if (got < static_cast<ssize_t>(MarkerHead) ||
        !std::equal(head, head + MagicSize, UnfinishedMagic))
        return {};
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | static_cast<unsigned char>(head[MagicSize + i]);
    if (length == 0 || length > PATH_MAX || static_cast<std::size_t>(got) < MarkerHead + length)
        return {};
    return std::string(head + MarkerHead, length);
}

UnfinishedSave finishUnfinishedSave(const std::string& path) {
    UnfinishedSave result;
    const std::string file = fileBehindLinks(path);
    if (file.empty()) return result;
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool writable = true;
    int fd = ::open(file.c_str(), O_RDWR | flags);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        writable = false;
        fd = ::open(file.c_str(), O_RDONLY | flags);
    }
    if (fd < 0) return result;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || unfinishedCopyNamedIn(fd).empty()) {
        ::close(fd);
        return result;
    }
    // A save may be writing into the file right now: its end is waited for, and the marker is
    // looked at again.
    if (!lockForSave(fd)) {
        const int error = errno;
        result.whole = false;
        result.left = UnfinishedSave::Left::Busy;
        ::close(fd);
        errno = error;
        return result;
    }
    result.copy = unfinishedCopyNamedIn(fd);
    result.whole = result.copy.empty();
    const int copy = result.whole || !writable ? -1 : openCopyOf(result.copy, info);
    if (!result.whole && copy < 0 && writable) {
        result.left = UnfinishedSave::Left::Damaged;
        result.copy.clear();
    }
    bool marked = false;
    if (copy >= 0 && writeThroughMarker(fd, copy, result.copy, &marked)) {
        struct stat copied {};
        struct stat named {};
        if (::fstat(copy, &copied) == 0 && ::lstat(result.copy.c_str(), &named) == 0 &&
            sameFile(copied, named) && ::unlink(result.copy.c_str()) == 0)
            syncDirectory(directoryOf(result.copy));
        result = {};
    }
    if (copy >= 0) ::close(copy);
    ::close(fd);
    return result;
}

bool finishCutShortTail(int file, int copy, const std::string& copyPath) {
    struct stat source {};
    struct stat now {};
    if (::fstat(copy, &source) != 0 || ::fstat(file, &now) != 0 || now.st_size <= source.st_size)
        return false;
    // Only a file shorter than any marker can be in that state; its marker ended with "/" and the
    // copy's name, of which the part after the new bytes is what is left over.
    const std::string ending = "/" + copyPath.substr(nameStart(copyPath));
    const auto size = static_cast<std::size_t>(source.st_size);
    const auto whole = static_cast<std::size_t>(now.st_size);
    if (whole > MarkerHead + PATH_MAX) return false;
    std::string bytes(whole, '\0');
    std::string wanted(size, '\0');
    if (readHead(file, bytes.data(), whole) != static_cast<ssize_t>(whole) ||
        readHead(copy, wanted.data(), size) != static_cast<ssize_t>(size) ||
        bytes.compare(0, size, wanted) != 0)
        return false;
    const std::string tail = bytes.substr(size);
    const bool leftOfMarker =
        tail.size() >= ending.size()
            ? tail.compare(tail.size() - ending.size(), ending.size(), ending) == 0
            : ending.compare(ending.size() - tail.size(), tail.size(), tail) == 0;
    return leftOfMarker && ::ftruncate(file, source.st_size) == 0 && ::fsync(file) == 0;
}

std::string unfinishedSaveMessage(const std::string& path, const UnfinishedSave& found) {
    if (found.left == UnfinishedSave::Left::Busy)
        return "The file " + path + " is being saved by another program.  Try again in a moment.";
    if (found.left == UnfinishedSave::Left::Damaged || found.copy.empty())
        return "The file " + path + " is damaged: a save of it was cut short, and no whole " +
               "copy of its saved version can be used.";
    return "The file " + path + " was left unfinished by a save that was cut short.  " +
           "The whole saved version is kept in " + found.copy + ".";
}
