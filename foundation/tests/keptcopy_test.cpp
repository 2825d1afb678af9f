#include "foundation/keptcopy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "foundation/savenames.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/dirnames.h"
#include "foundation/tests/tempdir.h"

// The test's own names: the tests are built together, in one unit.
namespace keptcopytest {

// Lab members that no one else uses: alice and bob share a group, each has one of their own.
constexpr uid_t Alice = 60001;
constexpr uid_t Bob = 60002;
constexpr gid_t Shared = 60010;
constexpr gid_t AlicesGroup = 60011;
constexpr gid_t BobsGroup = 60012;

struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// Who owns a file, and its permissions.
struct Owned {
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The copy kept beside a file is no more readable than the file, and whoever may save the file
// replaces it: it takes the file's owner or group and its read and write bits where the saver may
// give them, otherwise it is the saver's, open as the file is; a copy another member left is
// replaced by a rename wherever the directory lets the saver rename, and never written into.
// Each case saves in a child of the user, whose umask opens new files to everyone (022).
TEST(KeptCopy, IsNoMoreReadableThanItsFileAndReplaceableByItsSavers) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of lab members need root";
    const User root{0, 0, {}};
    const User alice{Alice, AlicesGroup, {AlicesGroup, Shared}};
    const User bob{Bob, BobsGroup, {BobsGroup, Shared}};
    const User nobody{childprocess::OtherUser, childprocess::OtherGroup, {}};
    constexpr Owned None{0, 0, 0};
    const struct {
        const char* what;
        Owned directory;
        Owned file;
        Owned copyBefore; // mode 0: no copy yet
        User saver;
        bool kept;
        Owned copy; // as it is after the save
    } cases[] = {
        {"root's private file", {0, 0, 0755}, {0, 0, 0600}, None, root, true, {0, 0, 0600}},
        {"a private file saved by its owner",
         {Alice, AlicesGroup, 0755},
         {Alice, AlicesGroup, 0600},
         None,
         alice,
         true,
         {Alice, AlicesGroup, 0600}},
        {"a colleague's file in the lab's directory",
         {0, Shared, 02775},
         {Alice, Shared, 0660},
         None,
         bob,
         true,
         {Bob, Shared, 0660}},
        {"root's save of a member's file",
         {0, Shared, 02775},
         {Alice, Shared, 0664},
         None,
         root,
         true,
         {Alice, Shared, 0664}},
        {"a copy another member left open to everyone",
         {0, Shared, 02775},
         {Alice, Shared, 0664},
         {Bob, Shared, 0644},
         alice,
         true,
         {Alice, Shared, 0664}},
        {"a copy another member left private",
         {0, Shared, 02775},
         {Alice, Shared, 0664},
         {Bob, Shared, 0600},
         alice,
         true,
         {Alice, Shared, 0664}},
        {"a saver outside the file's group",
         {0, 0, 0777},
         {Alice, Shared, 0666},
         None,
         nobody,
         true,
         {childprocess::OtherUser, childprocess::OtherGroup, 0666}},
        // The system lets only its owner rename another user's file in a sticky directory.
        {"another's copy in a sticky directory",
         {0, 0, 01777},
         {Alice, Shared, 0666},
         {Bob, BobsGroup, 0644},
         nobody,
         false,
         {Bob, BobsGroup, 0644}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir place("kv_keptcopy", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chown(place.path().c_str(), c.directory.uid, c.directory.gid), 0);
        ASSERT_EQ(::chmod(place.path().c_str(), c.directory.mode), 0);
        const std::string file = place.file("kalvor.eqns", "new");
        ASSERT_EQ(::chown(file.c_str(), c.file.uid, c.file.gid), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.file.mode), 0);
        const std::string copy = file + ".bak";
        if (c.copyBefore.mode != 0) {
            place.file("kalvor.eqns.bak", "older");
            ASSERT_EQ(::chown(copy.c_str(), c.copyBefore.uid, c.copyBefore.gid), 0);
            ASSERT_EQ(::chmod(copy.c_str(), c.copyBefore.mode), 0);
        }
        const pid_t child = childprocess::startAs(c.saver.uid, c.saver.gid, c.saver.groups, [&] {
            ::umask(022);
            std::string used;
            if (!keepCopy(file, ".bak", "old", &used)) {
                std::fprintf(stderr, "not kept: %s\n", std::strerror(errno));
                return 0;
            }
            return used == copy ? 1 : 2;
        });
        EXPECT_EQ(childprocess::wait(child).status, c.kept ? 1 : 0);
        EXPECT_EQ(bytesOf(copy), c.kept ? "old" : "older");
        struct stat info {};
        ASSERT_EQ(::lstat(copy.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.copy.uid);
        EXPECT_EQ(info.st_gid, c.copy.gid);
        EXPECT_EQ(info.st_mode & 07777, c.copy.mode);
        // Nothing else is left beside them.
        EXPECT_EQ(namesIn(place.path()),
                  (std::vector<std::string>{"kalvor.eqns", "kalvor.eqns.bak"}));
    }
}

// The raw access list "user::rw- user:<kept out>:--- group::r-- mask::rw- other::r--": a file
// everyone may read but one user.
std::string listKeepingOut(uid_t keptOut) {
    const auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        std::string bytes;
        for (const std::uint32_t value : {std::uint32_t{tag}, std::uint32_t{perm}})
            for (int i = 0; i < 2; ++i)
                bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((id >> (8 * i)) & 0xff));
        return bytes;
    };
    return std::string("\x02\0\0\0", 4) + entry(0x01, 6, ~0u) + entry(0x02, 0, keptOut) +
           entry(0x04, 4, ~0u) + entry(0x10, 6, ~0u) + entry(0x20, 4, ~0u);
}

