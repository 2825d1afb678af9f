// Saves into files that lab members share, cut short after their marker: the next open of the
// file by its owner, by a member and by root finishes the save from its copy. A file at the name
// of a save's copy counts as another save of the file only where its owner may write the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/savenames.h"
#include "foundation/savetesting.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/childsignal.h"
#include "foundation/tests/labusers.h"
#include "foundation/tests/systemedge.h"
#include "foundation/tests/tempdir.h"
#include "foundation/unfinishedsave.h"

// A lab's usual setups: a colleague's 0660 file in the lab's 2775 directory; a 0600 and a 0640
// file whose access list lets a member write; root's save of a user's private file of two names.
// The save is killed after its marker; then the owner, the member and root each open the file
// (afresh each time): every one of them finishes the save, and the file holds the new version.
TEST(SharedFiles, ASaveCutShortIsFinishedByTheOwnerAMemberAndRoot) {
    using namespace sharedsave;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    const User root{0, 0, {}};
    const User owner{MemberA, Lab, {Lab}};
    const User member{MemberB, MemberB, {Lab}};
    struct Case {
        const char* what;
        User saver;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t mode;
        bool accessList; // lets the member write
        bool twoNames;
        std::vector<User> openers;
    };
    const Case cases[] = {
        {"a member's save of a colleague's 0660 file",
         member,
         MemberA,
         Lab,
         0660,
         false,
         false,
         {owner, member, root}},
        {"a member's save of a 0600 file whose list lets them write",
         member,
         MemberA,
         MemberA,
         0600,
         true,
         false,
         {owner, member, root}},
        {"a member's save of a 0640 file whose list lets them write",
         member,
         MemberA,
         Lab,
         0640,
         true,
         false,
         {owner, member, root}},
        {"root's save of a user's private file of two names",
         root,
         MemberA,
         MemberA,
         0600,
         false,
         true,
         {owner, root}},
    };
    for (const Case& c : cases)
        for (const User& opener : c.openers) {
            const std::string at =
                std::string(c.what) + ", opened by " + std::to_string(opener.uid);
            const TempDir place("kv_shared", TempDir::ReachedByOthers);
            if (!place.made()) GTEST_SKIP() << "no directory others can reach";
            ASSERT_EQ(::chown(place.path().c_str(), 0, Lab), 0);
            ASSERT_EQ(::chmod(place.path().c_str(), 02775), 0);
            const std::string file = place.file("run.expm", std::string(3000, 'o'));
            ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileGroup), 0);
            ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
            if (c.accessList) {
                const std::string list = accessListLetting(MemberB, c.mode);
                ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", list.data(),
                                     list.size(), 0),
                          0)
                    << at;
            }
            if (c.twoNames) {
                ASSERT_EQ(::link(file.c_str(), place.path("second.expm").c_str()), 0);
            }
            const std::string saved(5000, 'n');
            ASSERT_TRUE(cutShortAs(c.saver, file, saved)) << at;
            EXPECT_EQ(as(opener,
                         [&] {
                             const UnfinishedSave found = finishUnfinishedSave(file);
                             return found.whole ? 1 : 2 + static_cast<int>(found.left);
                         }),
                      1)
                << at;
            EXPECT_TRUE(readText(file) == saved) << at;
        }
}

