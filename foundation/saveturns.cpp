#include "foundation/saveturns.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/fileaccess.h"
#include "foundation/saveio.h"
#include "foundation/savenames.h"
#include "foundation/savetesting.h"
#include "foundation/unfinishedcopy.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whether a name of the directory (open as directory) that the copy's name says it belongs to
// leads to the file (status info); entries: the directory's names, for a long name's copy.
bool namesTheFile(int directory, const SaveFileName& described,
                  const std::vector<std::string>& entries, const struct stat& info) {
    struct stat named {};
    if (described.mark.empty())
        return ::fstatat(directory, described.base.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               sameFile(named, info);
    for (const std::string& entry : entries)
        if (isSaveFileOf(described, entry) &&
            ::fstatat(directory, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(named, info))
            return true;
    return false;
}

constexpr char SignPrefix[] = "user.kvsave.";

// A sign's name of its own: a random number, so that a sign taken off as left over can never be
// one shown again meanwhile under the same name.
std::string freshSignName() {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        static std::atomic<std::uint64_t> serial{0};
        bits = (static_cast<std::uint64_t>(::getpid()) << 40) ^
               static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()) ^
               (serial++ * 0x9e3779b97f4a7c15u);
    }
    char name[sizeof SignPrefix + 16];
    std::snprintf(name, sizeof name, "%s%016llx", SignPrefix,
                  static_cast<unsigned long long>(bits));
    return name;
}

// The names of the extended attributes of the file open as fd; empty when it has none or they
// cannot be listed.
std::vector<std::string> attributeNames(int fd) {
    for (int tries = 0; tries < 4; ++tries) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0) return {};
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        // Grown meanwhile: asked again.
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return {};
        std::vector<std::string> names;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const std::size_t end = list.find('\0', at);
            if (end == std::string::npos) break;
            names.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        return names;
    }
    return {};
}

