#pragma once

#include <string>

#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"
#include "pmframe/xybox.h"

class Experiment;

// "Generate Residuals": the datasets whose residuals against their current models are wanted,
// absolute (y - yfit) or proportional ((y - yfit)/|y|), and where they go: this experiment, a new
// experiment or a data window. OK starts the residual job (ResThread) on the experiment window.
class ResDlg : public KvDialog {
public:
    explicit ResDlg(Experiment& experiment);
    ~ResDlg() override = default;

    // False at once without experiment or datasets (no dialog). Otherwise the dialog modally;
    // true when it ended with OK and the residuals go into this experiment.
    static bool run(Experiment* experiment);

    // The lists filled under the window's data lock; OK follows the selection.
    void attach() override;
    // The dataset list's selection shows its status; OK needs a selected dataset.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The destination kept and the job started. A new experiment whose name another open
    // experiment has, or whose file exists and may not be overwritten, keeps the dialog open.
    bool ok(int source) override;

    // The current dataset's display name + " Status:  " + its model's fit status; empty when no
    // dataset is selected.
    std::string statusText();

    int chosenDestination() const { return chosenDestination_; }
    XYBox& datasets() { return datasets_; }
    PmRadioButtons& kind() { return kind_; }
    PmRadioButtons& destination() { return destination_; }

private:
    void showStatus();
    // The name of a residual experiment may be used: free, and its file overwritten only when
    // the user agrees.
    bool newNameAccepted(const std::string& path);

    Experiment& experiment_;
    XYBox datasets_;
    PmText heading_;
    PmText status_;
    PmRadioButtons kind_;
    PmRadioButtons destination_;
    int chosenDestination_ = 1;
    bool suppress_ = false;
};
