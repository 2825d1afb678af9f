#include "foundation/filelock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/fileaccess.h"
#include "foundation/objstream.h"
#include "foundation/saveio.h"
#include "foundation/savetesting.h"
#include "foundation/sidename.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/lockholder.h"
#include "foundation/tests/tempdir.h"

namespace {

using namespace std::chrono_literals;

// What a FileLock made in a child found, as its exit status: 2 held, 3 busy, 4 neither. The
// child is killed when the lock has not answered within half a minute (before the holder lets go
// of its own accord).
int lockIn(const std::string& file, std::chrono::milliseconds limit) {
    const childprocess::Ending ending = childprocess::runWithin(30, [&] {
        const FileLock lock(file, limit);
        return lock.held() ? 2 : lock.busy() ? 3 : 4;
    });
    EXPECT_EQ(ending.signal, 0) << "the lock did not answer within half a minute";
    return ending.status;
}

// A file locked by another program: the lock is refused as busy once the wait is over, rather
// than waited for without end; once it is let go, it is taken.
TEST(FileLock, ALockHeldElsewhereIsRefusedAfterTheWait) {
    TempDir dir("kv_dirlock", TempDir::ReachedByOthers);
    if (!dir.made()) GTEST_SKIP() << "no directory that another user can reach";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string file = dir.file("settings.ini", "settings");
    LockHolder holder(file);
    ASSERT_TRUE(holder.locked());
    EXPECT_EQ(lockIn(file, 100ms), 3);
    holder.release();
    EXPECT_EQ(lockIn(file, 100ms), 2);
}

// A lock let go during the wait is taken then.
TEST(FileLock, ALockLetGoDuringTheWaitIsTaken) {
    TempDir dir("kv_dirlock", TempDir::ReachedByOthers);
    if (!dir.made()) GTEST_SKIP() << "no directory that another user can reach";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    LockHolder holder(dir.file("settings.ini", "settings"));
    ASSERT_TRUE(holder.locked());
    std::thread letGo([&] {
        std::this_thread::sleep_for(200ms);
        holder.release();
    });
    EXPECT_EQ(lockIn(dir.path("settings.ini"), 50s), 2);
    letGo.join();
}

// The holder of the lock replaces the file, as a save does: the next taker, who waited on the
// file replaced, locks the file now at the name. The holder's own save into the file (a file of
// two names) does not wait for the lock it holds.
TEST(FileLock, TheLockMovesToTheFileThatReplacedTheLockedOne) {
    TempDir dir("kv_dirlock");
    const std::string file = dir.file("settings.ini", "old");
    {
        const FileLock lock(file, 100ms);
        ASSERT_TRUE(lock.held());
        EXPECT_TRUE(writeFileAtomically(file.c_str(), [](ObjFStream& stream) {
            stream.stream() << "new";
            return true;
        }));
        EXPECT_EQ(lockIn(file, 100ms), 2);
        ASSERT_EQ(::link(file.c_str(), dir.path("second.ini").c_str()), 0);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(writeFileAtomically(file.c_str(), [](ObjFStream& stream) {
            stream.stream() << "newer";
            return true;
        }));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    }
    EXPECT_EQ(lockIn(file, 100ms), 2);
}

// A file that is not there, or that cannot be reached, has no lock: the caller goes on unguarded.
TEST(FileLock, ADirectoryThatCannotBeOpenedIsNeitherHeldNorBusy) {
    TempDir dir("kv_dirlock");
    const FileLock lock(dir.path("missing/settings.ini"), 100ms);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(lock.busy());
}

// A file not there yet whose name is as long as a name may be is locked through a lock file of a
// shortened name: held by one program, busy for a second, and gone once let go.
TEST(FileLock, AFileOfTheLongestNameIsLockedThroughAShortenedLockFile) {
    TempDir dir("kv_dirlock");
    const std::string file = dir.path(std::string(LongestFileName, 'k'));
    {
        const FileLock lock(file, 100ms);
        ASSERT_TRUE(lock.held());
        EXPECT_EQ(lockIn(file, 100ms), 3);
    }
    EXPECT_EQ(lockIn(file, 100ms), 2);
    EXPECT_EQ(::access(file.c_str(), F_OK), -1);
}

// The lock file of a file not there yet appears at its name with its final mode, whatever the
// umask: owner's write, and the write of the group and others as the directory gives them. No
// change of its mode or owner is ever seen at its name, so a kill at any point leaves none that
// others may not use.
TEST(FileLock, ALockFileAppearsWithItsFinalMode) {
    TempDir dir("kv_dirlock", TempDir::ReachedByOthers);
    if (!dir.made()) GTEST_SKIP() << "no directory that another user can reach";
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
    const std::string file = dir.path("models.lib");
    const std::string standIn = dir.path(FileLock::standInName("models.lib"));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_ATTRIB | IN_CREATE), 0);
    const childprocess::Ending ending = childprocess::runWithin(30, [&] {
        ::umask(077);
        const FileLock lock(file, 100ms);
        struct stat info {};
        if (!lock.held() || ::lstat(standIn.c_str(), &info) != 0) return 2;
        return (info.st_mode & 07777) == 0222 ? 1 : 3;
    });
    EXPECT_EQ(ending.status, 1);
    std::vector<std::string> changed;
    alignas(inotify_event) char events[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if ((event->mask & IN_ATTRIB) && event->len > 0 &&
                FileLock::standInName("models.lib") == event->name)
                changed.emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    ::close(watch);
    EXPECT_TRUE(changed.empty()) << "its mode or owner changed at its name";
}

