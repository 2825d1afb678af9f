#include "experiment/expthread.h"

#include <cerrno>

#include "core/experiment.h"
#include "experiment/datagraph.h"
#include "experiment/dataplot.h"
#include "experiment/explock.h"
#include "experiment/expwindow.h"
#include "foundation/unfinishedsave.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "pmframe/pmmessages.h"
#include "resources/experimentres.h"
#include "resources/kalvorres.h"

namespace {
// Posted status texts must outlive the message: literals.
constexpr const char* RefreshingText = "Refreshing data...";
} // namespace

ExpThread::ExpThread(ExpWindow* window, int job)
    : Thread("", window ? window->window() : 0, job, nullptr, nullptr), window_(window) {
    if (!window) return;
    if (job == IDM_FILE_SAVE) {
        name_ = "ExpSave";
        // The frame's rectangle is taken here, in the window's thread; the worker only writes.
        if (Experiment* experiment = window->experiment()) {
            ExpLock lock(window->mutex());
            experiment->storeWindowRect();
        }
        window->showStatusHelp(0, "Saving data...");
    } else if (job == UM_REFRESH_DATA) {
        name_ = "RefreshData";
        // A pass drawing the old datasets stops at its next point; the job replaces them under
        // the mutex. The colours come from a copy of the window's table.
        if (DataGraph* graph = window->dataGraph()) graph->keepDrawing = false;
        colours_ = window->colorTable();
        // Only the used entries: the spare ones beyond them are black.
        colours_.resize(colours_.used);
        background_ = window->color(false);
    }
}

int32_t ExpThread::run() {
    if (code_ == UM_REFRESH_DATA) {
        refresh();
    } else if (code_ == IDM_FILE_SAVE) {
        save();
    }
    return 1;
}

void ExpThread::refresh() {
    DataGraph* graph = window_ ? window_->dataGraph() : nullptr;
    if (!graph) return;
    graph->keepDrawing = false;
    ExpLock lock(window_->mutex());
    // The window's experiment now: a replacement swaps it under the same mutex.
    Experiment* experiment = window_->experiment();
    if (!experiment) return;
    // Run in the window's own thread (background threads off), a posted text would come after
    // the job's end and stand over what that end shows.
    if (threadsAllowed())
        WinPostMsg(window_->window(), UM_STATUS_TEXT, nullptr, const_cast<char*>(RefreshingText));
    else
        window_->showStatusHelp(0, RefreshingText);
    experiment->autoColours(colours_, background_, false);
    TempDatacol* shown = experiment->flaggedSubset(0);
    userData_ = shown;
    graph->setDatasetsFrom(shown);
    userData_ = nullptr;
}

void ExpThread::save() {
    if (!window_) return;
    // The datasets must not change while they are written.
    ExpLock lock(window_->mutex());
    Experiment* experiment = window_->experiment();
    if (!experiment) return;
    savedName_ = experiment->name;
    saved_ = experiment->saveFile(&unfinishedCopy_, &refusal_);
    // errno is this thread's: the box, in the window's thread, gets the reason from here.
    busy_ = !saved_ && (errno == EWOULDBLOCK || errno == EAGAIN);
}

int32_t ExpThread::onFinished() {
    if (!window_) return 0;
    // The job has ended whatever its result: the line says so before an error box waits for the
    // user.
    window_->showStatusHelp(0, nullptr);
    if (code_ == IDM_FILE_SAVE) {
        window_->updateTitle();
        // Over the window whose save failed, which may no longer be the active one.
        if (!saved_)
            showError(
                Experiment::saveFailedText(savedName_, busy_, unfinishedCopy_, refusal_).text(),
                window_->frame());
    } else if (code_ == UM_REFRESH_DATA) {
        if (DataGraph* graph = window_->dataGraph(); graph && window_->experiment()) {
            graph->setTitle(window_->experiment()->name.fileNameExt().text());
            ExpLock lock(window_->mutex());
            if (DataPlot* plot = graph->dataPlot()) plot->titleAxesByUnits();
        }
        window_->invalidate();
        // The datasets could not all be taken for the plot (their list, the copy of the shown
        // ones): the plot shows what it got.
        if (failed()) showError(NotEnoughMemory, window_->frame());
    }
    return 0;
}
