// Opens, finishes and saves of one file that meet: an open reads one version whole or hears that
// the file is being saved, a finish and a save take turns whatever read locks readers hold, and a
// short file cut short is finished through any of its names.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <new>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/savedfileopen.h"
#include "foundation/savetesting.h"
#include "foundation/stringcol.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/childsignal.h"
#include "foundation/tests/markedfile.h"
#include "foundation/tests/readlocker.h"
#include "foundation/tests/tempdir.h"
#include "foundation/unfinishedsave.h"

namespace {

namespace fs = std::filesystem;

// A text of lines that all start with the letter: a version of the file a reader can tell whole.
std::string versionOf(char letter, int lines) {
    std::string text;
    char line[16];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, "%c %06d\n", letter, i);
        text += line;
    }
    return text;
}

auto writing(const std::string& bytes) {
    return [&bytes](ObjFStream& file) {
        file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return true;
    };
}

// Waits for the signal as ChildSignal::take does, but only while every one of the children runs:
// false once one of them ended without it.
bool takenWhileRunning(const ChildSignal& signal, const std::vector<pid_t>& children) {
    for (int waited = 0; waited < 300; ++waited) {
        if (readableWithin(signal.fds[0], 100)) return readOneByte(signal.fds[0]);
        for (const pid_t child : children)
            if (!childprocess::running(child)) return false;
    }
    return false;
}

// How the opens of a file went while it was saved again and again.
struct OpensCounted {
    int whole = 0;   // one version, every line of it
    int mixed = 0;   // lines of two versions, or a version in part
    int refused = 0; // nothing read: the open said the file is being saved
};

} // namespace

// One program saves a file again and again, alternating two versions of 1.2 MB, while another
// user opens it 40 times through a reader of the program: root saving a file of two names, and
// a lab member saving a colleague's file of one name (0666) that another member opens. Each
// open reads one version whole, or nothing (the file is being saved); none reads a mix.
TEST(SaveMeetsOpen, AnOpenReadsOneVersionWholeOrNothing) {
    constexpr int Lines = 130000;
    const std::string versions[] = {versionOf('A', Lines), versionOf('B', Lines)};
    struct Case {
        const char* what;
        bool twoNames;
        bool otherUserSaves; // else another user opens
    };
    const Case cases[] = {
        {"the tests' user (root) saves a file of two names, another opens it", true, false},
        {"another user saves a colleague's file of one name", false, true},
    };
    for (const Case& c : cases) {
        if (c.otherUserSaves && ::geteuid() != 0) continue;
        const TempDir place("kv_savemeetsopen", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chmod(place.path().c_str(), 0777), 0);
        const std::string path = place.file("run.txt", versions[0]);
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
        const std::string opened = c.twoNames ? place.path("second.txt") : path;
        if (c.twoNames) {
            ASSERT_EQ(::link(path.c_str(), opened.c_str()), 0);
        }
        const ChildSignal saving;
        const auto saveAgainAndAgain = [&] {
            ::alarm(600);
            for (long i = 1;; ++i) {
                if (!writeFileAtomically(path.c_str(), writing(versions[i % 2]))) return 2;
                if (i == 1) saving.give();
            }
        };
        const pid_t saver = c.otherUserSaves
                                ? childprocess::startUnprivileged(place.path(), saveAgainAndAgain)
                                : childprocess::start(saveAgainAndAgain);
        ASSERT_TRUE(saving.take()) << c.what;
        int counts[2];
        ASSERT_EQ(::pipe(counts), 0);
        const pid_t reader = startAsReader(!c.otherUserSaves, [&] {
            OpensCounted found;
            for (int open = 0; open < 40; ++open) {
                const std::unique_ptr<Stringcol> lines(
                    Stringcol::newFromTextFile(opened.c_str(), false));
                if (lines->count() == 0) {
                    ++found.refused;
                    continue;
                }
                const char letter = lines->textAt(0)[0];
                bool one = lines->count() == Lines;
                for (int i = 0; i < lines->count() && one; ++i) one = lines->textAt(i)[0] == letter;
                ++(one ? found.whole : found.mixed);
            }
            return ::write(counts[1], &found, sizeof found) == sizeof found ? 1 : 2;
        });
        ::close(counts[1]);
        OpensCounted found;
        const bool told = ::read(counts[0], &found, sizeof found) == sizeof found;
        ::close(counts[0]);
        EXPECT_EQ(childprocess::wait(reader).status, 1) << c.what;
        ::kill(saver, SIGKILL);
        EXPECT_EQ(childprocess::wait(saver).signal, SIGKILL) << c.what << ": the saver failed";
        ASSERT_TRUE(told) << c.what;
        EXPECT_EQ(found.mixed, 0) << c.what << ": " << found.mixed << " of 40 opens read a mix ("
                                  << found.whole << " whole, " << found.refused << " refused)";
        EXPECT_GT(found.whole, 0) << c.what << ": " << found.refused << " refused";
    }
}

