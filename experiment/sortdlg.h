#pragma once

#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmlistbox.h"

class Experiment;
class Stringcol;

// "Sort Datasets": the experiment's datasets ordered by name, variable or a parameter of the
// first dataset's current model, ascending or descending. Sorting again by the order in force
// ends the dialog as cancelled.
class SortDlg : public KvDialog {
public:
    explicit SortDlg(Experiment& experiment);
    ~SortDlg() override;

    // Runs the dialog modally; true when the experiment was sorted.
    static bool run(Experiment& experiment);

    // The parameter list enabled only for "Model ~Parameter"; its first parameter preselected.
    void attach() override;
    // A click on a key button enables the parameter list only for "Model ~Parameter".
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    // The sort, or Cancel posted for the order in force; a parameter sort without a parameter
    // beeps and keeps the dialog.
    bool ok(int source) override;

    PmRadioButtons& key() { return key_; }
    PmRadioButtons& direction() { return direction_; }
    PmListBox& parameters() { return parameters_; }

private:
    Experiment& experiment_;
    Stringcol* parameterNames_;
    PmRadioButtons key_;
    PmRadioButtons direction_;
    PmListBox parameters_;
};
