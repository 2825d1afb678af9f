#include "foundation/savedfileopen.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/savetesting.h"
#include "foundation/str.h"
#include "foundation/unfinishedsave.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t nanosecondsOf(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Whether the two looks at a file see it unchanged: the same file, size, change and write times.
bool unchanged(const struct stat& before, const struct stat& after) {
    return before.st_dev == after.st_dev && before.st_ino == after.st_ino &&
           before.st_size == after.st_size &&
           nanosecondsOf(before.st_ctim) == nanosecondsOf(after.st_ctim) &&
           nanosecondsOf(before.st_mtim) == nanosecondsOf(after.st_mtim);
}

// How long, in nanoseconds, until a change of the file made after began could no longer leave its
// change time as info has it; 0 when none already could. The
// system stamps a change with its clock's time as of its last tick (began is read from that
// clock, before the file was looked at): a change time older than began cannot be a later
// change's. Where stamps keep whole seconds (no fraction), a change within the same second keeps
// it. A change time far ahead of this clock (a network file system's clock that runs ahead) can
// tell nothing of the kind; its changes are told by the change time alone.
int64_t tooRecentFor(const struct stat& info, const timespec& began) {
    constexpr int64_t Second = 1000000000;
    const int64_t changed = nanosecondsOf(info.st_ctim);
    const int64_t grain = info.st_ctim.tv_nsec == 0 ? Second : 0;
    const int64_t now = nanosecondsOf(began);
    return changed + grain >= now && changed <= now + Second ? changed + grain - now + 1 : 0;
}

// Whether the bytes start with a marker, whole or cut short, as far as they go.
bool markedBytes(const std::string& bytes) {
    const std::string_view magic(UnfinishedMagic, sizeof UnfinishedMagic - 1);
    return !bytes.empty() && std::string_view(bytes).substr(0, magic.size()) ==
                                 magic.substr(0, std::min(bytes.size(), magic.size()));
}

enum class Read { Whole, Changed, TooRecent, Failed };

// Reads the file at path into opened's bytes, once: Whole when no save met the read, Changed
// when one did, TooRecent when the file was changed so lately that a change during the read could
// not be told (*settle: how long, in nanoseconds, until it can), Failed (opened's error set) when
// it could not be read at all. *seen gets the file's status as it was read.
Read readOnce(const std::string& path, SavedFileOpen& opened, int64_t* settle, struct stat* seen) {
    opened.bytes.clear();
    timespec began{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &began);
    // Not blocking: a FIFO at the name would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        opened.error = errno;
        return Read::Failed;
    }
    const auto answer = [fd, &opened](Read read, int error) {
        ::close(fd);
        opened.error = error;
        if (read == Read::Changed || read == Read::Failed) opened.bytes.clear();
        return read;
    };
    struct stat before {};
    if (::fstat(fd, &before) != 0) return answer(Read::Failed, errno);
    if (!S_ISREG(before.st_mode))
        return answer(Read::Failed, S_ISDIR(before.st_mode) ? EISDIR : EINVAL);
    opened.bytes.reserve(static_cast<std::size_t>(before.st_size));
    char block[1 << 16];
    for (;;) {
        const ssize_t got =
            ::pread(fd, block, sizeof block, static_cast<off_t>(opened.bytes.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return answer(Read::Failed, errno);
        if (got == 0) break;
        opened.bytes.append(block, static_cast<std::size_t>(got));
    }
    struct stat after {};
    if (::fstat(fd, &after) != 0) return answer(Read::Failed, errno);
    if (!unchanged(before, after) ||
        opened.bytes.size() != static_cast<std::size_t>(after.st_size) || markedBytes(opened.bytes))
        return answer(Read::Changed, 0);
    *seen = after;
    *settle = tooRecentFor(before, began);
    return answer(*settle > 0 ? Read::TooRecent : Read::Whole, 0);
}

} // namespace

SavedFileOpen openSavedFile(const std::string& path) {
    SavedFileOpen opened;
    if (path.empty()) {
        opened.error = ENOENT;
        return opened;
    }
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(savetesting::lockWaitMilliseconds.load());
    std::chrono::milliseconds pause{1};
    for (bool first = true;; first = false) {
        const UnfinishedSave left = finishUnfinishedSave(path);
        if (!left.whole) {
            // The cleaners would only try the finish again, and wait for a busy file again.
            opened.readable = false;
            opened.refusal = unfinishedSaveMessage(Str::fullPath(path.c_str()).text(), left);
            return opened;
        }
        if (first) removeLeftTemporaries(path);
        int64_t settle = 0;
        struct stat seen {};
        const Read read = readOnce(path, opened, &settle, &seen);
        opened.read = read == Read::Whole;
        if (read == Read::Whole || read == Read::Failed) return opened;
        // Read again at once, the same bytes of the same file, unchanged: a save that wrote among
        // the first read's bytes, whether it is done or not, has left others (or its marker) for
        // the second, and one that began during the second changes what the first read.
        if (read == Read::TooRecent) {
            SavedFileOpen again;
            int64_t settledAgain = 0;
            struct stat seenAgain {};
            const Read second = readOnce(path, again, &settledAgain, &seenAgain);
            if (second != Read::Failed && second != Read::Changed && unchanged(seen, seenAgain) &&
                again.bytes == opened.bytes) {
                opened.read = true;
                return opened;
            }
        }
        // A save is writing into the file, or has just written: it is read again once the save
        // (or the clock's tick) is past, or refused as being saved when that takes too long. A
        // file that only its change time keeps from being taken is taken as read then: its clock
        // is not this one's.
        const Clock::time_point now = Clock::now();
        if (read == Read::TooRecent && now + std::chrono::nanoseconds(settle) > deadline) {
            opened.read = true;
            return opened;
        }
        if (now >= deadline) {
            UnfinishedSave busy;
            busy.whole = false;
            busy.left = UnfinishedSave::Left::Busy;
            opened.readable = false;
            opened.refusal = unfinishedSaveMessage(Str::fullPath(path.c_str()).text(), busy);
            return opened;
        }
        if (read == Read::TooRecent) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(settle));
            continue;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}
