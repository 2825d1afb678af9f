/*
 * Runs the export job. The constructor takes the experiment copy and settings. run writes the file
 * and, when asked, posts the table back to the window. onFinished turns written_ and noMemory_
 * into a message in the owner's thread. cannotStart ends a job the same way when it got no thread.
 */
#include "experiment/exportthread.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "core/experiment.h"
#include "experiment/ops/outputfiles.h"
#include "foundation/tabletext.h"
#include "foundation/unfinishedsave.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "resources/kalvormsgs.h"

ExportThread::ExportThread(std::unique_ptr<Experiment> copy, HWND owner, std::string path,
                           bool deleteAfter, bool showInWindow, char delimiter, unsigned options)
    : Thread("Exporter", owner, 0, nullptr, nullptr), experiment_(std::move(copy)),
      path_(std::move(path)), deleteAfter_(deleteAfter), showInWindow_(showInWindow),
      delimiter_(delimiter), options_(options) {}

ExportThread::~ExportThread() = default;

// bad_alloc from the copy becomes a null pointer instead of escaping.
std::unique_ptr<Experiment> ExportThread::copyOf(const Experiment& experiment) noexcept {
    try {
        return std::make_unique<Experiment>(experiment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::string ExportThread::failureText(const std::string& path, bool noMemory) {
    std::string text = unableToWriteText(path);
    // For example, failureText(p, true) gives unableToWriteText(p), two spaces, then
    // NotEnoughMemory.
    if (noMemory) text += std::string("  ") + NotEnoughMemory;
    return text;
}

void ExportThread::cannotStart() {
    // written_ stays false, so the completion reports a failed write with the memory note.
    noMemory_ = true;
    if (deleteAfter_) std::remove(path_.c_str());
    onFinished();
}

int32_t ExportThread::run() {
    // Memory that runs out fails the export saying so (the file is written whole or left as it
    // was), and the temporary file goes all the same.
    try {
        // errno is cleared first, so an ENOMEM seen after a failed exportData comes from this
        // call. A null copy leaves written_ false.
        errno = 0;
        written_ = experiment_ && experiment_->exportData(path_.c_str(), delimiter_, options_);
        noMemory_ = !written_ && errno == ENOMEM;
        if (written_ && showInWindow_) {
            std::unique_ptr<TableText> table(TableText::newFromFile(path_.c_str()));
            // Posted, never sent: the window's thread may be waiting for this job.
            if (table && WinPostMsg(owner(), UM_SHOW_TEXT, table.get(), MPFROMLONG(0)))
                (void)table.release();
        }
    } catch (const std::bad_alloc&) {
        noMemory_ = true;
    }
    // Outside the try, so a temporary file is removed after success, failure or bad_alloc alike.
    if (deleteAfter_) std::remove(path_.c_str());
    return 1;
}

std::string ExportThread::failure() const {
    if (written_ && !noMemory_) return {};
    return written_ ? std::string(NotEnoughMemory) : failureText(path_, noMemory_);
}

int32_t ExportThread::onFinished() {
    // Shown over the owner window, in the thread that runs the completion.
    if (const std::string text = failure(); !text.empty()) showError(text.c_str(), owner());
    return 0;
}
