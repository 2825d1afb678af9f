#include "experiment/fit/fithandshake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "experiment/fit/fitcycler.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(20);

// A fit whose cycles can be held at their start until the test lets them go, and which notes
// whether a cycle began while the dialog was reading.
class GatedCycler : public FitCycler {
public:
    explicit GatedCycler(int cyclesToDone) : cyclesToDone_(cyclesToDone) {}

    void cycle() override {
        std::unique_lock<std::mutex> lock(m_);
        if (dialogReading_) overlapped_ = true;
        ++started_;
        busy_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
        busy_ = false;
        ++completed_;
        changed_.notify_all();
    }
    bool isDone() const override {
        std::lock_guard<std::mutex> lock(m_);
        return completed_ >= cyclesToDone_;
    }

    // Cycles wait at their start until release.
    void hold() { set(held_, true); }
    void release() { set(held_, false); }
    // Waits until n cycles have started.
    bool awaitStarted(int n) {
        std::unique_lock<std::mutex> lock(m_);
        return changed_.wait_until(lock, Clock::now() + patience, [&] { return started_ >= n; });
    }
    // The dialog reads the fit state: no cycle may run meanwhile.
    void beginReading() {
        std::lock_guard<std::mutex> lock(m_);
        if (busy_) overlapped_ = true;
        dialogReading_ = true;
    }
    void endReading() { set(dialogReading_, false); }

    int completed() const {
        std::lock_guard<std::mutex> lock(m_);
        return completed_;
    }
    bool overlapped() const {
        std::lock_guard<std::mutex> lock(m_);
        return overlapped_;
    }

private:
    void set(bool& flag, bool value) {
        std::lock_guard<std::mutex> lock(m_);
        flag = value;
        changed_.notify_all();
    }

    mutable std::mutex m_;
    std::condition_variable changed_;
    int cyclesToDone_;
    int started_ = 0;
    int completed_ = 0;
    bool busy_ = false;
    bool held_ = false;
    bool dialogReading_ = false;
    bool overlapped_ = false;
};

// The dialog's side: the codes the thread posts, taken one at a time as the message loop would.
class HandshakeTest : public testing::Test {
protected:
    HandshakeTest()
        : shake([this] { return &fit; },
                [this](int code) {
                    std::lock_guard<std::mutex> lock(m);
                    codes.push_back(code);
                    posted.notify_all();
                }) {}
    ~HandshakeTest() override {
        if (thread.joinable()) {
            shake.setState(FitHandshake::Terminate);
            fit.release();
            thread.join();
        }
    }

    void start() {
        thread = std::thread([this] {
            shake.serve();
            ended = true;
        });
    }
    // The next posted code; 0 when none came in time.
    int next() {
        std::unique_lock<std::mutex> lock(m);
        if (!posted.wait_until(lock, Clock::now() + patience, [&] { return !codes.empty(); }))
            return 0;
        const int code = codes.front();
        codes.pop_front();
        return code;
    }
    // Handles a code as the dialog does: reads the fit state and the log, then releases the
    // thread for the next cycle when the state asks for it.
    int handle() {
        const int code = next();
        fit.beginReading();
        std::this_thread::yield();
        fit.endReading();
        if (code == FitHandshake::CycleDone) shake.releaseAfterCycle();
        return code;
    }
    void stopAndJoin() {
        shake.setState(FitHandshake::Terminate);
        thread.join();
    }

    GatedCycler fit{5};
    FitHandshake shake;
    std::mutex m;
    std::condition_variable posted;
    std::deque<int> codes;
    std::thread thread;
    std::atomic<bool> ended{false};
};

TEST_F(HandshakeTest, RunPostsEachCycleAndTheItemsEnd) {
    start();
    shake.setState(FitHandshake::Run);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) seen.push_back(handle());
    EXPECT_EQ(seen, (std::vector<int>{4035, 4035, 4035, 4035, 4036}));
    EXPECT_EQ(fit.completed(), 5);
    // A later release finds the item done: no further cycle.
    shake.setState(FitHandshake::Run);
    EXPECT_EQ(handle(), FitHandshake::ItemDone);
    stopAndJoin();
    EXPECT_EQ(fit.completed(), 5);
    EXPECT_FALSE(fit.overlapped());
}

