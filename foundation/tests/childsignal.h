#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

// Whether fd became readable within the milliseconds. A signal that interrupts the wait (EINTR)
// does not end it: the wait goes on for the time that is left.
inline bool readableWithin(int fd, int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd ready{fd, POLLIN, 0};
        const int count = ::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left)));
        if (count >= 0 || errno != EINTR) return count == 1;
    }
}

// Reads one byte from fd, again when a signal interrupts the read; false at its end or an error.
inline bool readOneByte(int fd) {
    char c = 0;
    ssize_t got;
    while ((got = ::read(fd, &c, 1)) < 0 && errno == EINTR) {
    }
    return got == 1;
}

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
    bool take() const { return readableWithin(fds[0], 30000) && readOneByte(fds[0]); }
};
