#include "shell/exploadthread.h"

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
    return make(owner, ExpLoadWork::make(names, readOnly, std::move(rects)));
}

ExpLoadThread* ExpLoadThread::make(HWND owner, std::unique_ptr<ExpLoadWork> work) {
    if (!work) return nullptr;
    const Str text = work->statusText();
    auto* job = new ExpLoadThread(owner, std::move(work));
    // Sent, not posted: the text is the window's before the thread starts.
    if (owner) WinSendMsg(owner, UM_STATUS_TEXT, nullptr, const_cast<char*>(text.text()));
    return job;
}

int32_t ExpLoadThread::run() {
    std::unique_ptr<Collection> loaded = work_->run();
    // A load asked to stop (the program quits) opens nothing, and leaves the status line alone.
    if (threadStopRequested()) return 1;
    if (loaded && owner_) {
        if (WinPostMsg(owner_, UM_OPEN_EXPERIMENTS, loaded.get(), nullptr)) loaded.release();
    }
    if (owner_) WinPostMsg(owner_, UM_STATUS_TEXT, nullptr, nullptr);
    return 1;
}

ExpLoadThread* openExperimentFiles(HWND owner, bool multiple) {
    bool readOnly = false;
    Stringcol* chosen = coreUi().chooseExperimentFiles(readOnly, multiple);
    return ExpLoadThread::make(owner, chosen, readOnly);
}

ExpLoadThread* openExperimentFile(HWND owner, const char* path, bool readOnly) {
    return ExpLoadThread::make(owner, ExpLoadWork::forFile(path, readOnly));
}