// A lock file at the name that the program did not make is not relied on, by a lock or a clean:
// one left by a kill between its making and its mode (only its maker may write it), one that
// anyone may read and that a reader holds a read lock on, a second name of a file another
// program holds locked, a FIFO. In a lab's directory, a member's lock is held, no lock file is
// left once it is let go, and the file it was a second name of is untouched; a member's clean
// removes such a lock file.
TEST(FileLock, ALockFileThatIsNotTheProgramsOwnIsNotReliedOn) {
    if (::geteuid() != 0) GTEST_SKIP() << "lock files of other users need root";
    constexpr uid_t Maker = 2201;
    constexpr uid_t Member = 2202;
    constexpr gid_t Lab = 2210;
    enum Kind { LeftByAKill, ReadLocked, SecondName, Fifo };
    for (const Kind kind : {LeftByAKill, ReadLocked, SecondName, Fifo})
        for (const bool clean : {false, true}) {
            const std::string at = std::to_string(kind) + (clean ? ", clean" : ", lock");
            TempDir dir("kv_dirlock", TempDir::ReachedByOthers);
            if (!dir.made()) GTEST_SKIP() << "no directory that another user can reach";
            ASSERT_EQ(::chown(dir.path().c_str(), 0, Lab), 0);
            ASSERT_EQ(::chmod(dir.path().c_str(), 02775), 0);
            const std::string file = dir.path("models.lib");
            const std::string standIn = dir.path(FileLock::standInName("models.lib"));
            const std::string other = dir.path("other.lib");
            if (kind == Fifo) {
                ASSERT_EQ(::mkfifo(standIn.c_str(), 0666), 0);
            } else if (kind == SecondName) {
                dir.file("other.lib", "other");
                ASSERT_EQ(::chmod(other.c_str(), 0660), 0);
                ASSERT_EQ(::link(other.c_str(), standIn.c_str()), 0);
            } else {
                dir.file(FileLock::standInName("models.lib"), "");
            }
            ASSERT_EQ(::lchown(standIn.c_str(), Maker, Lab), 0);
            if (kind != SecondName) {
                ASSERT_EQ(::chmod(standIn.c_str(), kind == LeftByAKill ? 0200 : 0666), 0);
            }
            std::optional<LockHolder> holder;
            if (kind == SecondName) {
                holder.emplace(other);
                ASSERT_TRUE(holder->locked());
            }
            const pid_t reader =
                kind != ReadLocked
                    ? -1
                    : childprocess::startAs(childprocess::OtherUser, childprocess::OtherGroup, {},
                                            [&] {
                                                const int fd = ::open(standIn.c_str(), O_RDONLY);
                                                struct flock range {};
                                                range.l_type = F_RDLCK;
                                                if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &range) != 0)
                                                    return 2;
                                                std::this_thread::sleep_for(2s);
                                                return 1;
                                            });
            if (reader > 0) std::this_thread::sleep_for(300ms);
            const pid_t member = childprocess::startAs(Member, Lab, {Lab}, [&] {
                if (clean) {
                    removeLeftTemporariesIn(dir.path());
                    return ::access(standIn.c_str(), F_OK) != 0 ? 2 : 5;
                }
                const FileLock lock(file, 200ms);
                return lock.held() ? 2 : lock.busy() ? 3 : 4;
            });
            EXPECT_EQ(childprocess::wait(member).status, 2) << at;
            if (!clean) {
                EXPECT_NE(::access(standIn.c_str(), F_OK), 0) << at;
            }
            if (reader > 0) {
                EXPECT_EQ(childprocess::wait(reader).status, 1) << at;
            }
            if (kind == SecondName) {
                std::ifstream in(other);
                std::string text;
                in >> text;
                EXPECT_EQ(text, "other") << at;
            }
        }
}

} // namespace

