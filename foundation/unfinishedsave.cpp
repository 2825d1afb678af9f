#include "foundation/unfinishedsave.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/boundedlock.h"
#include "foundation/contentdigest.h"
#include "foundation/descriptorclosing.h"
#include "foundation/fileaccess.h"
#include "foundation/saveio.h"
#include "foundation/savenames.h"
#include "foundation/savetesting.h"
#include "foundation/saveturns.h"
#include "foundation/unfinishedcopy.h"
#include "platform/pmdos.h"

namespace {

constexpr std::size_t MagicSize = sizeof UnfinishedMagic - 1;
// The marker's bytes before the path: the magic and the path's length.
constexpr std::size_t MarkerHead = MagicSize + 4;
constexpr std::size_t LengthTagSize = sizeof MarkerLengthTag - 1;
// The copy's length after the digest: the tag and eight bytes.
constexpr std::size_t LengthFieldSize = LengthTagSize + 8;

std::string markerFor(const std::string& copyPath, const std::string& digest, off_t size) {
    std::string marker(UnfinishedMagic, MagicSize);
    const auto length = static_cast<std::uint32_t>(copyPath.size()) | MarkerDigestFollows;
    for (int i = 0; i < 4; ++i) marker.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
    marker += copyPath + digest;
    marker.append(MarkerLengthTag, LengthTagSize);
    const auto bytes = static_cast<std::uint64_t>(size);
    for (int i = 0; i < 8; ++i) marker.push_back(static_cast<char>((bytes >> (8 * i)) & 0xff));
    return marker;
}

// What the start of a file open as fd holds: no marker, a whole marker (path: the copy it
// names; digest: the copy's content digest, empty in a marker of an older save that has none),
// or a marker cut short (head: the file's bytes, all of them), which a save of a version shorter
// than its marker leaves for a moment. length: the copy's length that a whole marker gives after
// its digest; -1 in a marker of an older save, or one whose length is cut off.
struct MarkerFound {
    enum { None, Whole, Cut } kind = None;
    std::string path;
    std::string digest;
    off_t length = -1;
    std::string head;
    bool operator==(const MarkerFound&) const = default;
};

MarkerFound markerIn(int fd) {
    MarkerFound found;
    char head[MarkerHead + PATH_MAX + ContentDigestSize + LengthFieldSize];
    const ssize_t got = readHead(fd, head, sizeof head);
    if (got <= 0) return found;
    const auto size = static_cast<std::size_t>(got);
    // A file that starts with the magic's first bytes, as far as it goes, is a marker's: no file
    // of the program starts so.
    if (!std::equal(head, head + std::min(size, MagicSize), UnfinishedMagic)) return found;
    std::uint32_t length = 0;
    if (size >= MarkerHead)
        for (int i = 3; i >= 0; --i)
            length = (length << 8) | static_cast<unsigned char>(head[MagicSize + i]);
    const std::size_t digestSize = (length & MarkerDigestFollows) ? ContentDigestSize : 0;
    length &= ~MarkerDigestFollows;
    if (length == 0 || length > PATH_MAX || size < MarkerHead + length + digestSize) {
        found.kind = MarkerFound::Cut;
        found.head.assign(head, size);
        return found;
    }
    found.kind = MarkerFound::Whole;
    found.path.assign(head + MarkerHead, length);
    found.digest.assign(head + MarkerHead + length, digestSize);
    const std::size_t tag = MarkerHead + length + digestSize;
    if (digestSize > 0 && size >= tag + LengthFieldSize &&
        std::equal(head + tag, head + tag + LengthTagSize, MarkerLengthTag)) {
        std::uint64_t bytes = 0;
        for (int i = 7; i >= 0; --i)
            bytes = (bytes << 8) | static_cast<unsigned char>(head[tag + LengthTagSize + i]);
        // A length no file can have is no length: the copy is refused by it all the same.
        found.length =
            bytes > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<off_t>(bytes);
    }
    return found;
}

// The write lock on an unfinished copy that a finish holds where readers' locks kept it from
// the file's save lock: the saves and finishes of the file look for it, as for the copy's lock
// of a save under way (anotherSaveWritesInto, saveturns.h), and step back for it. It is taken
// through the copy opened again for writing, waited for a few seconds at most while another
// holds it (busy()); where the user may not write the copy, or readers' locks are on it too, the
// finish goes on without it.
class CopyHeld {
public:
    explicit CopyHeld(int copy) {
        if (copy < 0) return;
        // The copy open, opened again as it is: its name, in a directory that another user may
        // write, may lead elsewhere by now.
        const std::string opened = "/proc/self/fd/" + std::to_string(copy);
        fd_ = ::open(opened.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) return;
        struct stat reopened {};
        struct stat original {};
        if (::fstat(fd_, &reopened) != 0 || ::fstat(copy, &original) != 0 ||
            reopened.st_dev != original.st_dev || reopened.st_ino != original.st_ino) {
            release();
            return;
        }
        const WriteLock lock = writeLockWithin(
            fd_, 0, 0, std::chrono::milliseconds(savetesting::lockWaitMilliseconds.load()));
        busy_ = lock == WriteLock::Busy;
        if (lock != WriteLock::Held) release();
    }
    ~CopyHeld() { release(); }
    CopyHeld(const CopyHeld&) = delete;
    CopyHeld& operator=(const CopyHeld&) = delete;

