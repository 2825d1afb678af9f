#include "foundation/atomicfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "foundation/objstream.h"
#include "foundation/saveio.h"
#include "foundation/savenames.h"
#include "foundation/savetesting.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/childsignal.h"
#include "foundation/tests/dirnames.h"
#include "foundation/tests/disksyncs.h"
#include "foundation/tests/tempdir.h"
#include "foundation/unfinishedsave.h"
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
    bool take() const { return readOneByte(fds[0]); }
    // take, waiting no longer than the milliseconds.
    bool takeWithin(int milliseconds) const {
        return readableWithin(fds[0], milliseconds) && take();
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
// and the program's patterns leave out; removing the left temporaries takes it, and nothing else:
// not a user's file of a name like a temporary's, not even one like the saved file's own.
TEST_F(AtomicFileTest, AKilledSaveLeavesAHiddenTemporaryThatIsRemovedAlone) {
    const std::string target = file("run.expm");
    writeText(target, "old");
    const std::vector<std::string> others = {".hidden",
                                             ".run.expm.1-x.new",
                                             "run.expm.tmp",
                                             "run.expm.new1-0",
                                             ".run.expm.1-2-.new",
                                             ".run.expm.1-2-3-4.new",
                                             ".notes.txt.123-4.new",
                                             ".weird name.1-1.new",
                                             ".notes.2024-05.new",
                                             ".run.expm.123-4.new",
                                             ".run.expm.1-2-0123456789abcdef.new",
                                             ".run.expm.123-4.kv0123456789abcdef.new",
                                             ".b.txt.123-4.new"};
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

// Another user who may write the directory swaps the temporary's name for a link to a file only
// the saving user (root) may write, while saves run: half of them wait until the name was
// swapped, the others race. The saves may fail, but never write the other file, and never
// leave the file saved a link or anything but its old or its new bytes.
TEST_F(AtomicFileTest, AnotherUserSwappingTheTemporaryCannotRedirectTheSave) {
    if (::geteuid() != 0) GTEST_SKIP() << "a save that another user may redirect needs root";
    const TempDir shared("kv_atomicswap", TempDir::ReachedByOthers);
    const TempDir guarded("kv_atomicguarded", TempDir::ReachedByOthers);
    if (!shared.made() || !guarded.made()) GTEST_SKIP() << "no directory another user can reach";
    ASSERT_EQ(::chmod(shared.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(guarded.path().c_str(), 0755), 0);
    const std::string secret = guarded.file("secret", "root's only");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string target = shared.file("run.expm", "old");

    const Signal watching;
    const pid_t swapper = childprocess::startUnprivileged(shared.path(), [&] {
        const int watch = ::inotify_init1(IN_CLOEXEC);
        if (watch < 0 || ::inotify_add_watch(watch, shared.path().c_str(), IN_CREATE) < 0) return 2;
        watching.give();
        alignas(inotify_event) char events[4096];
        for (;;) {
            const ssize_t length = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                const std::string name = event->len ? event->name : "";
                if (name.size() > 4 && name[0] == '.' && name.ends_with(".new")) {
                    const std::string link = shared.path("swap.link");
                    (void)::symlink(secret.c_str(), link.c_str());
                    (void)::rename(link.c_str(), shared.path(name).c_str());
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    });
    ASSERT_GT(swapper, 0);
    // Ended however the test ends.
    const std::unique_ptr<const pid_t, void (*)(const pid_t*)> ending(&swapper, [](const pid_t* p) {
        ::kill(*p, SIGKILL);
        childprocess::wait(*p);
    });
    ASSERT_TRUE(watching.take());
    int saved = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string content = "new " + std::to_string(i);
        // The other user may make even the temporary fail (it removes each one it sees).
        FileReplacement replacement(target);
        struct stat named {};
        if (replacement.ready() && i % 2 == 0) {
            while (!(::lstat(replacement.temporaryName().c_str(), &named) == 0 &&
                     S_ISLNK(named.st_mode))) {
                ASSERT_TRUE(childprocess::running(swapper)) << i;
            }
        }
        if (replacement.write(writing(content)) && replacement.commit()) ++saved;
        ASSERT_EQ(readText(secret), "root's only") << i;
        ASSERT_EQ(::lstat(target.c_str(), &named), 0) << i;
        ASSERT_TRUE(S_ISREG(named.st_mode)) << i;
        const std::string now = readText(target);
        EXPECT_TRUE(now.starts_with("old") || now.starts_with("new ")) << i << ": " << now;
    }
    EXPECT_EQ(modeOf(secret), 0600u);
    std::printf("%d of 200 saves succeeded\n", saved);
}

namespace {

// Users and groups that no one else uses: alice and bob, the group they share, alice's own, and
// a group neither belongs to.
constexpr uid_t Alice = 60001;
constexpr uid_t Bob = 60002;
constexpr gid_t Shared = 60010;
constexpr gid_t AlicesGroup = 60011;
constexpr gid_t BobsGroup = 60012;
constexpr gid_t Nobodys = 2000;

struct Status {
    uid_t owner;
    gid_t group;
    mode_t mode;
    nlink_t links;
    bool operator==(const Status&) const = default;
};

Status statusOf(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return {info.st_uid, info.st_gid, info.st_mode & 07777, info.st_nlink};
}

std::string shown(const Status& s) {
    char text[64];
    std::snprintf(text, sizeof text, "%u:%u %04o %u", static_cast<unsigned>(s.owner),
                  static_cast<unsigned>(s.group), static_cast<unsigned>(s.mode),
                  static_cast<unsigned>(s.links));
    return text;
}

void PrintTo(const Status& s, std::ostream* out) {
    *out << shown(s);
}

} // namespace

// A save by a user who cannot give the new file the old one's owner and group, or of a file of
// more than one name, writes into the file itself: owner, group, permissions and names stay, and
// every name sees the new bytes. Only the system's own rule for a write by another user than the
// owner applies: it drops the set-user bit. The owner may still read her file.
TEST_F(AtomicFileTest, ASaveThatCannotKeepTheOwnerWritesIntoTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    const struct {
        const char* what;
        mode_t directoryMode;
        gid_t directoryGroup;
        Status before;
        bool secondName;
        uid_t saver;
        std::vector<gid_t> saversGroups;
        mode_t modeAfter;
    } cases[] = {
        {"a set-user file anyone may write",
         0777,
         0,
         {Alice, AlicesGroup, 04666, 1},
         false,
         Bob,
         {BobsGroup},
         0666},
        {"a file of a group the saver is not in",
         0777,
         0,
         {Alice, Nobodys, 0662, 1},
         false,
         Bob,
         {BobsGroup},
         0662},
        {"a file of two names",
         0777,
         0,
         {Alice, AlicesGroup, 0644, 2},
         true,
         Alice,
         {AlicesGroup},
         0644},
        {"a group's file in the group's directory",
         02775,
         Shared,
         {Alice, Shared, 0664, 1},
         false,
         Bob,
         {BobsGroup, Shared},
         0664},
    };
    for (const auto& c : cases) {
        const TempDir place("kv_atomicowner", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chown(place.path().c_str(), Alice, c.directoryGroup), 0);
        ASSERT_EQ(::chmod(place.path().c_str(), c.directoryMode), 0);
        const std::string target = place.file("run.expm", "old bytes");
        ASSERT_EQ(::chown(target.c_str(), c.before.owner, c.before.group), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.before.mode), 0);
        const std::string other = place.path("other.expm");
        if (c.secondName) {
            ASSERT_EQ(::link(target.c_str(), other.c_str()), 0);
        }
        ASSERT_EQ(statusOf(target), c.before) << c.what;

        const pid_t child = childprocess::startAs(c.saver, c.saversGroups[0], c.saversGroups, [&] {
            return writeFileAtomically(target.c_str(), writing("new bytes")) ? 1 : 0;
        });
        EXPECT_EQ(childprocess::wait(child).status, 1) << c.what;
        const Status after = statusOf(target);
        std::printf("%s: %s -> %s\n", c.what, shown(c.before).c_str(), shown(after).c_str());
        EXPECT_EQ(after, (Status{c.before.owner, c.before.group, c.modeAfter, c.before.links}))
            << c.what << ": " << shown(after);
        EXPECT_EQ(readText(target), "new bytes") << c.what;
        if (c.secondName) {
            EXPECT_EQ(readText(other), "new bytes") << c.what;
        }
        EXPECT_EQ(namesIn(place.directory()).size(), c.secondName ? 2u : 1u) << c.what;
        // The owner reads her file as before.
        const pid_t owner = childprocess::startAs(c.before.owner, c.before.group, {}, [&] {
            return readText(target) == "new bytes" ? 1 : 0;
        });
        EXPECT_EQ(childprocess::wait(owner).status, 1) << c.what;
    }
}

// The clean at start-up follows a link only for the program's own files: a left temporary of the
// file a program file's link leads to goes, one beside what an unrelated link leads to stays (that
// directory is not read at all: it might be an unreachable mount).
TEST_F(AtomicFileTest, TheStartUpCleanFollowsOnlyTheLinksOfProgramFiles) {
    for (const char* place : {"program", "real", "elsewhere"}) fs::create_directories(dir / place);
    writeText(file("real/kalvor.ini"), "settings");
    writeText(file("elsewhere/data.expm"), "data");
    fs::create_symlink("../real/kalvor.ini", file("program/kalvor.ini"));
    fs::create_symlink("../elsewhere/data.expm", file("program/data.expm"));
    fs::create_symlink("../elsewhere", file("program/kalvor.d"));
    ASSERT_EQ(killedWriting(file("real/kalvor.ini")).signal, SIGXFSZ);
    ASSERT_EQ(killedWriting(file("elsewhere/data.expm")).signal, SIGXFSZ);
    ASSERT_EQ(namesIn(dir / "real").size(), 2u);
    ASSERT_EQ(namesIn(dir / "elsewhere").size(), 2u);

    removeLeftTemporariesIn(file("program"),
                            [](const std::string& name) { return name == "kalvor.ini"; });
    EXPECT_EQ(namesIn(dir / "real"), std::vector<std::string>{"kalvor.ini"});
    EXPECT_EQ(namesIn(dir / "elsewhere").size(), 2u);
    EXPECT_EQ(readText(file("program/kalvor.ini")), "settings");
}

namespace {

// A file's bytes of one letter, told apart by the letter.
std::string filled(char letter, std::size_t size) {
    return std::string(size, letter);
}

// The hidden entries of a directory (temporaries and unfinished copies).
std::vector<std::string> hiddenIn(const fs::path& directory) {
    std::vector<std::string> hidden;
    for (const std::string& name : namesIn(directory))
        if (name.front() == '.') hidden.push_back(name);
    return hidden;
}

// Saves the text into the file in a child that is killed at the block write of the copy
// into the file given (blocks of 4096 bytes); the child ends with 1 when the save completed first.
childprocess::Ending killedAtBlock(const std::string& target, const std::string& text, long block) {
    const pid_t child = childprocess::start([&] {
        savetesting::blockBytes = 4096;
        savetesting::hook = [block](savetesting::Point point, long count) {
            if (point == savetesting::Point::BlockWritten && count == block) ::raise(SIGKILL);
        };
        return writeFileAtomically(target.c_str(), writing(text)) ? 1 : 0;
    });
    return childprocess::wait(child);
}

// Restores the hooks a test changed in this process, however it ends.
struct HooksRestored {
    ~HooksRestored() {
        savetesting::hook = nullptr;
        savetesting::blockBytes = std::size_t{1} << 16;
        savetesting::lockWaitMilliseconds = 5000;
    }
};

} // namespace

// A save into a file of two names killed while it copies leaves the file starting with a marker
// that names the unfinished copy, which holds the whole new version: no cleaner removes the copy
// while the file names it, and the start-up clean finishes the save from it. A copy whose file is
// whole again (the save killed after its last block) goes; one whose file is gone stays.
TEST_F(AtomicFileTest, AnUnfinishedCopyIsKeptUntilItsSaveIsFinished) {
    fs::create_directories(dir / "other");
    const std::string target = file("run.expm");
    const std::string second = file("other/run.expm");
    const std::string oldBytes = filled('o', 100000), newBytes = filled('n', 120000);
    // Blocks of the copy: the marker's place is written last, in a block of its own.
    const long lastBlock = (120000 + 4095) / 4096 + 1;
    struct Case {
        const char* what;
        long killedAt;
        bool fileMoved;
        std::string before;  // the file's bytes before the save
        std::string written; // what the save writes
        bool marked;         // the file starts with the marker when the save is killed
        std::string after;   // the file's bytes after the clean
        std::size_t leftCopies;
    };
    for (const Case& c :
         {Case{"killed in the copy", 3, false, oldBytes, newBytes, true, newBytes, 0},
          Case{"killed after the last block", lastBlock, false, oldBytes, newBytes, false, newBytes,
               0},
          Case{"killed in the copy, the file moved away", 3, true, oldBytes, newBytes, true, "",
               1}}) {
        SetUp();
        fs::create_directories(dir / "other");
        writeText(target, c.before);
        ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
        ASSERT_EQ(killedAtBlock(target, c.written, c.killedAt).signal, SIGKILL) << c.what;
        const std::vector<std::string> left = hiddenIn(dir);
        ASSERT_EQ(left.size(), 1u) << c.what;
        EXPECT_TRUE(left[0].ends_with(".unfinished")) << c.what;
        EXPECT_EQ(readText(file(left[0])), c.written) << c.what;
        if (c.marked) {
            const std::string now = readText(second);
            EXPECT_TRUE(now.starts_with(UnfinishedMagic)) << c.what;
            EXPECT_NE(now.find(file(left[0])), std::string::npos) << c.what;
        }
        if (c.fileMoved) fs::rename(target, file("moved.expm"));
        // The file's own clean and every other clean keep the copy while the file needs it.
        removeLeftTemporaries(file("else.expm"));
        EXPECT_EQ(hiddenIn(dir), left) << c.what;
        removeLeftTemporariesIn(dir.string());
        EXPECT_EQ(hiddenIn(dir).size(), c.leftCopies) << c.what;
        if (!c.fileMoved) {
            EXPECT_EQ(readText(target), c.after) << c.what;
            EXPECT_EQ(readText(second), c.after) << c.what;
        } else {
            // Moved, it no longer lies beside its copy: it is not finished from it, nor is a
            // copy that may not be used named; the copy itself is kept.
            const UnfinishedSave state = finishUnfinishedSave(file("moved.expm"));
            EXPECT_FALSE(state.whole) << c.what;
            EXPECT_EQ(state.left, UnfinishedSave::Left::Damaged) << c.what;
            EXPECT_TRUE(state.copy.empty()) << c.what;
            EXPECT_EQ(readText(file(left[0])), c.written) << c.what;
        }
    }
}

// The marker at the start of a file that a save left unfinished: the finisher finishes it through
// another name in another directory as well, a save of the file finishes it first, and a marker
// naming a file that is no unfinished copy of this file is never copied in.
TEST_F(AtomicFileTest, AFileLeftUnfinishedIsFinishedOnlyFromItsOwnCopy) {
    fs::create_directories(dir / "other");
    const std::string target = file("run.expm");
    const std::string second = file("other/run.expm");
    const std::string oldBytes = filled('o', 50000), newBytes = filled('n', 30000);
    writeText(target, oldBytes);
    ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
    ASSERT_EQ(killedAtBlock(target, newBytes, 2).signal, SIGKILL);
    EXPECT_TRUE(finishUnfinishedSave(second).whole);
    EXPECT_EQ(readText(target), newBytes);
    EXPECT_TRUE(hiddenIn(dir).empty());

    ASSERT_EQ(killedAtBlock(target, filled('m', 40000), 2).signal, SIGKILL);
    EXPECT_TRUE(writeFileAtomically(second.c_str(), writing("after")));
    EXPECT_EQ(readText(target), "after");
    removeLeftTemporaries(target);
    EXPECT_TRUE(hiddenIn(dir).empty());

    // Markers a user might forge: a secret beside the file, a copy's name of another file.
    const std::string secret = file("secret");
    writeText(secret, "secret");
    writeText(file("b.expm"), "b");
    const std::string copyOfB = unfinishedNameFor(temporaryNameFor(file("b.expm"), 1, false));
    for (const std::string& named : {secret, copyOfB}) {
        writeText(named, "secret");
        std::string marker(UnfinishedMagic);
        const auto length = static_cast<std::uint32_t>(named.size());
        for (int i = 0; i < 4; ++i) marker.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
        writeText(target, marker + named + "rest");
        const UnfinishedSave state = finishUnfinishedSave(target);
        EXPECT_FALSE(state.whole) << named;
        EXPECT_EQ(state.left, UnfinishedSave::Left::Damaged) << named;
        EXPECT_TRUE(state.copy.empty()) << named;
        EXPECT_EQ(readText(target), marker + named + "rest") << named;
        EXPECT_FALSE(writeFileAtomically(target.c_str(), writing("x"))) << named;
    }
}

// Two programs committing their saves into one file of two names at the same moment take turns:
// each answers saved, and the file ends as one of the two versions whole, by both names. Each
// save, after each block it copies, waits a moment for the other to copy one too, so that two
// copies into the file at once would go block by block in turn.
TEST_F(AtomicFileTest, TwoSavesIntoOneFileAtOnceTakeTurns) {
    const std::string target = file("run.expm");
    const std::string second = file("second.expm");
    constexpr std::size_t Size = 8 << 20;
    writeText(target, "old");
    ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
    for (int round = 0; round < 3; ++round) {
        const Signal ready, go, aCopied, bCopied;
        std::vector<pid_t> savers;
        for (const char letter : {'a', 'b'})
            savers.push_back(childprocess::start([&, letter] {
                const Signal& mine = letter == 'a' ? aCopied : bCopied;
                const Signal& theirs = letter == 'a' ? bCopied : aCopied;
                bool alone = false;
                savetesting::hook = [&](savetesting::Point point, long) {
                    if (point != savetesting::Point::BlockWritten || alone) return;
                    mine.give();
                    alone = !theirs.takeWithin(200);
                };
                FileReplacement replacement(target);
                if (!replacement.write(writing(filled(letter, Size))) || !replacement.syncToDisk())
                    return 2;
                ready.give();
                if (!go.take()) return 3;
                return replacement.commit() ? 1 : 0;
            }));
        ASSERT_TRUE(ready.take() && ready.take()) << round;
        go.give();
        go.give();
        for (const pid_t saver : savers) EXPECT_EQ(childprocess::wait(saver).status, 1) << round;
        const std::string now = readText(second);
        ASSERT_EQ(now.size(), Size) << round;
        EXPECT_TRUE(now == filled('a', Size) || now == filled('b', Size))
            << round << ": " << std::count(now.begin(), now.end(), 'a') << " bytes of a";
        EXPECT_TRUE(hiddenIn(dir).empty()) << round;
    }
}

// A member saving into a colleague's file while the owner replaces it: the member's save that
// opened the file before the replacement fails rather than write into the old file that has no
// name any more; one that holds the file's lock first makes the owner's replacement wait its turn.
// Either way the file is the owner's version whole, and the member's answer says whether its
// bytes reached the file.
TEST_F(AtomicFileTest, ASaveIntoAFileReplacedMeanwhileFails) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    for (const savetesting::Point paused :
         {savetesting::Point::FileOpened, savetesting::Point::FileChanged}) {
        const TempDir place("kv_atomicturns", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chown(place.path().c_str(), Alice, Shared), 0);
        ASSERT_EQ(::chmod(place.path().c_str(), 02775), 0);
        const std::string target = place.file("run.expm", "old bytes");
        ASSERT_EQ(::chown(target.c_str(), Alice, Shared), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
        const Signal reached, release, ended;
        const pid_t member = childprocess::startAs(Bob, BobsGroup, {BobsGroup, Shared}, [&] {
            savetesting::hook = [&](savetesting::Point point, long count) {
                if (point == paused && count <= 1) {
                    reached.give();
                    (void)release.take();
                }
            };
            const bool saved = writeFileAtomically(target.c_str(), writing("member's"));
            ended.give();
            return saved ? 1 : 0;
        });
        ASSERT_TRUE(reached.take());
        const pid_t owner = childprocess::startAs(Alice, Shared, {Shared}, [&] {
            const bool saved = writeFileAtomically(target.c_str(), writing("owner's"));
            ended.give();
            return saved ? 2 : 0;
        });
        // Opened but not locked, the member lets the owner's replacement through; holding the
        // lock, it makes the owner wait (given a moment to start) until it is released.
        int ownerSaved = -1;
        if (paused == savetesting::Point::FileOpened)
            ownerSaved = childprocess::wait(owner).status;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release.give();
        const int memberSaved = childprocess::wait(member).status;
        if (ownerSaved < 0) ownerSaved = childprocess::wait(owner).status;
        EXPECT_EQ(ownerSaved, 2);
        EXPECT_EQ(readText(target), "owner's");
        EXPECT_EQ(memberSaved, paused == savetesting::Point::FileOpened ? 0 : 1);
        EXPECT_EQ(namesIn(place.directory()), std::vector<std::string>{"run.expm"});
    }
}

// A save into a file waits a few seconds at most while another save holds the file's save lock
// (a write lock, which only a user who may write the file can take): then it fails, errno
// EWOULDBLOCK, the file as it was. A replacement of a file of one name takes no lock: it goes
// through, whole.
TEST_F(AtomicFileTest, ASaveWaitsForABusyFileOnlySoLong) {
    const HooksRestored restored;
    savetesting::lockWaitMilliseconds = 200;
    const std::string target = file("run.expm");
    const std::string second = file("second.expm");
    writeText(target, "old");
    for (const bool twoNames : {false, true}) {
        if (twoNames) {
            ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
        }
        const int held = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_len = GuardStart;
        ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &range), 0);
        errno = 0;
        EXPECT_EQ(writeFileAtomically(target.c_str(), writing("new")), !twoNames) << twoNames;
        EXPECT_EQ(errno, twoNames ? EWOULDBLOCK : 0) << twoNames;
        EXPECT_EQ(readText(target), "new") << twoNames;
        ::close(held);
        EXPECT_TRUE(hiddenIn(dir).empty()) << twoNames;
    }
    EXPECT_TRUE(writeFileAtomically(target.c_str(), writing("newer")));
    EXPECT_EQ(readText(second), "newer");
}

// A new file: its temporary is its maker's alone while written (no other user may open and lock
// it, nor read bytes not whole) and gets 0666 less the umask before its rename; the directory is
// forced to the disk after it; a writer that refuses leaves errno 0.
TEST_F(AtomicFileTest, ANewFileIsPrivateUntilWholeAndItsNameReachesTheDisk) {
    const std::string target = file("new.expm");
    const pid_t child = childprocess::start([&] {
        ::umask(027);
        FileReplacement replacement(target);
        if (!replacement.write(writing("new"))) return 2;
        if (modeOf(replacement.temporaryName()) != 0600) return 3;
        const disksyncs::SyncedFiles synced;
        if (!replacement.commit()) return 4;
        return synced.contain(dir.string()) && synced.contain(target) ? 1 : 5;
    });
    EXPECT_EQ(childprocess::wait(child).status, 1);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(readText(target), "new");

    fs::remove(target);
    errno = 0;
    EXPECT_FALSE(writeFileAtomically(target.c_str(), [](ObjFStream&) { return false; }));
    EXPECT_EQ(errno, 0);
    EXPECT_TRUE(names().empty());
}

// What lands at a new file's name is the file the save made: a link put at the temporary's name
// between the last check and the rename is taken out again and the save fails; a regular file
// that another program's save put at the name meanwhile is exchanged with, and the save succeeds.
TEST_F(AtomicFileTest, ANewFileLandsAtItsNameOnlyAsTheFileTheSaveMade) {
    const HooksRestored restored;
    const std::string target = file("new.expm");
    writeText(file("elsewhere"), "elsewhere");
    for (const bool link : {true, false}) {
        fs::remove(target);
        std::string temporary;
        FileReplacement replacement(target);
        ASSERT_TRUE(replacement.write(writing("ours")));
        temporary = replacement.temporaryName();
        bool done = false;
        savetesting::hook = [&](savetesting::Point point, long) {
            if (point != savetesting::Point::BeforeRename || done) return;
            done = true;
            if (link) {
                fs::remove(temporary);
                fs::create_symlink(file("elsewhere"), temporary);
            } else {
                writeText(target, "another save's");
            }
        };
        EXPECT_EQ(replacement.commit(), !link) << link;
        savetesting::hook = nullptr;
        if (link) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << link;
        } else {
            EXPECT_EQ(readText(target), "ours");
        }
        EXPECT_EQ(readText(file("elsewhere")), "elsewhere");
    }
}

