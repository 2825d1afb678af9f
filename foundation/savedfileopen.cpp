#include "foundation/savedfileopen.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/fileaccess.h"
#include "foundation/saveio.h"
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

// The length of the coarse clock's tick, in nanoseconds: the grain of the change times the system
// stamps.
int64_t coarseTick() {
    static const int64_t tick = [] {
        timespec resolution{};
        if (::clock_getres(CLOCK_REALTIME_COARSE, &resolution) != 0) return int64_t{10000000};
        return std::max<int64_t>(nanosecondsOf(resolution), 1);
    }();
    return tick;
}

// How long, in nanoseconds, until a change of the file made after began could no longer leave its
// change time as info has it; 0 when none already could. The system stamps a change with its
// coarse clock's time as of its last tick (began is read from that clock, before the file was
// looked at): a change time older than began cannot be a later change's. Where stamps keep whole
// seconds (no fraction), a change within the same second keeps it. The wait runs until that clock
// has ticked past the change time, not just its nanosecond: before, a read again is as blind as
// the first. A change time far ahead of this clock (a network file system's clock that runs
// ahead) can tell nothing of the kind; its changes are told by the change time alone.
int64_t tooRecentFor(const struct stat& info, const timespec& began) {
    constexpr int64_t Second = 1000000000;
    const int64_t changed = nanosecondsOf(info.st_ctim);
    const int64_t grain = info.st_ctim.tv_nsec == 0 ? Second : 0;
    const int64_t now = nanosecondsOf(began);
    return changed + grain >= now && changed <= now + Second ? changed + grain - now + coarseTick()
                                                             : 0;
}

enum class Read { Whole, Changed, TooRecent, TooLarge, Failed };

// A read of the file open as fd, told whether the file was changed so lately that a save meeting
// the read could not be told by its change time (it is then read again, or waited for).
using Reader = std::function<bool(int fd, bool recent)>;

// What one read of the file found.
struct ReadOnce {
    Read read = Read::Failed;
    bool answer = false; // what the reader answered
    int error = 0;       // Failed: why, as the system answered
    int64_t settle = 0;  // TooRecent: how long, in nanoseconds, until a change can be told
    struct stat seen {}; // the file's status as it was read
};

// Opens the file at path and reads it through read, once: Whole when no save met the read,
// Changed when one did, TooRecent when the file was changed so lately that a change during the
// read could not be told, TooLarge when it holds more than largest bytes, Failed when it could not
// be opened or is no regular file (read is not called for these two).
ReadOnce readOnce(const std::string& path, const Reader& read, std::size_t largest) {
    ReadOnce found;
    timespec began{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &began);
    // Not blocking: a FIFO at the name would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        found.error = errno;
        return found;
    }
    struct stat before {};
    if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
        found.error = before.st_mode == 0 ? errno : S_ISDIR(before.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return found;
    }
    if (static_cast<uint64_t>(before.st_size) > largest) {
        ::close(fd);
        found.read = Read::TooLarge;
        return found;
    }
    // A save that marked the file since it was finished is under way, or was cut short.
    if (startsWithMarker(fd)) {
        ::close(fd);
        found.read = Read::Changed;
        return found;
    }
    const int64_t settle = tooRecentFor(before, began);
    found.answer = read(fd, settle > 0);
    const bool looked = ::fstat(fd, &found.seen) == 0;
    const bool marked = startsWithMarker(fd);
    ::close(fd);
    if (!looked || marked || !unchanged(before, found.seen)) {
        found.read = Read::Changed;
        return found;
    }
    found.settle = settle;
    found.read = settle > 0 ? Read::TooRecent : Read::Whole;
    return found;
}

// Whether a save is writing into the file at path right now, as one look that waits for nothing
// tells: the file starts with a marker, and that save holds the file's save lock or its copy's.
bool saveWritingNow(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool writing = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && startsWithMarker(fd) &&
                         (saveUnderWay(fd, false) || anotherSaveWritesInto(fd, info));
    ::close(fd);
    return writing;
}

// Reads the whole file open as fd into bytes, largest bytes at most; false when a read failed
// (errno tells why), the file held more (EFBIG: it grew since it was looked at) or memory could
// not hold it (ENOMEM).
bool readAll(int fd, std::string& bytes, std::size_t largest) {
    bytes.clear();
    try {
        struct stat info {};
        if (::fstat(fd, &info) == 0)
            bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), largest));
        char block[1 << 16];
        for (;;) {
            const ssize_t got = ::pread(fd, block, sizeof block, static_cast<off_t>(bytes.size()));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) return true;
            if (static_cast<std::size_t>(got) > largest - bytes.size()) {
                errno = EFBIG;
                return false;
            }
            bytes.append(block, static_cast<std::size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        bytes = std::string();
        errno = ENOMEM;
        return false;
    }
}

