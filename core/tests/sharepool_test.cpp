/*
 * Checks that the pool's run(helpers, task) returns only after every share of the task's work has
 * been done, and that no share is done twice. The work is split by an atomic counter that every
 * thread taking part draws from, with 0 to 7 helpers and with four callers using one pool at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/sharepool.h"

namespace {

// Work of `shares` shares, each to be done exactly once by whichever thread takes it.
struct Shares {
    explicit Shares(int count) : done(static_cast<std::size_t>(count)) {}
    std::vector<std::atomic<int>> done;
    std::atomic<int> next{0};
    void take() {
        // next++ hands each index to one thread only; a thread stops when it draws past the end,
        // so a thread that starts late finds nothing left.
        for (int share = next++; share < static_cast<int>(done.size()); share = next++)
            ++done[share];
    }
    bool eachOnce() const {
        for (const auto& d : done)
            if (d.load() != 1) return false;
        return true;
    }
};

TEST(SharePool, EveryShareIsDoneOnceAndTheCallerWaitsForAll) {
    SharePool pool;
    // With 0 helpers the caller alone must finish all 500 shares.
    for (int helpers : {0, 1, 3, 7}) {
        for (int round = 0; round < 20; ++round) {
            Shares work(500);
            pool.run(helpers, [&] { work.take(); });
            EXPECT_TRUE(work.eachOnce()) << helpers << " helpers, round " << round;
        }
    }
}

TEST(SharePool, CallersAtOnceEachGetTheirWorkDone) {
    SharePool pool;
    constexpr int callers = 4;
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int c = 0; c < callers; ++c)
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                Shares work(200);
                pool.run(3, [&] { work.take(); }); // a busy pool: the caller works alone
                good += work.eachOnce();
            }
        });
    for (std::thread& t : threads) t.join();
    // Each of the 4 callers adds one per round, so 4 × 50 = 200 means no round lost or repeated a
    // share.
    EXPECT_EQ(good.load(), callers * 50);
}

} // namespace
