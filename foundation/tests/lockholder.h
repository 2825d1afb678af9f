#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "foundation/tests/childprocess.h"

// Another program that holds the exclusive advisory lock (flock) of a directory, as DirectoryLock
// takes it, from when it is made until it goes: a child process that locks the directory, says so
// and waits to be told to let go. When the tests run as root it runs as another user
// (childprocess::OtherUser), who needs only to read the directory: a user who may not change a
// thing there can still hold everyone else up. A child left on its own lets go after a
// minute, so that a failing test never hangs. locked() is false when the child could not lock
// the directory (it could not become that user, or may not read the directory).
class LockHolder {
public:
    // With asReader, the lock held is a shared one on a file (path), as a user who reads the
    // file, or a backup tool, takes it.
    explicit LockHolder(const std::string& directory, bool asReader = false) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        if (::pipe(release_) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        const auto hold = [&] {
            ::signal(SIGALRM, SIG_DFL);
            ::alarm(60);
            ::close(ready[0]);
            ::close(release_[1]);
            const int fd =
                ::open(directory.c_str(), O_RDONLY | (asReader ? 0 : O_DIRECTORY) | O_CLOEXEC);
            if (fd < 0 || ::flock(fd, asReader ? LOCK_SH : LOCK_EX) != 0) return 1;
            const char yes = 'y';
            if (::write(ready[1], &yes, 1) != 1) return 1;
            char gone = 0;
            while (::read(release_[0], &gone, 1) < 0 && errno == EINTR) {
            }
            return 0;
        };
        child_ = ::geteuid() == 0 ? childprocess::startAs(childprocess::OtherUser,
                                                          childprocess::OtherGroup, {}, hold)
                                  : childprocess::start(hold);
        ::close(ready[1]);
        ::close(release_[0]);
        char said = 0;
        ssize_t got = 0;
        while ((got = ::read(ready[0], &said, 1)) < 0 && errno == EINTR) {
        }
        ::close(ready[0]);
        locked_ = child_ > 0 && got == 1;
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool locked() const { return locked_; }

    // Lets go of the lock, and waits for the child to end. The child is told by a byte, not by
    // the end of the pipe: other children forked meanwhile hold its writing end too.
    void release() {
        if (release_[1] >= 0) {
            const char go = 'g';
            (void)!::write(release_[1], &go, 1);
            ::close(release_[1]);
        }
        release_[1] = -1;
        if (child_ > 0) childprocess::wait(child_);
        child_ = -1;
        locked_ = false;
    }

private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    bool locked_ = false;
};
