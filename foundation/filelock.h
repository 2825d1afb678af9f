#pragma once

#include <chrono>
#include <string>
#include <sys/stat.h>

// The lock of a file that is read, changed and replaced whole (the settings, the model library),
// for as long as it lives: whatever reads the file, changes it and replaces it under the lock, in
// any process, takes its turn with the others that do, and sees what the one before it wrote.
//
// Only a user who may write the file can hold it: it is a write lock (boundedlock.h) on a byte of
// the file itself far past any end it has (saveio.h: GuardStart), taken through a descriptor open
// for writing. A user who may only read the file, or its directory, can take no such lock, and a
// read lock of theirs in the way is no holder's: the lock then goes on unheld at once rather than
// wait. A save replaces the file by a rename, so once the lock is taken the name must still lead
// to the file locked: otherwise the file now there is locked. A file that is not there yet is
// stood in for by a lock file beside it, ".<name>.kvlock", which everyone whom the directory lets
// write there may write, nobody read, and which goes when its lock is let go (a taker that waited
// on it then locks the file made meanwhile). It gets its name with that access already given
// (the directory's group, or an access list naming the directory's writers where its maker may
// not give that group; an unnamed file linked into place, or on a file system without unnamed
// files a temporary linked to the name), so a kill never leaves one that others may not use. One
// at the name that the program did not make (not a regular file of one name, readable, not
// writable by all the directory's writers, or of an owner who could not have made it there) is
// not relied on: it is removed where the directory lets the user, once this program holds its
// lock (waited for as the file's lock is), and another made; where it cannot be, the caller goes
// on unguarded. A file that the user may not write has no lock: the caller goes on unguarded. A
// file reached through a symbolic link is locked where the link leads: callers pass the file
// behind its links.
//
// Another user who may write the file can hold the lock for as long as they like: the wait is
// bounded, and a caller refuses its work when the lock stays held (busy()) rather than freeze.
class FileLock {
public:
    // How long a lock is waited for unless the caller says otherwise: longer than any save of
    // this program holds it, short enough for a user to wait at a window.
    static constexpr std::chrono::milliseconds DefaultWait{5000};

    // Waits at most about limit until the file (a path whose name is after its last '/') is
    // locked. Still held by another after the limit: busy(). Without the lock for any other
    // reason (a file that may not be written, a directory where no lock file can be made, a file
    // system without locks, read locks in the way) neither held() nor busy(), and the caller goes
    // on unguarded.
    explicit FileLock(const std::string& file, std::chrono::milliseconds limit = DefaultWait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The name of the lock file that stands in for a file (an entry name) not there yet; a name
    // too long for it gets a shortened one of its first bytes and a hash of the whole name.
    static std::string standInName(const std::string& name);
    // Whether an entry name is a lock file's; *name gets the name of the file it stands in for.
    static bool isStandInName(const std::string& entry, std::string* name);
    // Removes the lock file at path when nobody holds it (a lock killed before it let go left
    // it), and only while its name leads to the file found unlocked; so does one that the program
    // did not make, which goes at once when it is a second name, no regular file, or may not be
    // written by the user (none of which anyone holds as a lock file).
    static void removeWhenLeft(const std::string& path);

    bool held() const { return fd_ >= 0; }
    // Another program, in this or another process, kept the lock for the whole wait.
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
    std::string standIn_; // the lock file locked for a file not there yet; empty otherwise
};
