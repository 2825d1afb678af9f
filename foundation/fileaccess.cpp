#include "foundation/fileaccess.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "foundation/savetesting.h"

namespace {

// The tags of an access list's entries, in the order the system keeps them.
constexpr std::uint32_t OwnerTag = 0x01;
constexpr std::uint32_t UserTag = 0x02;
constexpr std::uint32_t GroupOwnerTag = 0x04;
constexpr std::uint32_t GroupTag = 0x08;
constexpr std::uint32_t MaskTag = 0x10;
constexpr std::uint32_t OtherTag = 0x20;
constexpr std::uint32_t ListVersion = 2;
// The id of an entry that names nobody (the owner's, the mask's).
constexpr std::uint32_t NoId = 0xffffffffu;

std::uint32_t littleEndian(const unsigned char* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

void putLittleEndian(std::string* to, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) to->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

} // namespace

bool accessFrom(uid_t owner, gid_t group, mode_t mode, const std::string& list,
                FileAccess* access) {
    *access = FileAccess();
    access->owner = owner;
    access->group = group;
    access->ownerBits = (mode >> 6) & 7;
    access->groupBits = (mode >> 3) & 7;
    access->otherBits = mode & 7;
    if (list.empty()) return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(list.data());
    const std::size_t size = list.size();
    if (size < 4 || (size - 4) % 8 != 0 || littleEndian(bytes, 4) != ListVersion) return false;
    for (std::size_t at = 4; at < size; at += 8) {
        const std::uint32_t tag = littleEndian(bytes + at, 2);
        const unsigned bits = littleEndian(bytes + at + 2, 2) & 7;
        const std::uint32_t id = littleEndian(bytes + at + 4, 4);
        switch (tag) {
        case OwnerTag:
            access->ownerBits = bits;
            break;
        case UserTag:
            access->users.emplace_back(id, bits);
            break;
        case GroupOwnerTag:
            access->groupBits = bits;
            break;
        case GroupTag:
            access->groups.emplace_back(id, bits);
            break;
        case MaskTag:
            access->mask = bits;
            break;
        case OtherTag:
            access->otherBits = bits;
            break;
        default:
            return false;
        }
    }
    return true;
}

bool accessOf(int fd, const struct stat& info, FileAccess* access) {
    std::string list(4 + 8 * 256, '\0');
    const ssize_t size = ::fgetxattr(fd, AccessListAttribute, list.data(), list.size());
    if (size < 0) {
        if (errno != ENODATA && errno != ENOTSUP) return false;
        list.clear();
    } else {
        list.resize(static_cast<std::size_t>(size));
        // An empty attribute is no list, and no file without one.
        if (list.empty()) return false;
    }
    return accessFrom(info.st_uid, info.st_gid, info.st_mode, list, access);
}

bool accessAtPath(const std::string& path, const struct stat& info, bool follow,
                  FileAccess* access) {
    std::string list(4 + 8 * 256, '\0');
    const ssize_t size =
        follow ? ::getxattr(path.c_str(), AccessListAttribute, list.data(), list.size())
               : ::lgetxattr(path.c_str(), AccessListAttribute, list.data(), list.size());
    if (size < 0) {
        if (errno != ENODATA && errno != ENOTSUP) return false;
        list.clear();
    } else {
        list.resize(static_cast<std::size_t>(size));
    }
    return accessFrom(info.st_uid, info.st_gid, info.st_mode, list, access);
}

std::string accessListBytes(const FileAccess& access) {
    auto users = access.users;
    auto groups = access.groups;
    std::sort(users.begin(), users.end());
    std::sort(groups.begin(), groups.end());
    std::string list;
    putLittleEndian(&list, ListVersion, 4);
    const auto entry = [&list](std::uint32_t tag, unsigned bits, std::uint32_t id) {
        putLittleEndian(&list, tag, 2);
        putLittleEndian(&list, bits & 7, 2);
        putLittleEndian(&list, id, 4);
    };
    entry(OwnerTag, access.ownerBits, NoId);
    for (const auto& [id, bits] : users) entry(UserTag, bits, id);
    entry(GroupOwnerTag, access.groupBits, NoId);
    for (const auto& [id, bits] : groups) entry(GroupTag, bits, id);
    // A list with named entries needs its mask; one without may go without.
    if (!users.empty() || !groups.empty()) entry(MaskTag, access.mask, NoId);
    entry(OtherTag, access.otherBits, NoId);
    return list;
}

unsigned allowedTo(const FileAccess& a, uid_t user, const std::vector<gid_t>& in) {
    if (user == a.owner) return a.ownerBits;
    for (const auto& [id, bits] : a.users)
        if (id == user) return bits & a.mask;
    const auto member = [&in](gid_t group) {
        return std::find(in.begin(), in.end(), group) != in.end();
    };
    bool matched = false;
    unsigned bits = 0;
    if (member(a.group)) {
        matched = true;
        bits |= a.groupBits & a.mask;
    }
    for (const auto& [id, groupBits] : a.groups)
        if (member(id)) {
            matched = true;
            bits |= groupBits & a.mask;
        }
    return matched ? bits : a.otherBits;
}

WriteRight writeRightOf(const FileAccess& access, uid_t user, gid_t group) {
    constexpr unsigned Write = 2;
    if (user == 0 || user == access.owner) return WriteRight::Yes;
    std::vector<gid_t> in;
    const Account account = accountOf(user, &in);
    if (group != NoGroup) in.push_back(group);
    if (allowedTo(access, user, in) & Write) return WriteRight::Yes;
    if (account == Account::Known) return WriteRight::No;
    // In every group the file names, the user gets whatever any of them gives.
    in.push_back(access.group);
    for (const auto& entry : access.groups) in.push_back(entry.first);
    if (!(allowedTo(access, user, in) & Write)) return WriteRight::No;
    return account == Account::Missing ? WriteRight::Unknown : WriteRight::Unanswered;
}

gid_t groupChosenFor(const struct stat& entry, const struct stat& directory) {
    return (directory.st_mode & S_ISGID) && entry.st_gid == directory.st_gid ? NoGroup
                                                                             : entry.st_gid;
}

bool forEveryKindOfUser(const std::vector<const FileAccess*>& accesses,
                        const std::function<bool(uid_t, const std::vector<gid_t>&)>& visit) {
    // The most groups weighed together: every set of them is tried.
    constexpr std::size_t MostGroups = 10;
    std::vector<uid_t> users;
    std::vector<gid_t> groups;
    for (const FileAccess* a : accesses) {
        users.push_back(a->owner);
        groups.push_back(a->group);
        for (const auto& entry : a->users) users.push_back(entry.first);
        for (const auto& entry : a->groups) groups.push_back(entry.first);
    }
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    if (groups.size() > MostGroups) return false;
    uid_t anyoneElse = static_cast<uid_t>(-2);
    while (std::find(users.begin(), users.end(), anyoneElse) != users.end()) --anyoneElse;
    users.push_back(anyoneElse);
    std::vector<gid_t> in;
    for (const uid_t user : users) {
        if (user == 0) continue;
        for (unsigned set = 0; set < (1u << groups.size()); ++set) {
            in.clear();
            for (std::size_t g = 0; g < groups.size(); ++g)
                if (set & (1u << g)) in.push_back(groups[g]);
            if (!visit(user, in)) return false;
        }
    }
    return true;
}

bool sameAccess(const FileAccess& a, const FileAccess& b) {
    const auto sorted = [](auto entries) {
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const auto mask = [](const FileAccess& x) {
        return x.users.empty() && x.groups.empty() ? 7u : x.mask & 7;
    };
    return a.owner == b.owner && a.group == b.group && (a.ownerBits & 7) == (b.ownerBits & 7) &&
           (a.groupBits & 7) == (b.groupBits & 7) && (a.otherBits & 7) == (b.otherBits & 7) &&
           mask(a) == mask(b) && sorted(a.users) == sorted(b.users) &&
           sorted(a.groups) == sorted(b.groups);
}

namespace {

// accessForCopyOf; without ownGroupsEntry, as saves made before the named entry of the file's own
// group was carried over (olderAccessForCopyOf).
FileAccess copyAccess(const FileAccess& file, uid_t owner, gid_t group, bool ownGroupsEntry) {
    constexpr unsigned ReadWrite = 6;
    const auto masked = [&file](unsigned bits) { return bits & file.mask & ReadWrite; };
    FileAccess copy;
    copy.owner = owner;
    copy.group = group;
    copy.ownerBits = ReadWrite;
    // Those whom the copy names nowhere are named nowhere in the file either.
    copy.otherBits = file.otherBits & ReadWrite;
    // The file's owner by name: they may read it whatever its bits say.
    if (file.owner != owner) copy.users.emplace_back(file.owner, file.ownerBits & ReadWrite);
    for (const auto& [id, bits] : file.users)
        if (id != owner && id != file.owner) copy.users.emplace_back(id, masked(bits));
    // Each group of the file keeps its entry, so that a user gets from the groups of the copy what
    // they get from those of the file, and the copy's own group, when it is one of them, its
    // entry too. A group the file names nowhere holds users of every kind the file tells apart by
    // group, on top of which its entry counts: it may give no more than the least of them.
    // The file's own group may have an entry by name as well, which adds to its owning group's
    // for its members: the copy gives them both in one.
    unsigned ownGroupsBits = masked(file.groupBits);
    if (ownGroupsEntry)
        for (const auto& [id, bits] : file.groups)
            if (id == file.group) ownGroupsBits |= masked(bits);
    bool ownGroupNamed = group == file.group;
    unsigned least = file.otherBits & ownGroupsBits;
    if (group == file.group)
        copy.groupBits = ownGroupsBits;
    else
        copy.groups.emplace_back(file.group, ownGroupsBits);
    for (const auto& [id, bits] : file.groups) {
        if (id == file.group) {
            if (!ownGroupsEntry) least &= masked(bits);
            continue;
        }
        least &= masked(bits);
        if (id == group) {
            ownGroupNamed = true;
            copy.groupBits = masked(bits);
        } else {
            copy.groups.emplace_back(id, masked(bits));
        }
    }
    if (!ownGroupNamed) copy.groupBits = least;
    copy.mask = copy.groupBits;
    for (const auto& entry : copy.users) copy.mask |= entry.second;
    for (const auto& entry : copy.groups) copy.mask |= entry.second;
    return copy;
}

} // namespace

FileAccess accessForCopyOf(const FileAccess& file, uid_t owner, gid_t group) {
    return copyAccess(file, owner, group, true);
}

FileAccess olderAccessForCopyOf(const FileAccess& file, uid_t owner, gid_t group) {
    return copyAccess(file, owner, group, false);
}

mode_t modeForCopyOf(mode_t file) {
    const mode_t both = (file >> 3) & file & 06;
    return S_IRUSR | S_IWUSR | (both << 3) | both;
}

namespace {

// An answer of the account database: whether it knows the user, and their groups.
struct AccountAnswer {
    Account account = Account::Missing;
    std::vector<gid_t> groups;
};

// The answers kept by the first AccountLookups alive on this thread; null when none is.
thread_local std::map<uid_t, AccountAnswer>* keptAnswers = nullptr;

Account askAccountDatabase(uid_t user, std::vector<gid_t>* groups) {
    savetesting::reach(savetesting::Point::AccountLookedUp, static_cast<long>(user));
    groups->clear();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(static_cast<std::size_t>(size > 0 ? size : 16384), '\0');
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    while ((error = ::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // Only an answer without an error says that there is no such user.
    if (!found) return error == 0 ? Account::Missing : Account::Unanswered;
    int count = 16;
    for (int attempt = 0; attempt < 8; ++attempt) {
        groups->resize(static_cast<std::size_t>(count));
        int wanted = count;
        if (::getgrouplist(found->pw_name, found->pw_gid, groups->data(), &wanted) >= 0) {
            groups->resize(static_cast<std::size_t>(wanted));
            return Account::Known;
        }
        count = std::max(wanted, count * 2);
    }
    // More groups than can be counted: their groups as unknown as those of a user of no account.
    groups->clear();
    return Account::Unanswered;
}

} // namespace

Account accountOf(uid_t user, std::vector<gid_t>* groups) {
    if (!keptAnswers) return askAccountDatabase(user, groups);
    const auto kept = keptAnswers->find(user);
    if (kept != keptAnswers->end()) {
        *groups = kept->second.groups;
        return kept->second.account;
    }
    AccountAnswer answer;
    answer.account = askAccountDatabase(user, &answer.groups);
    *groups = answer.groups;
    const Account account = answer.account;
    keptAnswers->emplace(user, std::move(answer));
    return account;
}

bool accountGroupsOf(uid_t user, std::vector<gid_t>* groups) {
    return accountOf(user, groups) == Account::Known;
}

AccountLookups::AccountLookups() {
    if (keptAnswers) return;
    keptAnswers = new std::map<uid_t, AccountAnswer>();
    first_ = true;
}

AccountLookups::~AccountLookups() {
    if (!first_) return;
    delete keptAnswers;
    keptAnswers = nullptr;
}

void giveCopyAccess(int fd, uid_t owner, gid_t group, mode_t mode, const std::string& list) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return;
    const mode_t bits = mode & 0666; // a copy is run by nobody
    const auto takeList = [fd](const std::string& bytes) {
        return ::fsetxattr(fd, AccessListAttribute, bytes.data(), bytes.size(), 0) == 0;
    };
    // The file's owner and group: its own bits and list, exactly. A copy that cannot take the
    // list goes back to private, as the list may narrow what the bits allow.
    if ((made.st_uid == owner && made.st_gid == group) || ::fchown(fd, owner, group) == 0) {
        if (::fchmod(fd, bits) == 0 && !list.empty() && !takeList(list)) (void)::fchmod(fd, 0600);
        return;
    }
    // The maker's copy: the file's bits and list would give the maker the owner's place and put
    // the file's owner among its group or everyone. The file's owner and those the file lets in
    // are named instead.
    const bool grouped = made.st_gid == group || ::fchown(fd, static_cast<uid_t>(-1), group) == 0;
    FileAccess access;
    if (!accessFrom(owner, group, mode, list, &access)) return;
    if (takeList(
            accessListBytes(accessForCopyOf(access, made.st_uid, grouped ? group : made.st_gid))))
        return;
    // No access lists here; a file that has one all the same keeps the copy private.
    if (!list.empty()) return;
    if (grouped) {
        (void)::fchmod(fd, bits);
        return;
    }
    // The copy's group may be anyone's but the file's.
    (void)::fchmod(fd, modeForCopyOf(bits));
}
