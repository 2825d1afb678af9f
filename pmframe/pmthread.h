#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "pmframe/pmapp.h"
#include "pmframe/thread.h"

class PmThread;

// The application of a window thread: a secondary PmApp whose main window comes from its thread.
class PmThreadApp : public PmApp {
public:
    explicit PmThreadApp(PmThread& thread) : thread_(thread) {}
    // The owning thread's createWindow.
    PmWinBase* createMainWindow() override;

private:
    PmThread& thread_;
};

// A thread that runs a window of its own with its own message queue and loop (until WM_QUIT
// reaches that loop). Its "done" question asks the window whether it may close.
class PmThread : public Thread {
public:
    using WindowMaker = PmWinBase* (*)(void* userData);

    // makeWindow makes the thread's main window (in the thread); it gets the user data.
    PmThread(const char* name, HWND owner, int code, void* userData, WindowMaker makeWindow);
    // An application left by a run that never finished (the work ran in the caller's thread) is
    // deleted here.
    ~PmThread() override;

    // Runs a PmThreadApp in the thread: queue, main window, loop; answers the loop's result.
    int32_t run() override;
    // Deletes the application (its window and queue go with it, in this thread), then as Thread.
    // A question isDone is asking the window in another thread is answered first; what that
    // question sends to this thread's windows meanwhile is served.
    void finish() override;
    // While the window exists: its canClose(UM_THREAD_DONE), asked in the calling thread (a thread
    // window ends its own loop when asked) without holding any lock, so that the question may
    // show a message box and send to the thread's windows; afterwards the done flag.
    bool isDone() override;
    // The thread's main window: the maker's window; none without maker.
    virtual PmWinBase* createWindow();
    // The main window object of the running application, or null.
    PmWinBase* window();
    // The handle of that window (0 without one), read while the application cannot go: another
    // thread may post to it.
    HWND windowHandle();
    // Called in the thread by its window when it agrees to end (its answer to UM_THREAD_DONE):
    // WM_QUIT goes to the thread's queue, and the thread counts as ending from now on.
    void endLoop();
    // Whether the thread's loop was told to end (endLoop, or a stop): it ends on its own soon, so
    // an owner that must not go on without it may wait for it (joinServingSends).
    bool ending() const { return ending_.load(std::memory_order_acquire); }
    // The PmThread whose loop runs in the calling thread, or null.
    static PmThread* current();

protected:
    // Ends the thread's message loop (at once when it runs, else as soon as the window is made).
    void onStopRequested() override;

private:
    friend class PmThreadApp;
    // The window made in the thread by the application; a stop asked for meanwhile ends the loop
    // that follows.
    PmWinBase* makeWindowInThread();

    WindowMaker makeWindow_;
    std::mutex appMutex_;
    PmThreadApp* app_ = nullptr;
    // Questions isDone is asking the window now; finish waits until none is left.
    int asking_ = 0;
    // A stop was asked for; the window was made (the thread's queue exists).
    bool stopRequested_ = false;
    bool windowMade_ = false;
    std::atomic<bool> ending_{false};
    std::condition_variable askingEnded_;
};