// A copy left with no access list, as on a file system that keeps none: a member's copy of a
// colleague's 0660 file, of the lab's group and 0660 as well. The file's owner, whom the account
// database puts in that group, finishes the save, as the member would; the same copy of a file
// whose owner the database does not know is still refused (that owner might be in no group of
// it), and the file stays as it was.
TEST(SharedFiles, AnOwnerInTheCopysGroupByTheAccountDatabaseFinishesTheSave) {
    using namespace sharedsave;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    // "nobody", in its own group: an account that the database has on every system.
    const passwd* nobody = ::getpwuid(childprocess::OtherUser);
    if (!nobody || nobody->pw_gid != childprocess::OtherGroup)
        GTEST_SKIP() << "no account of user " << childprocess::OtherUser << " in group "
                     << childprocess::OtherGroup;
    const gid_t group = childprocess::OtherGroup;
    for (const bool known : {true, false}) {
        const TempDir place("kv_shared", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory others can reach";
        // Not set-group-id: the copy's group is then one its owner chose (in a set-group-id
        // directory it would say nothing of a saver whom the database does not know).
        ASSERT_EQ(::chown(place.path().c_str(), 0, group), 0);
        ASSERT_EQ(::chmod(place.path().c_str(), 0775), 0);
        const std::string file = place.path("run.expm");
        const std::string copy = unfinishedNameFor(temporaryNameFor(file, 7, false));
        std::string marker(UnfinishedMagic);
        const auto length = static_cast<std::uint32_t>(copy.size());
        for (int i = 0; i < 4; ++i) marker.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
        const std::string marked = marker + copy + std::string(2000, 'o');
        const std::string saved(3000, 'n');
        std::ofstream(file, std::ios::binary) << marked;
        std::ofstream(copy, std::ios::binary) << saved;
        const uid_t owner = known ? childprocess::OtherUser : MemberA;
        ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
        ASSERT_EQ(::chown(copy.c_str(), MemberB, group), 0);
        ASSERT_EQ(::chmod(copy.c_str(), 0660), 0);
        const User opener = known ? User{owner, group, {group}} : User{0, 0, {}};
        EXPECT_EQ(as(opener,
                     [&] {
                         const UnfinishedSave found = finishUnfinishedSave(file);
                         return found.whole ? 1 : 2 + static_cast<int>(found.left);
                     }),
                  known ? 1 : 2 + static_cast<int>(UnfinishedSave::Left::Damaged))
            << known;
        EXPECT_TRUE(readText(file) == (known ? saved : marked)) << known;
    }
}

// A save cut short by a user the file's access list (or its others' bits) lets write, who is not
// in the file's group and gives the copy a group of their own: a 0604 file whose list lets the
// saver write, and a 0606 file without a list, whose group may do nothing; each with its marker
// whole, and cut short (as by a stop while it was written). A user in both the file's group and
// the saver's, whom the file shuts out, may not read the copy; one in the saver's group alone,
// whom the file lets in as anyone, may not read it either and is told where the saved version is
// kept; the file's owner finishes the save.
TEST(SharedFiles, ASavesCopyShutsOutWhomTheFileShutsOut) {
    using namespace sharedsave;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    const User owner{MemberA, Lab, {Lab}};
    const User saver{MemberB, MemberB, {}};
    const User inBoth{2103, 2103, {Lab, MemberB}};
    const User inSaversGroup{2104, MemberB, {}};
    for (const mode_t mode : {0604, 0606})
        for (const bool cutMarker : {false, true}) {
            const std::string at =
                std::string(mode == 0604 ? "0604" : "0606") + (cutMarker ? ", marker cut" : "");
            const TempDir place("kv_shared", TempDir::ReachedByOthers);
            if (!place.made()) GTEST_SKIP() << "no directory others can reach";
            ASSERT_EQ(::chown(place.path().c_str(), 0, Lab), 0);
            ASSERT_EQ(::chmod(place.path().c_str(), 01777), 0);
            const std::string file = place.file("run.expm", std::string(3000, 'o'));
            ASSERT_EQ(::chown(file.c_str(), MemberA, Lab), 0);
            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
            if (mode == 0604) {
                const std::string list = accessListLetting(MemberB, mode);
                ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", list.data(),
                                     list.size(), 0),
                          0);
            }
            const std::string saved(5000, 'n');
            ASSERT_TRUE(cutShortAs(saver, file, saved)) << at;
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const std::string copy = unfinishedCopyNamedIn(fd);
            ::close(fd);
            // The magic, the path's length and a few bytes of the path.
            if (cutMarker) {
                ASSERT_EQ(::truncate(file.c_str(), sizeof UnfinishedMagic - 1 + 4 + 10), 0);
            }
            EXPECT_EQ(as(inBoth, [&] { return ::open(copy.c_str(), O_RDONLY) < 0 ? 1 : 2; }), 1)
                << at << ": a user the file shuts out reads its save's copy";
            EXPECT_EQ(as(inSaversGroup,
                         [&] {
                             const UnfinishedSave found = finishUnfinishedSave(file);
                             return !found.whole &&
                                            found.left == UnfinishedSave::Left::Unfinished &&
                                            found.copy == copy
                                        ? 1
                                        : 2;
                         }),
                      1)
                << at;
            EXPECT_EQ(as(owner,
                         [&] {
                             const UnfinishedSave found = finishUnfinishedSave(file);
                             return found.whole ? 1 : 2 + static_cast<int>(found.left);
                         }),
                      1)
                << at;
            EXPECT_TRUE(readText(file) == saved) << at;
        }
}

