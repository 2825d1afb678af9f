#pragma once

#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

#include "foundation/tests/childprocess.h"
#include "foundation/tests/childsignal.h"

// Starts work as another user who may only read (when the tests run as root), else as this one.
inline pid_t startAsReader(bool otherUser, const std::function<int()>& work) {
    return otherUser && ::geteuid() == 0
               ? childprocess::startAs(childprocess::OtherUser, childprocess::OtherGroup, {}, work)
               : childprocess::start(work);
}

// Starts a user who may only read the file holding a read lock (open file description) on all
// of it, from when it says locked until it is told to unlock; the child ends with 2 when it could
// not take the lock.
inline pid_t startReadLocker(const std::string& file, const ChildSignal& locked,
                             const ChildSignal& unlock) {
    return startAsReader(true, [&] {
        const int fd = ::open(file.c_str(), O_RDONLY);
        struct flock range {};
        range.l_type = F_RDLCK;
        if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &range) != 0) return 2;
        locked.give();
        (void)unlock.take();
        return 1;
    });
}
