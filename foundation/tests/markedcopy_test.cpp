// What an open or save of a file that a save cut short left marked does with the file at the name
// its marker gives: it reads no more of it than the marked version, gives the read up when asked
// to stop, never removes another user's file, names a copy only while it holds the version, and
// says why it refuses a save.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/contentdigest.h"
#include "foundation/savedfileopen.h"
#include "foundation/savenames.h"
#include "foundation/savetesting.h"
#include "foundation/tests/hugefile.h"
#include "foundation/tests/labusers.h"
#include "foundation/tests/markedfile.h"
#include "foundation/tests/systemedge.h"
#include "foundation/tests/tempdir.h"
#include "foundation/unfinishedsave.h"
#include "platform/pmdos.h"

namespace markedcopy {

using namespace sharedsave;

constexpr off_t Terabyte = off_t{1} << 40;

std::string digestOf(const std::string& bytes) {
    ContentDigest digest;
    digest.add(bytes.data(), bytes.size());
    return digest.finish();
}

// A marker naming the copy with the digest of its bytes, and their length where length is not -1
// (as a program that knows no length writes it).
std::string markerNaming(const std::string& copy, const std::string& bytes, off_t length) {
    std::string marker(UnfinishedMagic, sizeof UnfinishedMagic - 1);
    const std::uint32_t size = static_cast<std::uint32_t>(copy.size()) | MarkerDigestFollows;
    for (int i = 0; i < 4; ++i) marker.push_back(static_cast<char>((size >> (8 * i)) & 0xff));
    marker += copy + digestOf(bytes);
    if (length >= 0) {
        marker.append(MarkerLengthTag, sizeof MarkerLengthTag - 1);
        for (int i = 0; i < 8; ++i)
            marker.push_back(
                static_cast<char>((static_cast<std::uint64_t>(length) >> (8 * i)) & 0xff));
    }
    return marker;
}

// A lab's experiment (its owner's, 0664 for the lab's group) in a directory of the lab's group of
// the mode.
struct LabFile {
    TempDir place{"kv_marked", TempDir::ReachedByOthers};
    std::string file;
    explicit LabFile(mode_t directoryMode, const std::string& bytes = std::string(3000, 'o')) {
        if (!place.made()) return;
        if (::chown(place.path().c_str(), 0, Lab) != 0 ||
            ::chmod(place.path().c_str(), directoryMode) != 0)
            return;
        file = place.file("run.expm", bytes);
        if (::chown(file.c_str(), MemberA, Lab) != 0 || ::chmod(file.c_str(), 0664) != 0)
            file.clear();
    }
    std::string copyNamed() const {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const std::string copy = fd >= 0 ? unfinishedCopyNamedIn(fd) : std::string();
        if (fd >= 0) ::close(fd);
        return copy;
    }
};

// The open of the file by the user, in a child that the system ends after seconds: 1 when it
// finished the file, 2 + the Left it answered otherwise; -1 when it was ended.
int openAs(const User& user, const std::string& file, unsigned seconds = 20) {
    return as(user, [&] {
        ::alarm(seconds);
        const UnfinishedSave found = finishUnfinishedSave(file);
        return found.whole ? 1 : 2 + static_cast<int>(found.left);
    });
}

constexpr int Damaged = 2 + static_cast<int>(UnfinishedSave::Left::Damaged);

// Bytes read by this process so far, as the system counts them.
long long bytesRead() {
    long long read = -1;
    if (std::FILE* io = std::fopen("/proc/self/io", "r")) {
        char name[32];
        long long value = 0;
        while (std::fscanf(io, "%31s %lld", name, &value) == 2)
            if (std::string(name) == "rchar:") read = value;
        std::fclose(io);
    }
    return read;
}

} // namespace markedcopy

// A member's save is cut short after its marker, and the member then makes their copy a sparse
// file of a terabyte. The owner's, another member's and root's opens, and another member's save,
// each answer at once: the copy is not the marked version's length, so it is refused unread and
// the file left as it is.
TEST(MarkedCopies, ACopyOfAnotherLengthIsRefusedUnread) {
    using namespace markedcopy;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    const User member{MemberB, MemberB, {Lab}};
    const User otherMember{2103, 2103, {Lab}};
    for (const mode_t directoryMode : {02775, 03777}) {
        SCOPED_TRACE(directoryMode == 02775 ? "directory 2775" : "directory 3777");
        const LabFile lab(directoryMode);
        ASSERT_FALSE(lab.file.empty());
        ASSERT_TRUE(cutShortAs(member, lab.file, std::string(5000, 'n')));
        const std::string copy = lab.copyNamed();
        ASSERT_EQ(as(member, [&] { return ::truncate(copy.c_str(), Terabyte) == 0 ? 1 : 2; }), 1);
        const std::string marked = readText(lab.file);
        for (const User& opener : {User{MemberA, Lab, {Lab}}, otherMember, User{0, 0, {}}}) {
            SCOPED_TRACE("opened by " + std::to_string(opener.uid));
            EXPECT_EQ(openAs(opener, lab.file), Damaged);
        }
        EXPECT_EQ(as(otherMember,
                     [&] {
                         ::alarm(20);
                         return writeFileAtomically(lab.file.c_str(),
                                                    [](ObjFStream& out) {
                                                        out.stream() << "x";
                                                        return true;
                                                    })
                                    ? 1
                                : errno == EIO ? 2
                                               : 3;
                     }),
                  2);
        EXPECT_TRUE(readText(lab.file) == marked);
    }
}

