#include "shell/exploadthread.h"

#include <new>

#include "foundation/collection.h"
#include "foundation/stringcol.h"
#include "platform/pmdos.h"
#include "platform/pmwin.h"
#include "pmframe/pmmessages.h"
#include "resources/kalvormsgs.h"

ExpLoadThread::ExpLoadThread(HWND owner, std::unique_ptr<ExpLoadWork> work)
    : Thread(ExpLoadWork::ThreadName, owner, 0, nullptr, nullptr), work_(std::move(work)) {}

ExpLoadThread* ExpLoadThread::make(HWND owner, Stringcol* names, bool readOnly,
                                   std::vector<WindowRect> rects) {
    std::unique_ptr<ExpLoadWork> work;
    try {
        work = ExpLoadWork::make(names, readOnly, std::move(rects));
    } catch (const std::bad_alloc&) {
        // The list is left whole when the work could not be made.
        delete names;
        ExpLoadWork::tellNoMemory();
        return nullptr;
    }
    return make(owner, std::move(work));
}

ExpLoadThread* ExpLoadThread::make(HWND owner, std::unique_ptr<ExpLoadWork> work) {
    if (!work) return nullptr;
    std::unique_ptr<ExpLoadThread> job;
    try {
        const Str text = work->statusText();
        job.reset(new ExpLoadThread(owner, std::move(work)));
        // Sent, not posted: the text is the window's before the thread starts.
        if (owner) WinSendMsg(owner, UM_STATUS_TEXT, nullptr, const_cast<char*>(text.text()));
    } catch (const std::bad_alloc&) {
        job.reset();
        ExpLoadWork::tellNoMemory();
        try {
            if (owner) WinSendMsg(owner, UM_STATUS_TEXT, nullptr, nullptr);
        } catch (const std::bad_alloc&) {
        }
        return nullptr;
    }
    return job.release();
}

void ExpLoadThread::cannotStart() {
    // Nothing will load: the user hears why, and the status line no longer says it loads.
    ExpLoadWork::tellNoMemory();
    try {
        if (owner_) WinSendMsg(owner_, UM_STATUS_TEXT, nullptr, nullptr);
    } catch (const std::bad_alloc&) {
    }
}

int32_t ExpLoadThread::run() {
    std::unique_ptr<Collection> loaded = work_->run();
    reading_.store(false, std::memory_order_release);
    // A load asked to stop (the program quits) opens nothing, and leaves the status line alone.
    if (threadStopRequested()) return 1;
    if (loaded && owner_) {
        // A post that cannot queue its message for want of memory throws: the experiments go
        // (nothing else holds them), which the user is told.
        try {
            if (WinPostMsg(owner_, UM_OPEN_EXPERIMENTS, loaded.get(), nullptr)) loaded.release();
        } catch (const std::bad_alloc&) {
            loaded.reset();
            ExpLoadWork::tellNoMemory();
        }
    }
    // When this post cannot be made either, onFinished returns the status line.
    try {
        if (owner_) statusReset_ = WinPostMsg(owner_, UM_STATUS_TEXT, nullptr, nullptr);
    } catch (const std::bad_alloc&) {
    }
    return 1;
}

int32_t ExpLoadThread::onFinished() {
    if (failed()) ExpLoadWork::tellNoMemory();
    if (!statusReset_ && owner_) WinSendMsg(owner_, UM_STATUS_TEXT, nullptr, nullptr);
    return 0;
}

ExpLoadThread* openExperimentFiles(HWND owner, bool multiple) {
    bool readOnly = false;
    Stringcol* chosen = coreUi().chooseExperimentFiles(readOnly, multiple);
    return ExpLoadThread::make(owner, chosen, readOnly);
}

ExpLoadThread* openExperimentFile(HWND owner, const char* path, bool readOnly) {
    return ExpLoadThread::make(owner, ExpLoadWork::forFile(path, readOnly));
}
