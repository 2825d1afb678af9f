#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/str.h"
#include "platform/pmdef.h"

// Whether windows run their jobs in threads (true at load). "-nqt" turns it off: PmWindow's
// startThread then runs the work and the completion at once in the calling thread.
bool threadsAllowed();
void setThreadsAllowed(bool allowed);

// A worker thread object. start runs, in a new thread with a stack of 0x32000 bytes: a 300 ms
// wait (the starter finishes its own work first), run (the work), then finish, which posts the
// notify message (mp1 = this object) to the owner window and sets the done flag as its very last
// action. The owner then runs onFinished in its own thread and deletes the object.
//
// The done flag is atomic; whoever deletes a thread object that ran first waits for the thread to
// end (join), so nothing of the worker runs after the object is gone. An object whose thread
// never started (a failed start, or the work ran in the caller's thread) is done without a wait.
class Thread {
public:
    using Function = int32_t (*)(void* userData);
    static constexpr unsigned StackSize = 0x32000;
    static constexpr ULONG StartDelayMs = 300;
    // The pause before a finish that ran out of memory is tried again.
    static constexpr ULONG FinishRetryMs = 50;

    Thread(const char* name, HWND owner, int code, void* userData, Function function);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // A thread that ran is waited for; one that never started is only marked done (no message).
    virtual ~Thread();

    // Starts the thread; the id becomes the thread's (-1 and done, after cannotStart, when it
    // could not start).
    virtual void start();
    // Called in the starting thread when the work will not run: no thread could be had (memory
    // ran out), or the owner window could not list it (PmWindow::startThread); nothing here.
    virtual void cannotStart() {}
    // The completion, run by the owner window in its thread after the work; 0 here.
    virtual int32_t onFinished();
    // A hook reached through ThreadList::broadcast; nothing here.
    virtual void notify(int16_t code, int32_t value);
    // The work: the thread function with the user data (its answer dropped), then 0.
    virtual int32_t run();
    // The end of the work, in the worker: posts the notify message, then sets the done flag.
    virtual void finish();
    // The done flag.
    virtual bool isDone();

    // Asks the thread to stop (it ends when its work polls threadStopRequested, or as
    // onStopRequested arranges) and marks the object done and killed; no message is posted.
    // Nothing when done or not started.
    void kill();
    bool setPriority(int priorityClass, int delta);
    // Runs the work in the calling thread (no thread, no wait, no message), keeping its answer;
    // the object is done afterwards.
    void runHere() {
        result_ = run();
        markDone();
    }
    // Waits until the thread that ran has ended; nothing for one that never started. Called by the
    // owner after the done flag was seen, and by the destructor.
    void join();
    // As join, but serves the messages other threads send to the calling thread while it waits:
    // for a wait on work that may still ask the waiting thread's windows something.
    void joinServingSends();

    HWND owner() const { return owner_; }
    void setOwner(HWND owner) { owner_ = owner; }
    ULONG notifyMessage() const { return notifyMessage_; }
    void setNotifyMessage(ULONG msg) { notifyMessage_ = msg; }
    int32_t threadId() const { return threadId_; }
    int32_t code() const { return code_; }
    int32_t result() const { return result_; }
    bool killed() const { return killed_.load(); }
    const Str& name() const { return name_; }
    void* userData() const { return userData_; }
    // Whether the work ended by an exception (std::bad_alloc: memory ran out) that the thread's
    // entry caught: the work failed, and finish ran as after any end.
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    // The done flag without the PmThread question (for the owner's wait).
    bool doneFlag() const { return done_.load(std::memory_order_acquire); }

    // The start routine of every framework thread (argument: the Thread). An exception the work
    // lets out (never a thread's end by _endthread, which is no exception) is caught here:
    // failed().
    static void threadEntry(void* thread);
    // For tests: while held, a thread that has waited its start delay waits on before its work,
    // as a loaded machine may keep it; a release lets every held thread go on.
    static void holdStarts(bool hold);

protected:
    void markDone() { done_.store(true, std::memory_order_release); }
    // Called by kill, in the killing thread, after the stop request: work that does not poll
    // threadStopRequested (a message loop) is told to end here; nothing by default.
    virtual void onStopRequested() {}

    HWND owner_ = 0;
    std::atomic<bool> killed_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
    int32_t threadId_ = -1;
    int32_t code_ = 0;
    int32_t result_ = 0;
    ULONG notifyMessage_ = 0;
    Str name_;
    void* userData_ = nullptr;
    Function function_ = nullptr;

private:
    // The id to join, until it was joined.
    int32_t joinId_ = -1;
};

// The threads a window owns (owned: deleted when removed). Used in the owner's thread only.
class ThreadList {
public:
    ThreadList() = default;
    ThreadList(const ThreadList&) = delete;
    ThreadList& operator=(const ThreadList&) = delete;
    // The threads still listed are left alone (their objects are not deleted).
    ~ThreadList() = default;

    void add(Thread* thread);
    // Deletes the thread object and forgets it; false (nothing deleted) when it is not listed.
    bool remove(Thread* thread);
    bool contains(const Thread* thread) const;
    // Deletes every listed thread whose done flag is set (after its thread ended).
    void deleteDone();
    Thread* find(int threadId) const;
    Thread* findName(const char* name) const;
    // Asks every listed thread that is not done to stop (kill: no message comes from it), waits
    // for each to end while serving what other threads send here, and deletes them all without
    // their completion; the list is empty afterwards. For an owner that goes while work runs.
    void stopAll();
    // Every listed thread's isDone; an empty list is done.
    bool allDone() const;
    void broadcast(int16_t code, int32_t value);
    int count() const;
    // The listed thread i (in the order they were added); null outside the list.
    Thread* at(int i) const;

private:
    std::vector<Thread*> threads_;
};