// An open of a file whose marker (of an older program: no length) names a sparse copy as large as
// such a copy may be digests it; asked to stop (a quit), its thread gives the read up at once.
TEST(MarkedCopies, ACopysDigestIsGivenUpWhenItsThreadIsAskedToStop) {
    using namespace markedcopy;
    const TempDir place;
    const std::string copy = unfinishedNameFor(temporaryNameFor(place.path("run.expm"), 0, false));
    ASSERT_TRUE(hugefile::make(copy, LargestCopyOfAMarkerWithoutLength));
    const std::string file =
        place.file("run.expm", markerNaming(copy, "no such bytes", -1) + std::string(3000, 'o'));
    // In a child: a thread still digesting when the test gives up on it ends with the child.
    const pid_t child = childprocess::start([&] {
        struct Work {
            std::string file;
            std::atomic<bool> done{false};
        } work{file};
        const int thread = _beginthread(
            [](void* argument) {
                auto* job = static_cast<Work*>(argument);
                (void)finishUnfinishedSave(job->file);
                job->done = true;
            },
            nullptr, 0x32000, &work);
        if (thread <= 0) return 2;
        DosSleep(200);
        if (work.done.load()) return 3; // the digest of the copy took no time
        if (DosKillThread(static_cast<TID>(thread)) != NO_ERROR) return 2;
        // A wait for the end, not a measure of it: without the give-up it takes many minutes.
        for (int waited = 0; waited < 10000 && !work.done.load(); ++waited) DosSleep(1);
        if (!work.done.load()) return 4;
        TID id = static_cast<TID>(thread);
        DosWaitThread(&id, DCWW_WAIT);
        return 1;
    });
    // 4: the read went on after its thread was asked to stop.
    EXPECT_EQ(childprocess::wait(child).status, 1);
}

// A stranger (in no group of the lab) has a 0644 file at the name of a copy of the experiment; a
// member marks the experiment naming that file with the digest of its bytes (with and without
// their length). The owner's open, and root's, finish the experiment with those bytes, the marked
// version, and leave the stranger's file as it was.
TEST(MarkedCopies, AStrangersFileThatAMarkerNamesIsNeverRemoved) {
    using namespace markedcopy;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    if (!strangerKnown())
        GTEST_SKIP() << "no account of user " << childprocess::OtherUser << " in group "
                     << childprocess::OtherGroup;
    const User member{MemberB, MemberB, {Lab}};
    for (const mode_t directoryMode : {02775, 03777})
        for (const bool withLength : {true, false})
            for (const User& opener : {User{MemberA, Lab, {Lab}}, User{0, 0, {}}}) {
                SCOPED_TRACE(
                    std::string(directoryMode == 02775 ? "directory 2775" : "directory 3777") +
                    (withLength ? ", a marker with a length" : ", a marker without") +
                    ", opened by " + std::to_string(opener.uid));
                const LabFile lab(directoryMode);
                ASSERT_FALSE(lab.file.empty());
                const std::string copy = unfinishedNameFor(temporaryNameFor(lab.file, 0, false));
                const std::string strangers(4000, 's');
                markedfile::writeBytes(copy, strangers);
                ASSERT_EQ(::chown(copy.c_str(), childprocess::OtherUser, childprocess::OtherGroup),
                          0);
                ASSERT_EQ(::chmod(copy.c_str(), 0644), 0);
                struct stat before {};
                ASSERT_EQ(::lstat(copy.c_str(), &before), 0);
                const off_t length = withLength ? static_cast<off_t>(strangers.size()) : -1;
                ASSERT_EQ(as(member,
                             [&] {
                                 const int fd = ::open(lab.file.c_str(), O_WRONLY | O_CLOEXEC);
                                 const std::string marker = markerNaming(copy, strangers, length);
                                 return fd >= 0 && ::pwrite(fd, marker.data(), marker.size(), 0) ==
                                                       static_cast<ssize_t>(marker.size())
                                            ? 1
                                            : 2;
                             }),
                          1);
                EXPECT_EQ(openAs(opener, lab.file), 1);
                EXPECT_TRUE(readText(lab.file) == strangers);
                struct stat after {};
                ASSERT_EQ(::lstat(copy.c_str(), &after), 0) << "the stranger's file went";
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_uid, before.st_uid);
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
                EXPECT_TRUE(readText(copy) == strangers);
            }
}

