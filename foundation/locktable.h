#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// What the system's table of file locks (/proc/locks) tells of a file that the caller may not
// open, and so cannot try to lock: a temporary that another user's save made private.

// What the table shows of a file.
enum class LockTable {
    Held,    // some process holds a lock on it (or on a file of the same inode number)
    Free,    // nobody holds a lock on it
    Unknown, // the table cannot tell: no table, or a file system whose locks another host may hold
};

// Whether a lock on the file at path (its lstat info) is in the table. The table shows only the
// locks of this host, so a file on a network or user-space file system is Unknown; a file
// system that shows its files under other device numbers than their status gives (a btrfs
// subvolume) is matched by inode number alone, which at worst takes a free file for held.
LockTable lockTableShows(const std::string& path, const struct stat& file);

// Removes the temporary at path that a save killed before its rename left, when the caller may
// not open it (another user's, private while it was written): only while the name still leads to
// the file described by file (its lstat info), a regular file of one name whose owner could have
// saved in the directory (status given), and only when the table shows no lock on it (a save
// still running holds one) and its maker, the process maker, is gone from this host or it was
// last changed long ago (a save locks its temporary at once after making it). The directory
// decides whether the caller may remove it (a sticky one lets only the temporary's owner, its own
// owner and root). True when it was removed.
bool removeUnopenedTemporary(const std::string& path, const struct stat& file,
                             const struct stat& directory, pid_t maker);
