// Queues and threads: cross-thread sends both ways, sends into a mutex wait, posts from threads
// without a queue, retrieval order, timers, and the semaphores.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/pmsem.h"
#include "platform/tests/wm_recorder.h"
#include "platform/winmgr.h"

namespace {

using namespace std::chrono_literals;

// Runs a message loop on its own thread with one window of the given procedure.
class LoopThread {
public:
    explicit LoopThread(PFNWP proc) {
        std::mutex m;
        std::condition_variable cv;
        thread_ = std::thread([&, proc] {
            HAB hab = WinInitialize(0);
            HMQ hmq = WinCreateMsgQueue(hab, 0);
            HWND w = makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1);
            WinSubclassWindow(w, proc);
            {
                std::lock_guard<std::mutex> g(m);
                hmq_ = hmq;
                hwnd_ = w;
                cv.notify_all(); // inside the lock: the waiter owns cv
            }
            QMSG q{};
            while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
            WinDestroyMsgQueue(hmq);
        });
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return hwnd_ != 0; });
    }
    ~LoopThread() { stop(); }
    void stop() {
        if (!thread_.joinable()) return;
        WinPostQueueMsg(hmq_, WM_QUIT, nullptr, nullptr);
        thread_.join();
    }
    HWND hwnd() const { return hwnd_; }

private:
    std::thread thread_;
    HMQ hmq_ = 0;
    HWND hwnd_ = 0;
};

std::atomic<HWND> partner{0};

// WM_USER with a depth: answers depth + the partner's answer for depth - 1.
MRESULT pingPong(HWND, ULONG msg, MPARAM mp1, MPARAM) {
    if (msg != WM_USER) return nullptr;
    LONG depth = LONGFROMMP(mp1);
    if (depth <= 0) return MRFROMLONG(0);
    return MRFROMLONG(depth +
                      LONGFROMMR(WinSendMsg(partner, WM_USER, MPFROMLONG(depth - 1), nullptr)));
}

using WmThreadTest = WmTest;

TEST_F(WmThreadTest, TwoThreadsSendingToEachOtherNeverDeadlock) {
    HWND mine = makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1);
    WinSubclassWindow(mine, pingPong);
    LoopThread other(pingPong);
    // Nested: each answer needs a send back to the waiting thread.
    partner = mine;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(other.hwnd(), WM_USER, MPFROMLONG(6), nullptr)), 21);

    // Both directions at once: a worker hammers this thread's window while this thread sends.
    std::atomic<long> workerSum{0};
    std::thread worker([&] {
        for (int i = 0; i < 300; ++i)
            workerSum += LONGFROMMR(WinSendMsg(mine, WM_USER, MPFROMLONG(1), nullptr));
    });
    long mainSum = 0;
    for (int i = 0; i < 300; ++i)
        mainSum += LONGFROMMR(WinSendMsg(other.hwnd(), WM_USER, MPFROMLONG(2), nullptr));
    // The worker has no queue of its own: its sends are served while this thread pumps.
    while (workerSum < 300) {
        QMSG q{};
        if (WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &q);
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(mainSum, 300 * 3);
    EXPECT_EQ(workerSum, 300);
}

