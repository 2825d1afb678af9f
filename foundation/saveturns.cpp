#include "foundation/saveturns.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/saveio.h"
#include "foundation/savenames.h"
#include "foundation/savetesting.h"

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

} // namespace

bool anotherCopyUnderWay(const std::string& directory, const struct stat& info,
                         const struct stat& own) {
    const int place = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place < 0) return false;
    struct stat status {};
    const int listed = ::dup(place);
    DIR* d = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!d || ::fstat(place, &status) != 0) {
        if (d)
            ::closedir(d);
        else if (listed >= 0)
            ::close(listed);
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
        const int fd = ::openat(place, name.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat copy {};
        found = ::fstat(fd, &copy) == 0 && S_ISREG(copy.st_mode) && copy.st_nlink == 1 &&
                !sameFile(copy, own) && ownedByAPossibleSaver(copy, status) &&
                copyOfASaveUnderWay(fd, false);
        ::close(fd);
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
