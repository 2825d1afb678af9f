// Saves that fail on a write or sync error, or want memory: the caller learns whether the file was
// left marked, with its new version kept in the unfinished copy for the next open to finish, or
// left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/disksyncs.h"
#include "foundation/tests/systemedge.h"
#include "foundation/tests/tempdir.h"
#include "foundation/tests/writefailure.h"
#include "foundation/unfinishednote.h"
#include "foundation/unfinishedsave.h"

// The test's own names: the tests are built together, in one unit.
namespace failedsavetest {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string copyNamedIn(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const std::string copy = unfinishedCopyNamedIn(fd);
    ::close(fd);
    return copy;
}

// The names in the directory, in order.
std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save into a file of two names (which writes into the file) whose writes start failing, as
// on a full disk, once the block given of the copy into the file was written (0: from the
// start, while the temporary is written). The save answers failure either way; only a failure
// after the marker leaves the file marked, and the save names the copy that keeps the new
// version, from which the next open finishes the file; otherwise the file is as it was and no
// copy is named.
TEST(FailedSave, TellsWhetherTheNewVersionIsKeptForTheNextOpen) {
    const TempDir place("kv_failedsave");
    const std::string oldText(3000, 'o');
    const std::string newText(5000, 'n');
    for (const long failingAfter : {0L, 1L, 3L}) {
        SCOPED_TRACE(failingAfter);
        const std::string file = place.file("run.expm", oldText);
        const std::string second = place.path("second.expm");
        ::unlink(second.c_str());
        ASSERT_EQ(::link(file.c_str(), second.c_str()), 0);
        const childprocess::Told told = childprocess::runTelling([&](std::string& copy) {
            writefailure::failWritesAfterBlock(failingAfter);
            copy = "not set";
            const bool saved = writeFileAtomically(
                file.c_str(),
                [&](ObjFStream& out) {
                    out.stream() << newText;
                    return true;
                },
                &copy);
            return saved ? 1 : 0;
        });
        ASSERT_EQ(told.ending.status, 0);
        const std::string& copy = told.text;
        if (failingAfter == 0) {
            EXPECT_EQ(copy, "");
            EXPECT_EQ(contentOf(file), oldText);
            EXPECT_EQ(unfinishedSaveNote(copy), "");
            continue;
        }
        ASSERT_NE(copy, "");
        EXPECT_EQ(copyNamedIn(file), copy);
        EXPECT_EQ(contentOf(copy), newText);
        EXPECT_EQ(unfinishedSaveNote(copy), "  The saved version is kept in " + copy +
                                                "; the next open of the file finishes the save.");
        EXPECT_TRUE(finishUnfinishedSave(second).whole);
        EXPECT_EQ(contentOf(file), newText);
        EXPECT_EQ(contentOf(second), newText);
    }
}

} // namespace failedsavetest

// A save into a file of two names (which writes into the file) whose copy's name cannot be forced
// to the disk before the marker that names it goes in: after a power cut the marker could name a
// copy the disk never kept. The save fails, saying why, and the file stays as it was, with no
// copy or temporary beside it.
TEST(FailedSave, ASaveWhoseCopyIsNotOnTheDiskBeforeItsMarkerFails) {
    using namespace failedsavetest;
    const TempDir place("kv_failedsave");
    const std::string oldText(3000, 'o');
    const std::string file = place.file("run.expm", oldText);
    ASSERT_EQ(::link(file.c_str(), place.path("second.expm").c_str()), 0);
    bool saved = true;
    int error = 0;
    {
        const disksyncs::FailingSyncs failing(place.path());
        saved = writeFileAtomically(file.c_str(), [](ObjFStream& out) {
            out.stream() << std::string(5000, 'n');
            return true;
        });
        error = errno;
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, EIO);
    EXPECT_TRUE(contentOf(file) == oldText);
    EXPECT_EQ(namesIn(place.path()), (std::vector<std::string>{"run.expm", "second.expm"}));
}

// A save into a file of two names whose digest's thread gets no memory for its buffer (an
// allocator that fails, tools/systemedge): the program lives on, nothing is left beside the file.
// Where only that thread's memory fails, the save takes the digest on its own thread and lands;
// where the save's own thread gets none either, it fails saying why, the file as it was.
TEST(FailedSave, ASaveWhoseDigestThreadGetsNoMemoryLandsOrFailsWhole) {
    using namespace failedsavetest;
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    const std::string oldText(3000, 'o');
    for (const bool everywhere : {false, true}) {
        SCOPED_TRACE(everywhere ? "no thread gets memory" : "only the digest's thread gets none");
        const TempDir place("kv_failedsave");
        const std::string file = place.file("run.expm", oldText);
        ASSERT_EQ(::link(file.c_str(), place.path("second.expm").c_str()), 0);
        const systemedge::Run run =
            systemedge::probe(::geteuid(), ::getegid(), {}, {"save", file, "3000000"},
                              {{"KALVOR_FAIL_ALLOCATIONS_FROM", "1048576"},
                               {"KALVOR_FAIL_ALLOCATIONS_EVERYWHERE", everywhere ? "1" : "0"}});
        EXPECT_EQ(run.ending.signal, 0) << run.said;
        if (everywhere) {
            EXPECT_EQ(run.ending.status, 1);
            EXPECT_NE(run.said.find(std::strerror(ENOMEM)), std::string::npos) << run.said;
            EXPECT_TRUE(contentOf(file) == oldText);
        } else {
            EXPECT_EQ(run.ending.status, 0) << run.said;
            EXPECT_TRUE(contentOf(file) == std::string(3000000, 'n'));
        }
        EXPECT_EQ(namesIn(place.path()), (std::vector<std::string>{"run.expm", "second.expm"}));
    }
}
