#include "pmframe/thread.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>

#include "platform/pmdos.h"
#include "platform/pmwin.h"

namespace {

std::atomic<bool> allowThreads{true};

// Tests hold the threads at their start (Thread::holdStarts).
std::mutex startsMutex;
std::condition_variable startsReleased;
bool startsHeld = false;

} // namespace

bool threadsAllowed() {
    return allowThreads.load();
}

void setThreadsAllowed(bool allowed) {
    allowThreads.store(allowed);
}

// ---- Thread ----

Thread::Thread(const char* name, HWND owner, int code, void* userData, Function function)
    : owner_(owner), code_(code), name_(name ? name : ""), userData_(userData),
      function_(function) {}

Thread::~Thread() {
    // finish is not run here: it belongs to the worker, and a message naming an object that is
    // being deleted must not be posted.
    join();
    markDone();
}

void Thread::start() {
    const int id = _beginthread(&Thread::threadEntry, nullptr, StackSize, this);
    threadId_ = id;
    if (id > 0) {
        joinId_ = id;
    } else {
        // No thread runs: nothing will ever finish it, so it counts as done.
        markDone();
        cannotStart();
    }
}

int32_t Thread::onFinished() {
    return 0;
}

void Thread::notify(int16_t, int32_t) {}

int32_t Thread::run() {
    if (function_) function_(userData_);
    return 0;
}

void Thread::finish() {
    // A killed thread's object may already be on its way out: no message names it.
    if (!killed_.load() && notifyMessage_ && owner_)
        WinPostMsg(owner_, notifyMessage_, MPFROMP(this), nullptr);
    markDone();
}

bool Thread::isDone() {
    return doneFlag();
}

void Thread::kill() {
    if (doneFlag() || threadId_ <= 0) return;
    DosKillThread(static_cast<TID>(threadId_));
    killed_ = true;
    onStopRequested();
    markDone();
    threadId_ = -1;
}

bool Thread::setPriority(int priorityClass, int delta) {
    return threadId_ > 0 && DosSetPriority(PRTYS_THREAD, static_cast<ULONG>(priorityClass), delta,
                                           static_cast<ULONG>(threadId_)) == NO_ERROR;
}

void Thread::join() {
    if (joinId_ <= 0) return;
    TID tid = static_cast<TID>(joinId_);
    joinId_ = -1;
    DosWaitThread(&tid, DCWW_WAIT);
}

void Thread::joinServingSends() {
    if (joinId_ <= 0) return;
    TID tid = static_cast<TID>(joinId_);
    // The worker may be waiting for an answer from a window of this thread.
    while (DosWaitThread(&tid, DCWW_NOWAIT) == ERROR_THREAD_NOT_TERMINATED) {
        QMSG q{};
        WinPeekMsg(WinQueryAnchorBlock(HWND_DESKTOP), &q, 0, 0, 0, PM_NOREMOVE); // serves sends
        DosSleep(1);
    }
    joinId_ = -1;
}

void Thread::holdStarts(bool hold) {
    {
        std::lock_guard<std::mutex> g(startsMutex);
        startsHeld = hold;
    }
    startsReleased.notify_all();
}

void Thread::threadEntry(void* argument) {
    auto* thread = static_cast<Thread*>(argument);
    DosSleep(StartDelayMs);
    {
        std::unique_lock<std::mutex> g(startsMutex);
        startsReleased.wait(g, [] { return !startsHeld; });
    }
    // Nothing the work throws leaves the thread, which would end the program with every window:
    // memory that ran out (std::bad_alloc) fails the work, and the owner hears of it as of any end.
    try {
        thread->result_ = thread->run();
    } catch (const std::exception&) {
        thread->failed_.store(true, std::memory_order_release);
    }
    // The owner may delete the object as soon as finish has set the done flag: nothing of it is
    // touched afterwards. The owner must hear of the end: a finish that runs out of memory for
    // its message is tried again a moment later.
    for (;;) {
        try {
            thread->finish();
            return;
        } catch (const std::bad_alloc&) {
            DosSleep(FinishRetryMs);
        }
    }
}

// ---- ThreadList ----

void ThreadList::add(Thread* thread) {
    if (thread) threads_.push_back(thread);
}

bool ThreadList::remove(Thread* thread) {
    auto it = std::find(threads_.begin(), threads_.end(), thread);
    if (!thread || it == threads_.end()) return false;
    threads_.erase(it);
    delete thread;
    return true;
}

bool ThreadList::contains(const Thread* thread) const {
    return thread && std::find(threads_.begin(), threads_.end(), thread) != threads_.end();
}

void ThreadList::deleteDone() {
    std::vector<Thread*> keep;
    for (Thread* t : threads_) {
        if (t->doneFlag())
            delete t; // the destructor waits for the ended thread
        else
            keep.push_back(t);
    }
    threads_.swap(keep);
}

Thread* ThreadList::find(int threadId) const {
    for (Thread* t : threads_)
        if (t->threadId() == threadId) return t;
    return nullptr;
}

Thread* ThreadList::findName(const char* name) const {
    if (!name) return nullptr;
    for (Thread* t : threads_)
        if (std::strcmp(t->name().text(), name) == 0) return t;
    return nullptr;
}

void ThreadList::stopAll() {
    // Taken out first: a message served while waiting may reach the owner, which then finds none.
    std::vector<Thread*> running;
    running.swap(threads_);
    for (Thread* t : running) t->kill();
    for (Thread* t : running) {
        t->joinServingSends();
        delete t;
    }
}

bool ThreadList::allDone() const {
    return std::all_of(threads_.begin(), threads_.end(), [](Thread* t) { return t->isDone(); });
}

void ThreadList::broadcast(int16_t code, int32_t value) {
    for (Thread* t : threads_) t->notify(code, value);
}

int ThreadList::count() const {
    return static_cast<int>(threads_.size());
}

Thread* ThreadList::at(int i) const {
    return i >= 0 && i < count() ? threads_[static_cast<size_t>(i)] : nullptr;
}