TEST_F(HandshakeTest, SingleStepMakesOneCycle) {
    start();
    shake.setState(FitHandshake::SingleStep);
    EXPECT_EQ(handle(), FitHandshake::StepDone);
    shake.setState(FitHandshake::Ready);
    stopAndJoin();
    EXPECT_EQ(fit.completed(), 1);
}

// Stop then Go while a cycle runs: the Go's release is spent by that cycle's code, so the next
// cycle starts only when the dialog has read and releases again.
TEST_F(HandshakeTest, StopThenGoInsideACycleLeavesNoExtraRelease) {
    start();
    fit.hold();
    shake.setState(FitHandshake::Run);
    ASSERT_TRUE(fit.awaitStarted(1));
    shake.setState(FitHandshake::Ready);
    shake.setState(FitHandshake::Run);
    fit.release();
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) seen.push_back(handle());
    EXPECT_EQ(seen, (std::vector<int>{4035, 4035, 4035, 4035, 4036}));
    stopAndJoin();
    EXPECT_FALSE(fit.overlapped());
}

// Stop while a cycle runs, then Done: the thread ends without another cycle, so what the dialog
// showed is what is kept.
TEST_F(HandshakeTest, StopThenDoneEndsWithoutAnotherCycle) {
    start();
    fit.hold();
    shake.setState(FitHandshake::Run);
    ASSERT_TRUE(fit.awaitStarted(1));
    shake.setState(FitHandshake::Ready);
    fit.release();
    EXPECT_EQ(handle(), FitHandshake::CycleDone);
    stopAndJoin();
    EXPECT_EQ(fit.completed(), 1);
}

// Terminate while a cycle runs: the release comes before the thread resets the event, and must
// not be lost.
TEST_F(HandshakeTest, TerminateDuringACycleEndsTheThread) {
    start();
    fit.hold();
    shake.setState(FitHandshake::Run);
    ASSERT_TRUE(fit.awaitStarted(1));
    shake.setState(FitHandshake::Terminate);
    fit.release();
    thread.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(fit.completed(), 1);
}

// 1 Cycle pressed while a stopped run's cycle is ending: that cycle's code releases the single
// step, which is reported as one.
TEST_F(HandshakeTest, SingleStepAfterAStoppedRunIsReportedAsAStep) {
    start();
    fit.hold();
    shake.setState(FitHandshake::Run);
    ASSERT_TRUE(fit.awaitStarted(1));
    shake.setState(FitHandshake::Ready);
    shake.setState(FitHandshake::SingleStep);
    fit.release();
    EXPECT_EQ(handle(), FitHandshake::CycleDone);
    EXPECT_EQ(handle(), FitHandshake::StepDone);
    shake.setState(FitHandshake::Ready);
    stopAndJoin();
    EXPECT_EQ(fit.completed(), 2);
}

TEST(FitHandshakeWithoutItem, ReleaseReportsTheItemDoneWithoutCycling) {
    std::vector<int> codes;
    std::mutex m;
    std::condition_variable cv;
    FitHandshake shake([] { return nullptr; },
                       [&](int code) {
                           std::lock_guard<std::mutex> lock(m);
                           codes.push_back(code);
                           cv.notify_all();
                       });
    std::thread t([&] { shake.serve(); });
    shake.setState(FitHandshake::Run);
    bool came = false;
    {
        std::unique_lock<std::mutex> lock(m);
        came = cv.wait_for(lock, patience, [&] { return !codes.empty(); });
    }
    shake.setState(FitHandshake::Terminate);
    t.join();
    ASSERT_TRUE(came);
    EXPECT_EQ(codes, std::vector<int>{FitHandshake::ItemDone});
}

} // namespace