    // Another finish held the copy's lock for the whole wait.
    bool busy() const { return busy_; }

private:
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    bool busy_ = false;
};

} // namespace

bool writeThroughMarker(int file, int copy, const std::string& copyPath, bool* marked,
                        const std::string& mustMatch, const std::string& copyDigest,
                        bool* changedCopy) {
    *marked = false;
    if (changedCopy) *changedCopy = false;
    struct stat source {};
    struct stat old {};
    if (::fstat(copy, &source) != 0 || ::fstat(file, &old) != 0) return false;
    const off_t size = source.st_size;
    // The marker names the whole version by its digest as well as by its copy's path. A finish
    // knows it from the marker it finishes, and checks the bytes as they go in: the copy is read
    // once.
    const std::string digest = !mustMatch.empty()   ? mustMatch
                               : copyDigest.empty() ? contentDigestOf(copy, size)
                                                    : copyDigest;
    if (digest.empty()) {
        if (errno != ECANCELED && errno != ENOMEM) errno = EIO;
        return false;
    }
    const auto mismatch = [changedCopy] {
        if (changedCopy) *changedCopy = true;
        errno = EIO;
        return false;
    };
    savetesting::reach(savetesting::Point::Marking);
    const std::string marker = markerFor(copyPath, digest, size);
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
    long step = 0;
    const auto changed = [&step] {
        savetesting::reach(savetesting::Point::FileChanged, ++step);
        return true;
    };
    changed();
    if (::fsync(file) != 0) return false;
    long blocks = 0;
    if (size >= region && mustMatch.empty())
        return copyRange(copy, file, region, size, &blocks) && ::ftruncate(file, size) == 0 &&
               changed() && ::fsync(file) == 0 && copyRange(copy, file, 0, region, &blocks) &&
               changed() && ::fsync(file) == 0;
    // A copy that its owner may change while it is copied in (one its owner may no longer save
    // into the file, trusted by the digest alone): the bytes that go in are digested as they are
    // written, from the block that is written, where the copy's owner cannot reach them; the
    // marker's place is held here until they all are, and goes in only when they have the digest.
    if (size >= region) {
        std::string first(static_cast<std::size_t>(region), '\0');
        if (readHead(copy, first.data(), first.size()) != region) {
            errno = EIO;
            return false;
        }
        ContentDigest written;
        written.add(first.data(), first.size());
        std::vector<char> block(savetesting::blockBytes);
        for (off_t at = region; at < size;) {
            // Given up between blocks when the thread is asked to stop (a quit during an open):
            // the file stays unfinished, the copy as it was.
            if (threadStopRequested()) {
                errno = ECANCELED;
                return false;
            }
            const ssize_t got = ::pread(copy, block.data(),
                                        static_cast<std::size_t>(std::min<off_t>(
                                            static_cast<off_t>(block.size()), size - at)),
                                        at);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                if (got == 0) return mismatch(); // the copy is shorter than it was
                return false;
            }
            if (!writeAt(file, block.data(), static_cast<std::size_t>(got), at)) return false;
            written.add(block.data(), static_cast<std::size_t>(got));
            savetesting::reach(savetesting::Point::BlockWritten, ++blocks);
            at += got;
        }
        if (::ftruncate(file, size) != 0 || !changed() || ::fsync(file) != 0) return false;
        // A digest the library could not take (its memory) tells nothing of the copy.
        const std::string found = written.finish();
        if (found.empty()) return false;
        if (found != mustMatch) return mismatch();
        return writeAt(file, first.data(), first.size(), 0) && changed() && ::fsync(file) == 0;
    }
    // A version shorter than its marker: the file is cut to its length while what is left of the
    // marker still starts it, then its bytes go over that in one write.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (readHead(copy, bytes.data(), bytes.size()) != static_cast<ssize_t>(size)) {
        errno = EIO;
        return false;
    }
    if (!mustMatch.empty()) {
        ContentDigest read;
        read.add(bytes.data(), bytes.size());
        const std::string found = read.finish();
        if (found.empty()) return false;
        if (found != mustMatch) return mismatch();
    }
    return ::ftruncate(file, size) == 0 && changed() && ::fsync(file) == 0 &&
           writeAt(file, bytes.data(), bytes.size(), 0) && changed() && ::fsync(file) == 0;
}