// A file of two names left marked by a save cut short, a user who may only read it holding a
// read lock on all of it (which keeps every save from the file's save lock): one program opens
// it, finishing the save slowly, as on a slow disk, and another saves it meanwhile. They take
// turns: the save either waits for the finish and fails as busy, or writes its version whole;
// the file never holds parts of both.
TEST(SaveMeetsFinish, AFinishAndASaveTakeTurnsWhileAReaderLocksTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "a reader of another user needs root";
    const TempDir place("kv_finishcollide", TempDir::ReachedByOthers);
    if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
    ASSERT_EQ(::chmod(place.path().c_str(), 0755), 0);
    const std::string finished(200000, 'f');
    const std::string saved(150000, 's');
    const std::string path = place.file("run.expm", std::string(100000, 'o'));
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const std::string second = place.path("second.expm");
    ASSERT_TRUE(markedfile::cutShortWrite(path, second, finished));
    const ChildSignal locked, unlock, paused, release;
    const pid_t reader = startReadLocker(path, locked, unlock);
    ASSERT_TRUE(locked.take());
    const pid_t finisher = childprocess::start([&] {
        savetesting::blockBytes = 4096;
        savetesting::hook = [&](savetesting::Point point, long count) {
            if (point == savetesting::Point::BlockWritten && count == 3) {
                paused.give();
                (void)release.take();
            }
        };
        return openSavedFile(second, {std::size_t{1} << 20, "a list"}).readable ? 1 : 3;
    });
    ASSERT_TRUE(paused.take());
    const childprocess::Ending save = childprocess::runWithin(30, [&] {
        savetesting::lockWaitMilliseconds = 500;
        if (writeFileAtomically(path.c_str(), writing(saved))) return 1;
        return errno == EWOULDBLOCK ? 3 : 4;
    });
    release.give();
    EXPECT_EQ(childprocess::wait(finisher).status, 1);
    unlock.give();
    EXPECT_EQ(childprocess::wait(reader).status, 1);
    const std::string now = markedfile::bytesOf(path);
    const auto finishedBytes = std::count(now.begin(), now.end(), 'f');
    const auto savedBytes = std::count(now.begin(), now.end(), 's');
    EXPECT_TRUE(save.status == 1 ? now == saved : save.status == 3 && now == finished)
        << "the save answered " << save.status << "; the file holds " << finishedBytes
        << " bytes of the finish and " << savedBytes << " of the save, " << now.size() << " in all";
}

