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
// thread, as "Unable to write file <name>.", followed by NotEnoughMemory when memory ran out (the
// file then as it was: the export writes it whole or not at all).
class ExportThread : public Thread {
public:
    // A copy of the experiment for the job, as the dialog makes it under the window's data lock;
    // null when memory ran out (a copy made in part is never handed on).
    static std::unique_ptr<Experiment> copyOf(const Experiment& experiment) noexcept;
    // The message of an export to path that failed, memory having run out or not.
    static std::string failureText(const std::string& path, bool noMemory);

    // Takes the copy over; the owner is the experiment window's client.
    ExportThread(std::unique_ptr<Experiment> copy, HWND owner, std::string path, bool deleteAfter,
                 bool showInWindow, char delimiter, unsigned options);
    ~ExportThread() override;

    // A job that cannot start (memory for its thread, or for its place in the window's list of
    // jobs, ran out) gets no completion from a thread, so it is completed here: the temporary
    // file goes and the failure is told.
    void cannotStart() override;
    int32_t run() override;
    int32_t onFinished() override;

    bool written() const { return written_; }
    // Whether memory ran out in the work (the file not written, or not shown).
    bool noMemory() const { return noMemory_; }
    // What the completion tells: empty when the file was written (and shown, when asked).
    std::string failure() const;
    const std::string& path() const { return path_; }

private:
    std::unique_ptr<Experiment> experiment_;
    std::string path_;
    bool deleteAfter_;
    bool showInWindow_;
    char delimiter_;
    unsigned options_;
    bool written_ = false;
    bool noMemory_ = false;
};
