#pragma once

#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "foundation/tests/childprocess.h"

// Files of gigabytes that take no room on the disk (sparse: a length and no blocks), and children
// with little memory, for the tests of readers given a file far larger than one of their kind.
namespace hugefile {

constexpr off_t Gigabyte = off_t{1} << 30;
// The exit status of a child of withLittleMemory whose work let an exception out.
constexpr int OutOfMemory = 121;

// Makes path a sparse file of size bytes, all zero; false when it could not be made.
inline bool make(const std::string& path, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool made = ::ftruncate(fd, size) == 0;
    ::close(fd);
    return made;
}

// Whether a child's address space may be limited here: the sanitizers reserve terabytes of it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool MemoryMayBeLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
constexpr bool MemoryMayBeLimited = false;
#else
constexpr bool MemoryMayBeLimited = true;
#endif
#else
constexpr bool MemoryMayBeLimited = true;
#endif

// Runs work in a child that may hold room bytes of memory more than it holds when it starts
// (RLIMIT_AS), and waits for it: the text work leaves comes back with how the child ended. An
// exception that work lets out (std::bad_alloc: it ran out of memory) ends the child with status
// OutOfMemory, its text saying which, rather than going on in the test program's copy.
inline childprocess::Told withLittleMemory(std::size_t room,
                                           const std::function<int(std::string& text)>& work) {
    return childprocess::runTelling([&](std::string& text) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        unsigned long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t held = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::getpagesize());
        const rlimit limit{held + room, held + room};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
            text = "the child's memory could not be limited";
            return 120;
        }
        try {
            return work(text);
        } catch (const std::exception& e) {
            text = std::string("uncaught ") + e.what();
        } catch (...) {
            text = "uncaught exception";
        }
        return OutOfMemory;
    });
}

} // namespace hugefile
