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
#include "foundation/tests/tempdir.h"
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

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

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
    const std::vector<std::string> others = {
        ".hidden",         ".run.expm.1-x.new",  "run.expm.tmp",
        "run.expm.new1-0", ".run.expm.1-2-.new", ".run.expm.1-2-3-4.new"};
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

// A save through symbolic links writes the file at the end of their chain, as a write through
// them would, and the links stay as they were. A chain that leads into a missing directory, or
// round in a loop, fails the save and changes nothing.
TEST_F(AtomicFileTest, ASaveThroughLinksWritesTheFileTheyLeadTo) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, what it holds
        std::string saved;
        std::string written; // the file that gets the new content; empty: the save fails
    } cases[] = {
        {"a plain file", {}, "real/data.expm", "real/data.expm"},
        {"a relative link", {{"link.expm", "real/data.expm"}}, "link.expm", "real/data.expm"},
        {"an absolute link", {{"link.expm", "@/real/data.expm"}}, "link.expm", "real/data.expm"},
        {"a chain of links, each from its own directory",
         {{"a.expm", "real/b.expm"}, {"real/b.expm", "c.expm"}, {"real/c.expm", "data.expm"}},
         "a.expm",
         "real/data.expm"},
        {"a link into another directory",
         {{"real/up.expm", "../other/data.expm"}},
         "real/up.expm",
         "other/data.expm"},
        {"a link to a file not made yet",
         {{"new.expm", "real/new.expm"}},
         "new.expm",
         "real/new.expm"},
        {"a link into a missing directory", {{"lost.expm", "gone/data.expm"}}, "lost.expm", ""},
        {"a loop of links", {{"x.expm", "y.expm"}, {"y.expm", "x.expm"}}, "x.expm", ""},
    };
    for (const auto& c : cases) {
        SetUp();
        fs::create_directories(dir / "real");
        fs::create_directories(dir / "other");
        for (const char* name : {"real/data.expm", "other/data.expm"}) {
            writeText(file(name), "old");
            ASSERT_EQ(::chmod(file(name).c_str(), 0640), 0);
        }
        for (const auto& [name, held] : c.links)
            fs::create_symlink(held[0] == '@' ? dir.string() + held.substr(1) : held, file(name));

        EXPECT_EQ(writeFileAtomically(file(c.saved).c_str(), writing("new")), !c.written.empty())
            << c.what;
        for (const auto& [name, held] : c.links)
            EXPECT_TRUE(fs::is_symlink(file(name))) << c.what << ": " << name;
        // The file written has the new content and keeps its permissions; the others are as
        // they were.
        for (const std::string name : {"real/data.expm", "other/data.expm"}) {
            EXPECT_EQ(readText(file(name)), name == c.written ? "new" : "old") << c.what;
            struct stat info {};
            ASSERT_EQ(::stat(file(name).c_str(), &info), 0) << c.what;
            EXPECT_EQ(info.st_mode & 07777, 0640u) << c.what << ": " << name;
        }
        if (!c.written.empty()) {
            EXPECT_EQ(readText(file(c.written)), "new") << c.what;
        }
        // No temporary anywhere, and no new file beyond the one written.
        std::vector<std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (!entry.is_symlink() && entry.is_regular_file())
                all.push_back(fs::relative(entry.path(), dir).string());
        std::sort(all.begin(), all.end());
        std::vector<std::string> expected = {"other/data.expm", "real/data.expm"};
        if (!c.written.empty() &&
            std::find(expected.begin(), expected.end(), c.written) == expected.end())
            expected.push_back(c.written);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(all, expected) << c.what;
    }
}

