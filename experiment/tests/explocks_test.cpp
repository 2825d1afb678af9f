// Two threads that each lock the same two experiment windows, named in opposite orders, many times
// over: they never wait for each other in a circle.

#include "experiment/explocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/pmdos.h"
#include "platform/pmsem.h"

namespace {

TEST(ExpLocks, WindowsNamedInOppositeOrdersAreLockedInOneOrder) {
    HMTX a = 0, b = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &a, 0, FALSE), NO_ERROR);
    ASSERT_EQ(DosCreateMutexSem(nullptr, &b, 0, FALSE), NO_ERROR);
    constexpr int Rounds = 20000;
    std::atomic<int> done{0};
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    const auto run = [&](std::vector<HMTX> order) {
        for (int i = 0; i < Rounds; ++i) {
            const ExpLocks locks(order);
            if (++inside > 1) overlapped = true;
            --inside;
        }
        ++done;
    };
    // Detached: threads that had locked each other could never be joined.
    std::thread(run, std::vector<HMTX>{a, b}).detach();
    std::thread(run, std::vector<HMTX>{b, a, 0}).detach();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (done < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(done, 2) << "the two threads waited for each other";
    EXPECT_FALSE(overlapped);
    // Each was released: another thread takes them at once.
    std::thread([&] {
        EXPECT_EQ(DosRequestMutexSem(a, 0), NO_ERROR);
        EXPECT_EQ(DosRequestMutexSem(b, 0), NO_ERROR);
        DosReleaseMutexSem(b);
        DosReleaseMutexSem(a);
    }).join();
    DosCloseMutexSem(a);
    DosCloseMutexSem(b);
}

} // namespace
