// Worker threads of the frame windows: completion in the window's thread, the start delay, the
// wait for a done flag that comes after the message, "-nqt", and thread windows with their own
// loop.

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "pmframe/pmthread.h"
#include "pmframe/pmwindow.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"

namespace {

using namespace std::chrono_literals;
using windowsupport::createFor;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

// What the worker and its completion saw.
struct Trace {
    std::atomic<TID> workThread{0};
    std::atomic<TID> completionThread{0};
    std::atomic<bool> deleted{false};
    std::chrono::steady_clock::time_point started;
    std::atomic<long long> workDelayMs{-1};
};

class TracedThread : public Thread {
public:
    TracedThread(Trace& trace, bool earlyNotice = false)
        : Thread("Traced", 0, 3, nullptr, nullptr), trace_(trace), earlyNotice_(earlyNotice) {}
    ~TracedThread() override { trace_.deleted = true; }
    int32_t run() override {
        trace_.workThread = currentThreadId();
        trace_.workDelayMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - trace_.started)
                                 .count();
        if (earlyNotice_) {
            // The notice arrives well before the done flag is set.
            WinPostMsg(owner(), UM_THREAD_DONE, MPFROMP(this), nullptr);
            std::this_thread::sleep_for(100ms);
        }
        return 42;
    }
    int32_t onFinished() override {
        trace_.completionThread = currentThreadId();
        EXPECT_TRUE(doneFlag());
        EXPECT_EQ(result(), 42);
        return 0;
    }

private:
    Trace& trace_;
    bool earlyNotice_;
};

class ThreadTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        setThreadsAllowed(true);
        window_ = std::make_unique<PmWindow>(windowsupport::kTestClass, "Owner");
        window_->setDefaultProc();
        ASSERT_NE(createFor(*window_, HWND_DESKTOP), 0u);
    }
    void TearDown() override {
        window_.reset();
        setThreadsAllowed(true);
        WindowTest::TearDown();
    }
    std::unique_ptr<PmWindow> window_;
};

TEST_F(ThreadTest, CompletionRunsInTheWindowThreadAfterTheWorkAndTheObjectGoes) {
    Trace trace;
    trace.started = std::chrono::steady_clock::now();
    auto* t = new TracedThread(trace);
    window_->startThread(t);
    EXPECT_EQ(t->owner(), window_->window());
    EXPECT_EQ(t->notifyMessage(), UM_THREAD_DONE);
    EXPECT_EQ(window_->threads().count(), 1);
    // The window refuses to close while the thread runs.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(window_->window(), WM_CLOSE, nullptr, nullptr)), 0);
    EXPECT_FALSE(window_->canClose(WM_CLOSE));

    ASSERT_TRUE(pumpUntil([&] { return trace.deleted.load(); }));
    EXPECT_GE(trace.workDelayMs.load(), 300);
    EXPECT_NE(trace.workThread.load(), currentThreadId());
    EXPECT_EQ(trace.completionThread.load(), currentThreadId());
    EXPECT_EQ(window_->threads().count(), 0);
    EXPECT_TRUE(window_->canClose(WM_CLOSE));
}

// Work that runs out of memory (std::bad_alloc out of run) fails: the program lives on, and the
// owner hears of the end as of any other, told that the work failed.
TEST_F(ThreadTest, WorkThatRunsOutOfMemoryFailsAndItsOwnerHearsOfIt) {
    struct FailingThread : Thread {
        std::atomic<bool>& failedSeen;
        explicit FailingThread(std::atomic<bool>& seen)
            : Thread("Failing", 0, 0, nullptr, nullptr), failedSeen(seen) {}
        int32_t run() override { throw std::bad_alloc(); }
        int32_t onFinished() override {
            failedSeen = failed();
            return 0;
        }
    };
    std::atomic<bool> failedSeen{false};
    auto* t = new FailingThread(failedSeen);
    window_->startThread(t);
    ASSERT_TRUE(pumpUntil([&] { return window_->threads().count() == 0; }));
    EXPECT_TRUE(failedSeen);
}

TEST_F(ThreadTest, NoticeBeforeTheDoneFlagIsHeldAndAStaleNoticeIsIgnored) {
    Trace trace;
    trace.started = std::chrono::steady_clock::now();
    window_->startThread(new TracedThread(trace, true));
    ASSERT_TRUE(pumpUntil([&] { return trace.deleted.load(); }));
    EXPECT_EQ(trace.completionThread.load(), currentThreadId());
    // The worker's own notice names the deleted object: it must be ignored.
    pumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(window_->threads().count(), 0);
}

