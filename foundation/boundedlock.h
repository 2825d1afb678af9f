#pragma once

#include <chrono>

// Takes the advisory lock (flock) operation asks for (LOCK_EX or LOCK_SH) on the open descriptor
// fd, waiting at most about limit while another open file description holds it: the lock is tried
// without blocking, again and again with short sleeps between, so that a caller such as the window
// thread never waits on another program for ever. True once locked; false when the limit passed
// with the lock still held elsewhere (errno EWOULDBLOCK), or at once when the lock cannot be taken
// at all (errno as flock left it: EBADF, ENOLCK, ...).
bool lockWithin(int fd, int operation, std::chrono::milliseconds limit);
