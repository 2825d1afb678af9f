#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "core/coreui.h"
#include "pmframe/thread.h"
#include "shell/exploadwork.h"

class Stringcol;

// The background loader of experiment files ("ExpLoader"): a worker thread of the window that
// asked (started with PmWindow::startThread). It loads the files (ExpLoadWork), posts the
// experiments that loaded to its owner as UM_OPEN_EXPERIMENTS (mp1 = an owning Collection, which
// then belongs to the owner) and UM_STATUS_TEXT (0, null), which returns the owner's status line
// to its default text. Nothing is posted for the experiments when none loaded. Memory that runs
// out anywhere in the load is told (NotEnoughMemory, unfinishedsave.h, or an open's message for its
// file), and the status line does not stay on the load's text.
class ExpLoadThread : public Thread {
public:
    // A new job, not started; null when names is null. Takes the names over (the list is emptied
    // into the job's own and deleted) and the rectangles. Before answering it sends the owner
    // UM_STATUS_TEXT (0, "Loading experiment[s]..."). Memory that runs out making it is told
    // (NotEnoughMemory) and answers null, the names deleted and the status line on its default
    // text.
    static ExpLoadThread* make(HWND owner, Stringcol* names, bool readOnly,
                               std::vector<WindowRect> rects = {});
    // The job of a prepared load (null stays null); memory that runs out as above.
    static ExpLoadThread* make(HWND owner, std::unique_ptr<ExpLoadWork> work);

    // When the thread cannot start (memory ran out): tells NotEnoughMemory and returns the owner's
    // status line to its default text (in the starting thread, the owner's).
    void cannotStart() override;
    // The work, in the worker thread; 1. Experiments that cannot be handed over for want of memory
    // go, and NotEnoughMemory is told.
    int32_t run() override;
    // In the owner's thread after the work: work that failed (Thread::failed: memory ran out) is
    // told with NotEnoughMemory, and a status line that run could not return to its default text
    // is returned here; 0.
    int32_t onFinished() override;

    const ExpLoadWork& work() const { return *work_; }
    // Whether the load is still under way: true until run has done its work (before it returns
    // the owner's status line) or the thread has ended; read in the owner's thread.
    bool reading() const { return reading_.load(std::memory_order_acquire) && !doneFlag(); }

private:
    ExpLoadThread(HWND owner, std::unique_ptr<ExpLoadWork> work);

    std::unique_ptr<ExpLoadWork> work_;
    // Whether run posted the owner UM_STATUS_TEXT (read once the worker has ended).
    bool statusReset_ = false;
    std::atomic<bool> reading_{true};
};

// The "Open an Experiment" choice (several files when multiple) and a job for the chosen files
// with the read-only choice made there; null when cancelled.
ExpLoadThread* openExperimentFiles(HWND owner, bool multiple);
// A job for one file.
ExpLoadThread* openExperimentFile(HWND owner, const char* path, bool readOnly);