TEST_F(WmThreadTest, SendReachesAThreadWaitingInWinRequestMutexSem) {
    HWND mine = makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1);
    HMTX mtx = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &mtx, 0, FALSE), NO_ERROR);
    std::atomic<bool> held{false};
    std::atomic<bool> answered{false};
    std::thread holder([&] {
        DosRequestMutexSem(mtx, SEM_INDEFINITE_WAIT);
        held = true;
        // The main thread waits for the mutex by now.
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (kvwin::semaphoreWaiters(mtx) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        EXPECT_GT(kvwin::semaphoreWaiters(mtx), 0) << "the main thread never waited";
        WinSetWindowText(mine, "Drawing dataplot....");
        answered = true;
        DosReleaseMutexSem(mtx);
    });
    while (!held) std::this_thread::yield();
    clearReceived();
    ASSERT_EQ(WinRequestMutexSem(mtx, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_TRUE(answered) << "the holder's send was served while waiting";
    EXPECT_EQ(messagesOf(mine), std::vector<ULONG>{WM_SETWINDOWPARAMS});
    char text[40];
    WinQueryWindowText(mine, sizeof text, text);
    EXPECT_STREQ(text, "Drawing dataplot....");
    EXPECT_EQ(DosReleaseMutexSem(mtx), NO_ERROR);
    holder.join();
    EXPECT_EQ(DosCloseMutexSem(mtx), NO_ERROR);
}

TEST_F(WmThreadTest, PostsFromThreadsWithoutAQueueArriveInOrder) {
    HWND mine = makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1);
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE(WinPostMsg(mine, WM_USER + 5, MPFROMLONG(i), nullptr));
        // A thread without a queue may send too; it only blocks.
        EXPECT_EQ(LONGFROMMR(WinSendMsg(mine, WM_USER + 6, nullptr, nullptr)), 0);
        // The send is served inside WinGetMsg, which returns only for a posted message: this one
        // ends the loop below.
        EXPECT_TRUE(WinPostMsg(mine, WM_USER + 7, nullptr, nullptr));
    });
    std::vector<LONG> seen;
    for (;;) {
        QMSG q{};
        if (!getMsgWithin(q, "the worker's posts, the last of which ends the loop")) break;
        WinDispatchMsg(0, &q);
        if (q.msg == WM_USER + 7) break;
        if (q.msg == WM_USER + 5) seen.push_back(LONGFROMMP(q.mp1));
    }
    worker.join();
    EXPECT_EQ(messagesOf(mine).back(), WM_USER + 7u);
    std::vector<ULONG> sent;
    for (ULONG m : messagesOf(mine))
        if (m == WM_USER + 6) sent.push_back(m);
    EXPECT_EQ(sent.size(), 1u) << "the send was served once";
    ASSERT_EQ(seen.size(), 100u);
    for (LONG i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

TEST_F(WmThreadTest, RetrievalOrderIsSentPostedPaintTimer) {
    HWND w = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 20, 20);
    pumpMessages();
    WinStartTimer(0, w, 7, 1);
    std::this_thread::sleep_for(5ms);
    WinInvalidateRect(w, nullptr, FALSE);
    WinPostMsg(w, WM_USER + 1, nullptr, nullptr);
    std::thread sender([&] { WinSendMsg(w, WM_USER + 2, nullptr, nullptr); });
    while (!(WinQueryQueueStatus(HWND_DESKTOP) & QS_SENDMSG)) std::this_thread::yield();
    clearReceived();
    std::vector<ULONG> order;
    for (int i = 0; i < 3; ++i) {
        QMSG q{};
        WinGetMsg(0, &q, 0, 0, 0);
        order.push_back(q.msg);
        if (q.msg == WM_PAINT) WinDispatchMsg(0, &q);
        if (i == 0) {
            EXPECT_EQ(messagesOf(w), std::vector<ULONG>{WM_USER + 2}) << "served inside";
        }
    }
    sender.join();
    EXPECT_EQ(order, (std::vector<ULONG>{WM_USER + 1, WM_PAINT, WM_TIMER}));
    WinStopTimer(0, w, 7);
}

TEST_F(WmThreadTest, TimersFireOnlyWhenIdleAndStop) {
    HWND w = makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(WinStartTimer(0, w, 3, 10), 3u);
    QMSG q{};
    ASSERT_TRUE(getMsgWithin(q, "the WM_TIMER of a 10 ms timer"));
    EXPECT_EQ(q.msg, WM_TIMER);
    EXPECT_EQ(q.hwnd, w);
    EXPECT_EQ(SHORT1FROMMP(q.mp1), 3);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 9ms);
    ASSERT_TRUE(WinStopTimer(0, w, 3));
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_FALSE(WinStopTimer(0, w, 3));
    // Destroying the window stops its timers.
    WinStartTimer(0, w, 4, 1);
    WinDestroyWindow(w);
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE));
}

std::atomic<std::thread::id> destroyedOn{};
MRESULT notesDestroyThread(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_DESTROY) destroyedOn = std::this_thread::get_id();
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(WmThreadTest, WindowsAreDestroyedOnTheirOwnThread) {
    LoopThread other(notesDestroyThread);
    HWND w = other.hwnd();
    ASSERT_TRUE(WinDestroyWindow(w));
    EXPECT_FALSE(WinIsWindow(0, w));
    EXPECT_NE(destroyedOn.load(), std::this_thread::get_id());
    EXPECT_NE(destroyedOn.load(), std::thread::id{});
}