// A member's save is cut short after its marker, and the member then changes part of the copy:
// the owner's save fails, the file as it was, and says why.
TEST(MarkedCopies, ASaveThatAChangedCopyRefusesSaysWhy) {
    using namespace markedcopy;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    const User member{MemberB, MemberB, {Lab}};
    const LabFile lab(02775);
    ASSERT_FALSE(lab.file.empty());
    ASSERT_TRUE(cutShortAs(member, lab.file, std::string(5000, 'n')));
    const std::string copy = lab.copyNamed();
    ASSERT_EQ(as(member,
                 [&] {
                     const int fd = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
                     return fd >= 0 && ::pwrite(fd, "x", 1, 4000) == 1 ? 1 : 2;
                 }),
              1);
    const std::string marked = readText(lab.file);
    const childprocess::Told told = childprocess::runTelling([&](std::string& text) {
        if (::setgroups(1, &Lab) != 0 || ::setgid(Lab) != 0 || ::setuid(MemberA) != 0) return 3;
        const bool saved = writeFileAtomically(
            lab.file.c_str(),
            [](ObjFStream& out) {
                out.stream() << "x";
                return true;
            },
            nullptr, &text);
        return saved ? 1 : 2;
    });
    EXPECT_EQ(told.ending.status, 2);
    EXPECT_EQ(told.text, "The file is damaged: a save of it was cut short, and the whole version "
                         "it saved is missing or changed.");
    EXPECT_TRUE(readText(lab.file) == marked);
}

// The copy of a member's save cut short is rewritten ahead of the finish, or cut, while root's
// open copies it in: the open says the file is damaged, naming no copy, which no longer holds the
// saved version.
TEST(MarkedCopies, AFinishWhoseCopyChangesMeanwhileNamesNoCopy) {
    using namespace markedcopy;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    const User member{MemberB, MemberB, {Lab}};
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "the copy cut" : "the copy rewritten");
        const LabFile lab(02775);
        ASSERT_FALSE(lab.file.empty());
        ASSERT_TRUE(cutShortAs(member, lab.file, std::string(5000, 'n')));
        const std::string copy = lab.copyNamed();
        const childprocess::Told told = childprocess::runTelling([&](std::string& text) {
            savetesting::blockBytes = 64;
            savetesting::hook = [&](savetesting::Point point, long count) {
                if (point != savetesting::Point::BlockWritten || count != 2) return;
                const int fd = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
                if (cut)
                    (void)!::ftruncate(fd, 3000);
                else
                    (void)!::pwrite(fd, "x", 1, 4500);
                ::close(fd);
            };
            const UnfinishedSave found = finishUnfinishedSave(lab.file);
            text = unfinishedSaveMessage(lab.file, found);
            return found.whole ? 1 : 2 + static_cast<int>(found.left);
        });
        EXPECT_EQ(told.ending.status, Damaged);
        EXPECT_EQ(told.text.find(copy), std::string::npos) << told.text;
    }
}

// An open that finishes a save cut short (of 20 MB, which the open streams to its reader) reads
// the copy once, and the file it finished not at all but for its reader (which reads nothing
// here), as the system counts the bytes it read: root's save of the owner's file of two names,
// opened by the owner.
TEST(MarkedCopies, AnOpenThatFinishesASaveReadsTheCopyOnce) {
    using namespace markedcopy;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    const LabFile lab(02775);
    ASSERT_FALSE(lab.file.empty());
    constexpr long long Size = 20 << 20;
    ASSERT_TRUE(
        markedfile::cutShortWrite(lab.file, lab.place.path("second.expm"), std::string(Size, 'n')));
    const childprocess::Told told = childprocess::runTelling([&](std::string& text) {
        if (::setgroups(1, &Lab) != 0 || ::setgid(Lab) != 0 || ::setuid(MemberA) != 0) return 3;
        // A process that changed its user may not read its own counts otherwise.
        ::prctl(PR_SET_DUMPABLE, 1);
        const long long before = bytesRead();
        const SavedFileOpen opened = readSavedFile(lab.file, [](int) { return true; });
        const long long read = bytesRead() - before;
        text = std::to_string(read);
        return opened.readable && opened.read && before >= 0 && read < Size * 3 / 2 ? 1 : 2;
    });
    EXPECT_EQ(told.ending.status, 1) << "bytes read: " << told.text << " for a copy of " << Size;
    EXPECT_EQ(readText(lab.file).size(), static_cast<std::size_t>(Size));
}

