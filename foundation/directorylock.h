#pragma once

#include <string>

// An exclusive advisory lock (flock) on the directory that holds a file, for as long as it lives:
// whatever reads a file, changes it and replaces it under the lock, in any process, takes its
// turn with the others that do, and sees what the one before it wrote. The directory rather than
// the file, which a save replaces by a rename and so could not carry a lock from one save to the
// next, or a lock file of its own, which would be left behind. A file reached through a symbolic
// link is locked where the link leads: callers pass the file behind its links.
class DirectoryLock {
public:
    // Waits until the directory of file (a path whose name is after its last '/') is locked.
    // Without the lock (a directory that cannot be opened or locked) held() is false, and the
    // caller goes on unguarded.
    explicit DirectoryLock(const std::string& file);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