TEST_F(ThreadTest, WithoutThreadsTheWorkAndCompletionRunAtOnceHere) {
    setThreadsAllowed(false);
    Trace trace;
    trace.started = std::chrono::steady_clock::now();
    window_->startThread(new TracedThread(trace));
    EXPECT_TRUE(trace.deleted);
    EXPECT_EQ(trace.workThread.load(), currentThreadId());
    EXPECT_EQ(trace.completionThread.load(), currentThreadId());
    EXPECT_LT(trace.workDelayMs.load(), 300);
    EXPECT_EQ(window_->threads().count(), 0);
    QMSG q{};
    EXPECT_FALSE(WinPeekMsg(hab_, &q, 0, UM_THREAD_DONE, UM_THREAD_DONE, PM_NOREMOVE));
}

TEST_F(ThreadTest, NeverStartedThreadsAreDoneAndListsLeaveStrangersAlone) {
    Trace trace;
    {
        TracedThread idle(trace);
        EXPECT_FALSE(idle.isDone());
        EXPECT_EQ(idle.threadId(), -1);
    } // deleted without a wait and without a message
    EXPECT_TRUE(trace.deleted);
    QMSG q{};
    EXPECT_FALSE(WinPeekMsg(hab_, &q, 0, 0, 0, PM_NOREMOVE));

    Thread plain("Plain", 0, 0, nullptr, nullptr);
    EXPECT_EQ(plain.run(), 0);
    ThreadList list;
    EXPECT_TRUE(list.allDone());
    EXPECT_FALSE(list.remove(&plain));
    EXPECT_EQ(list.findName("Plain"), nullptr);
    // A UM_THREAD_DONE naming a thread the window does not list is not touched.
    WinSendMsg(window_->window(), UM_THREAD_DONE, MPFROMP(&plain), nullptr);
}

int32_t countCalls(void* data) {
    ++*static_cast<std::atomic<int>*>(data);
    return 9;
}

TEST_F(ThreadTest, ThreadFunctionRunsWithItsDataAndItsAnswerIsDropped) {
    std::atomic<int> calls{0};
    auto* t = new Thread("Function", 0, 0, &calls, countCalls);
    window_->startThread(t);
    ASSERT_TRUE(pumpUntil([&] { return window_->threads().count() == 0; }));
    EXPECT_EQ(calls.load(), 1);
}

// Work that runs until it is asked to stop, asking a window of the owner's thread something on
// the way.
class UntilStopped : public Thread {
public:
    UntilStopped(Trace& trace, HWND ask)
        : Thread("Endless", 0, 0, nullptr, nullptr), trace_(trace), ask_(ask) {}
    ~UntilStopped() override { trace_.deleted = true; }
    int32_t run() override {
        trace_.workThread = currentThreadId();
        while (!threadStopRequested()) {
            WinSendMsg(ask_, WM_USER + 2, nullptr, nullptr);
            DosSleep(1);
        }
        return 0;
    }
    int32_t onFinished() override {
        trace_.completionThread = currentThreadId();
        return 0;
    }

private:
    Trace& trace_;
    HWND ask_;
};

TEST_F(ThreadTest, AWindowThatGoesStopsItsWorkersAndWaitsForThem) {
    Trace trace;
    PmWindow asked(windowsupport::kTestClass, "Asked");
    asked.setDefaultProc();
    ASSERT_NE(createFor(asked, HWND_DESKTOP), 0u);
    window_->startThread(new UntilStopped(trace, asked.window()));
    ASSERT_TRUE(pumpUntil([&] { return trace.workThread.load() != 0; }));
    // Gone while the worker runs and sends here: the worker is stopped and waited for, its
    // object deleted; no completion runs.
    window_.reset();
    EXPECT_TRUE(trace.deleted);
    EXPECT_EQ(trace.completionThread.load(), 0u);
    QMSG q{};
    EXPECT_FALSE(WinPeekMsg(hab_, &q, 0, UM_THREAD_DONE, UM_THREAD_DONE, PM_NOREMOVE));
}

// ---- thread windows ----