// A user whom the file's access list keeps out cannot read its kept copy either, whether root or
// the file's owner made it: the copy takes the list.
TEST(KeptCopy, TakesTheFilesAccessList) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of lab members need root";
    const std::string list = listKeepingOut(childprocess::OtherUser);
    for (const uid_t saver : {uid_t{0}, Alice}) {
        SCOPED_TRACE(saver);
        const TempDir place("kv_keptcopyacl", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chown(place.path().c_str(), Alice, AlicesGroup), 0);
        ASSERT_EQ(::chmod(place.path().c_str(), 0755), 0);
        const std::string file = place.file("kalvor.ini", "new");
        ASSERT_EQ(::chown(file.c_str(), Alice, AlicesGroup), 0);
        if (::setxattr(file.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
            GTEST_SKIP() << "the file system keeps no access lists: " << std::strerror(errno);
        const pid_t child = childprocess::startAs(saver, saver ? AlicesGroup : 0, {}, [&] {
            ::umask(022);
            return keepCopy(file, ".bad", "old") ? 1 : 0;
        });
        ASSERT_EQ(childprocess::wait(child).status, 1);
        const std::string copy = file + ".bad";
        EXPECT_EQ(bytesOf(copy), "old");
        char kept[256];
        const ssize_t size = ::getxattr(copy.c_str(), "system.posix_acl_access", kept, sizeof kept);
        EXPECT_EQ(size > 0 ? std::string(kept, static_cast<std::size_t>(size)) : "", list);
        const pid_t other =
            childprocess::startAs(childprocess::OtherUser, childprocess::OtherGroup, {},
                                  [&] { return ::access(copy.c_str(), R_OK) == 0 ? 1 : 0; });
        EXPECT_EQ(childprocess::wait(other).status, 0);
    }
}

// The raw access list of a 0600 or 0604 file that lets one named user read and write it, and
// the owning group nothing: "user::rw- user:<named>:rw- group::--- mask::rw- other::<others>".
std::string listLetting(uid_t named, unsigned others) {
    const auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        std::string bytes;
        for (const std::uint32_t value : {std::uint32_t{tag}, std::uint32_t{perm}})
            for (int i = 0; i < 2; ++i)
                bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((id >> (8 * i)) & 0xff));
        return bytes;
    };
    return std::string("\x02\0\0\0", 4) + entry(0x01, 6, ~0u) + entry(0x02, 6, named) +
           entry(0x04, 0, ~0u) + entry(0x10, 6, ~0u) + entry(0x20, others, ~0u);
}

// Whether the user may open the file for reading.
bool mayRead(const User& user, const std::string& path) {
    const pid_t child = childprocess::startAs(user.uid, user.gid, user.groups, [&] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        ::close(fd);
        return 1;
    });
    return childprocess::wait(child).status == 1;
}

