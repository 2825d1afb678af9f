#include "pmframe/pmthread.h"

#include <memory>

#include "pmframe/pmmessages.h"
#include "pmframe/pmwinbase.h"

PmWinBase* PmThreadApp::createMainWindow() {
    return thread_.createWindow();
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
    auto* app = new PmThreadApp(*this);
    {
        std::lock_guard<std::mutex> lock(appMutex_);
        app_ = app;
    }
    return app->run();
}

void PmThread::finish() {
    PmThreadApp* app = nullptr;
    {
        // Taken out under the lock, deleted outside it: an isDone in another thread either sees
        // the whole application or none.
        std::lock_guard<std::mutex> lock(appMutex_);
        app = app_;
        app_ = nullptr;
    }
    delete app;
    Thread::finish();
}

bool PmThread::isDone() {
    {
        std::lock_guard<std::mutex> lock(appMutex_);
        if (app_) {
            if (PmWinBase* main = app_->mainWindowObject())
                return main->canClose(static_cast<int>(UM_THREAD_DONE));
        }
    }
    return doneFlag();
}

PmWinBase* PmThread::createWindow() {
    return makeWindow_ ? makeWindow_(userData_) : nullptr;
}

PmWinBase* PmThread::window() {
    std::lock_guard<std::mutex> lock(appMutex_);
    return app_ ? app_->mainWindowObject() : nullptr;
}
