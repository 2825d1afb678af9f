// What a save killed before its temporary was given its permissions leaves beside a colleague's
// file: the saver's private temporary, which the file's owner and every other writer cannot open.
// Their next save, and the start-up clean, remove it where the directory lets them; a save still
// running keeps its own.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/keptcopy.h"
#include "foundation/objstream.h"
#include "foundation/savedfileopen.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/dirnames.h"
#include "foundation/tests/tempdir.h"

namespace killedsave {

// Users and a group of no account: the library's owner, two other members of the lab.
constexpr uid_t Owner = 2201;
constexpr uid_t Member = 2202;
constexpr uid_t Colleague = 2203;
constexpr gid_t Lab = 2210;

struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

const User owner{Owner, Lab, {Lab}};
const User member{Member, Member, {Lab}};
const User colleague{Colleague, Colleague, {Lab}};

const std::string Saved(64 * 1024, 's');

std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs work as the user in a child; its answer.
int as(const User& user, const std::function<int()>& work) {
    const pid_t child = childprocess::startAs(user.uid, user.gid, user.groups, work);
    return child > 0 ? childprocess::wait(child).status : -1;
}

// The temporaries in the directory: hidden names ending in ".new".
std::vector<std::string> temporariesIn(const std::string& directory) {
    std::vector<std::string> found;
    for (const std::string& name : namesIn(directory))
        if (name.front() == '.' && name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0)
            found.push_back(name);
    return found;
}

// A save by the user of the file (or of its kept copy "<file>.bak") killed once its temporary is
// written, before it was given its permissions: true when the child died so.
bool killedAs(const User& saver, const std::string& file, bool keptCopy) {
    const pid_t child = childprocess::startAs(saver.uid, saver.gid, saver.groups, [&] {
        FileReplacement save =
            keptCopy ? FileReplacement(file + ".bak", file) : FileReplacement(file);
        if (!save.write([](ObjFStream& out) {
                out.stream() << Saved;
                return true;
            }))
            return 1;
        ::raise(SIGKILL);
        return 2;
    });
    return child > 0 && childprocess::wait(child).signal == SIGKILL;
}

int saveAs(const User& user, const std::string& file) {
    return as(user, [&] {
        return writeFileAtomically(file.c_str(),
                                   [](ObjFStream& out) {
                                       out.stream() << "saved";
                                       return true;
                                   })
                   ? 0
                   : 1;
    });
}

// A member's save of the owner's 0660 file, or of its backup copy, killed at once: the owner's
// next save of the file or of the copy, another member's, the owner's next open and start-up
// clean each remove the member's temporary. In a sticky directory the system lets none of them
// remove it: it stays, and their saves land all the same.
TEST(KilledSave, ItsTemporaryGoesWithTheNextWritersSaveOrClean) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    enum Cleaner { OwnersSave, OwnersCopy, ColleaguesSave, OwnersOpen, OwnersClean };
    const struct {
        const char* what;
        mode_t directory;
        bool keptCopy; // the killed save was of the backup copy
        Cleaner cleaner;
        bool removed;
    } cases[] = {
        {"the owner's next save", 02770, false, OwnersSave, true},
        {"another member's save", 02770, false, ColleaguesSave, true},
        {"the owner's next open", 02770, false, OwnersOpen, true},
        {"the owner's start-up clean", 02770, false, OwnersClean, true},
        {"the owner's next backup copy", 02770, true, OwnersCopy, true},
        {"the owner's start-up clean of a backup's", 02770, true, OwnersClean, true},
        {"the owner's save in a sticky directory", 03777, false, OwnersSave, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir place("kv_killedsave", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chown(place.path().c_str(), 0, Lab), 0);
        ASSERT_EQ(::chmod(place.path().c_str(), c.directory), 0);
        const std::string file = place.file("kalvor.eqns", "old");
        ASSERT_EQ(::chown(file.c_str(), Owner, Lab), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
        ASSERT_TRUE(killedAs(member, file, c.keptCopy));
        const std::vector<std::string> left = temporariesIn(place.path());
        ASSERT_EQ(left.size(), 1u);
        struct stat info {};
        ASSERT_EQ(::stat(place.path(left.front()).c_str(), &info), 0);
        ASSERT_EQ(info.st_uid, Member);
        ASSERT_EQ(info.st_mode & 07777, 0600u);
        ASSERT_EQ(info.st_size, static_cast<off_t>(Saved.size()));

        switch (c.cleaner) {
        case OwnersSave:
            EXPECT_EQ(saveAs(owner, file), 0);
            EXPECT_EQ(textOf(file), "saved");
            break;
        case ColleaguesSave:
            EXPECT_EQ(saveAs(colleague, file), 0);
            EXPECT_EQ(textOf(file), "saved");
            break;
        case OwnersCopy:
            EXPECT_EQ(as(owner, [&] { return keepCopy(file, ".bak", "old") ? 0 : 1; }), 0);
            EXPECT_EQ(textOf(file + ".bak"), "old");
            break;
        case OwnersOpen:
            EXPECT_EQ(as(owner,
                         [&] {
                             return openSavedFile(file, SavedFileKind{1 << 20, "a file"}).bytes ==
                                            "old"
                                        ? 0
                                        : 1;
                         }),
                      0);
            break;
        case OwnersClean:
            EXPECT_EQ(as(owner,
                         [&] {
                             removeLeftTemporariesIn(place.path());
                             return 0;
                         }),
                      0);
            break;
        }
        EXPECT_EQ(temporariesIn(place.path()), c.removed ? std::vector<std::string>{} : left);
    }
}

// A member's save under way keeps its temporary through the owner's clean and save, and lands:
// whether the process that made the temporary still runs, or has gone while another holds the
// temporary's lock (as a save seen from another process namespace would show).
TEST(KilledSave, ASaveUnderWayKeepsItsTemporary) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
    for (const bool makerGone : {false, true}) {
        SCOPED_TRACE(makerGone ? "its maker gone" : "its maker running");
        const TempDir place("kv_livesave", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chown(place.path().c_str(), 0, Lab), 0);
        ASSERT_EQ(::chmod(place.path().c_str(), 02770), 0);
        const std::string file = place.file("kalvor.eqns", "old");
        ASSERT_EQ(::chown(file.c_str(), Owner, Lab), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
        // The saver says when its temporary is written, waits for the word to go on, and tells
        // whether its save landed.
        int told[2];
        int carryOn[2];
        ASSERT_EQ(::pipe(told), 0);
        ASSERT_EQ(::pipe(carryOn), 0);
        const pid_t saver = childprocess::startAs(member.uid, member.gid, member.groups, [&] {
            ::close(told[0]);
            ::close(carryOn[1]);
            FileReplacement save(file);
            const bool written = save.write([](ObjFStream& out) {
                out.stream() << "member's";
                return true;
            });
            // The temporary's descriptor, and so its locks, go on in a child of the maker.
            if (makerGone && ::fork() != 0) ::_exit(0);
            char go = 0;
            (void)::write(told[1], "w", 1);
            (void)::read(carryOn[0], &go, 1);
            const bool landed = written && save.commit();
            (void)::write(told[1], landed ? "y" : "n", 1);
            return 0;
        });
        ASSERT_GT(saver, 0);
        ::close(told[1]);
        ::close(carryOn[0]);
        if (makerGone) {
            EXPECT_EQ(childprocess::wait(saver).status, 0);
        }
        char said = 0;
        ASSERT_EQ(::read(told[0], &said, 1), 1);
        const std::vector<std::string> live = temporariesIn(place.path());
        EXPECT_EQ(live.size(), 1u);
        EXPECT_EQ(as(owner,
                     [&] {
                         removeLeftTemporariesIn(place.path());
                         return 0;
                     }),
                  0);
        EXPECT_EQ(saveAs(owner, file), 0);
        EXPECT_EQ(temporariesIn(place.path()), live);
        (void)::write(carryOn[1], "g", 1);
        ::close(carryOn[1]);
        EXPECT_EQ(::read(told[0], &said, 1), 1);
        EXPECT_EQ(said, 'y');
        ::close(told[0]);
        if (!makerGone) {
            EXPECT_EQ(childprocess::wait(saver).status, 0);
        }
        EXPECT_EQ(textOf(file), "member's");
        EXPECT_TRUE(temporariesIn(place.path()).empty());
    }
}

} // namespace killedsave