namespace sharedsave {

// Starts a child that, as the user, makes a copy of the file at the name of an unfinished copy of
// a save of it (0664, as the user gives it), or takes the file already at that name, and holds it
// as a save holds its copy (an exclusive flock and a write lock) from when it says held until it
// is told to let go; it ends with 2 when it could not.
pid_t startHoldingCopy(const User& user, const std::string& file, const std::string& copy,
                       const ChildSignal& held, const ChildSignal& letGo) {
    return childprocess::startAs(user.uid, user.gid, user.groups, [&] {
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(60);
        int fd = ::open(copy.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            fd = ::open(copy.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            const std::string bytes = readText(file);
            if (fd < 0 || ::fchmod(fd, 0664) != 0 ||
                ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                return 2;
        }
        struct flock whole {};
        whole.l_type = F_WRLCK;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fcntl(fd, F_OFD_SETLK, &whole) != 0) return 2;
        held.give();
        (void)letGo.take();
        return 0;
    });
}

// The save of AStrangersFileAtTheNameOfASavesCopyHoldsNoSaveUp by the saver, in a directory of the
// lab's group of the mode, beside the stranger's copy held (or let go) as the case says.
struct StrangersCopyCase {
    const char* what;
    User saver;
    bool twoNames;
    bool strangerHolds;
};
void saveBesideAStrangersCopy(const StrangersCopyCase& c, mode_t directoryMode) {
    const User stranger{childprocess::OtherUser, childprocess::OtherGroup, {}};
    const TempDir place("kv_shared", TempDir::ReachedByOthers);
    if (!place.made()) GTEST_SKIP() << "no directory others can reach";
    ASSERT_EQ(::chown(place.path().c_str(), 0, Lab), 0);
    ASSERT_EQ(::chmod(place.path().c_str(), directoryMode), 0);
    const std::string old(3000, 'o');
    const std::string file = place.file("run.expm", old);
    ASSERT_EQ(::chown(file.c_str(), MemberA, Lab), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    if (c.twoNames) {
        ASSERT_EQ(::link(file.c_str(), place.path("second.expm").c_str()), 0);
    }
    const std::string copy = unfinishedNameFor(temporaryNameFor(file, 0, false));
    const ChildSignal held, letGo;
    const pid_t holder = startHoldingCopy(stranger, file, copy, held, letGo);
    ASSERT_TRUE(held.take()) << c.what;
    if (!c.strangerHolds) {
        letGo.give();
        ASSERT_EQ(childprocess::wait(holder).status, 0) << c.what;
    }
    struct stat before {};
    ASSERT_EQ(::lstat(copy.c_str(), &before), 0) << c.what;
    ASSERT_EQ(before.st_gid, directoryMode & S_ISGID ? Lab : childprocess::OtherGroup) << c.what;
    const std::string saved(5000, 'n');
    EXPECT_EQ(saveAs(c.saver, file, saved), 1) << c.what;
    EXPECT_TRUE(readText(file) == saved) << c.what;
    struct stat after {};
    const bool stays = ::lstat(copy.c_str(), &after) == 0;
    EXPECT_TRUE(stays) << c.what << ": the stranger's file went";
    if (stays) {
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
        EXPECT_EQ(after.st_uid, stranger.uid) << c.what;
        EXPECT_EQ(after.st_gid, before.st_gid) << c.what;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << c.what;
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << c.what;
        EXPECT_TRUE(readText(copy) == old) << c.what;
    }
    if (c.strangerHolds) {
        letGo.give();
        EXPECT_EQ(childprocess::wait(holder).status, 0) << c.what;
    }
}

} // namespace sharedsave

// In a directory that everyone may write, sticky (1777), set-group-id with the lab's group (2777)
// or both (3777), a lab's experiment (its owner's, 0664 for the lab's group). A user whom the
// account database puts in no group of the lab, who may not write the file, makes a copy of it at
// the name an unfinished copy of a save of it takes (a set-group-id directory gives it the lab's
// group) and holds it locked, as a save holds its copy. A member's save of the file, and, once it
// has a second name, the owner's and root's (which write into it then), each land all the same;
// once the stranger let go, the member's and root's saves leave the stranger's file where it is.
// The stranger's file stays as it was.
TEST(SharedFiles, AStrangersFileAtTheNameOfASavesCopyHoldsNoSaveUp) {
    using namespace sharedsave;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    if (!strangerKnown())
        GTEST_SKIP() << "no account of user " << childprocess::OtherUser << " in group "
                     << childprocess::OtherGroup;
    const User root{0, 0, {}};
    const User owner{MemberA, Lab, {Lab}};
    const User member{MemberB, MemberB, {Lab}};
    const StrangersCopyCase cases[] = {
        {"a member's save", member, false, true},
        {"the owner's save of a file of two names", owner, true, true},
        {"root's save of a file of two names", root, true, true},
        {"a member's save once the stranger let go", member, false, false},
        {"root's save once the stranger let go", root, true, false},
    };
    for (const mode_t directoryMode : {01777, 02777, 03777})
        for (const auto& c : cases) {
            SCOPED_TRACE(directoryMode == 01777   ? "directory 1777"
                         : directoryMode == 02777 ? "directory 2777"
                                                  : "directory 3777");
            ASSERT_NO_FATAL_FAILURE(saveBesideAStrangersCopy(c, directoryMode));
        }
}

// A copy held locked at the name of an unfinished copy of a save of a file of two names, which
// root's save writes into, in a sticky directory that everyone may write: it holds the save up
// (the save finds the file busy) where its owner may write the file, and only there: the file's
// owner, root, a member of the file's group that may write it (by the copy's group, or by the
// account database), anyone where others may write, a user the access list lets write; and a
// user whom the database does not know where the file's group may write it, since such a user's
// groups cannot be told. Not a user the database puts in no group that may write it.
TEST(SharedFiles, ACopyHoldsASaveUpOnlyWhereItsOwnerMayWriteTheFile) {
    using namespace sharedsave;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    if (!strangerKnown())
        GTEST_SKIP() << "no account of user " << childprocess::OtherUser << " in group "
                     << childprocess::OtherGroup;
    constexpr uid_t Known = childprocess::OtherUser;
    constexpr gid_t KnownsGroup = childprocess::OtherGroup;
    constexpr gid_t Elsewhere = 2120;
    const struct {
        const char* what;
        uid_t copyOwner;
        gid_t copyGroup;
        gid_t fileGroup;
        mode_t mode;
        bool accessList; // lets MemberB write
        bool holdsUp;
    } cases[] = {
        {"the file's owner", MemberA, MemberA, Lab, 0644, false, true},
        {"root", 0, 0, Lab, 0644, false, true},
        {"a member by the copy's group", MemberB, Lab, Lab, 0664, false, true},
        {"a member by the copy's group, the group may not write", MemberB, Lab, Lab, 0644, false,
         false},
        {"a member by the account database", Known, Elsewhere, KnownsGroup, 0664, false, true},
        {"anyone, where others may write", Known, KnownsGroup, Lab, 0666, false, true},
        {"a user the access list lets write", MemberB, MemberB, Lab, 0644, true, true},
        {"a user the database puts in no group that may write", Known, KnownsGroup, Lab, 0664,
         false, false},
        {"a user the database does not know, the group may write", 2103, 2103, Lab, 0664, false,
         true},
        {"a user the database does not know, the group may not write", 2103, 2103, Lab, 0644, false,
         false},
    };
    const User root{0, 0, {}};
    for (const auto& c : cases) {
        const TempDir place("kv_shared", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory others can reach";
        ASSERT_EQ(::chmod(place.path().c_str(), 01777), 0);
        const std::string old(3000, 'o');
        const std::string file = place.file("run.expm", old);
        ASSERT_EQ(::chown(file.c_str(), MemberA, c.fileGroup), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.accessList) {
            const std::string list = accessListLetting(MemberB, c.mode);
            ASSERT_EQ(
                ::setxattr(file.c_str(), "system.posix_acl_access", list.data(), list.size(), 0), 0)
                << c.what;
        }
        ASSERT_EQ(::link(file.c_str(), place.path("second.expm").c_str()), 0);
        const std::string copy = unfinishedNameFor(temporaryNameFor(file, 0, false));
        { std::ofstream(copy, std::ios::binary) << old; }
        ASSERT_EQ(::chown(copy.c_str(), c.copyOwner, c.copyGroup), 0);
        ASSERT_EQ(::chmod(copy.c_str(), 0664), 0);
        const ChildSignal held, letGo;
        const pid_t holder = startHoldingCopy(root, file, copy, held, letGo);
        ASSERT_TRUE(held.take()) << c.what;
        // A save held up leaves the file as it was, its write time too.
        const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
        const std::string saved(5000, 'n');
        EXPECT_EQ(saveAs(root, file, saved), c.holdsUp ? 3 : 1) << c.what;
        EXPECT_TRUE(readText(file) == (c.holdsUp ? old : saved)) << c.what;
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        if (c.holdsUp) {
            EXPECT_EQ(after.st_mtim.tv_sec, past[1].tv_sec) << c.what;
        }
        letGo.give();
        EXPECT_EQ(childprocess::wait(holder).status, 0) << c.what;
        EXPECT_TRUE(readText(copy) == old) << c.what;
    }
}

// A member's save of the owner's experiment (0600, its access list letting the lab's group read
// and write it) in the lab's directory (0775, the lab's group), killed after its marker; then the
// member leaves: their account is deleted (a user the account database does not know), or they
// are taken out of the lab's group (one it knows, in no group of the lab). The owner's, another
// member's and root's open each finish the save with the member's whole version, and the opener's
// next save lands. Had the member's copy been changed since the marker went in (its owner, who
// may no longer write the file, may still write the copy), the open refuses it as damage and the
// file stays as it was.
TEST(SharedFiles, ASaveCutShortByAMemberWhoHasSinceLeftIsFinishedWithTheirVersion) {
    using namespace sharedsave;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    if (!strangerKnown())
        GTEST_SKIP() << "no account of user " << childprocess::OtherUser << " in group "
                     << childprocess::OtherGroup;
    const User root{0, 0, {}};
    const User owner{MemberA, MemberA, {Lab}};
    const User otherMember{2103, 2103, {Lab}};
    const struct {
        const char* what;
        User leaver; // as they saved, in the lab's group
    } leavers[] = {
        {"a member whose account was deleted", {MemberB, MemberB, {Lab}}},
        {"a member taken out of the lab's group",
         {childprocess::OtherUser, childprocess::OtherGroup, {Lab}}},
    };
    for (const auto& leaver : leavers)
        for (const User& opener : {owner, otherMember, root})
            for (const bool copyChanged : {false, true}) {
                if (copyChanged && opener.uid != MemberA) continue;
                SCOPED_TRACE(std::string(leaver.what) + ", opened by " +
                             std::to_string(opener.uid) + (copyChanged ? ", copy changed" : ""));
                const TempDir place("kv_shared", TempDir::ReachedByOthers);
                if (!place.made()) GTEST_SKIP() << "no directory others can reach";
                ASSERT_EQ(::chown(place.path().c_str(), 0, Lab), 0);
                ASSERT_EQ(::chmod(place.path().c_str(), 0775), 0);
                const std::string file = place.file("run.expm", std::string(3000, 'o'));
                ASSERT_EQ(::chown(file.c_str(), MemberA, MemberA), 0);
                ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
                const std::string list = accessListLettingGroup(Lab, 0600);
                ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", list.data(),
                                     list.size(), 0),
                          0);
                const std::string saved(5000, 'n');
                ASSERT_TRUE(cutShortAs(leaver.leaver, file, saved));
                const std::string marked = readText(file);
                if (copyChanged) {
                    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
                    ASSERT_GE(fd, 0);
                    const std::string copy = unfinishedCopyNamedIn(fd);
                    ::close(fd);
                    ASSERT_EQ(as(leaver.leaver,
                                 [&] {
                                     const int to = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
                                     return to >= 0 && ::pwrite(to, "x", 1, 100) == 1 ? 1 : 2;
                                 }),
                              1);
                }
                EXPECT_EQ(as(opener,
                             [&] {
                                 const UnfinishedSave found = finishUnfinishedSave(file);
                                 return found.whole ? 1 : 2 + static_cast<int>(found.left);
                             }),
                          copyChanged ? 2 + static_cast<int>(UnfinishedSave::Left::Damaged) : 1);
                if (copyChanged) {
                    EXPECT_TRUE(readText(file) == marked);
                    continue;
                }
                EXPECT_TRUE(readText(file) == saved);
                const std::string next(4000, 'x');
                EXPECT_EQ(saveAs(opener, file, next), 1);
                EXPECT_TRUE(readText(file) == next);
            }
}

// The account database's questions, as the system sees them (tools/systemedge notes each, whatever
// code asks it): a member's save beside a stranger's file at the name of a save's copy, held
// locked; the owner's open that finishes a member's save cut short, in a 2775 and a 3777
// directory, and the owner's save that finishes it. Each asks about each user at most once: a slow
// database (a network directory) makes every question seconds long.
TEST(SharedFiles, ASaveAndAnOpenLookEachUserUpOnce) {
    using namespace sharedsave;
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    if (!strangerKnown())
        GTEST_SKIP() << "no account of user " << childprocess::OtherUser << " in group "
                     << childprocess::OtherGroup;
    const User stranger{childprocess::OtherUser, childprocess::OtherGroup, {}};
    const User owner{MemberA, Lab, {Lab}};
    const User member{MemberB, MemberB, {Lab}};
    struct Case {
        const char* what;
        mode_t directoryMode;
        bool strangerHolds; // a copy's name beside the file, held locked
        bool cutShort;      // the member's save of the file cut short before
        User prober;
        const char* verb;
    };
    const Case cases[] = {
        {"a member's save beside a stranger's locked file", 01777, true, false, member, "save"},
        {"the owner's open of a member's save cut short, 2775", 02775, false, true, owner, "open"},
        {"the owner's open of a member's save cut short, 3777", 03777, false, true, owner, "open"},
        {"the owner's save over a member's save cut short, 3777", 03777, false, true, owner,
         "save"},
    };
    const std::string saved(5000, 'n');
    for (const Case& c : cases) {
        const TempDir place("kv_shared", TempDir::ReachedByOthers);
        const TempDir logs("kv_lookups", TempDir::ReachedByOthers);
        if (!place.made() || !logs.made()) GTEST_SKIP() << "no directory others can reach";
        ASSERT_EQ(::chown(place.path().c_str(), 0, Lab), 0);
        ASSERT_EQ(::chmod(place.path().c_str(), c.directoryMode), 0);
        ASSERT_EQ(::chmod(logs.path().c_str(), 0755), 0);
        const std::string log = logs.path("lookups");
        ASSERT_TRUE(systemedge::makeLookupLog(log));
        const std::string file = place.file("run.expm", std::string(3000, 'o'));
        ASSERT_EQ(::chown(file.c_str(), MemberA, Lab), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
        const ChildSignal held, letGo;
        pid_t holder = -1;
        if (c.strangerHolds) {
            const std::string copy = unfinishedNameFor(temporaryNameFor(file, 0, false));
            holder = startHoldingCopy(stranger, file, copy, held, letGo);
            ASSERT_TRUE(held.take()) << c.what;
        }
        if (c.cutShort) {
            ASSERT_TRUE(cutShortAs(member, file, saved)) << c.what;
        }
        std::vector<std::string> arguments{c.verb, file};
        if (std::string(c.verb) == "save") arguments.push_back(std::to_string(saved.size()));
        const systemedge::Run run = systemedge::probe(c.prober.uid, c.prober.gid, c.prober.groups,
                                                      arguments, {{"KALVOR_LOOKUP_LOG", log}});
        EXPECT_EQ(run.ending.status, 0) << c.what << ": " << run.said;
        EXPECT_EQ(systemedge::askedAgain(log), "") << c.what;
        EXPECT_TRUE(readText(file) == saved) << c.what;
        if (holder > 0) {
            letGo.give();
            EXPECT_EQ(childprocess::wait(holder).status, 0) << c.what;
        }
    }
}
