#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// The input as a file for the readers that take a file name: a file in memory (memfd), in no
// directory, named through this process's descriptors ("/proc/self/fd/<n>"); each open of the
// name reads it from its start. Nothing is left behind however the fuzzer ends: at its time
// limit, on a crash, a timeout, or killed. One file for the process, refilled for each input.
// Aborts when the file cannot be made or filled, so that the run fails rather than reading
// nothing.
inline const std::string& memoryFileWith(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("kv_fuzz_input", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0) std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t put = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (put <= 0) std::abort();
        done += static_cast<size_t>(put);
    }
    return path;
}