// The value of the attribute of the file open as fd; false when it is gone or cannot be read.
bool attributeValue(int fd, const std::string& name, std::string* value) {
    for (int tries = 0; tries < 4; ++tries) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value->assign(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, name.c_str(), value->data(), value->size());
        if (got >= 0) {
            value->resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

// What a sign on the file tells.
enum class Sign {
    UnderWay, // another save holds the copy it names
    Left,     // it names no copy, or one that nobody holds: its save ended
    Unknown,  // a copy the caller cannot weigh (cannot open, or may not use)
};

Sign weighSign(const std::string& copyPath, int fd, const struct stat& info,
               const struct stat& own) {
    if (copyPath.empty() || copyPath.front() != '/' || copyPath.find('\0') != std::string::npos)
        return Sign::Left;
    struct stat there {};
    if (::lstat(copyPath.c_str(), &there) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Sign::Left : Sign::Unknown;
    if (sameFile(there, own)) return Sign::Unknown;
    const UnfinishedCopy copy(copyPath, fd, info);
    if (!copy.usable()) return Sign::Unknown;
    struct stat opened {};
    if (::fstat(copy.fd(), &opened) != 0 || sameFile(opened, own)) return Sign::Unknown;
    return copyOfASaveUnderWay(copy.fd(), false) ? Sign::UnderWay : Sign::Left;
}

// Looks at the signs on the file open as fd (status info): true when one names a copy of another
// save under way (not own), found first unless all are looked at (allOfThem). Left signs are
// taken off.
bool lookAtSigns(int fd, const struct stat& info, const struct stat& own, bool allOfThem) {
    constexpr std::size_t PrefixSize = sizeof SignPrefix - 1;
    bool found = false;
    for (const std::string& name : attributeNames(fd)) {
        if (name.compare(0, PrefixSize, SignPrefix) != 0) continue;
        std::string copyPath;
        if (!attributeValue(fd, name, &copyPath)) continue;
        const Sign sign = weighSign(copyPath, fd, info, own);
        found = found || sign == Sign::UnderWay;
        if (found && !allOfThem) return true;
        if (sign == Sign::Left) (void)::fremovexattr(fd, name.c_str());
    }
    return found;
}

} // namespace

TurnSign::~TurnSign() {
    withdraw();
}

bool TurnSign::show(int fd, const struct stat& info, const std::string& copy) {
    withdraw();
    if (!wanted_) return true;
    // Its own descriptor of the file: the sign is taken off through it whatever the caller
    // closed meanwhile.
    const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0) return false;
    bool cleared = false;
    for (int tries = 0; tries < 8; ++tries) {
        const std::string name = freshSignName();
        if (::fsetxattr(held, name.c_str(), copy.data(), copy.size(), XATTR_CREATE) == 0) {
            fd_ = held;
            name_ = name;
            return true;
        }
        const int error = errno;
        // The same number drawn twice: another.
        if (error == EEXIST) continue;
        // The file's room for attributes full: the signs that ended saves left go first.
        if (error == ENOSPC && !cleared) {
            struct stat none {};
            (void)lookAtSigns(held, info, none, true);
            cleared = true;
            continue;
        }
        ::close(held);
        // A file system that keeps no extended attributes, or none of users: nothing shown.
        if (error == EOPNOTSUPP) return true;
        errno = error;
        return false;
    }
    ::close(held);
    errno = EEXIST;
    return false;
}

void TurnSign::withdraw() {
    if (fd_ < 0) return;
    const int error = errno;
    (void)::fremovexattr(fd_, name_.c_str());
    ::close(fd_);
    fd_ = -1;
    name_.clear();
    errno = error;
}

bool anotherSaveSignedOn(int fd, const struct stat& info, const struct stat& own) {
    return lookAtSigns(fd, info, own, false);
}

bool anotherCopyUnderWay(const std::string& directory, int fd, const struct stat& info,
                         const struct stat& own) {
    // A file whose access cannot be read leaves every copy's owner a possible saver.
    FileAccess access;
    const bool accessKnown = accessOf(fd, info, &access);
    const int place = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place < 0) return false;
    // A group that a set-group-id directory gave the copy is none its owner chose.
    struct stat here {};
    const bool placeKnown = ::fstat(place, &here) == 0;
    const auto ofAPossibleSaver = [&](const struct stat& copy) {
        return !accessKnown || !placeKnown ||
               writeRightOf(access, copy.st_uid, groupChosenFor(copy, here)) != WriteRight::No;
    };
    const int listed = ::dup(place);
    DIR* d = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!d) {
        if (listed >= 0) ::close(listed);
        ::close(place);
        return false;
    }
    std::vector<std::string> entries;
    std::vector<std::pair<std::string, SaveFileName>> copies;
    while (const dirent* entry = ::readdir(d)) {
        entries.emplace_back(entry->d_name);
        SaveFileName described;
        if (isSaveFileName(entry->d_name, &described) && described.unfinished)
            copies.emplace_back(entry->d_name, std::move(described));
    }
    ::closedir(d);
    bool found = false;
    for (const auto& [name, described] : copies) {
        if (!namesTheFile(place, described, entries, info)) continue;
        const int opened = ::openat(place, name.c_str(),
                                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (opened < 0) continue;
        struct stat copy {};
        found = ::fstat(opened, &copy) == 0 && S_ISREG(copy.st_mode) && copy.st_nlink == 1 &&
                !sameFile(copy, own) && copyOfASaveUnderWay(opened, false) &&
                ofAPossibleSaver(copy);
        ::close(opened);
        if (found) break;
    }
    ::close(place);
    return found;
}

TurnPauses::TurnPauses()
    : deadline_(Clock::now() + std::chrono::milliseconds(savetesting::lockWaitMilliseconds.load())),
      random_(static_cast<std::minstd_rand::result_type>(
          (static_cast<unsigned>(::getpid()) * 2654435761u) ^
          static_cast<unsigned>(Clock::now().time_since_epoch().count()))) {}

bool TurnPauses::pause() {
    constexpr std::chrono::milliseconds LongestBound{64};
    const Clock::time_point now = Clock::now();
    if (now >= deadline_) return false;
    const auto length = std::chrono::microseconds(
        std::uniform_int_distribution<long>(100, bound_.count() * 1000)(random_));
    std::this_thread::sleep_for(std::min<Clock::duration>(length, deadline_ - now));
    bound_ = std::min(bound_ * 2, LongestBound);
    return true;
}
