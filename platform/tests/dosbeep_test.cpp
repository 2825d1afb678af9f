/*
 * Checks that DosBeep accepts frequencies from 37 to 32767 and adds each accepted tone to one
 * process-wide log shared by all threads. It also checks that a tone goes to the installed handler
 * only while one is set, and that DosSleep blocks for at least the given milliseconds. Because the
 * log outlives a single test, each beep test clears it before and after.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/pmdos.h"

namespace {

TEST(DosBeep, LogsEveryToneAndCallsTheHandler) {
    clearBeepLog();
    std::vector<BeepRecord> heard;
    setBeepHandler([&](ULONG f, ULONG ms) { heard.push_back({f, ms}); });
    EXPECT_EQ(DosBeep(1800, 25), NO_ERROR);
    EXPECT_EQ(DosBeep(800, 50), NO_ERROR);
    // An empty handler removes the callback, but the next tone is still logged, so the log ends
    // with three records while heard keeps two.
    setBeepHandler({});
    EXPECT_EQ(DosBeep(2400, 50), NO_ERROR); // headless: logged only

    const std::vector<BeepRecord> expected{{1800, 25}, {800, 50}, {2400, 50}};
    EXPECT_EQ(beepLog(), expected);
    EXPECT_EQ(heard, (std::vector<BeepRecord>{{1800, 25}, {800, 50}}));
    clearBeepLog();
    EXPECT_TRUE(beepLog().empty());
}

TEST(DosBeep, RefusesFrequenciesOutOfRange) {
    clearBeepLog();
    // 36 and 32768 lie just outside the accepted range and are not logged. 37 and 32767 are its
    // ends and pass even with a zero duration, so the log holds exactly 2 records.
    EXPECT_EQ(DosBeep(36, 10), ERROR_INVALID_FREQUENCY);
    EXPECT_EQ(DosBeep(32768, 10), ERROR_INVALID_FREQUENCY);
    EXPECT_EQ(DosBeep(37, 0), NO_ERROR);
    EXPECT_EQ(DosBeep(32767, 0), NO_ERROR);
    EXPECT_EQ(beepLog().size(), 2u);
    clearBeepLog();
}

TEST(DosBeep, LogIsSharedByThreads) {
    clearBeepLog();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) DosBeep(1200, 15);
        });
    for (auto& t : threads) t.join();
    // 4 threads times 50 beeps gives 200: no record may be lost when threads append at the same
    // moment.
    EXPECT_EQ(beepLog().size(), 200u);
    clearBeepLog();
}

TEST(DosSleep, WaitsAtLeastTheTime) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DosSleep(20), NO_ERROR);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_EQ(DosSleep(0), NO_ERROR);
}

} // namespace
