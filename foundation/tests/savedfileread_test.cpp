// How the open of a saved file reads it: no more than a file of its kind can hold, a file just
// written at most twice, and a file being saved no longer than a save waits.
#include "foundation/savedfileopen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/savetesting.h"
#include "foundation/str.h"
#include "foundation/stringcol.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/childsignal.h"
#include "foundation/tests/hugefile.h"
#include "foundation/tests/markedfile.h"
#include "foundation/tests/tempdir.h"

namespace {

constexpr SavedFileKind Lists{100, "a list"};

std::string tooLargeMessage(const std::string& path, const char* kind) {
    return "The file " + std::string(Str::fullPath(path.c_str()).text()) + " is too large to be " +
           kind + ".";
}

} // namespace

// A file up to the bound of its kind is read; one byte more, or gigabytes, is refused at once
// with the message that names it, nothing of it read (the child could not hold it), and it stays.
TEST(SavedFileRead, AFileLargerThanItsKindCanHoldIsRefusedAtOnceAndLeftAsItIs) {
    const TempDir place("kv_savedbound");
    const std::string fits = place.file("fits.txt", std::string(100, 'x'));
    const SavedFileOpen opened = openSavedFile(fits, Lists);
    EXPECT_TRUE(opened.readable && opened.read && !opened.tooLarge) << opened.refusal;
    EXPECT_EQ(opened.bytes, std::string(100, 'x'));

    const std::string over = place.file("over.txt", std::string(101, 'x'));
    const SavedFileOpen refused = openSavedFile(over, Lists);
    EXPECT_FALSE(refused.readable || refused.read);
    EXPECT_TRUE(refused.tooLarge);
    EXPECT_TRUE(refused.bytes.empty());
    EXPECT_EQ(refused.refusal, tooLargeMessage(over, "a list"));
    EXPECT_EQ(markedfile::bytesOf(over), std::string(101, 'x'));

    if (!hugefile::MemoryMayBeLimited) GTEST_SKIP() << "the sanitizers reserve the address space";
    const std::string huge = place.path("huge.txt");
    ASSERT_TRUE(hugefile::make(huge, 4 * hugefile::Gigabyte));
    const childprocess::Told told = hugefile::withLittleMemory(64 << 20, [&](std::string& text) {
        const SavedFileOpen large =
            openSavedFile(huge, SavedFileKind{std::size_t{64} << 20, "a list"});
        text = large.refusal;
        return large.tooLarge && !large.readable ? 1 : 2;
    });
    EXPECT_EQ(told.ending.status, 1) << "signal " << told.ending.signal << ": " << told.text;
    EXPECT_EQ(told.text, tooLargeMessage(huge, "a list"));
    struct stat info {};
    ASSERT_EQ(::stat(huge.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 4 * hugefile::Gigabyte);
}

// A file that the memory left cannot hold (its kind's bound above it) is not read, and says why;
// the program goes on. So do the text readers given gigabytes: they read nothing, at once.
TEST(SavedFileRead, AFileThatMemoryCannotHoldEndsNoProgram) {
    if (!hugefile::MemoryMayBeLimited) GTEST_SKIP() << "the sanitizers reserve the address space";
    const TempDir place("kv_savedmemory");
    const std::string huge = place.path("huge.txt");
    ASSERT_TRUE(hugefile::make(huge, 4 * hugefile::Gigabyte));
    const childprocess::Told told = hugefile::withLittleMemory(64 << 20, [&](std::string& text) {
        const SavedFileOpen opened =
            openSavedFile(huge, SavedFileKind{std::size_t{8} << 30, "a list"});
        text = std::to_string(opened.error);
        return opened.readable && !opened.read && opened.error == ENOMEM ? 1 : 2;
    });
    EXPECT_EQ(told.ending.status, 1) << "signal " << told.ending.signal << ", error " << told.text;

    const childprocess::Told lists = hugefile::withLittleMemory(64 << 20, [&](std::string& text) {
        Stringcol lines;
        const bool loaded = lines.loadFile(huge.c_str(), 0);
        const std::unique_ptr<Stringcol> all(Stringcol::newFromTextFile(huge.c_str(), false));
        text = std::to_string(lines.count()) + " and " + std::to_string(all->count()) + " lines";
        return !loaded && lines.count() == 0 && all->count() == 0 ? 1 : 2;
    });
    EXPECT_EQ(lists.ending.status, 1) << "signal " << lists.ending.signal << ": " << lists.text;
}

// A file written a moment ago, within the clock's tick, cannot show a save that met its read by
// its change time: it is read once more to tell, not again and again until the tick passes, and
// its reader reads its bytes.
TEST(SavedFileRead, AFileJustWrittenIsReadAtMostTwice) {
    const TempDir place("kv_savedrecent");
    const std::string path = place.path("run.expm");
    int most = 0;
    for (int round = 0; round < 20; ++round) {
        const std::string bytes = "round " + std::to_string(round);
        markedfile::writeBytes(path, bytes);
        int reads = 0;
        std::string read;
        const SavedFileOpen opened = readSavedFile(path, [&](int fd) {
            ++reads;
            read.assign(bytes.size() + 1, '\0');
            const ssize_t got = ::pread(fd, read.data(), read.size(), 0);
            read.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            return true;
        });
        ASSERT_TRUE(opened.readable && opened.read) << opened.refusal;
        EXPECT_EQ(read, bytes);
        most = std::max(most, reads);
    }
    EXPECT_LE(most, 2);
}

// An open meets another program's save that goes on writing into the file (held once it marked
// it), late in its own time: it says the file is being saved once the time a save waits is over,
// not that time again from there.
TEST(SavedFileRead, AnOpenSaysTheFileIsBeingSavedOnceTheSaveWaitIsOver) {
    const TempDir place("kv_savedwait");
    const std::string path = place.file("run.expm", std::string(100000, 'o'));
    const std::string second = place.path("second.expm");
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    // The save is made up to its marker before the open starts, so that it marks the file at
    // once when told to.
    const ChildSignal ready, go, marked;
    const pid_t saver = childprocess::start([&] {
        ::alarm(120);
        savetesting::hook = [&](savetesting::Point point, long count) {
            if (point == savetesting::Point::Marking) {
                ready.give();
                (void)go.take();
            } else if (point == savetesting::Point::FileChanged && count == 1) {
                marked.give();
                for (;;) ::pause();
            }
        };
        const std::string bytes(120000, 'n');
        return writeFileAtomically(path.c_str(),
                                   [&bytes](ObjFStream& file) {
                                       file.stream().write(
                                           bytes.data(),
                                           static_cast<std::streamsize>(bytes.size()));
                                       return true;
                                   })
                   ? 1
                   : 3;
    });
    ASSERT_TRUE(ready.take()) << "the save did not get to its marker";
    // Past the clock's tick, so that the open reads the file itself, through the read below.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    constexpr int Wait = 1500;
    const int before = savetesting::lockWaitMilliseconds.exchange(Wait);
    bool saving = false;
    const auto started = std::chrono::steady_clock::now();
    // The first read is slow, as on a busy machine, and the save marks the file meanwhile.
    const SavedFileOpen opened = readSavedFile(second, [&](int) {
        if (!saving) {
            std::this_thread::sleep_for(std::chrono::milliseconds(Wait * 3 / 4));
            go.give();
            saving = marked.take();
        }
        return true;
    });
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - started)
                          .count();
    savetesting::lockWaitMilliseconds = before;
    ::kill(saver, SIGKILL);
    childprocess::wait(saver);
    ASSERT_TRUE(saving) << "the save did not mark the file";
    EXPECT_FALSE(opened.readable);
    EXPECT_NE(opened.refusal.find("is being saved by another program"), std::string::npos)
        << opened.refusal;
    EXPECT_LT(took, Wait * 14 / 10) << "the open waited " << took << " ms; a save waits " << Wait;
}
