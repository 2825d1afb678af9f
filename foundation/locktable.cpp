#include "foundation/locktable.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/statfs.h>
#include <unistd.h>

#include "foundation/savenames.h"

namespace {

// The seconds after which a temporary that nobody holds locked is a killed save's whatever its
// maker's process id now names: a save locks its temporary as soon as it has made it.
constexpr std::time_t LongAgo = 60;

// Whether every lock on the file system's files is one of this host's, and so in its table: the
// disk file systems and tmpfs. Network file systems keep other hosts' locks on their servers.
bool locksAllShownHere(const std::string& path) {
    struct statfs system {};
    if (::statfs(path.c_str(), &system) != 0) return false;
    switch (static_cast<unsigned long>(system.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0xF2F52010: // f2fs
    case 0x2FC12FC1: // zfs
    case 0x3153464A: // jfs
    case 0xCA451A4E: // bcachefs
    case 0x794C7630: // overlayfs
        return true;
    default:
        return false;
    }
}

// Whether the process of that id is gone from this host (no process answers to it).
bool processGone(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

LockTable lockTableShows(const std::string& path, const struct stat& file) {
    if (!locksAllShownHere(path)) return LockTable::Unknown;
    FILE* table = std::fopen("/proc/locks", "re");
    if (!table) return LockTable::Unknown;
    // Each line: "<n>: [-> ]<kind> <mode> <type> <pid> <major>:<minor>:<inode> <start> <end>", a
    // waiter's with "->"; waiters count too, as their holder does.
    bool held = false;
    char line[512];
    while (!held && std::fgets(line, sizeof line, table)) {
        for (const char* at = line; *at && !held; ++at) {
            unsigned major = 0;
            unsigned minor = 0;
            unsigned long long inode = 0;
            int used = 0;
            if (*at == ' ' &&
                std::sscanf(at, " %x:%x:%llu%n", &major, &minor, &inode, &used) == 3 &&
                (at[used] == ' ' || at[used] == '\n' || at[used] == '\0'))
                held = inode == static_cast<unsigned long long>(file.st_ino);
        }
    }
    const bool read = !std::ferror(table);
    std::fclose(table);
    if (held) return LockTable::Held;
    return read ? LockTable::Free : LockTable::Unknown;
}

bool removeUnopenedTemporary(const std::string& path, const struct stat& file,
                             const struct stat& directory, pid_t maker) {
    if (!S_ISREG(file.st_mode) || file.st_nlink != 1 || !ownedByAPossibleSaver(file, directory))
        return false;
    // A sticky directory lets nobody else remove it: the table is not read for nothing.
    const uid_t user = ::geteuid();
    if ((directory.st_mode & S_ISVTX) && user != 0 && user != file.st_uid &&
        user != directory.st_uid)
        return false;
    const bool old = std::time(nullptr) - file.st_ctime > LongAgo;
    if (!old && !processGone(maker)) return false;
    if (lockTableShows(path, file) != LockTable::Free) return false;
    // A save that renamed it meanwhile, or another file put at its name, is left alone.
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !sameFile(named, file) ||
        named.st_ctime != file.st_ctime || named.st_ctim.tv_nsec != file.st_ctim.tv_nsec)
        return false;
    return ::unlink(path.c_str()) == 0;
}