TEST_F(WmThreadTest, ASendToAThreadThatEndsIsAnswered) {
    std::atomic<HWND> w{0};
    std::atomic<bool> pendingSeen{false};
    std::thread owner([&] {
        WinInitialize(0);
        w = makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1);
        // Ends without ever reading its queue, once the send waits in it.
        while (!(WinQueryQueueStatus(HWND_DESKTOP) & QS_SENDMSG)) std::this_thread::yield();
        pendingSeen = true;
    });
    while (!w) std::this_thread::yield();
    clearReceived();
    std::thread sender([&] { EXPECT_EQ(WinSendMsg(w, WM_USER, nullptr, nullptr), nullptr); });
    owner.join();
    sender.join();
    EXPECT_TRUE(pendingSeen);
    for (ULONG m : messagesOf(w)) EXPECT_NE(m, WM_USER) << "the send was never served";
    EXPECT_FALSE(WinPostMsg(w, WM_USER, nullptr, nullptr)) << "its queue is gone";
}

TEST_F(WmThreadTest, MutexIsRecursivePerThreadAndOwned) {
    HMTX m = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &m, 0, FALSE), NO_ERROR);
    EXPECT_EQ(DosRequestMutexSem(m, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(DosRequestMutexSem(m, SEM_INDEFINITE_WAIT), NO_ERROR);
    ULONG count = 0;
    DosQueryMutexSem(m, nullptr, nullptr, &count);
    EXPECT_EQ(count, 2u);
    std::thread other([&] {
        EXPECT_EQ(DosRequestMutexSem(m, 10), ERROR_TIMEOUT);
        EXPECT_EQ(DosReleaseMutexSem(m), ERROR_NOT_OWNER);
        EXPECT_EQ(DosCloseMutexSem(m), ERROR_SEM_BUSY);
    });
    other.join();
    EXPECT_EQ(DosReleaseMutexSem(m), NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(m), NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(m), ERROR_NOT_OWNER);
    std::thread taker([&] {
        EXPECT_EQ(DosRequestMutexSem(m, SEM_IMMEDIATE_RETURN), NO_ERROR);
        DosReleaseMutexSem(m);
    });
    taker.join();
    // A request that keeps messages flowing nests with the others, as a synchronous draw does.
    EXPECT_EQ(WinRequestMutexSem(m, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(WinRequestMutexSem(m, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(DosRequestMutexSem(m, SEM_INDEFINITE_WAIT), NO_ERROR);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(DosReleaseMutexSem(m), NO_ERROR);
    std::atomic<bool> taken{false}, done{false};
    std::thread holder([&] {
        DosRequestMutexSem(m, SEM_INDEFINITE_WAIT);
        taken = true;
        while (!done) std::this_thread::sleep_for(1ms);
        DosReleaseMutexSem(m);
    });
    while (!taken) std::this_thread::yield();
    EXPECT_EQ(WinRequestMutexSem(m, 5), ERROR_TIMEOUT);
    done = true;
    holder.join();
    EXPECT_EQ(DosCloseMutexSem(m), NO_ERROR);
    EXPECT_EQ(DosRequestMutexSem(m, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WinRequestMutexSem(m, 0), ERROR_INVALID_HANDLE);
}

TEST_F(WmThreadTest, EventSemaphoreIsManualReset) {
    HEV ev = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &ev, 0, FALSE), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(ev, 5), ERROR_TIMEOUT);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (DosWaitEventSem(ev, SEM_INDEFINITE_WAIT) == NO_ERROR) ++woken;
        });
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (kvwin::semaphoreWaiters(ev) < 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(kvwin::semaphoreWaiters(ev), 3) << "the waiters never all waited";
    EXPECT_EQ(DosPostEventSem(ev), NO_ERROR);
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken, 3);
    EXPECT_EQ(DosWaitEventSem(ev, SEM_IMMEDIATE_RETURN), NO_ERROR) << "stays posted";
    EXPECT_EQ(DosPostEventSem(ev), ERROR_ALREADY_POSTED);
    ULONG posts = 0;
    EXPECT_EQ(DosResetEventSem(ev, &posts), NO_ERROR);
    EXPECT_EQ(posts, 2u);
    EXPECT_EQ(DosResetEventSem(ev, &posts), ERROR_ALREADY_RESET);
    EXPECT_EQ(DosWaitEventSem(ev, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
    EXPECT_EQ(DosCloseEventSem(ev), NO_ERROR);
}

std::atomic<int> slowHandled{0};

// WM_USER takes a while, as a dialog placing itself does.
MRESULT slowly(HWND, ULONG msg, MPARAM, MPARAM) {
    if (msg != WM_USER) return nullptr;
    std::this_thread::sleep_for(30ms);
    ++slowHandled;
    return nullptr;
}

// A user waiting for a window's thread sees what was posted before as handled.
TEST_F(WmThreadTest, WaitingForAWindowsThreadWaitsForWhatWasPostedBefore) {
    LoopThread loop(slowly);
    slowHandled = 0;
    for (int i = 0; i < 3; ++i) WinPostMsg(loop.hwnd(), WM_USER, nullptr, nullptr);
    EXPECT_TRUE(headless().waitForWindowThread(loop.hwnd()));
    EXPECT_EQ(slowHandled, 3);
    loop.stop();
    EXPECT_FALSE(headless().waitForWindowThread(loop.hwnd(), 200)) << "its thread has gone";
}

TEST_F(WmThreadTest, OneQueuePerThread) {
    EXPECT_EQ(WinCreateMsgQueue(WinInitialize(0), 0), 0u);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_MSG_QUEUE_ALREADY_EXISTS);
}

} // namespace

namespace {

TEST_F(WmThreadTest, WindowsOfAnEndedThreadGo) {
    std::atomic<HWND> top{0}, child{0};
    std::thread t([&] {
        WinInitialize(0);
        top = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 20, 20);
        child = makeWindow(top, WS_VISIBLE, 0, 0, 5, 5);
    });
    t.join();
    EXPECT_FALSE(WinIsWindow(0, top));
    EXPECT_FALSE(WinIsWindow(0, child));
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), 0u);
}

} // namespace

