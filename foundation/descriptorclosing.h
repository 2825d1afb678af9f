#pragma once

#include <cerrno>
#include <unistd.h>

// Closes a descriptor as its scope ends, however it ends (an exception included), errno kept: for
// a descriptor that holds a file's save lock, which must go with the work that took it.
struct DescriptorClosing {
    int fd;
    ~DescriptorClosing() {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
};