// A member named in the access list of a colleague's library, whose owning group may do nothing,
// keeps its copy: the library's owner may read the copy as the library, and so may everyone
// else who may read the library, whatever group the copy gets; nobody else may.
TEST(KeptCopy, AMembersCopyIsReadByWhoeverMayReadTheFileItsOwnerFirst) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of lab members need root";
    constexpr uid_t Carol = 60003;
    constexpr gid_t CarolsGroup = 60013;
    const User alice{Alice, AlicesGroup, {AlicesGroup, Shared}};
    const User bob{Bob, BobsGroup, {BobsGroup, Shared}};
    const User carol{Carol, CarolsGroup, {CarolsGroup, Shared}};
    const User nobody{childprocess::OtherUser, childprocess::OtherGroup, {}};
    const struct {
        const char* what;
        Owned directory;
        gid_t fileGroup;
        unsigned others;
    } cases[] = {
        {"a private library in the lab's directory", {0, Shared, 02775}, Shared, 0},
        {"a library everyone may read in the lab's directory", {0, Shared, 02775}, Shared, 4},
        {"a private library of its owner's group", {Alice, AlicesGroup, 0777}, AlicesGroup, 0},
        {"a library everyone may read, of its owner's group",
         {Alice, AlicesGroup, 0777},
         AlicesGroup,
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir place("kv_keptcopyreaders", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory another user can reach";
        ASSERT_EQ(::chown(place.path().c_str(), c.directory.uid, c.directory.gid), 0);
        ASSERT_EQ(::chmod(place.path().c_str(), c.directory.mode), 0);
        const std::string file = place.file("kalvor.eqns", "new");
        ASSERT_EQ(::chown(file.c_str(), Alice, c.fileGroup), 0);
        const std::string list = listLetting(Bob, c.others);
        if (::setxattr(file.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
            GTEST_SKIP() << "the file system keeps no access lists: " << std::strerror(errno);
        const pid_t child = childprocess::startAs(bob.uid, bob.gid, bob.groups, [&] {
            ::umask(022);
            return keepCopy(file, ".bak", "old") ? 1 : 0;
        });
        ASSERT_EQ(childprocess::wait(child).status, 1);
        const std::string copy = file + ".bak";
        EXPECT_EQ(bytesOf(copy), "old");
        ASSERT_TRUE(mayRead(alice, file));
        for (const User& reader : {alice, bob, carol, nobody}) {
            SCOPED_TRACE(reader.uid);
            EXPECT_EQ(mayRead(reader, copy), mayRead(reader, file));
        }
    }
}

// In a sticky directory that everyone may write, a stranger's link at the copy's name leads to a
// file of the file's owner; it is not followed (the system's rule for such links), and a temporary
// that a killed copy left lies beside it. Root's copy replaces the link as it is, the temporary
// goes, and the file the link leads to stays as it was. The file's owner, whom the directory
// lets neither replace nor remove the link, keeps no copy, and the link stays.
TEST(KeptCopy, ALinkAtItsNameThatIsNotFollowedIsReplacedNeverWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's files need root";
    const User root{0, 0, {}};
    const User alice{Alice, AlicesGroup, {AlicesGroup}};
    for (const User& saver : {root, alice}) {
        const std::string at = "kept by " + std::to_string(saver.uid);
        const TempDir place("kv_keptlink", TempDir::ReachedByOthers);
        if (!place.made()) GTEST_SKIP() << "no directory others can reach";
        ASSERT_EQ(::chmod(place.path().c_str(), 01777), 0);
        const std::string file = place.file("kalvor.eqns", "the library");
        const std::string notes = place.file("notes", "alice's notes");
        for (const std::string& owned : {file, notes}) {
            ASSERT_EQ(::chown(owned.c_str(), Alice, AlicesGroup), 0);
            ASSERT_EQ(::chmod(owned.c_str(), 0640), 0);
        }
        const std::string copy = file + ".bak";
        ASSERT_EQ(::symlink("notes", copy.c_str()), 0);
        ASSERT_EQ(::lchown(copy.c_str(), Bob, BobsGroup), 0);
        const std::string left = temporaryNameFor(copy, 0, false);
        { std::ofstream(left, std::ios::binary) << "a killed copy's"; }
        ASSERT_EQ(::chown(left.c_str(), saver.uid, saver.gid), 0);
        struct stat notesBefore {};
        ASSERT_EQ(::stat(notes.c_str(), &notesBefore), 0);
        const pid_t child = childprocess::startAs(saver.uid, saver.gid, saver.groups, [&] {
            return keepCopy(file, ".bak", "the library") ? 0 : 1;
        });
        const bool kept = childprocess::wait(child).status == 0;
        EXPECT_EQ(kept, saver.uid == 0) << at;
        struct stat there {};
        ASSERT_EQ(::lstat(copy.c_str(), &there), 0) << at;
        if (saver.uid == 0) {
            EXPECT_TRUE(S_ISREG(there.st_mode)) << at;
            EXPECT_EQ(there.st_uid, Alice) << at;
            EXPECT_EQ(there.st_mode & 07777, 0640u) << at;
            EXPECT_EQ(bytesOf(copy), "the library") << at;
        } else {
            EXPECT_TRUE(S_ISLNK(there.st_mode)) << at;
            EXPECT_EQ(there.st_uid, Bob) << at;
        }
        EXPECT_EQ(bytesOf(notes), "alice's notes") << at;
        struct stat notesAfter {};
        ASSERT_EQ(::stat(notes.c_str(), &notesAfter), 0) << at;
        EXPECT_EQ(notesAfter.st_ino, notesBefore.st_ino) << at;
        EXPECT_EQ(notesAfter.st_mode, notesBefore.st_mode) << at;
        EXPECT_EQ(namesIn(place.path()),
                  (std::vector<std::string>{"kalvor.eqns", "kalvor.eqns.bak", "notes"}))
            << at;
    }
}

} // namespace keptcopytest
