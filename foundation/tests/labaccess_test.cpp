// Saves of a lab's experiment whose access list lets the lab's group in, by lab members whose
// accounts the account database knows (labaccounts.h): the copy of a member's save cut short lets
// in everyone the file lets write, and nobody whom the file shuts out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/fileaccess.h"
#include "foundation/objstream.h"
#include "foundation/savedfileopen.h"
#include "foundation/tests/labaccounts.h"
#include "foundation/tests/labusers.h"
#include "foundation/tests/tempdir.h"
#include "foundation/unfinishedsave.h"

namespace labaccess {

using sharedsave::User;

// What went otherwise than it should in one lab directory (its mode), with one user's open or
// save after a member's save cut short; one line each, empty when nothing did.
std::string tryInLab(mode_t directoryMode, const User& actor, bool opens) {
    const std::string where = std::string(directoryMode == 02775 ? "2775" : "3777") +
                              (opens ? ", open then save: " : ", save: ");
    using namespace labaccounts;
    const User owner{Owner, Owner, {Lab}};
    const User saver{Saver, Saver, {Lab}};
    const User member{Member, Member, {Lab}};
    const User stranger{Stranger, Stranger, {}};
    std::string problems;
    const auto expect = [&problems, &where](bool holds, const std::string& what) {
        if (!holds) problems += where + what + "\n";
        return holds;
    };
    const TempDir place("kv_labaccess", TempDir::ReachedByOthers);
    if (!expect(place.made(), "no directory others can reach")) return problems;
    if (!expect(::chown(place.path().c_str(), Owner, Lab) == 0 &&
                    ::chmod(place.path().c_str(), directoryMode) == 0,
                "the lab's directory"))
        return problems;
    // The owner saves the experiment, then lets only the lab's group in by its list.
    const std::string file = place.path("f.expm");
    const std::string list = sharedsave::accessListLettingGroup(Lab, 0600);
    const int made = sharedsave::as(owner, [&] {
        const bool saved = writeFileAtomically(file.c_str(), [](ObjFStream& out) {
            out.stream() << std::string(3000, 'o');
            return true;
        });
        if (!saved || ::chmod(file.c_str(), 0600) != 0) return 2;
        return ::setxattr(file.c_str(), AccessListAttribute, list.data(), list.size(), 0) == 0 ? 1
                                                                                               : 2;
    });
    if (!expect(made == 1, "the owner's experiment")) return problems;
    const std::string saved(5000, 'n');
    if (!expect(sharedsave::cutShortAs(saver, file, saved), "the member's save cut short"))
        return problems;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const std::string copy = fd >= 0 ? unfinishedCopyNamedIn(fd) : std::string();
    if (fd >= 0) ::close(fd);
    const std::string marked = sharedsave::readText(file);
    const auto reads = [](const std::string& path) {
        return [path] {
            const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (opened >= 0) ::close(opened);
            return opened >= 0 ? 1 : errno == EACCES ? 2 : 3;
        };
    };
    expect(sharedsave::as(member, reads(copy)) == 1, "another member may not read the copy");
    expect(sharedsave::as(stranger, reads(copy)) == 2, "a stranger may read the copy");
    if (actor.uid == Stranger) {
        // Shut out of the file and its copy: the open reads nothing, and the file stays marked.
        const int opened = sharedsave::as(stranger, [&] {
            const SavedFileOpen found = openSavedFile(file, {std::size_t{1} << 20, "a file"});
            return found.readable && !found.read && found.error == EACCES ? 1 : 2;
        });
        expect(opened == 1, "the stranger's open read or said something");
        expect(sharedsave::readText(file) == marked, "the stranger's open changed the file");
        return problems;
    }
    const std::string who = "user " + std::to_string(actor.uid) + "'s ";
    if (opens) {
        const int opened = sharedsave::as(actor, [&] {
            const UnfinishedSave found = finishUnfinishedSave(file);
            return found.whole ? 1 : 2 + static_cast<int>(found.left);
        });
        expect(opened == 1, who + "open answered " + std::to_string(opened));
        expect(sharedsave::readText(file) == saved, who + "open left the file unfinished");
    }
    const std::string next(4000, 'x');
    const int status = sharedsave::saveAs(actor, file, next);
    expect(status == 1, who + "save answered " + std::to_string(status));
    expect(sharedsave::readText(file) == next, who + "save did not land");
    return problems;
}

} // namespace labaccess

