#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "foundation/filelock.h"
#include "foundation/tests/childprocess.h"

// Another program that holds the lock of a file that is read, changed and replaced
// (FileLock), from when it is made until it goes: a child process that takes the lock, says
// so and waits to be told to let go. It runs as the user running the tests: only a user who may
// write the file can hold the lock. A child left on its own lets go after a minute, so that a
// failing test never hangs. locked() is false when the child could not take the lock (the file is
// not there, or may not be written).
class LockHolder {
public:
    // With asReader, the lock held is instead a shared flock on the file, taken as another user
    // who may only read it (when the tests run as root), as a reader or a backup tool takes it.
    explicit LockHolder(const std::string& file, bool asReader = false) {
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
            if (asReader) {
                const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0 || ::flock(fd, LOCK_SH) != 0) return 1;
            }
            const std::optional<FileLock> lock =
                asReader
                    ? std::nullopt
                    : std::optional<FileLock>(std::in_place, file, std::chrono::milliseconds(0));
            if (lock && !lock->held()) return 1;
            const char yes = 'y';
            if (::write(ready[1], &yes, 1) != 1) return 1;
            char gone = 0;
            while (::read(release_[0], &gone, 1) < 0 && errno == EINTR) {
            }
            return 0;
        };
        child_ =
            asReader && ::geteuid() == 0
                ? childprocess::startAs(childprocess::OtherUser, childprocess::OtherGroup, {}, hold)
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
