#pragma once

#include <string>

#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"

class Experiment;
class ExportThread;
class Thread;

// "Export Data": where the experiment's datasets go (a text file, a text window, or both), the
// column delimiter and what is written. OK starts the export job on the experiment window.
class ExportDlg : public KvDialog {
public:
    explicit ExportDlg(Experiment& experiment);
    ~ExportDlg() override = default;

    // Runs the dialog modally; true when the export job was started.
    static bool run(Experiment& experiment);

    void attach() override;
    // The targets enable the file name; OK needs a target and something to write.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    // Builds and starts the job; a missing name, an empty "~Other:" or a refused overwrite keep
    // the dialog open.
    bool ok(int source) override;

    // The job OK started on the experiment window; null when it ran at once without one.
    ExportThread* job() const { return job_; }
    PmCheckBox& target() { return target_; }
    PmInputline& fileName() { return fileName_; }
    PmRadioButtons& delimiter() { return delimiter_; }
    PmInputline& otherCharacter() { return otherCharacter_; }
    PmCheckBox& options() { return options_; }

private:
    void updateEnabling();

    Experiment& experiment_;
    PmText heading_;
    PmCheckBox target_;
    PmInputline fileName_;
    PmRadioButtons delimiter_;
    PmInputline otherCharacter_;
    PmCheckBox options_;
    ExportThread* job_ = nullptr;
};

// Starts the job on the experiment window of the client (its framework window's thread list);
// without such a window the job runs at once in the calling thread and is deleted (false).
bool startExperimentJob(HWND client, Thread* job);