// A marker without a length (as an older program writes it, or anyone who may write the file)
// names a sparse copy of a terabyte, with and without a digest: the opens of root and of a user
// who may only read the file answer at once that the file is damaged, the copy refused unread;
// read whole for its digest, or copied in, it would hold the open up for hours.
TEST(MarkedCopies, AHugeCopyOfAMarkerWithoutALengthIsRefusedUnread) {
    using namespace markedcopy;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    for (const bool digest : {true, false})
        for (const User& opener : {User{0, 0, {}}, User{MemberB, MemberB, {}}}) {
            SCOPED_TRACE(std::string(digest ? "a marker with a digest" : "a marker without") +
                         ", opened by " + std::to_string(opener.uid));
            const LabFile lab(02775);
            ASSERT_FALSE(lab.file.empty());
            ASSERT_EQ(::chmod(lab.file.c_str(), 0644), 0);
            const std::string copy = unfinishedNameFor(temporaryNameFor(lab.file, 0, false));
            ASSERT_TRUE(hugefile::make(copy, Terabyte));
            ASSERT_EQ(::chown(copy.c_str(), MemberA, Lab), 0);
            ASSERT_EQ(::chmod(copy.c_str(), 0644), 0);
            std::string marker = markerNaming(copy, "no such bytes", -1);
            if (!digest) {
                // The length of the path without the bit that says a digest follows, and no digest.
                marker[sizeof UnfinishedMagic + 2] = static_cast<char>(
                    static_cast<unsigned char>(marker[sizeof UnfinishedMagic + 2]) & 0x7f);
                marker.resize(marker.size() - ContentDigestSize);
            }
            markedfile::writeBytes(lab.file, marker + std::string(3000, 'o'));
            const std::string marked = readText(lab.file);
            // 5 seconds: the digest of a terabyte takes many minutes.
            EXPECT_EQ(openAs(opener, lab.file, 5), Damaged);
            EXPECT_TRUE(readText(lab.file) == marked);
        }
}

// A member marks the experiment naming a stranger's file (the stranger's account in no group of the
// lab) with the digest and length of its bytes; the owner's open, in a program whose account
// database fails to answer about the stranger (a network directory down, tools/systemedge),
// finishes the experiment with them and leaves the stranger's file as it was: only an account the
// database says does not exist counts as a deleted member's.
TEST(MarkedCopies, AStrangersFileIsKeptWhenTheAccountDatabaseFailsToAnswer) {
    using namespace markedcopy;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    if (!strangerKnown())
        GTEST_SKIP() << "no account of user " << childprocess::OtherUser << " in group "
                     << childprocess::OtherGroup;
    const User member{MemberB, MemberB, {Lab}};
    for (const mode_t directoryMode : {02775, 03777}) {
        SCOPED_TRACE(directoryMode == 02775 ? "directory 2775" : "directory 3777");
        const LabFile lab(directoryMode);
        ASSERT_FALSE(lab.file.empty());
        const std::string copy = unfinishedNameFor(temporaryNameFor(lab.file, 0, false));
        const std::string strangers(4000, 's');
        markedfile::writeBytes(copy, strangers);
        ASSERT_EQ(::chown(copy.c_str(), childprocess::OtherUser, childprocess::OtherGroup), 0);
        ASSERT_EQ(::chmod(copy.c_str(), 0644), 0);
        struct stat before {};
        ASSERT_EQ(::lstat(copy.c_str(), &before), 0);
        ASSERT_EQ(as(member,
                     [&] {
                         const int fd = ::open(lab.file.c_str(), O_WRONLY | O_CLOEXEC);
                         const std::string marker =
                             markerNaming(copy, strangers, static_cast<off_t>(strangers.size()));
                         return fd >= 0 && ::pwrite(fd, marker.data(), marker.size(), 0) ==
                                               static_cast<ssize_t>(marker.size())
                                    ? 1
                                    : 2;
                     }),
                  1);
        const systemedge::Run run =
            systemedge::probe(MemberA, Lab, {Lab}, {"open", lab.file},
                              {{"KALVOR_LOOKUP_FAILS", std::to_string(childprocess::OtherUser)}});
        EXPECT_EQ(run.ending.status, 0) << run.said;
        EXPECT_TRUE(readText(lab.file) == strangers);
        struct stat after {};
        ASSERT_EQ(::lstat(copy.c_str(), &after), 0) << "the stranger's file went";
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(readText(copy) == strangers);
    }
}
