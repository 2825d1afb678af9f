#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

// A pipe on which a child tells the test (or the test a child) that it got where the other waits
// for it. A wait gives up after half a minute, so that a failing test never hangs.
struct ChildSignal {
    int fds[2] = {-1, -1};
    ChildSignal() { EXPECT_EQ(::pipe(fds), 0); }
    ~ChildSignal() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    ChildSignal(const ChildSignal&) = delete;
    ChildSignal& operator=(const ChildSignal&) = delete;

    void give() const { (void)!::write(fds[1], "!", 1); }
    bool take() const {
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        return ::poll(&ready, 1, 30000) == 1 && ::read(fds[0], &c, 1) == 1;
    }
};
