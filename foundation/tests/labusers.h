#pragma once

// Lab members, a stranger and their saves, for the tests of saves into files that members share:
// users of no account (the system cannot tell their groups), run in children.
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/savetesting.h"
#include "foundation/tests/childprocess.h"
#include "foundation/unfinishedsave.h"

namespace sharedsave {

// Users and a group of no account (the system cannot tell their groups): two lab members, and
// their lab's group.
constexpr uid_t MemberA = 2101;
constexpr uid_t MemberB = 2102;
constexpr gid_t Lab = 2110;

struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The raw access list that lets the user read and write a file besides its mode's classes.
inline std::string accessListLetting(uid_t user, mode_t mode) {
    std::string list;
    const auto put = [&list](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) list.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    const auto entry = [&put](std::uint16_t tag, unsigned bits, std::uint32_t id) {
        put(tag, 2);
        put(bits, 2);
        put(id, 4);
    };
    put(2, 4);
    entry(0x01, (mode >> 6) & 7, ~0u);
    entry(0x02, 6, user);
    entry(0x04, (mode >> 3) & 7, ~0u);
    entry(0x10, 6 | ((mode >> 3) & 7), ~0u);
    entry(0x20, mode & 7, ~0u);
    return list;
}

// The raw access list that lets the group read and write a file besides its mode's classes.
inline std::string accessListLettingGroup(gid_t group, mode_t mode) {
    std::string list = accessListLetting(0, mode);
    // The named user's entry (the second, after the version and the owner's) moves behind the
    // owning group's and becomes the group's: the system keeps them in that order.
    const std::string groupOwners = list.substr(20, 8);
    list.replace(12, 8, groupOwners);
    list[20] = 0x08;
    list[21] = 0;
    list[22] = 6;
    list[23] = 0;
    for (int i = 0; i < 4; ++i) list[24 + i] = static_cast<char>((group >> (8 * i)) & 0xff);
    return list;
}

// Runs work as the user in a child; its answer.
inline int as(const User& user, const std::function<int()>& work) {
    const pid_t child = childprocess::startAs(user.uid, user.gid, user.groups, work);
    return child > 0 ? childprocess::wait(child).status : -1;
}

// A save by the user of bytes into the file, killed just after its marker went in and the first
// block of the new bytes followed it. True when the file is left marked.
inline bool cutShortAs(const User& saver, const std::string& file, const std::string& bytes) {
    const pid_t child = childprocess::startAs(saver.uid, saver.gid, saver.groups, [&] {
        savetesting::blockBytes = 16;
        savetesting::hook = [](savetesting::Point point, long count) {
            if (point == savetesting::Point::BlockWritten && count == 1) ::raise(SIGKILL);
        };
        return writeFileAtomically(file.c_str(),
                                   [&bytes](ObjFStream& stream) {
                                       stream.stream() << bytes;
                                       return true;
                                   })
                   ? 1
                   : 0;
    });
    if (child < 0 || childprocess::wait(child).signal != SIGKILL) return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const bool marked = fd >= 0 && !unfinishedCopyNamedIn(fd).empty();
    if (fd >= 0) ::close(fd);
    return marked;
}

// A user whom the account database knows, in no group of the lab: "nobody", in its own group.
// False when the system has no such account.
inline bool strangerKnown() {
    const passwd* nobody = ::getpwuid(childprocess::OtherUser);
    return nobody && nobody->pw_gid == childprocess::OtherGroup;
}

// A save by the user of bytes through the name, waiting for its turn a short while: 1 when it
// saved, 3 when it found the file busy, 4 when it failed otherwise.
inline int saveAs(const User& saver, const std::string& through, const std::string& bytes) {
    return as(saver, [&] {
        savetesting::lockWaitMilliseconds = 400;
        if (writeFileAtomically(through.c_str(), [&bytes](ObjFStream& stream) {
                stream.stream() << bytes;
                return true;
            }))
            return 1;
        return errno == EWOULDBLOCK ? 3 : 4;
    });
}

} // namespace sharedsave
