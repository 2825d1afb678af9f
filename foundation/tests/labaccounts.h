#pragma once

// Lab members with accounts: work run in a child whose account database knows them. The child
// gets a mount namespace of its own, in which the system's /etc/passwd and /etc/group are seen
// with the lab's users and group added (bind mounts of copies), so that the users' groups are
// looked up as on a lab's machine and nothing of the system's own files changes. Needs root.
#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/tests/childprocess.h"

namespace labaccounts {

// The lab's group, and its members, each in a group of their own (their id) and the lab's.
constexpr gid_t Lab = 2410;
constexpr uid_t Owner = 2401;  // owns the lab's directory and the experiment
constexpr uid_t Saver = 2402;  // a member whose save is cut short
constexpr uid_t Member = 2403; // another member
// A user with an account in no group of the lab.
constexpr uid_t Stranger = 2404;

// The status of a child that could not be given the accounts.
constexpr int NoAccounts = 124;

inline std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sees the file at target as its bytes with more added, through a copy kept at copy.
inline bool seeWithMore(const std::string& target, const std::string& copy,
                        const std::string& more) {
    {
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        out << textOf(target) << more;
        if (!out) return false;
    }
    return ::chmod(copy.c_str(), 0644) == 0 &&
           ::mount(copy.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// Runs work (which answers its child's status) in a child whose account database has the lab's
// users and group; scratch is a directory of root's for the copies of the database's files.
// NoAccounts when they could not be given.
inline childprocess::Told withAccounts(const std::string& scratch,
                                       const std::function<int(std::string& text)>& work) {
    return childprocess::runTelling([&](std::string& text) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return NoAccounts;
        std::string users;
        std::string groups;
        const std::pair<uid_t, const char*> accounts[] = {
            {Owner, "kvowner"}, {Saver, "kvsaver"}, {Member, "kvmember"}, {Stranger, "kvstranger"}};
        for (const auto& [id, name] : accounts) {
            users += std::string(name) + ":x:" + std::to_string(id) + ":" + std::to_string(id) +
                     "::/nonexistent:/usr/sbin/nologin\n";
            groups += std::string(name) + ":x:" + std::to_string(id) + ":\n";
        }
        groups += "kvlab:x:" + std::to_string(Lab) + ":kvowner,kvsaver,kvmember\n";
        if (!seeWithMore("/etc/passwd", scratch + "/passwd", users) ||
            !seeWithMore("/etc/group", scratch + "/group", groups))
            return NoAccounts;
        return work(text);
    });
}

} // namespace labaccounts