// A reader who may read the directory cannot make a save of a new file wait: it cannot open the
// temporary while it is written, and a temporary locked by another process is left for another
// name. Each save runs in a child ended after ten seconds.
TEST_F(AtomicFileTest, AReaderCannotMakeASaveWait) {
    const TempDir place("kv_atomicreader", TempDir::ReachedByOthers);
    if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
    ASSERT_EQ(::chmod(place.path().c_str(), 0755), 0);
    const Signal watching;
    if (::geteuid() != 0) GTEST_SKIP() << "a reader of another user needs root";
    const pid_t reader =
        childprocess::startAs(childprocess::OtherUser, childprocess::OtherGroup, {}, [&] {
            const int watch = ::inotify_init1(IN_CLOEXEC);
            if (watch < 0 || ::inotify_add_watch(watch, place.path().c_str(), IN_CREATE) < 0)
                return 2;
            watching.give();
            alignas(inotify_event) char events[4096];
            for (;;) {
                const ssize_t length = ::read(watch, events, sizeof events);
                for (ssize_t at = 0; at < length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    if (event->len && event->name[0] == '.') {
                        // Held open and locked for good.
                        const int fd = ::open(place.path(event->name).c_str(), O_RDONLY);
                        if (fd >= 0) (void)::flock(fd, LOCK_EX | LOCK_NB);
                    }
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        });
    ASSERT_GT(reader, 0);
    const std::unique_ptr<const pid_t, void (*)(const pid_t*)> ending(&reader, [](const pid_t* p) {
        ::kill(*p, SIGKILL);
        childprocess::wait(*p);
    });
    ASSERT_TRUE(watching.take());
    int waiting = 0;
    for (int i = 0; i < 30; ++i) {
        const std::string target = place.path("new" + std::to_string(i) + ".expm");
        const childprocess::Ending saved = childprocess::runWithin(
            10, [&] { return writeFileAtomically(target.c_str(), writing("new")) ? 1 : 0; });
        waiting += saved.signal == SIGALRM ? 1 : 0;
        EXPECT_EQ(saved.status == 1, readText(target) == "new") << i;
    }
    EXPECT_EQ(waiting, 0);
}

// A file with an access list keeps it through a save by root or by its owner: a user the list
// keeps out stays out, and the file's group gains nothing from the list's mask.
TEST_F(AtomicFileTest, ASaveKeepsTheFilesAccessList) {
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
    const TempDir place("kv_atomicacl", TempDir::ReachedByOthers);
    if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
    ASSERT_EQ(::chown(place.path().c_str(), Alice, AlicesGroup), 0);
    ASSERT_EQ(::chmod(place.path().c_str(), 0755), 0);
    // user::rw- user:65534:--- group::r-- group:3000:rw- mask::rw- other::r--
    const auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        std::string bytes;
        for (const std::uint32_t value : {std::uint32_t{tag}, std::uint32_t{perm}})
            for (int i = 0; i < 2; ++i)
                bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((id >> (8 * i)) & 0xff));
        return bytes;
    };
    const std::string list = std::string("\x02\0\0\0", 4) + entry(0x01, 6, ~0u) +
                             entry(0x02, 0, childprocess::OtherUser) + entry(0x04, 4, ~0u) +
                             entry(0x08, 6, 3000) + entry(0x10, 6, ~0u) + entry(0x20, 4, ~0u);
    for (const uid_t saver : {uid_t{0}, Alice}) {
        const std::string target = place.file("run.expm", "old");
        ASSERT_EQ(::chown(target.c_str(), Alice, AlicesGroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        if (::setxattr(target.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
            GTEST_SKIP() << "the file system keeps no access lists: " << std::strerror(errno);
        const pid_t child = childprocess::startAs(saver, saver ? AlicesGroup : 0, {}, [&] {
            return writeFileAtomically(target.c_str(), writing("new")) ? 1 : 0;
        });
        EXPECT_EQ(childprocess::wait(child).status, 1) << saver;
        EXPECT_EQ(readText(target), "new") << saver;
        char kept[256];
        const ssize_t size =
            ::getxattr(target.c_str(), "system.posix_acl_access", kept, sizeof kept);
        EXPECT_EQ(size > 0 ? std::string(kept, static_cast<std::size_t>(size)) : "", list) << saver;
        EXPECT_EQ(modeOf(target), 0664u) << saver;
        const pid_t other =
            childprocess::startAs(childprocess::OtherUser, childprocess::OtherGroup, {},
                                  [&] { return ::access(target.c_str(), R_OK) == 0 ? 1 : 0; });
        EXPECT_EQ(childprocess::wait(other).status, 0) << saver;
        fs::remove(target);
    }
}

// A save into a short file of two names (shorter than its marker, as a history or a small text
// is) killed after any step of its write into the file: the file reads as the old version, the
// new one, or starts with the marker's first bytes, which no reader takes for a whole file; it is
// never the new bytes followed by the rest of the marker. Opened, or cleaned, it is the new
// version or the old one, whole, and nothing is left beside it.
TEST_F(AtomicFileTest, AShortFileKilledAtAnyStepOfItsWriteIsNeverTorn) {
    const std::string target = file("notes.txt");
    const std::string second = file("notes-link.txt");
    const std::string oldBytes = "the old notes, forty bytes of them......";
    for (const std::string& newBytes :
         {std::string("n"), std::string("new notes"), filled('n', 60), filled('n', 5000)}) {
        int kills = 0;
        for (long step = 1;; ++step) {
            const std::string at = std::to_string(newBytes.size()) + " bytes, killed after step " +
                                   std::to_string(step);
            SetUp();
            writeText(target, oldBytes);
            ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
            const pid_t saver = childprocess::start([&] {
                savetesting::hook = [step](savetesting::Point point, long count) {
                    if (point == savetesting::Point::FileChanged && count == step) ::raise(SIGKILL);
                };
                return writeFileAtomically(target.c_str(), writing(newBytes)) ? 1 : 0;
            });
            const childprocess::Ending ending = childprocess::wait(saver);
            if (ending.status == 1) break;
            ASSERT_EQ(ending.signal, SIGKILL) << at;
            ++kills;
            const std::string now = readText(second);
            const std::string magic(UnfinishedMagic);
            const bool marked =
                !now.empty() && magic.compare(0, std::min(now.size(), magic.size()), now, 0,
                                              std::min(now.size(), magic.size())) == 0;
            EXPECT_TRUE(now == oldBytes || now == newBytes || marked) << at << ": " << now;
            EXPECT_TRUE(finishUnfinishedSave(second).whole) << at;
            const std::string opened = readText(second);
            EXPECT_TRUE(opened == oldBytes || opened == newBytes) << at << ": " << opened;
            removeLeftTemporariesIn(dir.string());
            EXPECT_TRUE(hiddenIn(dir).empty()) << at;
        }
        EXPECT_GE(kills, 2) << newBytes.size();
    }
}
