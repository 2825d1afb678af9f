/*
 * Opens the file read-only only to fsync it, closing it whatever fsync returns.
 */
#include "foundation/filesync.h"

#include <fcntl.h>
#include <unistd.h>

bool syncFileToDisk(const char* name) {
    if (!name) return false;
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
