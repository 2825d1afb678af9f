#pragma once

#include <chrono>
#include <sys/types.h>

// Locks that a save waits for a bounded time at most: the window thread never waits on another
// program for ever.

// What writeLockWithin found.
enum class WriteLock {
    Held,        // the range is locked for writing through fd until fd's last descriptor closes
    ReadersOnly, // only read locks are in the way: not locked, and not waited for
    Unavailable, // the file system offers no locks here (or fd is not open for writing)
    Busy,        // another open file description kept a write lock on the range for the whole wait
};

// Takes a write lock (an open file description lock, F_WRLCK) on the bytes [start, start +
// length) of the file open as fd, which must be open for writing: only a user who may write the
// file can hold one, and one that only may read it can neither hold it nor make a taker wait.
// A write lock held elsewhere is waited for at most about limit (tried again and again with short
// sleeps between, so that a caller such as the window thread never waits on another program for
// ever). Where the range is held only by read locks, which anyone who may read the file can
// take, the lock is not taken and the caller goes on without it at once.
// Busy leaves errno EWOULDBLOCK; Unavailable leaves errno as the system answered (ENOLCK,
// EOPNOTSUPP, EINVAL, EBADF, ...).
WriteLock writeLockWithin(int fd, off_t start, off_t length, std::chrono::milliseconds limit);

// Whether another open file description holds a write lock on any of the bytes [start, start +
// length) of the file open as fd (for reading or writing), asked again with short sleeps for at
// most about limit while it does: true when it still does after that. Read locks do not count.
// A file system that offers no locks answers false.
bool writeLockedWithin(int fd, off_t start, off_t length, std::chrono::milliseconds limit);

// Takes a write lock on the whole file open as fd for writing, without waiting; false when it
// cannot be taken (held elsewhere, or no locks on the file system).
bool holdWriteLock(int fd);