namespace {

// The lock of a file not there yet, held by a program of a user (a child, as that user, on a file
// system with or without unnamed files) until the object goes; held() says whether it was taken.
class HolderAs {
public:
    HolderAs(const std::string& file, uid_t user, gid_t group, const std::vector<gid_t>& groups,
             bool unnamedFiles) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        child_ = childprocess::startAs(user, group, groups, [&] {
            ::alarm(60);
            ::close(ready[0]);
            ::close(release_[1]);
            savetesting::noUnnamedFiles = !unnamedFiles;
            const FileLock lock(file, 0ms);
            const char said = lock.held() ? 'y' : 'n';
            if (::write(ready[1], &said, 1) != 1) return 1;
            char gone = 0;
            while (::read(release_[0], &gone, 1) < 0 && errno == EINTR) {
            }
            return 0;
        });
        ::close(ready[1]);
        ::close(release_[0]);
        char said = 0;
        while (::read(ready[0], &said, 1) < 0 && errno == EINTR) {
        }
        ::close(ready[0]);
        held_ = said == 'y';
    }
    ~HolderAs() {
        const char go = 'g';
        (void)!::write(release_[1], &go, 1);
        ::close(release_[1]);
        if (child_ > 0) childprocess::wait(child_);
    }
    HolderAs(const HolderAs&) = delete;
    HolderAs& operator=(const HolderAs&) = delete;

    bool held() const { return held_; }

private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

} // namespace

// The lock of a file not there yet in a directory others may write, taken by a program while
// another holds it, of the same user or of another: the second is refused as busy, and takes the
// lock once the first let go. A lab's directory (not set-group-id) written by two members; one
// written by two users whom its access list lets write, outside its group; one whose owner is
// not in its group, shared with a member. Each with unnamed files and without them.
TEST(FileLock, TwoProgramsNeverBothHoldTheLockOfAFileNotThereYet) {
    if (::geteuid() != 0) GTEST_SKIP() << "lock files of other users need root";
    struct Taker {
        uid_t user;
        gid_t group;
        std::vector<gid_t> groups;
    };
    constexpr gid_t Lab = 2310;
    const Taker member{2301, 2301, {Lab}};
    const Taker otherMember{2302, 2302, {Lab}};
    const Taker listed{2303, 2303, {}};
    const Taker otherListed{2304, 2304, {}};
    struct Setup {
        const char* what;
        uid_t owner;
        mode_t mode;
        bool list; // lets the two listed users write
        Taker first;
        Taker second;
    };
    const Setup setups[] = {
        {"a lab's directory", 0, 0775, false, member, otherMember},
        {"a lab's directory, one member twice", 0, 0775, false, member, member},
        {"users its list lets write", 0, 0755, true, listed, otherListed},
        {"a user its list lets write, twice", 0, 0755, true, listed, listed},
        {"an owner outside its group", listed.user, 0775, false, listed, member},
        {"an owner outside its group, and a member first", listed.user, 0775, false, member,
         listed},
    };
    for (const Setup& s : setups)
        for (const bool unnamed : {true, false}) {
            const std::string at = std::string(s.what) + (unnamed ? "" : ", without unnamed files");
            TempDir dir("kv_dirlock", TempDir::ReachedByOthers);
            if (!dir.made()) GTEST_SKIP() << "no directory that another user can reach";
            ASSERT_EQ(::chown(dir.path().c_str(), s.owner, Lab), 0);
            ASSERT_EQ(::chmod(dir.path().c_str(), s.mode), 0);
            if (s.list) {
                FileAccess access;
                ASSERT_TRUE(accessFrom(s.owner, Lab, s.mode, {}, &access));
                access.users = {{listed.user, 7}, {otherListed.user, 7}};
                access.mask = 7;
                const std::string list = accessListBytes(access);
                ASSERT_EQ(::setxattr(dir.path().c_str(), AccessListAttribute, list.data(),
                                     list.size(), 0),
                          0);
            }
            const std::string file = dir.path("models.lib");
            const auto take = [&](const Taker& taker) {
                const pid_t child =
                    childprocess::startAs(taker.user, taker.group, taker.groups, [&] {
                        savetesting::noUnnamedFiles = !unnamed;
                        const FileLock lock(file, 200ms);
                        return lock.held() ? 2 : lock.busy() ? 3 : 4;
                    });
                return childprocess::wait(child).status;
            };
            {
                const HolderAs first(file, s.first.user, s.first.group, s.first.groups, unnamed);
                EXPECT_TRUE(first.held()) << at;
                if (first.held()) {
                    EXPECT_EQ(take(s.second), 3) << at << ": 2 both hold it, 4 unguarded";
                }
            }
            EXPECT_EQ(take(s.second), 2) << at;
            EXPECT_NE(::access(dir.path(FileLock::standInName("models.lib")).c_str(), F_OK), 0)
                << at;
        }
}

