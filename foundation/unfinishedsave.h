#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

// A save that writes into a file (FileReplacement, atomicfile.h) first renames its whole, synced
// temporary to an unfinished copy beside the file (".<name>.<numbers>.kv<check>.unfinished"),
// then writes into the file so that no moment of the write leaves it readable as a file of any
// kind: the file's start is overwritten first with a marker (the bytes UnfinishedMagic, the
// length of the copy's absolute path as four bytes, least significant first, with the bit
// MarkerDigestFollows set, that path, the SHA-256 digest of the copy's bytes, contentdigest.h, and
// the copy's length: the bytes MarkerLengthTag, then eight bytes, least significant first), and
// forced to the disk; then the new bytes from just past the marker to the end, and the new
// length, forced to the disk; last the new bytes of the marker's place, in one write, forced to
// the disk. A version shorter than its marker is written otherwise: the file is cut to its length
// first, what is left of the marker still at its start, and its bytes then go over that in one
// write. The copy is removed then. At every moment the file holds the old version, the new one,
// or starts with the marker, or with what is left of it. A file that starts so was left
// unfinished by a save that was cut short, and the copy the marker names (or, for a marker cut
// short, the copy beside the file) holds the whole new version, from which the save can be
// finished. Only a user who may write the file can have put the marker there, so its digest tells
// the whole version that a saver chose, whoever's the copy is by now (its maker's account gone, or
// the maker no longer among the file's writers): a copy of those bytes may be finished into the
// file, and no other. Markers of older saves have no digest (the bit clear), or no length (no tag
// after the digest; older programs read no further than the digest, so they finish from a marker
// with a length as from one without): a copy of another length than the marker's is refused
// without a byte of it read, whatever its size.
//
// A marker without a length (one cut short, or an older save's) may name a file of any size,
// which would be read whole for its digest, or copied in: a copy larger than this is refused
// unread, so that an open answers within seconds whatever a marker holds.
constexpr off_t LargestCopyOfAMarkerWithoutLength = off_t{1} << 30;

// The bytes a file left unfinished starts with; no file of the program starts with them (no
// text does: the first is no character's first byte in UTF-8, and no stored class has the id).
constexpr char UnfinishedMagic[] = "\x89KvUnfinished\r\n\x1a\n";
// The bit of a marker's path length that says the copy's digest follows the path.
constexpr std::uint32_t MarkerDigestFollows = 0x80000000u;
// The bytes that tell that the copy's length follows a marker's digest.
constexpr char MarkerLengthTag[] = "\x1aKvSize\n";

// Writes the whole file open as copy into the file open as file (read and write) as above; the
// caller holds the file's lock. copyPath is the copy's absolute path. *marked tells whether the
// marker went in: when it did, a failure leaves the file unfinished, naming the copy, which must
// be kept; when it did not, the file is as it was. False, errno telling why, when a step failed.
// With mustMatch (a digest: the finish of a marked file), the bytes it wrote must have that
// digest, checked before the marker's place is written (EIO, the file left unfinished, when the
// copy does not hold them or another changed it meanwhile): the copy is read once, its bytes
// digested as they go into the file, and *changed (when given) tells that they were not
// mustMatch's. copyDigest is the copy's digest when the caller already has it (a save's own copy,
// digested while it went to the disk); it is read from the copy otherwise. A finish whose thread is
// asked to stop (pmdos.h) gives up between blocks (ECANCELED), the file left unfinished.
bool writeThroughMarker(int file, int copy, const std::string& copyPath, bool* marked,
                        const std::string& mustMatch = {}, const std::string& copyDigest = {},
                        bool* changed = nullptr);

// The path of the unfinished copy that the marker at the start of the file open as fd names;
// empty when the file does not start with a whole marker (or cannot be read).
std::string unfinishedCopyNamedIn(int fd);
// Whether the file open as fd starts with a marker, whole or cut short: its first bytes are the
// magic's, as far as the file goes. No such file is whole.
bool startsWithMarker(int fd);