// Two programs save a file that they write into (a file of two names; a colleague's file that
// the saver may not replace) while a user who may only read it holds a read lock on all of it,
// which keeps the first from the file's save lock; the first is held just before it marks the
// file. The second, kept from the save lock too or taking it once the reader let go, never gets
// that far meanwhile: it waits and fails as busy, and the first then writes its version whole.
// The second saves through the same name, or through the file's name in another directory,
// where it finds no copy of the first beside its own name.
TEST(SaveMeetsSave, TwoSavesIntoAFileTakeTurnsWhileAReaderLocksIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "a reader of another user needs root";
    enum Names { OneName, TwoNames, TwoDirectories };
    enum Savers { Root, OtherUser, RootThenOtherUser };
    struct Case {
        const char* what;
        Names names;
        Savers savers;     // another user saves a colleague's file (0666)
        bool readerLetsGo; // before the second save starts
    };
    const Case cases[] = {
        {"root saves a file of two names", TwoNames, Root, false},
        {"another user saves a colleague's file of one name", OneName, OtherUser, false},
        {"root saves a file of two names, the second once the reader let go", TwoNames, Root, true},
        {"root saves through names in two directories", TwoDirectories, Root, false},
        {"root saves through names in two directories, the second once the reader let go",
         TwoDirectories, Root, true},
        {"another user saves a colleague's file through names in two directories", TwoDirectories,
         OtherUser, false},
        {"root, then another user, save through names in two directories", TwoDirectories,
         RootThenOtherUser, false},
    };
    const std::string old(100000, 'o');
    const std::string versions[] = {std::string(150000, 'a'), std::string(120000, 'b')};
    for (const Case& c : cases) {
        const TempDir place("kv_savesave", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chmod(place.path().c_str(), 0777), 0);
        for (const char* directory : {"one", "two"}) {
            ASSERT_EQ(::mkdir(place.path(directory).c_str(), 0777), 0);
            ASSERT_EQ(::chmod(place.path(directory).c_str(), 0777), 0);
        }
        const std::string path = place.file("one/run.expm", old);
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
        std::string secondPath = path;
        if (c.names == TwoNames) {
            ASSERT_EQ(::link(path.c_str(), place.path("one/second.expm").c_str()), 0);
        } else if (c.names == TwoDirectories) {
            secondPath = place.path("two/run.expm");
            ASSERT_EQ(::link(path.c_str(), secondPath.c_str()), 0);
        }
        const ChildSignal locked, unlock, marking, release;
        const pid_t reader = startReadLocker(path, locked, unlock);
        ASSERT_TRUE(locked.take()) << c.what;
        const auto startSave = [&](const std::string& through, const std::string& version,
                                   bool otherUser) {
            const auto save = [&] {
                savetesting::lockWaitMilliseconds = 1000;
                savetesting::hook = [&](savetesting::Point point, long) {
                    if (point != savetesting::Point::Marking) return;
                    marking.give();
                    (void)release.take();
                };
                if (writeFileAtomically(through.c_str(), writing(version))) return 1;
                return errno == EWOULDBLOCK ? 3 : 4;
            };
            return otherUser
                       ? childprocess::startUnprivileged(fs::path(through).parent_path(), save)
                       : childprocess::start(save);
        };
        const pid_t first = startSave(path, versions[0], c.savers == OtherUser);
        ASSERT_TRUE(marking.take()) << c.what;
        int readerEnded = -1;
        if (c.readerLetsGo) {
            unlock.give();
            readerEnded = childprocess::wait(reader).status;
        }
        const pid_t second = startSave(secondPath, versions[1], c.savers != Root);
        const bool bothMarking = takenWhileRunning(marking, {second});
        release.give();
        release.give();
        const childprocess::Ending ended[] = {childprocess::wait(first),
                                              childprocess::wait(second)};
        if (!c.readerLetsGo) {
            unlock.give();
            readerEnded = childprocess::wait(reader).status;
        }
        EXPECT_EQ(readerEnded, 1) << c.what;
        EXPECT_FALSE(bothMarking) << c.what << ": both saves were about to mark the file";
        EXPECT_EQ(ended[0].status, 1) << c.what << ": the first save";
        EXPECT_EQ(ended[1].status, 3) << c.what << ": the second save";
        const std::string now = markedfile::bytesOf(path);
        EXPECT_TRUE(now == versions[0])
            << c.what << ": the file holds " << std::count(now.begin(), now.end(), 'a')
            << " bytes of the first save, " << std::count(now.begin(), now.end(), 'b')
            << " of the second, " << now.size() << " in all";
    }
}

