#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

// Points where a test may stop or disturb a save (usually in a forked child that it then kills),
// and the save path's sizes that a test may make smaller. The program leaves them as they are.
namespace savetesting {

enum class Point {
    FileOpened,      // a save writing into the file has it open, before its lock
    BlockWritten,    // a block of the copy into a file was written; the count is its number, from 1
    BeforeRename,    // a save is about to put its temporary in the file's place
    FileChanged,     // a step of a write into the file changed it; the count is the step, from 1
    Marking,         // a save or a finish found no other of the file under way and is about to
                     // write the file's marker
    AccountLookedUp, // the account database is asked for a user's groups; the count is the user
};

// Called at each point when set; null in the program.
extern std::function<void(Point, long count)> hook;
// The bytes of one block of a copy into a file.
extern std::size_t blockBytes;
// How long a save waits, in milliseconds, for the lock of a file that another save holds.
extern std::atomic<int> lockWaitMilliseconds;
// Makes files as on a file system without unnamed files (NFS, CIFS, FUSE): an unnamed file
// asked for fails with EOPNOTSUPP.
extern std::atomic<bool> noUnnamedFiles;

inline void reach(Point point, long count = 0) {
    if (hook) hook(point, count);
}

} // namespace savetesting