// A save through a link killed midway leaves its temporary beside the file the link leads to,
// where the left temporaries of the link's file are looked for and removed.
TEST_F(AtomicFileTest, TheTemporaryOfASaveThroughALinkIsBesideTheFileItLeadsTo) {
    fs::create_directories(dir / "real");
    writeText(file("real/data.expm"), "old");
    fs::create_symlink("real/data.expm", file("link.expm"));
    ASSERT_EQ(killedWriting(file("link.expm")).signal, SIGXFSZ);
    EXPECT_EQ(names(), (std::vector<std::string>{"link.expm", "real"}));
    EXPECT_EQ(namesIn(dir / "real").size(), 2u);
    EXPECT_EQ(readText(file("link.expm")), "old");

    removeLeftTemporaries(file("link.expm"));
    EXPECT_EQ(namesIn(dir / "real"), std::vector<std::string>{"data.expm"});
    EXPECT_TRUE(fs::is_symlink(file("link.expm")));
}

// A file the saving user may not write, by the system's own rule, is not replaced, whether named
// or reached through a link: the save fails, and the file keeps its data and its mode. Root, whom
// the system lets write it, saves it, and the file keeps its mode as well.
TEST_F(AtomicFileTest, ASaveOverAFileTheUserMayNotWriteFailsAndChangesNothing) {
    const TempDir reachable("kv_atomicfile", TempDir::ReachedByOthers);
    if (!reachable.made()) GTEST_SKIP() << "no directory that another user can reach";
    fs::remove_all(dir);
    dir = reachable.directory();
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const std::string target = file("run.expm");
    writeText(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    fs::create_symlink("run.expm", file("link.expm"));
    for (const std::string& saved : {target, file("link.expm")}) {
        const childprocess::Ending ending = childprocess::runUnprivileged(dir.string(), [&] {
            return writeFileAtomically(saved.c_str(), writing("new")) ? 1 : 0;
        });
        EXPECT_EQ(ending.status, 0) << saved;
        EXPECT_EQ(readText(target), "old") << saved;
        EXPECT_EQ(modeOf(target), 0444u) << saved;
        EXPECT_EQ(names(), (std::vector<std::string>{"link.expm", "run.expm"})) << saved;
    }
    const bool root = ::geteuid() == 0;
    EXPECT_EQ(writeFileAtomically(target.c_str(), writing("new")), root);
    EXPECT_EQ(readText(target), root ? "new" : "old");
    EXPECT_EQ(modeOf(target), 0444u);
}

// A target that is there but is no regular file (a FIFO, a directory), named or reached through
// links, is neither opened nor replaced: the save fails at once and leaves it as it was.
TEST_F(AtomicFileTest, ATargetThatIsNoRegularFileIsRefusedUnopened) {
    ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0644), 0);
    fs::create_directory(file("folder"));
    fs::create_symlink("pipe", file("pipe.link"));
    fs::create_symlink("pipe.link", file("pipe.chain"));
    fs::create_symlink("folder", file("folder.link"));
    const std::vector<std::string> all = {"folder", "folder.link", "pipe", "pipe.chain",
                                          "pipe.link"};
    for (const std::string& saved : all) {
        // An open for writing of a FIFO that nobody reads would wait for ever: the child is
        // ended then.
        const childprocess::Ending ending = childprocess::runWithin(
            60, [&] { return writeFileAtomically(file(saved).c_str(), writing("new")) ? 1 : 0; });
        EXPECT_EQ(ending.status, 0) << saved << ", ended by signal " << ending.signal;
        EXPECT_TRUE(fs::is_fifo(file("pipe"))) << saved;
        EXPECT_TRUE(fs::is_directory(file("folder")) && fs::is_empty(file("folder"))) << saved;
        EXPECT_EQ(names(), all) << saved;
    }
}

