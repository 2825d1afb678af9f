#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

// Who may do what with a file: its owner and group, and the permissions of its mode, or of its
// access list (POSIX ACL) when it has one. Bits are the read (4), write (2) and run (1) of one
// class, as in a mode.
struct FileAccess {
    uid_t owner = 0;
    gid_t group = 0;
    unsigned ownerBits = 0;
    unsigned groupBits = 0; // the owning group's own entry
    unsigned otherBits = 0;
    unsigned mask = 7; // the access list's mask; all for a file without one
    std::vector<std::pair<uid_t, unsigned>> users;
    std::vector<std::pair<gid_t, unsigned>> groups;
};

// The extended attribute that holds a file's access list.
inline constexpr const char* AccessListAttribute = "system.posix_acl_access";

// The access of a file of the owner, group and mode whose raw access list (the extended
// attribute's bytes) is list, empty for a file without one; false when the list makes no sense,
// when it is safer to use nothing.
bool accessFrom(uid_t owner, gid_t group, mode_t mode, const std::string& list, FileAccess* access);
// The access of the file open as fd (status info); false when its access list cannot be read or
// makes no sense.
bool accessOf(int fd, const struct stat& info, FileAccess* access);
// The access of what is at path (status info), through its access list where it has one; with
// follow, behind a symbolic link. False when its access list cannot be read or makes no sense.
bool accessAtPath(const std::string& path, const struct stat& info, bool follow,
                  FileAccess* access);
// The raw access list (the extended attribute's bytes) that gives a file the access, its entries
// in the order the system asks for.
std::string accessListBytes(const FileAccess& access);

// What a user (not root) in the groups may do with a file, by the system's rule for access lists:
// the owner's entry, else the user's own, else the entries of the groups, else the others'.
unsigned allowedTo(const FileAccess& access, uid_t user, const std::vector<gid_t>& in);

// What can be told of whether a user may write a file.
enum class WriteRight {
    Yes,
    No,
    Unknown,    // a user the account database does not know, whose groups may be any
    Unanswered, // a user the database could not answer about (an error), whose groups may be any
};

// No group: one that tells nothing of a user (writeRightOf).
inline constexpr gid_t NoGroup = static_cast<gid_t>(-1);

// Whether the user may write a file (access) as such: root and its owner may (the owner may change
// its permissions); anyone else as its permissions or access list let them, in the groups the
// account database gives them and in group, which the user gave something of theirs (a user who
// is not root gives a file only a group of their own; NoGroup where nothing tells which the user
// chose). Unknown for a user the database does not know, to whom only a group the file names
// would give the right; Unanswered for such a user whom the database could not answer about.
WriteRight writeRightOf(const FileAccess& access, uid_t user, gid_t group);

// The group that the maker of an entry (status entry) chose for it, as its directory (status
// directory) tells: NoGroup where the directory gives every new entry its own group (set-group-id)
// and the entry has that group, which then says nothing of its maker; the entry's group otherwise.
gid_t groupChosenFor(const struct stat& entry, const struct stat& directory);

// Calls visit for each kind of user (not root) that the accesses tell apart: each user one of
// them names and one whom none names, in each set of the groups they name. Stops, false, when
// visit answers false, or when they name more groups than can be weighed together.
bool forEveryKindOfUser(const std::vector<const FileAccess*>& accesses,
                        const std::function<bool(uid_t, const std::vector<gid_t>&)>& visit);

// Whether the two give everyone the same: the same owner, group and entries, whatever their order
// and however a list without named entries keeps its mask.
bool sameAccess(const FileAccess& a, const FileAccess& b);

// The access of a copy of a file (access) made by another user (owner, in group), which nobody but
// its maker may read or write beyond what the file lets them, and which lets in as many of the
// file's readers as that allows: the file's owner and group by name (the group with what its
// owning entry and its named entry, where the file has one, give it together), the file's named
// users and groups with what its mask leaves them, others what the file lets others, its maker
// read and write. The copy's own group, where it is not the file's, gets what the file lets others
// and each of its groups alike (its members may be in any of them), so that a member of a group the
// file shuts out gets nothing; those of its members the file lets in as others then cannot read the
// copy. Nothing is run.
FileAccess accessForCopyOf(const FileAccess& file, uid_t owner, gid_t group);
// The access that saves made before the named entry of the file's own group was carried over gave
// such a copy: as accessForCopyOf, but the file's own group only what its owning group's entry
// gives it. Its members whom the named entry lets in cannot read such a copy.
FileAccess olderAccessForCopyOf(const FileAccess& file, uid_t owner, gid_t group);
// The read and write bits of such a copy where no access list can be given: the group's and the
// others' are those that the file lets its group and others both (the copy's others take in the
// file's group, and its group may be anyone).
mode_t modeForCopyOf(mode_t file);
// Gives the copy of a file (its owner, group and mode, and its raw access list, empty for none),
// open as fd and its maker's, what lets whoever may read the file read it, the file's owner first,
// and nobody else. Where the maker may give it the file's owner and group (root, the owner in the
// file's group), the copy takes them with the file's read and write bits and access list.
// Otherwise it stays the maker's, of the file's group where the maker may give that, with the
// access list of accessForCopyOf; on a file system without access lists it takes the file's bits
// where it has the file's group, and modeForCopyOf where it has not. Where none of that can be
// given it stays as it was made, private: never more readable than the file.
void giveCopyAccess(int fd, uid_t owner, gid_t group, mode_t mode, const std::string& list);

// What the system's account database answers about a user.
enum class Account {
    Known,
    Missing,    // it says there is no such user (an account deleted)
    Unanswered, // it could not answer (an error, such as a network directory that is down), or
                // the user is in more groups than can be counted
};
// The groups of the user as the system's account database has them (the user's own group and
// those that list the user), and what it answered (no groups unless Known). While an
// AccountLookups lives on the calling thread, each user is asked of the database once and then
// answered from it.
Account accountOf(uid_t user, std::vector<gid_t>* groups);
// accountOf: false unless the database knows the user.
bool accountGroupsOf(uid_t user, std::vector<gid_t>* groups);

// The answers of the account database kept through one save, finish or open of a saved file on
// this thread: the database may be slow (a network directory), and a save asks of the same users
// at each of its looks. The first one made on a thread keeps them until it ends; one made
// meanwhile (a save within a save, the finish within an open) adds nothing. Users and groups may
// change while the program runs, so no answer outlives the save or open.
class AccountLookups {
public:
    AccountLookups();
    ~AccountLookups();
    AccountLookups(const AccountLookups&) = delete;
    AccountLookups& operator=(const AccountLookups&) = delete;

private:
    bool first_ = false;
};
