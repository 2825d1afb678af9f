/*
 * Makes a standard frame window bound to this object and runs its worker threads. Started threads
 * are listed and report back with UM_THREAD_DONE, which joins, completes and removes each one in
 * the window's thread; while any listed thread is not done the window refuses to close.
 */
#include "pmframe/pmwindow.h"

#include <new>

#include "platform/pmdos.h"
#include "platform/pmframewin.h"

PmWindow::PmWindow(const char* className, const char* title) : PmWindowCol(title) {
    // A null class name becomes an empty one.
    className_ = className ? className : "";
}

PmWindow::~PmWindow() {
    // A worker must not outlive the window it reports to, nor run on unjoined.
    threads_.stopAll();
}

MRESULT PmWindow::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_THREAD_DONE) {
        threadFinished(static_cast<Thread*>(PVOIDFROMMP(mp1)));
        return nullptr;
    }
    return PmWindowCol::windowProc(msg, mp1, mp2);
}

bool PmWindow::canClose(int reason) {
    if (!threads_.allDone()) return false;
    return PmWindowCol::canClose(reason);
}

bool PmWindow::create(ULONG frameFlags, ULONG frameStyle, HMODULE module) {
    registerClass(); // an existing class is fine
    // Set before creation, so unhandled messages of the client, those during WM_CREATE included,
    // reach WinDefWindowProc through callPrevious.
    setDefaultProc();
    frameFlags_ = frameFlags;
    const HWND parent = parent_ ? parent_ : HWND_DESKTOP;
    HWND client = 0;
    setCreatingObject(this);
    frame_ = WinCreateStdWindow(parent, frameStyle, &frameFlags_, className_.text(), title_.text(),
                                classStyle_, module, itemId_, &client);
    // Cleared right away, so a failed creation leaves nothing parked.
    setCreatingObject(nullptr);
    if (!frame_) {
        setFlag(WF_CREATEFAILED, true);
        return false;
    }
    // Without a client, window_ is left as it was.
    if (client) window_ = client;
    if (hasFlag(WF_PLACE)) onPlace();
    return true;
}

void PmWindow::setDefaultProc() {
    previous_ = WinDefWindowProc;
}

void PmWindow::threadFinished(Thread* thread) {
    if (!thread || !threads_.contains(thread)) return;
    // The message can come before the flag is set.
    while (!thread->doneFlag()) DosSleep(1);
    thread->join();
    thread->onFinished();
    threads_.remove(thread);
}

void PmWindow::startThread(Thread* thread) {
    if (!thread) return;
    if (!threadsAllowed()) {
        // Runs to its end in this thread before the completion.
        thread->runHere();
        thread->onFinished();
        delete thread;
        return;
    }
    thread->setOwner(window_);
    thread->setNotifyMessage(UM_THREAD_DONE);
    // A thread that cannot be listed for want of memory is not started.
    try {
        threads_.add(thread);
    } catch (const std::bad_alloc&) {
        thread->cannotStart();
        delete thread;
        return;
    }
    thread->start();
    // A thread id of 0 or below counts as a failed start, and the thread is taken off the list.
    if (thread->threadId() <= 0) threads_.remove(thread);
}