namespace {

TEST_F(WmThreadTest, PeekAndFiltersTakeOnlyWhatTheyAskFor) {
    HWND a = makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1);
    HWND b = makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1);
    WinPostMsg(a, WM_USER + 1, nullptr, nullptr);
    WinPostMsg(b, WM_USER + 2, nullptr, nullptr);
    WinPostMsg(0, WM_USER + 3, nullptr, nullptr); // the calling thread's queue
    QMSG q{};
    ASSERT_TRUE(WinPeekMsg(0, &q, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(q.msg, WM_USER + 1);
    ASSERT_TRUE(WinPeekMsg(0, &q, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, WM_USER + 2) << "a window filter skips others";
    ASSERT_TRUE(WinPeekMsg(0, &q, 0, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(q.hwnd, 0u);
    ASSERT_TRUE(WinGetMsg(0, &q, 0, 0, 0));
    EXPECT_EQ(q.msg, WM_USER + 1) << "PM_NOREMOVE left it";
    EXPECT_FALSE(WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE));
}

} // namespace

namespace {

TEST_F(WmThreadTest, AdvancingTheClockFiresTimersAtOnce) {
    const kvwin::HeldClock held;
    HWND w = makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1);
    WinStartTimer(0, w, 1, 1000);
    QMSG q{};
    EXPECT_FALSE(WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE));
    ULONG before = WinGetCurrentTime(0);
    headless().advanceClock(1000);
    EXPECT_GE(WinGetCurrentTime(0) - before, 1000u);
    ASSERT_TRUE(WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, WM_TIMER);
    EXPECT_FALSE(WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE)) << "one message per period";
    headless().advanceClock(1000);
    EXPECT_TRUE(WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE));
    WinStopTimer(0, w, 1);
}