// A file in memory holding bytes, open for reading at its start (a regular file, as a reader of
// files expects); -1 when none could be made.
int bytesInMemoryFile(const std::string& bytes) {
    const int fd = ::memfd_create("kalvor-read", MFD_CLOEXEC);
    if (fd < 0) return -1;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(put);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// readSavedFile, where a read of a file changed too lately to tell is taken when alike (when
// given) answers that a second read found it alike, rather than read again once the clock's tick
// is past.
SavedFileOpen readVerified(const std::string& path, const Reader& read,
                           const std::function<bool(const struct stat&)>& alike,
                           const SavedFileKind& kind) {
    SavedFileOpen opened;
    if (path.empty()) {
        opened.error = ENOENT;
        return opened;
    }
    // Each user is asked of the account database once through the whole open: the look for a
    // save writing now, the finish and the cleaners all ask of the file's owner, and a slow
    // database (a network directory) makes each question seconds long.
    const AccountLookups accounts;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(savetesting::lockWaitMilliseconds.load());
    std::chrono::milliseconds pause{1};
    for (bool cleaned = false;;) {
        // A save writing into the file now is waited for here, against this open's own time:
        // the finish would wait for it a save's whole time again at every turn, and an open
        // among saves that come one after another would say it is being saved only after
        // several of those.
        UnfinishedSave left;
        if (saveWritingNow(path)) {
            left.whole = false;
            left.left = UnfinishedSave::Left::Busy;
        } else {
            left = finishUnfinishedSave(path);
        }
        // A save that marked the file again while its last one was looked at: waited for as a
        // save met during the read is.
        if (!left.whole && left.left == UnfinishedSave::Left::Busy && Clock::now() < deadline) {
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
            continue;
        }
        if (!left.whole) {
            // The cleaners would only try the finish again, and wait for a busy file again.
            opened.readable = false;
            opened.refusal = unfinishedSaveMessage(Str::fullPath(path.c_str()).text(), left);
            return opened;
        }
        if (!cleaned) {
            removeLeftTemporaries(path);
            cleaned = true;
        }
        const ReadOnce found = readOnce(path, read, kind.largest);
        opened.read = found.answer;
        opened.error = found.error;
        if (found.read == Read::Whole || found.read == Read::Failed) return opened;
        if (found.read == Read::TooLarge) {
            opened.readable = false;
            opened.tooLarge = true;
            opened.refusal = "The file " + std::string(Str::fullPath(path.c_str()).text()) +
                             " is too large to be " + kind.name + ".";
            return opened;
        }
        if (found.read == Read::TooRecent && alike && alike(found.seen)) return opened;
        // A save is writing into the file, or has just written: it is read again once the save
        // (or the clock's tick) is past, or refused as being saved when that takes too long. A
        // file that only its change time keeps from being taken is taken as read then: its clock
        // is not this one's.
        const Clock::time_point now = Clock::now();
        if (found.read == Read::TooRecent &&
            now + std::chrono::nanoseconds(found.settle) > deadline)
            return opened;
        if (now >= deadline) {
            UnfinishedSave busy;
            busy.whole = false;
            busy.left = UnfinishedSave::Left::Busy;
            opened.readable = false;
            opened.read = false;
            opened.refusal = unfinishedSaveMessage(Str::fullPath(path.c_str()).text(), busy);
            return opened;
        }
        if (found.read == Read::TooRecent) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(found.settle));
            continue;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

} // namespace

SavedFileOpen readSavedFile(const std::string& path, const std::function<bool(int fd)>& read) {
    // A file changed within the clock's tick (one just saved, reopened) that memory holds well is
    // read into it and read again at once, as openSavedFile reads; read then reads the bytes of
    // the first read from memory once the second found them alike. Waiting for the tick instead
    // would hold up every reopen of a file just saved by most of a tick.
    constexpr std::size_t Held = std::size_t{16} << 20;
    std::string held;
    bool holding = false;   // the last read was into held
    bool heldWhole = false; // and it read the file whole
    bool delivered = false; // read was given held
    bool answer = false;    // what read answered then
    const auto readOrHold = [&](int fd, bool recent) {
        struct stat info {};
        holding = recent && ::fstat(fd, &info) == 0 && static_cast<uint64_t>(info.st_size) <= Held;
        if (!holding) return read(fd);
        heldWhole = readAll(fd, held, Held);
        return heldWhole;
    };
    const auto deliver = [&] {
        const int memory = bytesInMemoryFile(held);
        if (memory < 0) return false;
        answer = read(memory);
        ::close(memory);
        delivered = true;
        return true;
    };
    const auto alike = [&](const struct stat& seen) {
        if (!holding || !heldWhole) return false;
        std::string again;
        const ReadOnce second = readOnce(
            path, [&again](int fd, bool) { return readAll(fd, again, Held); }, Held);
        return second.answer && (second.read == Read::Whole || second.read == Read::TooRecent) &&
               unchanged(seen, second.seen) && again == held && deliver();
    };
    SavedFileOpen opened =
        readVerified(path, readOrHold, alike,
                     SavedFileKind{std::numeric_limits<std::size_t>::max(), "a saved file"});
    if (!holding || !opened.readable) return opened;
    // Taken as read when its change time alone kept it from being taken (see readVerified).
    if (!delivered && heldWhole) deliver();
    opened.read = delivered && answer;
    return opened;
}

SavedFileOpen openSavedFile(const std::string& path, const SavedFileKind& kind) {
    std::string bytes;
    int error = 0;
    const auto readBytes = [&bytes, &error, &kind](int fd, bool) {
        const bool whole = readAll(fd, bytes, kind.largest);
        error = whole ? 0 : errno;
        return whole;
    };
    // Read again at once, the same bytes of the same file, unchanged: a save that wrote among
    // the first read's bytes, whether it is done or not, has left others (or its marker) for
    // the second, and one that began during the second changes what the first read.
    const auto alike = [&](const struct stat& seen) {
        std::string again;
        const ReadOnce second = readOnce(
            path, [&again, &kind](int fd, bool) { return readAll(fd, again, kind.largest); },
            kind.largest);
        return second.answer && (second.read == Read::Whole || second.read == Read::TooRecent) &&
               unchanged(seen, second.seen) && again == bytes;
    };
    SavedFileOpen opened = readVerified(path, readBytes, alike, kind);
    if (opened.read) {
        opened.bytes = std::move(bytes);
    } else if (opened.readable && opened.error == 0) {
        opened.error = error;
    }
    return opened;
}