std::string unfinishedCopyNamedIn(int fd) {
    return markerIn(fd).path;
}

bool startsWithMarker(int fd) {
    return markerIn(fd).kind != MarkerFound::None;
}

bool anotherSaveWritesInto(int fd, const struct stat& info) {
    const MarkerFound marker = markerIn(fd);
    if (marker.kind != MarkerFound::Whole) return false;
    // The lock first: a copy nobody holds is no save under way, and its bytes are not read. A
    // locked one counts when its owner may write the file, or else when it holds the marked
    // version (another user's file locked at the name of a copy gone holds no save up).
    UnfinishedCopy copy(marker.path, fd, info, marker.digest, marker.length,
                        UnfinishedCopy::Digest::Deferred);
    return copy.usable() && copyOfASaveUnderWay(copy.fd(), false) &&
           (copy.ownersMayWrite() || copy.holdsDigest());
}

// Memory that runs out anywhere in the finish leaves the file as it is, marked, for the next open;
// the open says why (NoMemory), never that the file is damaged.
UnfinishedSave finishUnfinishedSave(const std::string& path) try {
    const AccountLookups accounts;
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
    // Closed however the finish ends (its save lock with it).
    const DescriptorClosing closing{fd};
    const auto answer = [&result](bool whole, UnfinishedSave::Left left, std::string copy) {
        const int error = errno;
        result.whole = whole;
        result.left = left;
        result.copy = whole ? std::string() : std::move(copy);
        errno = error;
        return result;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !startsWithMarker(fd))
        return answer(true, UnfinishedSave::Left::Unfinished, {});
    // A save may be writing into the file right now: its end is waited for, a few seconds at
    // most, and the marker is looked at again. One who may write the file finishes it as a save,
    // under the save lock; one who may only read it asks whether a save holds that lock.
    bool readersInTheWay = false;
    if (writable ? !lockForSave(fd, &readersInTheWay) : saveUnderWay(fd)) {
        errno = EWOULDBLOCK;
        return answer(false, UnfinishedSave::Left::Busy, {});
    }
    const MarkerFound marker = markerIn(fd);
    if (marker.kind == MarkerFound::None) return answer(true, UnfinishedSave::Left::Unfinished, {});
    // One who may write the file digests a writer's copy as it copies it in, where the marker
    // gives its length (a copy of another length is refused unread): the copy is read once.
    // Another user's copy is digested first, so that a changed one leaves the file as it is; one
    // who may only read the file is told of the copy only once it is found to hold the version. A
    // marker of an older save, without a length, has the copy digested first: a file of any size
    // up to LargestCopyOfAMarkerWithoutLength may be at its name.
    const auto check = writable && marker.length >= 0 ? UnfinishedCopy::Digest::ByWriters
                                                      : UnfinishedCopy::Digest::Now;
    errno = 0;
    UnfinishedCopy copy =
        marker.kind == MarkerFound::Whole
            ? UnfinishedCopy(marker.path, fd, info, marker.digest, marker.length, check)
            : UnfinishedCopy::besideCutMarker(file, marker.head, fd, info);
    // A copy whose digest could not be taken for want of memory is no damage.
    if (!copy.usable() && errno == ENOMEM) return answer(false, UnfinishedSave::Left::NoMemory, {});
    if (!copy.usable()) {
        // The save that marked the file may have put its whole version in and removed its copy
        // since the marker was read (it takes the marker out first), or another save marked the
        // file since: only a marker that still names what cannot be used is damage.
        const MarkerFound again = markerIn(fd);
        if (again.kind == MarkerFound::None)
            return answer(true, UnfinishedSave::Left::Unfinished, {});
        if (again != marker) {
            errno = EWOULDBLOCK;
            return answer(false, UnfinishedSave::Left::Busy, {});
        }
        // A save's own copy that this user may not finish from: the file stays unfinished, and
        // the user is told where its saved version is kept.
        if (!copy.keptPath().empty()) {
            errno = EACCES;
            return answer(false, UnfinishedSave::Left::Unfinished, copy.keptPath());
        }
        errno = EIO;
        return answer(false, UnfinishedSave::Left::Damaged, {});
    }
    // A save that went on without the save lock (a reader's lock was in the way) still holds
    // its copy's, and so does a finish that went on so.
    if (copyOfASaveUnderWay(copy.fd())) {
        errno = EWOULDBLOCK;
        return answer(false, UnfinishedSave::Left::Busy, {});
    }
    struct stat ownCopy {};
    if (::fstat(copy.fd(), &ownCopy) != 0) {
        errno = EIO;
        return answer(false, UnfinishedSave::Left::Damaged, {});
    }
    const std::string here = directoryOf(file);
    const std::string there = directoryOf(copy.path());
    for (TurnPauses pauses;;) {
        {
            const CopyHeld held(writable && readersInTheWay ? copy.fd() : -1);
            if (held.busy()) {
                errno = EWOULDBLOCK;
                return answer(false, UnfinishedSave::Left::Busy, {});
            }
            // What was waited for may have finished the file meanwhile, and another save marked
            // it since.
            const MarkerFound now = markerIn(fd);
            if (now.kind == MarkerFound::None)
                return answer(true, UnfinishedSave::Left::Unfinished, {});
            if (now != marker) {
                errno = EWOULDBLOCK;
                return answer(false, UnfinishedSave::Left::Busy, {});
            }
            if (!writable) return answer(false, UnfinishedSave::Left::Unfinished, copy.path());
            // Shown by the copy's lock or the save lock: a save that looks from now on finds this
            // finish. One that showed itself before, and may be about to mark the file, is looked
            // for beside the file's names here and beside the copy, and by its sign on the file
            // (saveturns.h).
            if (!saveUnderWay(fd, false) && !anotherCopyUnderWay(here, fd, info, ownCopy) &&
                (there == here || !anotherCopyUnderWay(there, fd, info, ownCopy)) &&
                !anotherSaveSignedOn(fd, info, ownCopy)) {
                bool marked = false;
                bool changed = false;
                if (!writeThroughMarker(fd, copy.fd(), copy.path(), &marked, marker.digest, {},
                                        &changed)) {
                    // The copy is named only while it holds the saved version: one changed
                    // meanwhile (or never that version) leaves the file damaged. Another failure
                    // (a full disk) names it once it is found whole; a finish given up names none.
                    const int error = errno;
                    if (error == ENOMEM) return answer(false, UnfinishedSave::Left::NoMemory, {});
                    const bool holds =
                        !changed && error != ECANCELED &&
                        (marker.digest.empty() ||
                         contentDigestOf(copy.fd(), ownCopy.st_size) == marker.digest);
                    if (!holds && errno == ENOMEM)
                        return answer(false, UnfinishedSave::Left::NoMemory, {});
                    errno = error;
                    return holds ? answer(false, UnfinishedSave::Left::Unfinished, copy.path())
                                 : answer(false, UnfinishedSave::Left::Damaged, {});
                }
                // Another user's file, whose bytes were the marked version, stays as it is.
                copy.remove();
                return answer(true, UnfinishedSave::Left::Unfinished, {});
            }
        }
        if (!pauses.pause()) {
            errno = EWOULDBLOCK;
            return answer(false, UnfinishedSave::Left::Busy, {});
        }
    }
} catch (const std::bad_alloc&) {
    UnfinishedSave outOfMemory;
    outOfMemory.whole = false;
    outOfMemory.left = UnfinishedSave::Left::NoMemory;
    errno = ENOMEM;
    return outOfMemory;
}

