/*
 * Carries out the file steps that saves share: taking or asking about the save lock through the
 * bounded lock calls, each waiting at most savetesting::lockWaitMilliseconds, forcing a
 * directory's entries to disk, and positional reads and writes that retry when interrupted. No
 * state is kept between calls.
 */
#include "foundation/saveio.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "foundation/boundedlock.h"
#include "foundation/savetesting.h"

namespace {

// Loads the atomic at every call, so a changed wait takes effect at the next lock.
std::chrono::milliseconds saveWait() {
    return std::chrono::milliseconds(savetesting::lockWaitMilliseconds.load());
}

} // namespace

bool lockForSave(int fd, bool* readersInTheWay, bool* held) {
    const WriteLock lock = writeLockWithin(fd, 0, GuardStart, saveWait());
    // Only Busy fails: ReadersOnly and the other outcomes let the save go on, with or without the
    // lock.
    if (readersInTheWay) *readersInTheWay = lock == WriteLock::ReadersOnly;
    if (held) *held = lock == WriteLock::Held;
    return lock != WriteLock::Busy;
}

bool saveUnderWay(int fd, bool waited) {
    return writeLockedWithin(fd, 0, GuardStart,
                             waited ? saveWait() : std::chrono::milliseconds::zero());
}

bool copyOfASaveUnderWay(int fd, bool waited) {
    return writeLockedWithin(fd, 0, 0, waited ? saveWait() : std::chrono::milliseconds::zero());
}

bool syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool writeAt(int fd, const char* bytes, std::size_t size, off_t at) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, bytes + done, size - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

ssize_t readHead(int fd, char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // End of file ends the read early: the count returned may be below size.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool copyRange(int source, int destination, off_t from, off_t to, long* blocks) {
    std::vector<char> block(savetesting::blockBytes);
    for (off_t done = from; done < to;) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(block.size()), to - done));
        const ssize_t n = ::pread(source, block.data(), wanted, done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // With to at 10000 and the source now 6000 bytes long, the read at 6000 returns 0 and
            // fails with EIO.
            if (n == 0) errno = EIO; // the source is shorter than it was
            return false;
        }
        if (!writeAt(destination, block.data(), static_cast<std::size_t>(n), done)) return false;
        // The count is raised before reach, so the first block is reported as the old *blocks plus
        // one.
        savetesting::reach(savetesting::Point::BlockWritten, ++*blocks);
        done += n;
    }
    return true;
}
