#pragma once

#include <string>
#include <sys/types.h>

// The file operations that saves share.

// Takes an exclusive lock (flock) on the open file, waiting a few seconds at most for another
// holder (savetesting::lockWaitMilliseconds): a save never waits without limit for a lock that
// another program, or another user who may open the file, holds. False, with errno EWOULDBLOCK,
// when it is still held then. A file system without locks answers true: saves go unguarded.
bool lockForSave(int fd);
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