// A name as long as a name may be saves: its temporary gets a shorter name, which is still its
// own (a long name that begins alike keeps its temporaries) and which the cleaners still find.
TEST_F(AtomicFileTest, ANameAsLongAsTheSystemAllowsSavesAndItsTemporaryIsFound) {
    for (const std::size_t length : {243u, 250u, 255u}) {
        SetUp();
        const std::string name = std::string(length - 5, 'n') + ".expm";
        const std::string alike = std::string(length - 6, 'n') + "m.expm";
        const std::string target = file(name);
        EXPECT_TRUE(writeFileAtomically(target.c_str(), writing("new"))) << length;
        EXPECT_EQ(readText(target), "new") << length;
        ASSERT_EQ(killedWriting(target).signal, SIGXFSZ) << length;
        ASSERT_EQ(killedWriting(file(alike)).signal, SIGXFSZ) << length;
        std::vector<std::string> left = names();
        ASSERT_EQ(left.size(), 3u) << length;
        for (const std::string& temporary : {left[0], left[1]}) {
            EXPECT_EQ(temporary[0], '.') << length;
            EXPECT_FALSE(wildcardMatch("*.expm", temporary)) << length;
        }
        removeLeftTemporaries(target);
        left = names();
        ASSERT_EQ(left.size(), 2u) << length;
        EXPECT_EQ(left[1], name) << length;
        removeLeftTemporaries(file(alike));
        EXPECT_EQ(names(), std::vector<std::string>{name}) << length;

        ASSERT_EQ(killedWriting(target).signal, SIGXFSZ) << length;
        removeLeftTemporariesIn(dir.string());
        EXPECT_EQ(names(), std::vector<std::string>{name}) << length;
    }
}

// A link in a sticky directory that anyone may write (like /tmp) is followed only when the user
// saving owns it or the directory's owner does, as the system follows such links; otherwise the
// save fails and nothing changes. Every link of a chain is held to that.
TEST_F(AtomicFileTest, ALinkPlantedInASharedStickyDirectoryIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting a link that another user owns needs root";
    const uid_t me = ::geteuid();
    const uid_t other = childprocess::OtherUser;
    struct Link {
        std::string name;
        std::string held;
        uid_t owner;
    };
    const struct {
        const char* what;
        mode_t mode;
        uid_t dirOwner;
        std::vector<Link> links;
        bool followed;
    } cases[] = {
        {"another user's link",
         01777,
         me,
         {{"shared/run.expm", "../real/data.expm", other}},
         false},
        {"the saving user's own link",
         01777,
         other,
         {{"shared/run.expm", "../real/data.expm", me}},
         true},
        {"the directory owner's link",
         01777,
         other,
         {{"shared/run.expm", "../real/data.expm", other}},
         true},
        {"a directory that is not sticky",
         0777,
         me,
         {{"shared/run.expm", "../real/data.expm", other}},
         true},
        {"a sticky directory not everyone may write",
         01775,
         me,
         {{"shared/run.expm", "../real/data.expm", other}},
         true},
        {"the user's link leading to another user's",
         01777,
         me,
         {{"shared/run.expm", "next.expm", me}, {"shared/next.expm", "../real/data.expm", other}},
         false},
        {"a link elsewhere leading to another user's",
         01777,
         me,
         {{"real/run.expm", "../shared/next.expm", me},
          {"shared/next.expm", "../real/data.expm", other}},
         false},
    };
    for (const auto& c : cases) {
        SetUp();
        fs::create_directories(dir / "real");
        fs::create_directories(dir / "shared");
        writeText(file("real/data.expm"), "old");
        for (const Link& link : c.links) {
            fs::create_symlink(link.held, file(link.name));
            ASSERT_EQ(::lchown(file(link.name).c_str(), link.owner, link.owner), 0) << c.what;
        }
        ASSERT_EQ(::chown(file("shared").c_str(), c.dirOwner, c.dirOwner), 0) << c.what;
        ASSERT_EQ(::chmod(file("shared").c_str(), c.mode), 0) << c.what;

        EXPECT_EQ(writeFileAtomically(file(c.links[0].name).c_str(), writing("new")), c.followed)
            << c.what;
        EXPECT_EQ(readText(file("real/data.expm")), c.followed ? "new" : "old") << c.what;
        for (const Link& link : c.links)
            EXPECT_TRUE(fs::is_symlink(file(link.name))) << c.what << ": " << link.name;
        std::size_t entries = 0;
        for (auto it = fs::recursive_directory_iterator(dir); it != fs::end(it); ++it) ++entries;
        EXPECT_EQ(entries, 3 + c.links.size()) << c.what;
    }
}
