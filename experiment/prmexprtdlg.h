#pragma once

#include <string>

#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"

class Experiment;

// "Export Parameters": the parameter table of the experiment's current models written to a file
// (".par" by default), shown in a text window of the experiment window, or both, its columns
// separated by the chosen delimiter.
class PrmExprtDlg : public KvDialog {
public:
    explicit PrmExprtDlg(Experiment& experiment);
    ~PrmExprtDlg() override = default;

    // Runs the dialog modally; true on OK.
    static bool run(Experiment& experiment);

    void attach() override;
    // The destination boxes enable the file name (File box) and OK (either box).
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    // Writes and shows the table; a missing name, an empty "~Other:", a refused overwrite or a
    // failed write keep the dialog open.
    bool ok(int source) override;

    // The file written by the last OK; empty when none.
    const std::string& path() const { return path_; }
    PmCheckBox& destination() { return destination_; }
    PmInputline& fileName() { return fileName_; }
    PmRadioButtons& delimiter() { return delimiter_; }
    PmInputline& otherDelimiter() { return otherDelimiter_; }

private:
    void updateEnabling();

    Experiment& experiment_;
    PmText heading_;
    PmCheckBox destination_;
    PmInputline fileName_;
    PmRadioButtons delimiter_;
    PmInputline otherDelimiter_;
    PmCheckBox details_;
    PmCheckBox errors_;
    std::string path_;
};