// The window of a PmThread: asked whether it may close from the owner's thread, it ends its own
// loop by posting WM_QUIT to itself and answers false.
class ThreadWindow : public PmWindowCol {
public:
    static std::atomic<TID> createdIn;
    static std::atomic<bool> destroyed;
    ThreadWindow() { setPreviousProc(WinDefWindowProc); }
    ~ThreadWindow() override { destroyed = true; }
    bool canClose(int reason) override {
        if (reason == static_cast<int>(UM_THREAD_DONE)) {
            WinPostMsg(window_, WM_QUIT, nullptr, nullptr);
            return false;
        }
        return true;
    }
};
std::atomic<TID> ThreadWindow::createdIn{0};
std::atomic<bool> ThreadWindow::destroyed{false};

PmWinBase* makeThreadWindow(void*) {
    auto* w = new ThreadWindow;
    ThreadWindow::createdIn = currentThreadId();
    createFor(*w, HWND_OBJECT);
    return w;
}

TEST_F(ThreadTest, ThreadWindowRunsItsOwnLoopAndQuitsWhenAsked) {
    ThreadWindow::createdIn = 0;
    ThreadWindow::destroyed = false;
    auto* t = new PmThread("Plate", 0, 0, nullptr, makeThreadWindow);
    window_->startThread(t);
    ASSERT_TRUE(pumpUntil([&] { return t->window() != nullptr; }));
    EXPECT_NE(ThreadWindow::createdIn.load(), currentThreadId());
    const HWND threadHwnd = t->window()->window();
    TID owner = 0;
    ULONG pid = 0;
    WinQueryWindowProcess(threadHwnd, &pid, &owner);
    EXPECT_EQ(owner, ThreadWindow::createdIn.load());
    // The current application stays the primary one (none here) in the thread.
    EXPECT_EQ(PmApp::current(), nullptr);

    // Asking the owner to close asks the thread window, which ends its loop; the owner refuses
    // until the thread has finished.
    EXPECT_FALSE(window_->canClose(WM_CLOSE));
    ASSERT_TRUE(pumpUntil([&] { return window_->threads().count() == 0; }));
    EXPECT_TRUE(ThreadWindow::destroyed);
    EXPECT_FALSE(WinIsWindow(hab_, threadHwnd));
    EXPECT_TRUE(window_->canClose(WM_CLOSE));
}

// A thread window whose close question, asked from the owner's thread, needs the thread: it ends
// the thread's loop, waits until the thread is finishing (its window is no longer offered), and
// then sends to the window, which must still be there and answer.
class AskingWindow : public PmWindowCol {
public:
    static std::atomic<PmThread*> thread;
    static std::atomic<long> answer;
    AskingWindow() { setPreviousProc(WinDefWindowProc); }
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        // Served in the thread while it finishes; the thread's own question about its window
        // takes no lock the asker holds.
        if (msg == WM_USER + 1) return MRFROMLONG(thread.load()->window() ? 1 : 7);
        return PmWindowCol::windowProc(msg, mp1, mp2);
    }
    bool canClose(int reason) override {
        if (reason != static_cast<int>(UM_THREAD_DONE)) return true;
        WinPostMsg(window_, WM_QUIT, nullptr, nullptr);
        EXPECT_TRUE(usersupport::waitUntil([] { return thread.load()->window() == nullptr; }));
        answer = LONGFROMMR(WinSendMsg(window_, WM_USER + 1, nullptr, nullptr));
        return false;
    }
};
std::atomic<PmThread*> AskingWindow::thread{nullptr};
std::atomic<long> AskingWindow::answer{0};

PmWinBase* makeAskingWindow(void*) {
    auto* w = new AskingWindow;
    createFor(*w, HWND_OBJECT);
    return w;
}

TEST_F(ThreadTest, TheCloseQuestionMayNeedTheThreadWhileItFinishes) {
    AskingWindow::answer = 0;
    auto* t = new PmThread("Plate", 0, 0, nullptr, makeAskingWindow);
    AskingWindow::thread = t;
    window_->startThread(t);
    ASSERT_TRUE(pumpUntil([&] { return t->window() != nullptr; }));
    EXPECT_FALSE(window_->canClose(WM_CLOSE));
    EXPECT_EQ(AskingWindow::answer.load(), 7) << "the window answered while its thread finished";
    ASSERT_TRUE(pumpUntil([&] { return window_->threads().count() == 0; }));
    EXPECT_TRUE(window_->canClose(WM_CLOSE));
}

