#include "foundation/atomicfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/objstream.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/dirnames.h"
#include "foundation/tests/disksyncs.h"
#include "platform/dirsearch.h"
#include "platform/wildcard.h"

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> names() const { return namesIn(dir); }

    fs::path dir = fs::path(::testing::TempDir()) / ("kv_atomicfile_" + std::to_string(::getpid()));
};

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A writer that puts the text into the file.
auto writing(const std::string& text) {
    return [text](ObjFStream& stream) {
        stream.stream() << text;
        return true;
    };
}

// A save of the file in a child killed after its first ten bytes.
childprocess::Ending killedWriting(const std::string& target) {
    return childprocess::runWithFileSizeLimit(10, true, [&] {
        return writeFileAtomically(target.c_str(), writing(std::string(100, 'n'))) ? 1 : 0;
    });
}

// A pipe on which a child tells the test that it got where the test waits for it.
struct Signal {
    int fds[2] = {-1, -1};
    Signal() { EXPECT_EQ(::pipe(fds), 0); }
    ~Signal() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void give() const { (void)!::write(fds[1], "!", 1); }
    bool take() const {
        char c = 0;
        return ::read(fds[0], &c, 1) == 1;
    }
};

} // namespace

TEST_F(AtomicFileTest, ReplacesTheFileWholeOnTheDiskWithItsPermissions) {
    const std::string target = file("run.expm");
    writeText(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const disksyncs::SyncedFiles synced;
    ASSERT_TRUE(writeFileAtomically(target.c_str(), writing("new content")));
    EXPECT_EQ(readText(target), "new content");
    EXPECT_TRUE(synced.contain(target));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(names(), std::vector<std::string>{"run.expm"});

    // A new file in a directory given by a relative path.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    EXPECT_TRUE(writeFileAtomically("plain.txt", writing("x")));
    fs::current_path(before);
    EXPECT_EQ(readText(file("plain.txt")), "x");
}

// Each way a save fails: false, the old file as it was, no temporary left.
TEST_F(AtomicFileTest, AFailedSaveLeavesTheOldFileAndNoTemporary) {
    const std::string target = file("run.expm");
    const struct {
        const char* what;
        std::string path;
        std::function<bool(ObjFStream&)> writer;
    } cases[] = {
        {"the writer refuses", target, [](ObjFStream& s) { return !(s.stream() << "part"); }},
        {"the stream fails", target,
         [](ObjFStream& s) {
             s.stream() << "part";
             s.stream().setstate(std::ios::badbit);
             return true;
         }},
        {"a directory stands in the file's place", file("folder"), writing("x")},
        {"the directory is missing", file("missing/run.expm"), writing("x")},
        {"no name", "", writing("x")},
    };
    writeText(target, "old");
    fs::create_directory(file("folder"));
    for (const auto& c : cases) {
        EXPECT_FALSE(writeFileAtomically(c.path.c_str(), c.writer)) << c.what;
        EXPECT_EQ(readText(target), "old") << c.what;
        EXPECT_EQ(names(), (std::vector<std::string>{"folder", "run.expm"})) << c.what;
    }
    EXPECT_FALSE(writeFileAtomically(nullptr, writing("x")));
}

// A save killed midway leaves the old file whole and a temporary that the directory's searches
// and the program's patterns leave out; removing the left temporaries takes it, and nothing else.
TEST_F(AtomicFileTest, AKilledSaveLeavesAHiddenTemporaryThatIsRemovedAlone) {
    const std::string target = file("run.expm");
    writeText(target, "old");
    const std::vector<std::string> others = {".hidden", ".run.expm.1-x.new", "run.expm.tmp",
                                             "run.expm.new1-0"};
    for (const std::string& name : others) writeText(file(name), "the user's");
    ASSERT_EQ(killedWriting(target).signal, SIGXFSZ);
    EXPECT_EQ(readText(target), "old");
    std::vector<std::string> left = names();
    for (const std::string& name : others) std::erase(left, name);
    ASSERT_EQ(left.size(), 2u);
    const std::string temporary = left[0];
    EXPECT_EQ(temporary[0], '.');
    EXPECT_FALSE(wildcardMatch("*.expm", temporary));
    EXPECT_FALSE(wildcardMatch("*.exp?", temporary));
    for (const DirEntry& entry : searchDirectory(file("*"), 0)) EXPECT_NE(entry.name, temporary);

    removeLeftTemporaries(file("other.expm"));
    EXPECT_TRUE(fs::exists(file(temporary)));
    removeLeftTemporaries(target);
    std::vector<std::string> expected = others;
    expected.push_back("run.expm");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);

    ASSERT_EQ(killedWriting(file("b.txt")).signal, SIGXFSZ);
    EXPECT_EQ(names().size(), expected.size() + 1);
    removeLeftTemporariesIn(dir.string());
    EXPECT_EQ(names(), expected);
}

// The temporary of a save still running, in another program or in this one, stays while its
// save runs, whoever removes the left temporaries; the save then completes.
TEST_F(AtomicFileTest, TheTemporaryOfASaveStillRunningIsKept) {
    const std::string target = file("run.expm");
    const Signal filled;
    const pid_t child = childprocess::start([&] {
        FileReplacement replacement(target);
        replacement.write(writing("child's"));
        filled.give();
        ::pause();
        return 0;
    });
    ASSERT_GT(child, 0);
    ASSERT_TRUE(filled.take());
    FileReplacement own(target);
    ASSERT_TRUE(own.ready());
    ASSERT_TRUE(own.write(writing("own")));
    removeLeftTemporaries(target);
    removeLeftTemporariesIn(dir.string());
    EXPECT_EQ(names().size(), 2u);
    EXPECT_TRUE(fs::exists(own.temporaryName()));
    EXPECT_TRUE(own.commit());
    EXPECT_EQ(readText(target), "own");

    ::kill(child, SIGKILL);
    EXPECT_EQ(childprocess::wait(child).signal, SIGKILL);
    removeLeftTemporaries(target);
    EXPECT_EQ(names(), std::vector<std::string>{"run.expm"});
}
