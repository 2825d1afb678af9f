#include "foundation/directorylock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "foundation/boundedlock.h"

DirectoryLock::DirectoryLock(const std::string& file, std::chrono::milliseconds limit) {
    const std::string::size_type slash = file.rfind('/');
    const std::string dir =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (!lockWithin(fd_, LOCK_EX, limit)) {
        busy_ = errno == EWOULDBLOCK;
        ::close(fd_);
        fd_ = -1;
    }
}

DirectoryLock::~DirectoryLock() {
    if (!held()) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}
