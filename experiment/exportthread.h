#pragma once

#include <memory>
#include <string>

#include "pmframe/thread.h"

class Experiment;

// The "Exporter" job: writes the experiment's datasets as text columns, and with showInWindow
// reads the file back and posts it to the experiment window as a new information text window
// (UM_SHOW_TEXT, key 0). It works on its own copy of the experiment, made by the caller while the
// window's data lock is held, so the datasets may change meanwhile. A temporary file is removed
// after use, also after a failure; a failed write is reported by the completion, in the window's
// thread, as "Unable to write file <name>.".
class ExportThread : public Thread {
public:
    // Takes the copy over; the owner is the experiment window's client.
    ExportThread(std::unique_ptr<Experiment> copy, HWND owner, std::string path, bool deleteAfter,
                 bool showInWindow, char delimiter, unsigned options);
    ~ExportThread() override;

    int32_t run() override;
    int32_t onFinished() override;

    bool written() const { return written_; }
    const std::string& path() const { return path_; }

private:
    std::unique_ptr<Experiment> experiment_;
    std::string path_;
    bool deleteAfter_;
    bool showInWindow_;
    char delimiter_;
    unsigned options_;
    bool written_ = false;
};