// A thread window that, asked from the owner's thread, answers in its own thread: it ends its
// loop through its thread when it agrees to close, and refuses (as a Cancel does) otherwise.
class EndingWindow : public PmWindowCol {
public:
    static std::atomic<bool> agrees;
    EndingWindow() { setPreviousProc(WinDefWindowProc); }
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg != WM_USER + 2) return PmWindowCol::windowProc(msg, mp1, mp2);
        if (agrees) PmThread::current()->endLoop();
        return nullptr;
    }
    bool canClose(int reason) override {
        if (reason == static_cast<int>(UM_THREAD_DONE)) WinSendMsg(window_, WM_USER + 2, 0, 0);
        return false;
    }
};
std::atomic<bool> EndingWindow::agrees{false};

PmWinBase* makeEndingWindow(void*) {
    auto* w = new EndingWindow;
    createFor(*w, HWND_OBJECT);
    return w;
}

// The owner can tell a thread window that refused from one that is ending, and may wait for the
// end of the latter.
TEST_F(ThreadTest, AThreadWindowThatAgreesToEndIsEndingAndMayBeWaitedFor) {
    EndingWindow::agrees = false;
    auto* t = new PmThread("Plate", 0, 0, nullptr, makeEndingWindow);
    window_->startThread(t);
    ASSERT_TRUE(pumpUntil([&] { return t->window() != nullptr; }));
    EXPECT_EQ(PmThread::current(), nullptr) << "no thread window loop runs here";
    EXPECT_FALSE(t->isDone());
    EXPECT_FALSE(t->ending());
    EXPECT_NE(t->window(), nullptr) << "a refusal keeps the loop running";

    EndingWindow::agrees = true;
    EXPECT_FALSE(t->isDone());
    EXPECT_TRUE(t->ending());
    t->joinServingSends();
    EXPECT_TRUE(t->doneFlag());
    EXPECT_EQ(t->window(), nullptr);
    EXPECT_TRUE(window_->canClose(WM_CLOSE)) << "a thread that ended is done";
    ASSERT_TRUE(pumpUntil([&] { return window_->threads().count() == 0; }));
}

TEST_F(ThreadTest, AWindowThatGoesEndsTheLoopOfItsThreadWindows) {
    ThreadWindow::destroyed = false;
    auto* t = new PmThread("Plate", 0, 0, nullptr, makeThreadWindow);
    window_->startThread(t);
    ASSERT_TRUE(pumpUntil([&] { return t->window() != nullptr; }));
    const HWND threadHwnd = t->window()->window();
    window_.reset();
    EXPECT_TRUE(ThreadWindow::destroyed);
    EXPECT_FALSE(WinIsWindow(hab_, threadHwnd));

    // Gone before the thread made its window (in the start delay): the loop ends once it is made.
    ThreadWindow::destroyed = false;
    auto early = std::make_unique<PmWindow>(windowsupport::kTestClass, "Early");
    early->setDefaultProc();
    ASSERT_NE(createFor(*early, HWND_DESKTOP), 0u);
    early->startThread(new PmThread("Plate", 0, 0, nullptr, makeThreadWindow));
    early.reset();
    EXPECT_TRUE(ThreadWindow::destroyed);
}

} // namespace

namespace {

// A thread window that ends its loop as soon as it exists.
class QuittingWindow : public PmWindowCol {
public:
    static std::atomic<TID> createdIn;
    QuittingWindow() { setPreviousProc(WinDefWindowProc); }
    MRESULT onCreate() override {
        createdIn = currentThreadId();
        WinPostMsg(window_, WM_QUIT, nullptr, nullptr);
        return nullptr;
    }
};
std::atomic<TID> QuittingWindow::createdIn{0};

PmWinBase* makeQuittingWindow(void*) {
    auto* w = new QuittingWindow;
    createFor(*w, HWND_OBJECT);
    return w;
}

TEST_F(ThreadTest, WithoutThreadsAThreadWindowRunsInlineAndLeavesTheCallersQueue) {
    setThreadsAllowed(false);
    QuittingWindow::createdIn = 0;
    window_->startThread(new PmThread("Plate", 0, 0, nullptr, makeQuittingWindow));
    EXPECT_EQ(QuittingWindow::createdIn.load(), currentThreadId());
    EXPECT_EQ(window_->threads().count(), 0);
    EXPECT_EQ(PmThread::current(), nullptr) << "the ended loop's object is not left current here";
    // The caller's queue still works.
    EXPECT_TRUE(WinPostMsg(0, WM_USER + 3, nullptr, nullptr));
    QMSG q{};
    EXPECT_TRUE(WinPeekMsg(hab_, &q, 0, WM_USER + 3, WM_USER + 3, PM_REMOVE));
}

} // namespace
