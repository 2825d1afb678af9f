#pragma once

#include <string>
#include <sys/types.h>

// The file operations that saves share.

// Saves into one file go one at a time, on a lock that only a user who may write the file can
// take: a write lock (boundedlock.h) on the bytes of the file below GuardStart, through a
// descriptor open for writing (as a network file system needs it). The byte at GuardStart is the
// lock of a read, change and replacement of the file (filelock.h), which holds it while its
// own save writes into the file.
constexpr off_t GuardStart = off_t{1} << 62;

// Takes the save lock of the file open as fd for writing, waiting a few seconds at most
// (savetesting::lockWaitMilliseconds) for another save that holds it: a save never waits without
// limit for another program. False, with errno EWOULDBLOCK, when it is still held then. True,
// without the lock, where only read locks are in the way (a reader, who may not save, never makes
// a save wait or fail; the save then takes its turn among the others by their copies' locks, see
// saveturns.h) and where the file system offers no locks: the save goes on unguarded.
// *readersInTheWay, when given, tells whether read locks kept the lock from it; *held, when
// given, whether the lock is held.
bool lockForSave(int fd, bool* readersInTheWay = nullptr, bool* held = nullptr);
// Whether another program's save holds the save lock of the file open as fd (for reading or
// writing), asked again for a few seconds at most while it does (unless waited is false: asked
// once): true when it still does then.
bool saveUnderWay(int fd, bool waited = true);
// Whether the unfinished copy open as fd belongs to a save still running: the save holds a write
// lock on it from the moment it made it as its temporary, when nobody else could open it (a
// reader's lock on it does not count), asked again for a few seconds at most while it does
// (unless waited is false: asked once).
bool copyOfASaveUnderWay(int fd, bool waited = true);
// Forces the directory's entries to the disk (a rename or removal in it); false when that failed.
bool syncDirectory(const std::string& directory);
// Copies the bytes [from, to) of the file open as source to the same place in the file open as
// destination, a block at a time (savetesting::blockBytes), counting the blocks written from
// *blocks on. False, errno telling why, at the first read or write that fails.
bool copyRange(int source, int destination, off_t from, off_t to, long* blocks);
// Writes the bytes into the file open as fd from offset at; false when it cannot.
bool writeAt(int fd, const char* bytes, std::size_t size, off_t at);
// Reads up to size bytes from the file open as fd from its start; how many it read, -1 on error.
ssize_t readHead(int fd, char* bytes, std::size_t size);
