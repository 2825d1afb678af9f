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
// earlier: never do both go on. A save that does not hold the save lock shows itself on the file
// as well, by a sign (TurnSign) that names its copy: the copy beside its name is out of sight of
// a save or finish through a name of the file in another directory, the sign is not. Where the
// file system keeps no such signs (no user extended attributes), a save through a name of the
// file in another directory is seen only once its marker is in.

// Whether another save or finish of the file open as fd (status info) is under way beside its
// names in the directory, asked once, not waited for: an unfinished copy there of a name in the
// directory that leads to the file, other than own (the caller's own copy), a regular file of one
// name whose owner may write the file (fileaccess.h: writeRightOf; one whose right cannot be told
// counts), that a save or finish holds write-locked right now. Anyone may put a file at such a
// name in a directory that everyone may write, and hold it locked as long as they like: only a
// user who may write the file can have saved it. A copy that the caller cannot open does not
// count: the copies of saves are given the file's readers' access before they show, so every saver
// who may read the file can open them, and one left by a save killed meanwhile that the caller
// cannot open must not keep its saves from the file for good.
bool anotherCopyUnderWay(const std::string& directory, int fd, const struct stat& info,
                         const struct stat& own);

// A save's sign on the file itself, which every save and finish of the file sees through any of
// its names: an extended attribute ("user.kvsave." and a random number, a new one each time it
// is shown) whose value is the absolute path of the save's unfinished copy. Only a user who may
// write the file can put one there, so a reader cannot hold a save up with it; and one that a
// killed save left behind names a copy that nobody holds locked, which the next look takes off.
class TurnSign {
public:
    // A sign that is put on the file only when wanted: a save that holds the file's save lock is
    // shown by it to every other save and finish of the file, each of which either waits for the
    // lock or, kept from it by readers' locks before it was taken, shows its own sign, so that
    // whichever of the two looks later finds the other.
    explicit TurnSign(bool wanted = true) : wanted_(wanted) {}
    // Withdraws the sign.
    ~TurnSign();
    TurnSign(const TurnSign&) = delete;
    TurnSign& operator=(const TurnSign&) = delete;

    // Puts the sign, naming copy (the absolute path of the save's copy, shown and locked), on
    // the file open as fd (status info), withdrawing the one shown before. True when it is
    // there, and where the file system keeps no extended attributes (nothing is shown then);
    // false, errno telling why, when it could not be put there (signs left by killed saves that
    // fill the file's room for them are taken off first). A sign not wanted is never put there:
    // true at once.
    bool show(int fd, const struct stat& info, const std::string& copy);
    // Takes the sign off the file; nothing when none is shown.
    void withdraw();

private:
    bool wanted_;
    int fd_ = -1; // the file, open while the sign is shown
    std::string name_;
};

// Whether another save shows a sign on the file open as fd (status info) that names a copy it
// holds write-locked right now, other than own (the caller's own copy), asked once. The copy must
// be one that could finish the file (unfinishedcopy.h); one the caller cannot open does not
// count, as beside the file's names. Signs that name no copy, or a copy that nobody holds, are
// taken off where the caller may (the saves that showed them ended).
bool anotherSaveSignedOn(int fd, const struct stat& info, const struct stat& own);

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
