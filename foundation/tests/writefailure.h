#pragma once

#include <csignal>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

#include "foundation/savetesting.h"
#include "foundation/unfinishednote.h"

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

// The copy that the message of a save failing after its marker names: the message is begins (its
// words up to the note), the copy and the rest of the note (unfinishedSaveNote). Empty, the test
// failed, when it is not.
inline std::string copyNamedIn(const std::string& shown, const std::string& begins) {
    const std::string note = unfinishedSaveNote("\n");
    const std::string opens = note.substr(0, note.find('\n'));
    const std::string ends = note.substr(note.find('\n') + 1);
    const std::size_t start = begins.size() + opens.size();
    EXPECT_EQ(shown.substr(0, start), begins + opens);
    if (shown.size() <= start + ends.size() || shown.compare(0, start, begins + opens) != 0 ||
        shown.compare(shown.size() - ends.size(), ends.size(), ends) != 0) {
        ADD_FAILURE() << shown;
        return "";
    }
    return shown.substr(start, shown.size() - start - ends.size());
}

} // namespace writefailure
