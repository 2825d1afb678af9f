#include "foundation/fileaccess.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr uid_t Owner = 3001;
constexpr uid_t Saver = 3002;
constexpr gid_t Lab = 3010;
constexpr gid_t SaversOwn = 3020;
constexpr unsigned Read = 4;
constexpr unsigned Write = 2;

// A file of the owner and the lab's group of the mode; with a list, one that lets the saver write.
FileAccess fileOf(mode_t mode, bool listLetsSaverWrite) {
    FileAccess file;
    EXPECT_TRUE(accessFrom(Owner, Lab, mode, {}, &file));
    if (listLetsSaverWrite) {
        file.users.emplace_back(Saver, 6);
        file.mask = 6 | file.groupBits;
    }
    return file;
}

// Every kind of user (but the saver, who made the copy, and root) may read and write the copy at
// most as the file lets them; a user who is not the file's owner is weighed in every set of
// groups. The text names the first one found who may do more.
std::string whoGetsMore(const FileAccess& copy, const FileAccess& file) {
    std::string found;
    forEveryKindOfUser({&file, &copy}, [&](uid_t user, const std::vector<gid_t>& in) {
        if (user == copy.owner || user == file.owner) return true;
        const unsigned more = allowedTo(copy, user, in) & ~allowedTo(file, user, in) & 6;
        if (!more) return true;
        found = "user " + std::to_string(user) + " in";
        for (const gid_t group : in) found += " " + std::to_string(group);
        found += " gets " + std::to_string(more);
        return false;
    });
    return found;
}

// Whether every user the file lets read may read the copy (the file's owner by their entry).
bool everyReaderReads(const FileAccess& copy, const FileAccess& file) {
    return forEveryKindOfUser({&file, &copy}, [&](uid_t user, const std::vector<gid_t>& in) {
        return user == copy.owner || !(allowedTo(file, user, in) & Read) ||
               (allowedTo(copy, user, in) & Read);
    });
}

// A copy made by a saver who may write the file, in the file's group or in a group of their own:
// nobody but the saver may read or write it more than the file lets them (a member of both the
// lab and the saver's group whom a 0604 file shuts out reads no copy of it), its maker may read
// and write it, and where the saver could give it the file's group, everyone who reads the file
// reads the copy too.
TEST(CopyAccess, LetsNobodyInWhomTheFileShutsOut) {
    struct Case {
        mode_t mode;
        bool list;
    };
    const Case cases[] = {{0604, true},  {0604, false}, {0606, false}, {0640, true},
                          {0640, false}, {0660, false}, {0644, true},  {0644, false},
                          {0666, false}, {0600, true},  {0622, true}};
    for (const Case& c : cases)
        for (const bool inLab : {false, true}) {
            const std::string at = std::to_string(c.mode) + (c.list ? " with a list" : "") +
                                   (inLab ? ", saver in the lab" : ", saver outside");
            FileAccess file = fileOf(c.mode, c.list);
            // Named groups in the file's list: one the saver's group is, one it is not.
            file.groups.emplace_back(SaversOwn + 1, 4);
            const FileAccess copy = accessForCopyOf(file, Saver, inLab ? Lab : SaversOwn);
            EXPECT_EQ(whoGetsMore(copy, file), "") << at;
            EXPECT_EQ(allowedTo(copy, Saver, {}), Read | Write) << at;
            EXPECT_TRUE(allowedTo(copy, Owner, {}) & Read || !(file.ownerBits & Read)) << at;
            if (inLab) {
                EXPECT_TRUE(everyReaderReads(copy, file)) << at;
            }
            // The saver's group named by the file gets what the file gives it, and all its
            // readers read the copy.
            FileAccess named = file;
            named.groups.emplace_back(SaversOwn, 4);
            named.mask |= 4;
            const FileAccess namedCopy = accessForCopyOf(named, Saver, SaversOwn);
            EXPECT_EQ(whoGetsMore(namedCopy, named), "") << at << ", its group named";
            EXPECT_TRUE(everyReaderReads(namedCopy, named)) << at << ", its group named";
        }
}

// The file's own group named in its list as well (a 0600 file whose list lets the lab's group read
// and write, as setfacl -m g:lab:rw or a set-group-id directory's default list gives it): every
// member the file lets read and write may read and write the copy, whether the saver gave it the
// lab's group or kept their own, and nobody gets more than the file lets them. The list of a copy
// that saves made before (without the named entry) still tells the file's owner and root that it
// was made for the file.
TEST(CopyAccess, TheFilesOwnGroupNamedInItsListReadsAndWritesTheCopy) {
    constexpr uid_t Member = 3003;
    for (const unsigned named : {6u, 4u})
        for (const gid_t saversGroup : {Lab, SaversOwn}) {
            const std::string at =
                "the lab named with " + std::to_string(named) +
                (saversGroup == Lab ? ", copy of the lab's group" : ", copy of the saver's group");
            FileAccess file = fileOf(0600, false);
            file.groups.emplace_back(Lab, named);
            file.mask = named;
            const FileAccess copy = accessForCopyOf(file, Saver, saversGroup);
            EXPECT_EQ(whoGetsMore(copy, file), "") << at;
            EXPECT_TRUE(everyReaderReads(copy, file)) << at;
            EXPECT_EQ(allowedTo(copy, Member, {Lab}), named) << at;
            EXPECT_EQ(allowedTo(copy, Member, {SaversOwn}), 0u) << at;
            const FileAccess older = olderAccessForCopyOf(file, Saver, saversGroup);
            EXPECT_EQ(allowedTo(older, Member, {Lab}), 0u) << at;
            EXPECT_FALSE(sameAccess(older, copy)) << at;
        }
}

// Without an access list the copy has only its mode: its group and others get what the file lets
// both its group and others, since its others take in the file's group and its group may hold
// anyone.
TEST(CopyAccess, AModeAloneGivesWhatTheFilesGroupAndOthersBothGet) {
    const struct {
        mode_t file;
        mode_t copy;
    } cases[] = {{0604, 0600}, {0606, 0600}, {0640, 0600}, {0660, 0600},
                 {0644, 0644}, {0666, 0666}, {0664, 0644}, {0646, 0644}};
    for (const auto& c : cases) EXPECT_EQ(modeForCopyOf(c.file), c.copy) << c.file;
}

} // namespace
