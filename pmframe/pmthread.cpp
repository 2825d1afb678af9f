#include "pmframe/pmthread.h"

#include <chrono>
#include <memory>

#include "pmframe/pmmessages.h"
#include "pmframe/pmwinbase.h"

namespace {

thread_local PmThread* runningThread = nullptr;

} // namespace

PmWinBase* PmThreadApp::createMainWindow() {
    return thread_.makeWindowInThread();
}

PmThread::PmThread(const char* name, HWND owner, int code, void* userData, WindowMaker makeWindow)
    : Thread(name, owner, code, userData, nullptr), makeWindow_(makeWindow) {}

PmThread::~PmThread() {
    join();
    std::lock_guard<std::mutex> lock(appMutex_);
    delete app_;
    app_ = nullptr;
}

int32_t PmThread::run() {
    // Run in the caller's thread (no threads allowed), the loop must not leave its object behind
    // as the caller's current one once it has ended: the object is deleted soon after.
    PmThread* const outer = runningThread;
    runningThread = this;
    auto* app = new PmThreadApp(*this);
    {
        std::lock_guard<std::mutex> lock(appMutex_);
        app_ = app;
    }
    const int32_t result = app->run();
    runningThread = outer;
    return result;
}

void PmThread::finish() {
    PmThreadApp* app = nullptr;
    {
        // Taken out under the lock: no question starts afterwards. One under way still needs the
        // window, and perhaps answers to what it sends here (a message box owned by the window).
        std::unique_lock<std::mutex> lock(appMutex_);
        app = app_;
        app_ = nullptr;
        while (asking_ > 0) {
            lock.unlock();
            QMSG q{};
            WinPeekMsg(app ? app->anchorBlock() : 0, &q, 0, 0, 0, PM_NOREMOVE); // serves sends
            lock.lock();
            askingEnded_.wait_for(lock, std::chrono::milliseconds(1));
        }
    }
    delete app;
    Thread::finish();
}

bool PmThread::isDone() {
    PmWinBase* main = nullptr;
    {
        std::lock_guard<std::mutex> lock(appMutex_);
        if (app_) main = app_->mainWindowObject();
        if (main) ++asking_;
    }
    if (!main) return doneFlag();
    const bool answer = main->canClose(static_cast<int>(UM_THREAD_DONE));
    std::lock_guard<std::mutex> lock(appMutex_);
    --asking_;
    askingEnded_.notify_all();
    return answer;
}

PmWinBase* PmThread::makeWindowInThread() {
    PmWinBase* made = createWindow();
    std::lock_guard<std::mutex> lock(appMutex_);
    windowMade_ = true;
    if (stopRequested_) WinPostMsg(0, WM_QUIT, nullptr, nullptr); // this thread's queue
    return made;
}

PmThread* PmThread::current() {
    return runningThread;
}

void PmThread::endLoop() {
    ending_.store(true, std::memory_order_release);
    WinPostMsg(0, WM_QUIT, nullptr, nullptr); // this thread's queue
}

void PmThread::onStopRequested() {
    std::lock_guard<std::mutex> lock(appMutex_);
    stopRequested_ = true;
    ending_.store(true, std::memory_order_release);
    if (windowMade_ && app_) WinPostQueueMsg(app_->messageQueue(), WM_QUIT, nullptr, nullptr);
}

PmWinBase* PmThread::createWindow() {
    return makeWindow_ ? makeWindow_(userData_) : nullptr;
}

PmWinBase* PmThread::window() {
    std::lock_guard<std::mutex> lock(appMutex_);
    return app_ ? app_->mainWindowObject() : nullptr;
}

HWND PmThread::windowHandle() {
    std::lock_guard<std::mutex> lock(appMutex_);
    PmWinBase* w = app_ ? app_->mainWindowObject() : nullptr;
    return w ? w->window() : 0;
}