// The owner's experiment in the lab's directory (2775, and 3777: sticky as well), the owner's
// and the lab's group's alone by its access list (0600, the list naming the lab's group, as
// `setfacl -m g:lab:rw` or a default list of a set-group-id directory gives it). A member's save
// of it is killed after its marker. Another member may read the copy, a stranger may not; the
// owner's, the saver's and another member's opens each finish the save, and their saves land,
// with and without an open before; the stranger's open reads nothing and leaves the file marked.
// The users have accounts: their groups are the account database's.
TEST(LabAccounts, EveryoneTheFileLetsWriteFinishesAMembersSaveCutShort) {
    using namespace labaccounts;
    using sharedsave::User;
    if (::geteuid() != 0) GTEST_SKIP() << "accounts and files of other users need root";
    const TempDir scratch("kv_accounts");
    const User owner{Owner, Owner, {Lab}};
    const User saver{Saver, Saver, {Lab}};
    const User member{Member, Member, {Lab}};
    const User stranger{Stranger, Stranger, {}};
    const childprocess::Told told = withAccounts(scratch.path(), [&](std::string& text) {
        std::vector<gid_t> groups;
        if (!accountGroupsOf(Member, &groups) ||
            std::find(groups.begin(), groups.end(), Lab) == groups.end())
            text += "the account database does not put the member in the lab\n";
        for (const mode_t directoryMode : {02775, 03777})
            for (const bool opens : {true, false})
                for (const User& actor : {owner, saver, member, stranger}) {
                    if (actor.uid == Stranger && !opens) continue;
                    text += labaccess::tryInLab(directoryMode, actor, opens);
                }
        return 0;
    });
    if (told.ending.status == NoAccounts) GTEST_SKIP() << "no mount namespace for the accounts";
    EXPECT_EQ(told.ending.status, 0);
    EXPECT_EQ(told.text, "");
}

// The copy of a member's save cut short by a program that did not carry the named entry of the
// file's own group over to it (its list lets the owner in by name, not the lab's group): the
// owner's open still finishes the save from it, as made for the file; another member's open,
// which may not read it, says where the saved version is kept, and leaves the file marked.
TEST(LabAccounts, ACopyOfAnOlderSaveLetsTheOwnerFinishIt) {
    using namespace labaccounts;
    using sharedsave::User;
    if (::geteuid() != 0) GTEST_SKIP() << "accounts and files of other users need root";
    const TempDir scratch("kv_accounts");
    const User owner{Owner, Owner, {Lab}};
    const User saver{Saver, Saver, {Lab}};
    const User member{Member, Member, {Lab}};
    const childprocess::Told told = withAccounts(scratch.path(), [&](std::string& text) {
        for (const User& opener : {member, owner}) {
            const std::string at = "opened by " + std::to_string(opener.uid) + ": ";
            const TempDir place("kv_labaccess", TempDir::ReachedByOthers);
            const std::string file = place.file("f.expm", std::string(3000, 'o'));
            const std::string list = sharedsave::accessListLettingGroup(Lab, 0600);
            if (::chown(place.path().c_str(), Owner, Lab) != 0 ||
                ::chmod(place.path().c_str(), 02775) != 0 ||
                ::chown(file.c_str(), Owner, Lab) != 0 || ::chmod(file.c_str(), 0600) != 0 ||
                ::setxattr(file.c_str(), AccessListAttribute, list.data(), list.size(), 0) != 0 ||
                !sharedsave::cutShortAs(saver, file, std::string(5000, 'n')))
                return 2;
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            const std::string copy = unfinishedCopyNamedIn(fd);
            ::close(fd);
            FileAccess access;
            struct stat info {};
            if (::stat(file.c_str(), &info) != 0 ||
                !accessFrom(info.st_uid, info.st_gid, info.st_mode, list, &access))
                return 2;
            const std::string older = accessListBytes(olderAccessForCopyOf(access, Saver, Lab));
            if (::setxattr(copy.c_str(), AccessListAttribute, older.data(), older.size(), 0) != 0)
                return 2;
            const int opened = sharedsave::as(opener, [&] {
                const UnfinishedSave found = finishUnfinishedSave(file);
                if (found.whole) return 1;
                return found.left == UnfinishedSave::Left::Unfinished && found.copy == copy ? 2 : 3;
            });
            if (opened != (opener.uid == Owner ? 1 : 2))
                text += at + "the open answered " + std::to_string(opened) + "\n";
            const bool finished = sharedsave::readText(file) == std::string(5000, 'n');
            if (finished != (opener.uid == Owner)) text += at + "the file is not as it should be\n";
        }
        return 0;
    });
    if (told.ending.status == NoAccounts) GTEST_SKIP() << "no mount namespace for the accounts";
    EXPECT_EQ(told.ending.status, 0);
    EXPECT_EQ(told.text, "");
}
