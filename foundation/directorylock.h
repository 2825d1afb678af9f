#pragma once

#include <chrono>
#include <string>

// An exclusive advisory lock (flock) on the directory that holds a file, for as long as it lives:
// whatever reads a file, changes it and replaces it under the lock, in any process, takes its
// turn with the others that do, and sees what the one before it wrote. The directory rather than
// the file, which a save replaces by a rename and so could not carry a lock from one save to the
// next, or a lock file of its own, which would be left behind. A file reached through a symbolic
// link is locked where the link leads: callers pass the file behind its links.
//
// Anyone who may read the directory may lock it, so another user's program can hold the lock for
// as long as it likes: the wait is bounded, and a caller refuses its work when the lock stays
// held (busy()) rather than freeze.
class DirectoryLock {
public:
    // How long a lock is waited for unless the caller says otherwise: longer than any save of
    // this program holds it, short enough for a user to wait at a window.
    static constexpr std::chrono::milliseconds DefaultWait{5000};

    // Waits at most about limit until the directory of file (a path whose name is after its last
    // '/') is locked. Still held by another after the limit: busy(). Without the lock for any
    // other reason (a directory that cannot be opened or locked) neither held() nor busy(), and
    // the caller goes on unguarded.
    explicit DirectoryLock(const std::string& file, std::chrono::milliseconds limit = DefaultWait);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Another open of the directory, in this or another program, kept the lock for the whole wait.
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};
