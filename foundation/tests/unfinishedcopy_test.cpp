// What a marker names is untrusted input, and a lock that a reader can take holds no save up:
// crafted markers made by another user, readers' locks on a file and its directory, and an open
// that meets a save under way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/filelock.h"
#include "foundation/objstream.h"
#include "foundation/savenames.h"
#include "foundation/savetesting.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/readlocker.h"
#include "foundation/tests/tempdir.h"
#include "foundation/unfinishedsave.h"

namespace copytest {

namespace fs = std::filesystem;

// Users and a group that no one else uses: two lab members, and their lab's group.
constexpr uid_t MemberA = 2001;
constexpr uid_t MemberB = 2002;
constexpr gid_t Lab = 2010;
constexpr const char* Secret = "the secret bytes";

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

auto writingText(const std::string& text) {
    return [text](ObjFStream& stream) {
        stream.stream() << text;
        return true;
    };
}

// A marker naming the path, as a save writes it at the start of a file, and more bytes.
std::string markerNaming(const std::string& path) {
    std::string marker(UnfinishedMagic);
    const auto length = static_cast<std::uint32_t>(path.size());
    for (int i = 0; i < 4; ++i) marker.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
    return marker + path + "anything";
}

// The check mark of a save's file name, as anyone can compute it: the program's keyed hash of the
// name's body.
std::string checkMarkOf(const std::string& body) {
    std::uint64_t hash = 14695981039346656037ull ^ 0x4b616c766f722e31ull;
    for (const char c : body) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// Restores the hooks a test changed in this process, however it ends.
struct HooksRestored {
    ~HooksRestored() {
        savetesting::hook = nullptr;
        savetesting::lockWaitMilliseconds = 5000;
    }
};

struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// Runs work as the user in a child; its answer.
int as(const User& user, const std::function<int()>& work) {
    const pid_t child = childprocess::startAs(user.uid, user.gid, user.groups, work);
    return child > 0 ? childprocess::wait(child).status : -1;
}

} // namespace copytest

// Markers that another user crafted, naming files that are no save's copy of the file, or whose
// bytes the file's readers may not read: a secret of root's renamed to a copy's name in a
// directory anyone may write, a path through "..", a hard link to a file only root may read, a
// colleague's private file in a lab's directory, a path with a NUL byte in it. Whoever opens the
// file, cleans its directory or saves it finds it damaged; no copy is named, the secret stays
// where it is and never lands in the file.
TEST(CraftedMarkers, NeverHandOverAFileItsMakerCouldNotRead) {
    using namespace copytest;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    const User root{0, 0, {}};
    const User a{MemberA, Lab, {Lab}};
    const User b{MemberB, Lab, {Lab}};
    const User mallory{MemberA, MemberA, {}};
    const User reader{childprocess::OtherUser, childprocess::OtherGroup, {}};
    struct Case {
        const char* what;
        User maker;                // who crafts the marker
        mode_t directoryMode;      // the directory's, root's and of the group Lab
        std::vector<User> openers; // who then open, clean and save the file
    };
    const Case cases[] = {
        {"a root secret renamed to a copy's name", mallory, 0777, {root, reader}},
        {"a path through ..", mallory, 0777, {root}},
        {"a hard link to a root-only file", mallory, 0777, {root}},
        {"a colleague's private file in a lab directory", a, 02770, {b, root}},
        {"a NUL byte in the path", mallory, 0777, {root}},
    };
    for (const Case& c : cases) {
        const TempDir place("kv_crafted", TempDir::ReachedByOthers);
        const TempDir hidden("kv_crafted_root", TempDir::ReachedByOthers);
        if (!place.made() || !hidden.made()) GTEST_SKIP() << "no directory others can reach";
        ASSERT_EQ(::chown(place.path().c_str(), 0, Lab), 0);
        ASSERT_EQ(::chmod(place.path().c_str(), c.directoryMode), 0);
        ASSERT_EQ(::chmod(hidden.path().c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(place.path("sub").c_str(), 0777), 0);
        ASSERT_EQ(::chmod(place.path("sub").c_str(), 0777), 0);
        const std::string target = place.path("f.expm");
        const std::string copy = unfinishedNameFor(temporaryNameFor(target, 123, false));
        const std::string copyName = copy.substr(copy.rfind('/') + 1);
        // The secret: root's alone, or member B's private file.
        const bool lab = c.maker.uid == MemberA && c.maker.gid == Lab;
        const std::string secret = std::string(c.what).find("hard link") != std::string::npos
                                       ? hidden.path("secret.dat")
                                       : place.path("secret.dat");
        writeText(secret, Secret);
        ASSERT_EQ(::chown(secret.c_str(), lab ? MemberB : 0, lab ? Lab : 0), 0);
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        std::string named = copy;
        std::string where = copy; // where the secret is once the marker is made
        if (std::string(c.what).find("hard link") != std::string::npos) {
            // As a system whose protected_hardlinks is 0 lets anyone make it.
            ASSERT_EQ(::link(secret.c_str(), copy.c_str()), 0);
            where = secret;
        } else if (std::string(c.what).find("NUL") != std::string::npos) {
            // ".f.expm.1-1" then a NUL, then a name whose check mark checks over all of it.
            where = place.path(".f.expm.1-1");
            const std::string body = std::string("f.expm.1-1\0zz", 13);
            named = place.path("." + body + ".kv" + checkMarkOf(body) + ".unfinished");
        } else if (std::string(c.what).find("..") != std::string::npos) {
            named = place.path("sub/../" + copyName);
        }
        const std::string marked = markerNaming(named);
        ASSERT_EQ(as(c.maker,
                     [&] {
                         if (where != secret && ::rename(secret.c_str(), where.c_str()) != 0)
                             return 2;
                         std::ofstream(target, std::ios::binary) << marked;
                         return ::chmod(target.c_str(), lab ? 0660 : 0644) == 0 ? 1 : 3;
                     }),
                  1)
            << c.what;
        for (const User& opener : c.openers) {
            const std::string at =
                std::string(c.what) + ", opened by " + std::to_string(opener.uid);
            EXPECT_EQ(as(opener,
                         [&] {
                             const UnfinishedSave found = finishUnfinishedSave(target);
                             const std::string message = unfinishedSaveMessage(target, found);
                             if (found.whole || found.left != UnfinishedSave::Left::Damaged ||
                                 !found.copy.empty() ||
                                 message.find(".unfinished") != std::string::npos ||
                                 message.find("secret") != std::string::npos)
                                 return 2;
                             removeLeftTemporariesIn(place.path());
                             return writeFileAtomically(target.c_str(), writingText("saved")) ? 3
                                                                                              : 1;
                         }),
                      1)
                << at;
            EXPECT_EQ(readText(target), marked) << at;
            EXPECT_EQ(readText(where), Secret) << at;
        }
    }
}

// A user who may only read a file and its directory holds locks on them: shared and exclusive
// advisory locks (flock) of the file and the directory, a read lock (fcntl, of the process or of
// the open file) on the whole file. Saves of the file of one name and of two names go through
// at once, whole, and the lock of a read, change and replacement of the file (FileLock) is
// not busy; no save waits out the lock's five seconds.
TEST(ReadersLocks, NeverHoldASaveUp) {
    using namespace copytest;
    if (::geteuid() != 0) GTEST_SKIP() << "a reader of another user needs root";
    const TempDir place("kv_readerlocks", TempDir::ReachedByOthers);
    if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
    ASSERT_EQ(::chmod(place.path().c_str(), 0755), 0);
    const std::string target = place.path("run.expm");
    const std::string second = place.path("second.expm");
    enum Kind { FlockShared, FlockExclusive, ProcessReadLock, FileReadLock, DirectoryFlock };
    for (const bool twoNames : {false, true})
        for (const Kind kind :
             {FlockShared, FlockExclusive, ProcessReadLock, FileReadLock, DirectoryFlock}) {
            const std::string at = std::to_string(kind) + (twoNames ? ", two names" : ", one name");
            fs::remove(second);
            writeText(target, "old");
            ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
            if (twoNames) {
                ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
            }
            const ChildSignal locked, release;
            const pid_t holder =
                childprocess::startAs(childprocess::OtherUser, childprocess::OtherGroup, {}, [&] {
                    const int fd = kind == DirectoryFlock
                                       ? ::open(place.path().c_str(), O_RDONLY | O_DIRECTORY)
                                       : ::open(target.c_str(), O_RDONLY);
                    struct flock range {};
                    range.l_type = F_RDLCK;
                    const bool held =
                        fd >= 0 && (kind == FlockShared       ? ::flock(fd, LOCK_SH) == 0
                                    : kind == ProcessReadLock ? ::fcntl(fd, F_SETLK, &range) == 0
                                    : kind == FileReadLock ? ::fcntl(fd, F_OFD_SETLK, &range) == 0
                                                           : ::flock(fd, LOCK_EX) == 0);
                    if (!held) return 2;
                    locked.give();
                    (void)release.take();
                    return 1;
                });
            ASSERT_TRUE(locked.take()) << at;
            const auto started = std::chrono::steady_clock::now();
            const childprocess::Ending saved = childprocess::runWithin(30, [&] {
                if (!writeFileAtomically(target.c_str(), writingText("new"))) return 2;
                const FileLock lock(target);
                return lock.busy() ? 3 : 1;
            });
            const auto took = std::chrono::steady_clock::now() - started;
            release.give();
            EXPECT_EQ(childprocess::wait(holder).status, 1) << at;
            EXPECT_EQ(saved.status, 1) << at;
            EXPECT_LT(took, std::chrono::seconds(2)) << at;
            EXPECT_EQ(readText(target), "new") << at;
            if (twoNames) {
                EXPECT_EQ(readText(second), "new") << at;
            }
        }
}

// An open that meets another program's save under way (its marker in place, the saver busy)
// says that another program is saving the file, whether the opener may write the file or only
// read it, and also where a reader's read lock kept the save from its save lock (the save holds
// its copy's); once the save ended, the file opens whole as its new version.
TEST(SaveUnderWay, AnOpenMeetingItIsToldToTryAgain) {
    using namespace copytest;
    if (::geteuid() != 0) GTEST_SKIP() << "a reader of another user needs root";
    const HooksRestored restored;
    for (const bool readLocked : {false, true}) {
        const TempDir place("kv_underway", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chmod(place.path().c_str(), 0755), 0);
        const std::string target = place.file("run.expm", std::string(100000, 'o'));
        const std::string second = place.path("second.expm");
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
        const ChildSignal locked, unlock;
        pid_t reader = -1;
        if (readLocked) {
            reader = startReadLocker(target, locked, unlock);
            ASSERT_TRUE(locked.take());
        }
        const ChildSignal marked, release;
        const pid_t saver = childprocess::start([&] {
            savetesting::hook = [&](savetesting::Point point, long count) {
                if (point == savetesting::Point::FileChanged && count == 1) {
                    marked.give();
                    (void)release.take();
                }
            };
            return writeFileAtomically(target.c_str(), writingText(std::string(120000, 'n'))) ? 1
                                                                                              : 0;
        });
        ASSERT_TRUE(marked.take()) << readLocked;
        savetesting::lockWaitMilliseconds = 200;
        for (const bool reading : {false, true}) {
            const User opener = reading
                                    ? User{childprocess::OtherUser, childprocess::OtherGroup, {}}
                                    : User{0, 0, {}};
            const int answer = as(opener, [&] {
                const UnfinishedSave found = finishUnfinishedSave(second);
                return !found.whole && found.left == UnfinishedSave::Left::Busy &&
                               found.copy.empty() &&
                               unfinishedSaveMessage(second, found) ==
                                   "The file " + second +
                                       " is being saved by another program.  Try again in a "
                                       "moment."
                           ? 1
                           : 0;
            });
            EXPECT_EQ(answer, 1) << readLocked << reading;
        }
        savetesting::lockWaitMilliseconds = 5000;
        release.give();
        EXPECT_EQ(childprocess::wait(saver).status, 1) << readLocked;
        if (reader > 0) {
            unlock.give();
            EXPECT_EQ(childprocess::wait(reader).status, 1);
        }
        EXPECT_TRUE(finishUnfinishedSave(second).whole) << readLocked;
        EXPECT_TRUE(readText(second) == std::string(120000, 'n')) << readLocked;
    }
}

// A save cut short into a file that anyone may write, by a user who may not give the unfinished
// copy the file's group: the copy lets its own group and everyone read it as the file lets
// everyone, so that the file's owner, and anyone who may read the file, finishes the save.
TEST(UnfinishedCopies, ACopyOfASaverOutsideTheFilesGroupFinishesTheSave) {
    using namespace copytest;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    const TempDir place("kv_outsider", TempDir::ReachedByOthers);
    if (!place.made()) GTEST_SKIP() << "no directory others can reach";
    ASSERT_EQ(::chmod(place.path().c_str(), 01777), 0);
    const std::string target = place.file("run.expm", std::string(50000, 'o'));
    ASSERT_EQ(::chown(target.c_str(), MemberA, Lab), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    const pid_t saver = childprocess::startAs(MemberB, MemberB, {}, [&] {
        savetesting::blockBytes = 4096;
        savetesting::hook = [](savetesting::Point point, long count) {
            if (point == savetesting::Point::BlockWritten && count == 3) ::raise(SIGKILL);
        };
        return writeFileAtomically(target.c_str(), writingText(std::string(40000, 'n'))) ? 1 : 0;
    });
    ASSERT_EQ(childprocess::wait(saver).signal, SIGKILL);
    EXPECT_EQ(as(User{MemberA, MemberA, {}},
                 [&] {
                     const UnfinishedSave found = finishUnfinishedSave(target);
                     return found.whole ? 1 : 2 + static_cast<int>(found.left);
                 }),
              1);
    EXPECT_TRUE(readText(target) == std::string(40000, 'n'));
}

// Two saves into a file of two names while a reader keeps a read lock on the file, which keeps
// both from the file's save lock: the second, made ready before the first began and committed
// while the first writes (its marker in, its copy's lock held), waits for it and, the wait over,
// fails as busy rather than write its bytes among the first's. The file ends as the first save's
// version, whole.
TEST(SaveUnderWay, ASecondSaveMeetingItWhileAReaderLocksTheFileDoesNotWriteAmongIt) {
    using namespace copytest;
    if (::geteuid() != 0) GTEST_SKIP() << "a reader of another user needs root";
    const TempDir place("kv_twosaves", TempDir::ReachedByOthers);
    if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
    ASSERT_EQ(::chmod(place.path().c_str(), 0755), 0);
    const std::string target = place.file("run.expm", std::string(100000, 'o'));
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    ASSERT_EQ(::link(target.c_str(), place.path("second.expm").c_str()), 0);
    const ChildSignal locked, unlock, ready, go, paused, release;
    const pid_t reader = startReadLocker(target, locked, unlock);
    ASSERT_TRUE(locked.take());
    const pid_t second = childprocess::start([&] {
        savetesting::blockBytes = 4096;
        savetesting::lockWaitMilliseconds = 200;
        FileReplacement replacement(target);
        if (!replacement.write(writingText(std::string(100000, 'b'))) || !replacement.syncToDisk())
            return 2;
        ready.give();
        if (!go.take()) return 2;
        return replacement.commit() ? 1 : errno == EWOULDBLOCK ? 3 : 4;
    });
    ASSERT_TRUE(ready.take());
    const pid_t first = childprocess::start([&] {
        savetesting::blockBytes = 4096;
        savetesting::hook = [&](savetesting::Point point, long count) {
            if (point == savetesting::Point::BlockWritten && count == 3) {
                paused.give();
                (void)release.take();
            }
        };
        return writeFileAtomically(target.c_str(), writingText(std::string(100000, 'a'))) ? 1 : 0;
    });
    ASSERT_TRUE(paused.take());
    go.give();
    const childprocess::Ending secondEnded = childprocess::wait(second);
    release.give();
    EXPECT_EQ(childprocess::wait(first).status, 1);
    EXPECT_EQ(secondEnded.status, 3);
    unlock.give();
    EXPECT_EQ(childprocess::wait(reader).status, 1);
    const std::string now = readText(target);
    EXPECT_TRUE(now == std::string(100000, 'a'))
        << std::count(now.begin(), now.end(), 'b') << " bytes of the second save";
}
