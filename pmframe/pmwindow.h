#pragma once

#include "pmframe/pmwindowcol.h"
#include "pmframe/thread.h"

// A standard frame window (frame, frame controls and a client of a framework class) that can own
// worker threads. It refuses to close while one of them has not finished; when a worker's
// UM_THREAD_DONE arrives it waits for the thread to end, runs the thread's completion here, in
// the window's thread, and deletes the thread object.
class PmWindow : public PmWindowCol {
public:
    PmWindow(const char* className, const char* title);
    // Stops its threads (ThreadList::stopAll: threads still running are asked to stop and waited
    // for, no completion runs), then destroys the frame (PmWindowCol).
    ~PmWindow() override;

    // UM_THREAD_DONE: threadFinished(mp1); everything else as PmWindowCol.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // False while a listed thread is not done (nothing is shown); otherwise PmWindowCol's answer.
    bool canClose(int reason) override;

    // Registers the client class (an existing one is fine) and makes the frame with the frame
    // controls of frameFlags (FCF_), the client of the class and, by the window's item id, its
    // menu, icon and accelerators; the client's WM_CREATE binds this object. With flag bit 3 the
    // window is placed at once. False, with flag bit 16, when no frame was made.
    bool create(ULONG frameFlags, ULONG frameStyle, HMODULE module) override;
    // The default procedure of the client: WinDefWindowProc.
    virtual void setDefaultProc();
    // The completion of a listed thread (in the window's thread): waits for its done flag and for
    // the thread to end, runs its onFinished, removes and deletes it. A thread that is not listed
    // here is not touched.
    virtual void threadFinished(Thread* thread);

    // With threads allowed: the thread's owner becomes this window's client, its notify message
    // UM_THREAD_DONE; it is listed and started (a thread that cannot start, or cannot be listed
    // for want of memory, is told so by Thread::cannotStart, removed and deleted without its
    // completion). With "-nqt": its work and its completion run at once here and it is
    // deleted; nothing is listed or posted. Null does nothing.
    void startThread(Thread* thread);
    ThreadList& threads() { return threads_; }

protected:
    ThreadList threads_;
};
