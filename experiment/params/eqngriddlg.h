#pragma once

#include "experiment/params/numberfield.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"

class EqnParam;

// "Parameter Grid-Search", run modally on one parameter: its grid range, number of divisions and
// logarithmic flag, stored with the model (no grid search runs on them). The parameter changes
// only on OK.
class EqnGridDlg : public KvDialog {
public:
    explicit EqnGridDlg(EqnParam& parameter);

    // The labels move the focus to their fields.
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Both range fields must hold numbers and the divisions a whole number of 0 or more (else the
    // field's "Invalid value" complaint); an empty range is refused with its error box, the dialog
    // kept; otherwise storeGrid.
    bool ok(int source) override;

    NumberField& from() { return from_; }
    NumberField& to() { return to_; }
    LongInputline& divisions() { return divisions_; }
    PmCheckBox& logarithmic() { return logarithmic_; }

private:
    EqnParam& parameter_;
    NumberField from_;
    NumberField to_;
    LongInputline divisions_;
    PmCheckBox logarithmic_;
};
