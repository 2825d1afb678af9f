#include "experiment/exportthread.h"

#include <cstdio>

#include "core/experiment.h"
#include "experiment/ops/outputfiles.h"
#include "foundation/tabletext.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "resources/kalvormsgs.h"

ExportThread::ExportThread(std::unique_ptr<Experiment> copy, HWND owner, std::string path,
                           bool deleteAfter, bool showInWindow, char delimiter, unsigned options)
    : Thread("Exporter", owner, 0, nullptr, nullptr), experiment_(std::move(copy)),
      path_(std::move(path)), deleteAfter_(deleteAfter), showInWindow_(showInWindow),
      delimiter_(delimiter), options_(options) {}

ExportThread::~ExportThread() = default;

int32_t ExportThread::run() {
    written_ = experiment_ && experiment_->exportData(path_.c_str(), delimiter_, options_);
    if (written_ && showInWindow_) {
        TableText* table = TableText::newFromFile(path_.c_str());
        // Posted, never sent: the window's thread may be waiting for this job.
        if (table && !WinPostMsg(owner(), UM_SHOW_TEXT, table, MPFROMLONG(0))) delete table;
    }
    if (deleteAfter_) std::remove(path_.c_str());
    return 1;
}

int32_t ExportThread::onFinished() {
    if (!written_) showError(unableToWriteText(path_).c_str(), owner());
    return 0;
}