namespace {

// The saves of the test below; half of them save through the file's name in another directory
// when twoDirectories.
void manySavesNeverWriteAtOnce(bool twoDirectories) {
    const TempDir place("kv_manysaves", TempDir::ReachedByOthers);
    if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
    ASSERT_EQ(::chmod(place.path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(place.path("two").c_str(), 0755), 0);
    const std::string path = place.file("run.expm", std::string(1000, 'o'));
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const std::string second = place.path(twoDirectories ? "two/run.expm" : "second.expm");
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    const ChildSignal locked, unlock;
    const pid_t reader = startReadLocker(path, locked, unlock);
    ASSERT_TRUE(locked.take());
    // Saves writing into the file now, and how often one began while another wrote.
    struct Shared {
        std::atomic<int> writing{0};
        std::atomic<int> together{0};
    };
    void* memory =
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    Shared* shared = new (memory) Shared;
    constexpr int Savers = 6;
    const auto versionOfSaver = [](int saver) {
        return std::string(100000 + static_cast<std::size_t>(saver) * 7919,
                           static_cast<char>('a' + saver));
    };
    int answers[2];
    ASSERT_EQ(::pipe(answers), 0);
    pid_t savers[Savers];
    for (int s = 0; s < Savers; ++s)
        savers[s] = childprocess::start([&, s] {
            savetesting::blockBytes = 4096;
            savetesting::hook = [shared](savetesting::Point point, long count) {
                if (point == savetesting::Point::Marking && shared->writing++ > 0)
                    ++shared->together;
                // The last step of a write of a version longer than its marker.
                if (point == savetesting::Point::FileChanged && count == 3) --shared->writing;
            };
            const std::string version = versionOfSaver(s);
            const std::string& through = twoDirectories && s % 2 ? second : path;
            int counted[3] = {0, 0, 0}; // busy, failed otherwise, the last other errno
            for (int i = 0; i < 25; ++i)
                if (!writeFileAtomically(through.c_str(), writing(version))) {
                    ++counted[errno == EWOULDBLOCK ? 0 : 1];
                    if (errno != EWOULDBLOCK) counted[2] = errno;
                }
            return ::write(answers[1], counted, sizeof counted) == sizeof counted ? 1 : 2;
        });
    ::close(answers[1]);
    int busy = 0;
    int failed = 0;
    int why = 0;
    for (int counted[3]; ::read(answers[0], counted, sizeof counted) == sizeof counted;) {
        busy += counted[0];
        failed += counted[1];
        if (counted[2]) why = counted[2];
    }
    ::close(answers[0]);
    for (const pid_t saver : savers) EXPECT_EQ(childprocess::wait(saver).status, 1);
    unlock.give();
    EXPECT_EQ(childprocess::wait(reader).status, 1);
    EXPECT_EQ(shared->together.load(), 0) << "saves began to write while another wrote";
    EXPECT_EQ(failed, 0) << "saves failed other than busy (" << busy
                         << " busy): " << std::strerror(why);
    const std::string now = markedfile::bytesOf(path);
    ASSERT_FALSE(now.empty());
    const int saver = now[0] - 'a';
    EXPECT_TRUE(saver >= 0 && saver < Savers && now == versionOfSaver(saver))
        << "the file holds " << now.size() << " bytes starting with " << now[0];
    shared->~Shared();
    ::munmap(memory, sizeof(Shared));
}

} // namespace

// Six programs save a file of two names 25 times each, versions of their own, while a user who
// may only read it holds a read lock on all of it, which keeps every save from the file's save
// lock. No two of them ever write into the file at once (counted in memory they share, from the
// marker to the last step of the write); a save that cannot take its turn fails as busy, none
// otherwise; and the file ends as one save's version, whole. All save through one name, or half
// of them through its name in another directory.
TEST(SaveMeetsSave, ManySavesIntoAFileNeverWriteAtOnceWhileAReaderLocksIt) {
    for (const bool twoDirectories : {false, true}) {
        SCOPED_TRACE(twoDirectories ? "names in two directories" : "one name saved through");
        manySavesNeverWriteAtOnce(twoDirectories);
    }
}

namespace {

// The signs that saves put on the file (names of its extended attributes) that are there now.
std::vector<std::string> signsOn(const std::string& path) {
    static char names[65536];
    const ssize_t size = ::listxattr(path.c_str(), names, sizeof names);
    std::vector<std::string> signs;
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1)
        if (std::strncmp(names + at, "user.kvsave.", 12) == 0) signs.emplace_back(names + at);
    return signs;
}

} // namespace