// A lock file at the name that the program would not have made (one that anyone in the lab may
// read), which another program holds locked all the same: a lock and a clean wait for it rather
// than remove it from under its holder; once it is let go, the lock removes it and is held.
TEST(FileLock, ALockFileNotTheProgramsOwnIsRemovedOnlyOnceLetGo) {
    if (::geteuid() != 0) GTEST_SKIP() << "lock files of other users need root";
    constexpr uid_t Member = 2202;
    constexpr gid_t Lab = 2210;
    TempDir dir("kv_dirlock", TempDir::ReachedByOthers);
    if (!dir.made()) GTEST_SKIP() << "no directory that another user can reach";
    ASSERT_EQ(::chown(dir.path().c_str(), 0, Lab), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0775), 0);
    const std::string file = dir.path("models.lib");
    const std::string standIn = dir.file(FileLock::standInName("models.lib"), "");
    ASSERT_EQ(::chown(standIn.c_str(), Member, Lab), 0);
    ASSERT_EQ(::chmod(standIn.c_str(), 0660), 0);
    const int holder = ::open(standIn.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_start = GuardStart;
    range.l_len = 1;
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &range), 0);
    const auto asMember = [&](bool clean) {
        const pid_t child = childprocess::startAs(Member, Lab, {Lab}, [&] {
            if (clean) {
                removeLeftTemporariesIn(dir.path());
                return ::access(standIn.c_str(), F_OK) == 0 ? 5 : 6;
            }
            const FileLock lock(file, 200ms);
            return lock.held() ? 2 : lock.busy() ? 3 : 4;
        });
        return childprocess::wait(child).status;
    };
    EXPECT_EQ(asMember(false), 3) << "2: held beside its holder";
    EXPECT_EQ(asMember(true), 5) << "removed from under its holder";
    ::close(holder);
    EXPECT_EQ(asMember(false), 2);
    EXPECT_NE(::access(standIn.c_str(), F_OK), 0);
}

// Programs taking the lock of a file not there yet again and again, while another cleans the
// directory: no two ever hold it at once (each holder makes a file of its own name that only one
// can make), with unnamed files and without them.
TEST(FileLock, ManyProgramsTakingTurnsNeverHoldItTogether) {
    for (const bool unnamed : {true, false}) {
        TempDir dir("kv_dirlock");
        const std::string file = dir.path("models.lib");
        const std::string inside = dir.path("inside");
        std::vector<pid_t> children;
        for (int taker = 0; taker < 4; ++taker)
            children.push_back(childprocess::start([&] {
                savetesting::noUnnamedFiles = !unnamed;
                for (int turn = 0; turn < 150; ++turn) {
                    const FileLock lock(file, 20s);
                    if (!lock.held()) return lock.busy() ? 3 : 4;
                    const int made = ::open(inside.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                    if (made < 0) return 2;
                    ::close(made);
                    ::unlink(inside.c_str());
                }
                return 1;
            }));
        const pid_t cleaner = childprocess::start([&] {
            for (int round = 0; round < 300; ++round) removeLeftTemporariesIn(dir.path());
            return 1;
        });
        for (const pid_t child : children)
            EXPECT_EQ(childprocess::wait(child).status, 1)
                << (unnamed ? "" : "without unnamed files: ")
                << "2 two held it, 3 busy, 4 unguarded";
        EXPECT_EQ(childprocess::wait(cleaner).status, 1);
    }
}