std::string unfinishedSaveMessage(const std::string& path, const UnfinishedSave& found) {
    if (found.left == UnfinishedSave::Left::Busy)
        return "The file " + path + " is being saved by another program.  Try again in a moment.";
    if (found.left == UnfinishedSave::Left::NoMemory) return notEnoughMemoryToRead(path);
    if (found.left == UnfinishedSave::Left::Damaged || found.copy.empty())
        return "The file " + path + " is damaged: a save of it was cut short, and no whole " +
               "copy of its saved version can be used.";
    return "The file " + path + " was left unfinished by a save that was cut short.  " +
           "The whole saved version is kept in " + found.copy + ".";
}

std::string notEnoughMemoryToRead(const std::string& path) {
    return "Unable to read file " + path + ": there is not enough memory.  Close other " +
           "experiments or programs, then open it again.";
}

std::string unfinishedSaveRefusal(const UnfinishedSave& found) {
    if (found.whole) return {};
    if (found.left == UnfinishedSave::Left::Busy) return "Another program is using the file.";
    if (found.left == UnfinishedSave::Left::NoMemory) return NotEnoughMemory;
    if (found.left == UnfinishedSave::Left::Damaged || found.copy.empty())
        return "The file is damaged: a save of it was cut short, and the whole version it saved "
               "is missing or changed.";
    return "A save of it was cut short.  The whole saved version is kept in " + found.copy + ".";
}