// Signs on a file of names in two directories that no save under way shows: one that a save
// killed just before it marked the file left (its copy beside the other name, unlocked; a reader's
// read lock kept it from the save lock, so it showed the sign), one that names nothing, or as many
// naming copies gone as fill the file's room for them. A save through the name in the other
// directory, kept from the save lock by the reader, is not held up by them: it writes its version
// and takes them off.
TEST(SaveMeetsSave, ASignLeftOnTheFileHoldsNoSaveUp) {
    enum Left { Killed, NamingNothing, FillingTheRoom };
    for (const Left left : {Killed, NamingNothing, FillingTheRoom}) {
        const char* what = left == Killed          ? "a killed save's sign"
                           : left == NamingNothing ? "a sign naming nothing"
                                                   : "signs filling the file's room";
        const TempDir place("kv_leftsign", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chmod(place.path().c_str(), 0755), 0);
        fs::create_directories(place.path("one"));
        fs::create_directories(place.path("two"));
        const std::string path = place.file("one/run.expm", versionOf('o', 2000));
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        const std::string second = place.path("two/run.expm");
        ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
        const ChildSignal locked, unlock;
        const pid_t reader = startReadLocker(path, locked, unlock);
        ASSERT_TRUE(locked.take()) << what;
        std::size_t signs = 1;
        if (left == Killed) {
            const childprocess::Ending cut = childprocess::wait(childprocess::start([&] {
                savetesting::hook = [](savetesting::Point point, long) {
                    if (point == savetesting::Point::Marking) ::raise(SIGKILL);
                };
                return writeFileAtomically(path.c_str(), writing(versionOf('k', 3000))) ? 1 : 0;
            }));
            ASSERT_EQ(cut.signal, SIGKILL);
        } else if (left == NamingNothing) {
            ASSERT_EQ(::setxattr(path.c_str(), "user.kvsave.0123456789abcdef", "nothing", 7, 0), 0);
        } else {
            const std::string gone = place.path("one/.run.expm.1.2.kv0.unfinished");
            for (signs = 0; signs < 10000; ++signs) {
                char name[64];
                std::snprintf(name, sizeof name, "user.kvsave.%016zx", signs);
                if (::setxattr(path.c_str(), name, gone.data(), gone.size(), 0) != 0) break;
            }
            ASSERT_EQ(errno, ENOSPC) << what;
        }
        ASSERT_EQ(signsOn(path).size(), signs) << what;
        const childprocess::Ending saved = childprocess::wait(childprocess::start([&] {
            savetesting::lockWaitMilliseconds = 200;
            return writeFileAtomically(second.c_str(), writing(versionOf('n', 2500))) ? 1 : 0;
        }));
        unlock.give();
        EXPECT_EQ(childprocess::wait(reader).status, 1) << what;
        EXPECT_EQ(saved.status, 1) << what;
        EXPECT_TRUE(markedfile::bytesOf(path) == versionOf('n', 2500)) << what;
        EXPECT_TRUE(signsOn(path).empty()) << what;
    }
}

