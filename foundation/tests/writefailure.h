#pragma once

#include <csignal>
#include <cstddef>
#include <sys/resource.h>

#include "foundation/savetesting.h"

// Write errors injected into a save, as a full disk gives them: from a moment on, every write of
// the process past a file's first byte fails (EFBIG, the file size limit; its signal ignored). For
// a child process only: the limit and the hook stay with the process.
namespace writefailure {

// Makes every later write of the process past a file's first byte fail.
inline void failWritesNow() {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit size{};
    ::getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = 1;
    ::setrlimit(RLIMIT_FSIZE, &size);
}

// Makes the writes fail once a save writing into a file wrote the block given of its copy into
// the file (blocks of 512 bytes): after its marker went in. Block 0 fails them at once, before
// the save writes a byte.
inline void failWritesAfterBlock(long block) {
    if (block == 0) {
        failWritesNow();
        return;
    }
    savetesting::blockBytes = 512;
    savetesting::hook = [block](savetesting::Point point, long count) {
        if (point == savetesting::Point::BlockWritten && count == block) failWritesNow();
    };
}

} // namespace writefailure
