#pragma once

#include <chrono>
#include <random>
#include <string>
#include <sys/stat.h>

// Saves that write into a file, and finishes of a save of it cut short, go one at a time. The
// file's save lock (saveio.h) orders those that hold it; a reader's read lock keeps a save from
// it but must never hold the save up, so one kept from it goes on and takes its turn among the
// others by what they leave in sight: each first shows itself, then looks for another, and steps
// back when it finds one. A save shows itself by its write-locked unfinished copy, which it puts
// beside the name it saves through (its temporary renamed) before it looks, and by the save lock
// where it holds it; a finish by the write lock on the copy its marker names, or the save lock.
// Since each shows itself before it looks, of two that meet at least the later to look finds the
// earlier: never do both go on. What they cannot see of each other is a save through a name of
// the file in another directory before its marker is in.

// Whether another save or finish of the file (status info) is under way beside its names in the
// directory, asked once, not waited for: an unfinished copy there of a name in the directory that
// leads to the file, other than own (the caller's own copy), a regular file of one name of a user
// who could have saved there, that a save or finish holds write-locked right now. A copy that the
// caller cannot open does not count: the copies of saves are given the file's readers' access
// before they show, so every saver who may read the file can open them, and one left by a save
// killed meanwhile that the caller cannot open must not keep its saves from the file for good.
bool anotherCopyUnderWay(const std::string& directory, const struct stat& info,
                         const struct stat& own);

// The pauses between the tries of a save or finish to take its turn, until the save wait
// (savetesting::lockWaitMilliseconds) from the first is over: each of a random length up to a
// bound that grows, so that two that stepped back together try again apart.
class TurnPauses {
public:
    TurnPauses();

    // Sleeps before the next try; false, at once, when the wait is over.
    bool pause();

private:
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds bound_{2};
    std::minstd_rand random_;
};