// Whether another program's save is writing into the file open as fd (status info) right now, as
// its marker and its copy's lock tell (a save that a reader's read lock kept from the file's save
// lock still holds its copy's, and so does a finish of a save cut short that went on so), asked
// once. A save asks it, with the other signs of a save under way (saveturns.h), once it has shown
// itself and before it writes its marker; finding one, it steps back and tries again. The copy's
// bytes are read only for a copy that is locked and whose owner may not write the file.
bool anotherSaveWritesInto(int fd, const struct stat& info);

// What finishUnfinishedSave found.
struct UnfinishedSave {
    // Why a file is not whole.
    enum class Left {
        Unfinished, // a save was cut short; copy keeps the whole saved version
        Damaged,    // the file starts with a marker whose copy may not be used, is gone, or no
                    // longer holds the marked version
        Busy,       // another program is saving the file right now
        NoMemory,   // memory ran out while it was finished: the file is as it was (errno ENOMEM)
    };
    // The file is whole now: it carried no marker, or its save was finished. Also true for a
    // file that is missing or cannot be opened, which its reader reports as it would.
    bool whole = true;
    // When not whole, why.
    Left left = Left::Unfinished;
    // When left Unfinished, the path of the copy that keeps the whole saved version (a copy that
    // passed every check, or one kept that this user may not finish from: unfinishedcopy.h);
    // empty otherwise. Never a path that failed the other checks.
    std::string copy;
};

// Finishes the save of the file at path (behind its links) that was cut short, when the file
// starts with the marker: under the file's save lock (saveio.h; waited for a few seconds at most,
// as a save waits), it completes the write from the copy the marker names, when that copy may be
// used (unfinishedcopy.h: the one place that decides it) and the user may write the file, and
// removes the copy. A marker cut short is finished from the one usable copy of the file's name
// beside it. A marker naming anything else is never copied in, and the file is Damaged. A file
// that another program is saving or finishing right now (its save lock held, or its copy's) is
// Busy, errno EWOULDBLOCK. Where readers' read locks keep the finish from the save lock, it holds
// the copy's write lock instead while it writes; either way it takes its turn among the saves of
// the file that went on without the save lock (saveturns.h): before it writes it looks for one
// under way, and while it finds one it lets go and tries again, until the save wait is over
// (Busy then). So the saves and finishes of the file still go one at a time. One who may only
// read the file learns the copy's path, when the copy may be used. The copy is removed only when
// its owner may write the file: another user's file at its name, finished from because it holds
// the marked bytes, stays as it is. A copy found changed while it was copied in leaves the file
// Damaged: it no longer holds the saved version. Memory that runs out (an allocation, or the
// digest the cryptographic library cannot take) leaves the file as it is, NoMemory (errno
// ENOMEM): nothing is thrown, and the copy is never called unusable for it.
UnfinishedSave finishUnfinishedSave(const std::string& path);

// The message that an open of a file that is not whole (found by finishUnfinishedSave) shows, in
// the program's words: where the saved version is kept, that the file is damaged, that another
// program is saving it, or that memory ran out (notEnoughMemoryToRead).
std::string unfinishedSaveMessage(const std::string& path, const UnfinishedSave& found);

// What a save or an open that ran out of memory says of it, in the program's words: the reason
// added after "Unable to save file <path>.", and the message of an open of the file at path.
inline constexpr const char* NotEnoughMemory =
    "There is not enough memory.  Close other experiments or programs, then try again.";
std::string notEnoughMemoryToRead(const std::string& path);

// What the report of a save that such a file refused (FileReplacement, atomicfile.h) adds after
// "Unable to save file <path>.": why (a save cut short whose whole version is missing or changed,
// where the whole version is kept, another program saving it, or NotEnoughMemory). Empty for a
// whole file.
std::string unfinishedSaveRefusal(const UnfinishedSave& found);