// A held clock is moved by the test alone: real time passing fires no timer and moves no message
// time; let go, the clock goes on from where it stood.
TEST_F(WmThreadTest, AHeldClockMovesOnlyWhenAdvanced) {
    HWND w = makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1);
    QMSG q{};
    ULONG stood = 0;
    {
        const kvwin::HeldClock held;
        WinStartTimer(0, w, 1, 20);
        stood = WinGetCurrentTime(0);
        std::this_thread::sleep_for(60ms);
        EXPECT_EQ(WinGetCurrentTime(0), stood);
        EXPECT_FALSE(WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE));
        headless().advanceClock(20);
        EXPECT_EQ(WinGetCurrentTime(0), stood + 20);
        EXPECT_TRUE(getMsgWithin(q, "the WM_TIMER of the period the clock was moved by"));
        EXPECT_EQ(q.msg, WM_TIMER);
        // A thread waiting for the timer wakes when the clock is moved. The helper moves it only
        // once this thread waits: a message it sends is served inside that wait alone. Moved any
        // sooner, the periods passed would make one message with the one taken above, and the
        // wait below would be for a clock nobody moves again.
        std::thread mover([w] {
            WinSendMsg(w, WM_USER, nullptr, nullptr);
            kvwin::advanceLayerClock(40);
        });
        EXPECT_TRUE(getMsgWithin(q, "the WM_TIMER of the clock moved while this thread waited"));
        EXPECT_EQ(q.msg, WM_TIMER);
        mover.join();
        EXPECT_TRUE(heard(w, WM_USER)) << "the helper's message was served inside the wait";
        stood = WinGetCurrentTime(0);
    }
    EXPECT_GE(WinGetCurrentTime(0), stood);
    WinStopTimer(0, w, 1);
}

// A clock held before anything read it, and first read 1.5 ms into the hold, reads a time (not 0,
// which stands for "now" in synthetic input, nor one wrapped below it) and moves by just what was
// advanced, step after step: none lost to where within a millisecond the hold began. It runs in a
// process of its own, the only place where nothing has read the clock yet, whichever tests ran
// before it.
TEST(LayerClockTest, AClockHeldBeforeItsFirstReadingMovesByWhatWasAdvanced) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const kvwin::HeldClock held;
            std::this_thread::sleep_for(1500us);
            ULONG stood = WinGetCurrentTime(0);
            int faults = 0;
            if (const LONG first = static_cast<LONG>(stood); first <= 0) {
                std::fprintf(stderr, "first reading %ld\n", static_cast<long>(first));
                ++faults;
            }
            for (ULONG ms : {1u, 20u, 1000u}) {
                kvwin::advanceLayerClock(ms);
                const ULONG now = WinGetCurrentTime(0);
                if (now - stood != ms) {
                    std::fprintf(stderr, "advanced %lu ms, moved %lu\n",
                                 static_cast<unsigned long>(ms),
                                 static_cast<unsigned long>(now - stood));
                    ++faults;
                }
                stood = now;
            }
            std::fflush(stderr);
            std::_Exit(faults);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

TEST_F(WmThreadTest, TheLastErrorBelongsToTheThread) {
    EXPECT_FALSE(WinShowWindow(0xDEAD, TRUE));
    ERRORID seenThere = 1;
    std::thread other([&] {
        seenThere = WinGetLastError(0);
        WinQueryWindowPtr(0xBEEF, 0); // fails there
    });
    other.join();
    EXPECT_EQ(seenThere, 0u) << "another thread's error is not seen";
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HWND);
    EXPECT_EQ(WinGetLastError(0), 0u);
}

// A call posted to a thread that ends without running it is freed with the thread's queue, and
// what it holds with it: whether the thread destroys its queue or just ends.
TEST_F(WmThreadTest, CallsPostedToAThreadThatEndsAreFreed) {
    for (bool destroyQueue : {true, false}) {
        SCOPED_TRACE(destroyQueue ? "queue destroyed" : "thread ended");
        auto held = std::make_shared<int>(1);
        std::atomic<HWND> window{0};
        std::atomic<bool> posted{false};
        std::thread thread([&] {
            HAB hab = WinInitialize(0);
            HMQ hmq = WinCreateMsgQueue(hab, 0);
            window = makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1);
            while (!posted) std::this_thread::sleep_for(1ms);
            if (destroyQueue) WinDestroyMsgQueue(hmq);
        });
        while (!window) std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(kvwin::postCall(window, [held] {}));
        posted = true;
        thread.join();
        EXPECT_EQ(held.use_count(), 1) << "the call's captures were never freed";
    }
}

} // namespace
