#include "foundation/filetests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// The length of a regular file that opens for reading, or -1. Directories count as not opening,
// as they did on the old platform; FIFOs and devices are no files to read and are not opened
// (an open for reading of a FIFO waits for a writer), nor is anything that takes their place
// meanwhile.
int64_t openedLength(const char* name) {
    struct stat info {};
    if (!name || ::stat(name, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return ok ? static_cast<int64_t>(info.st_size) : -1;
}

} // namespace

bool fileExists(const char* name) {
    return openedLength(name) >= 0;
}

int32_t fileLength(const char* name) {
    return static_cast<int32_t>(std::min<int64_t>(openedLength(name), INT32_MAX));
}