// A file of two names, a user who may only read it holding a read lock on all of it: a save of
// it, begun while it was whole, is held just before it marks the file, when another save marks
// it through its second name and is cut short. A program that opens the file then through that
// name, finishing that save, finds the first save under way: it says the file is being saved
// rather than write among it, and the save writes its version whole. The second name lies
// beside the first, or in another directory, where neither the finish's name nor the copy it
// finishes from lies beside the first save's copy.
TEST(SaveMeetsFinish, AFinishWaitsForASaveAboutToMarkTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "a reader of another user needs root";
    for (const bool twoDirectories : {false, true}) {
        const char* what = twoDirectories ? "names in two directories" : "names in one directory";
        const TempDir place("kv_finishlooks", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chmod(place.path().c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(place.path("two").c_str(), 0755), 0);
        const std::string finished(200000, 'f');
        const std::string saved(150000, 's');
        const std::string path = place.file("run.expm", std::string(100000, 'o'));
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        const std::string second = place.path(twoDirectories ? "two/run.expm" : "second.expm");
        ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
        const ChildSignal locked, unlock, opened, goOn, marking, release, paused, finishGoesOn;
        const pid_t reader = startReadLocker(path, locked, unlock);
        ASSERT_TRUE(locked.take()) << what;
        const pid_t saver = childprocess::start([&] {
            savetesting::lockWaitMilliseconds = 500;
            savetesting::hook = [&](savetesting::Point point, long) {
                if (point == savetesting::Point::FileOpened) {
                    opened.give();
                    (void)goOn.take();
                } else if (point == savetesting::Point::Marking) {
                    marking.give();
                    (void)release.take();
                }
            };
            if (writeFileAtomically(path.c_str(), writing(saved))) return 1;
            return errno == EWOULDBLOCK ? 3 : 4;
        });
        ASSERT_TRUE(opened.take()) << what;
        ASSERT_TRUE(markedfile::cutShortWrite(second, path, finished)) << what;
        goOn.give();
        ASSERT_TRUE(marking.take()) << what;
        const pid_t finisher = childprocess::start([&] {
            savetesting::lockWaitMilliseconds = 500;
            savetesting::blockBytes = 4096;
            savetesting::hook = [&](savetesting::Point point, long count) {
                if (point == savetesting::Point::BlockWritten && count == 3) {
                    paused.give();
                    (void)finishGoesOn.take();
                }
            };
            const UnfinishedSave found = finishUnfinishedSave(second);
            if (found.whole) return 1;
            return found.left == UnfinishedSave::Left::Busy ? 3 : 4;
        });
        const bool finishWrote = takenWhileRunning(paused, {finisher});
        release.give();
        const childprocess::Ending save = childprocess::wait(saver);
        finishGoesOn.give();
        const childprocess::Ending finish = childprocess::wait(finisher);
        unlock.give();
        EXPECT_EQ(childprocess::wait(reader).status, 1) << what;
        EXPECT_FALSE(finishWrote) << what
                                  << ": the finish wrote into the file while the save was about to";
        EXPECT_EQ(save.status, 1) << what;
        EXPECT_EQ(finish.status, 3) << what;
        const std::string now = markedfile::bytesOf(path);
        EXPECT_TRUE(now == saved) << what << ": the file holds "
                                  << std::count(now.begin(), now.end(), 'f')
                                  << " bytes of the finish and "
                                  << std::count(now.begin(), now.end(), 's') << " of the save, "
                                  << now.size() << " in all";
    }
}

// A file shorter than its marker (a history, a short text, a small window set) of two names in
// two directories, cut short through the name in one while its bytes went over what is left of
// the marker: opened through the name in the other directory, it is finished from the copy in
// the first, which what is left of the marker names, as far as it goes, up to its directory.
TEST(SavedFileOpen, FinishesAShortFileCutShortThroughTheNameInTheOtherDirectory) {
    const TempDir place("kv_shortcut");
    fs::create_directories(place.path("a"));
    fs::create_directories(place.path("b"));
    const std::string path = place.file("a/list.txt", versionOf('o', 40));
    const std::string second = place.path("b/list.txt");
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    // The marker's bytes up to and with the copy's directory: its magic, the path's length, the
    // directory and its '/'.
    const std::size_t throughDirectory =
        std::string(UnfinishedMagic).size() + 4 + fs::absolute(place.path("a")).string().size() + 1;
    for (const std::size_t size : {throughDirectory, throughDirectory + 7, throughDirectory + 20}) {
        markedfile::writeBytes(path, versionOf('o', 40));
        const std::string shortText = std::string(size - 1, 'h') + "\n";
        const childprocess::Ending cut = childprocess::wait(childprocess::start([&] {
            savetesting::hook = [](savetesting::Point point, long count) {
                if (point == savetesting::Point::FileChanged && count == 2) ::raise(SIGKILL);
            };
            return writeFileAtomically(path.c_str(), writing(shortText)) ? 1 : 0;
        }));
        ASSERT_EQ(cut.signal, SIGKILL) << size;
        const std::string left = markedfile::bytesOf(path);
        ASSERT_EQ(left.size(), size);
        ASSERT_EQ(left.compare(0, 4, UnfinishedMagic, 4), 0) << size;

        const SavedFileOpen opened = openSavedFile(second, {std::size_t{1} << 20, "a list"});
        EXPECT_TRUE(opened.readable) << size << ": " << opened.refusal;
        EXPECT_EQ(markedfile::bytesOf(second), shortText) << size;
    }
}
