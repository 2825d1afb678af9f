#pragma once

#include <string>

#include "dataedit/boxedundodlg.h"
#include "dataedit/datasetpicks.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"
#include "pmframe/xybox.h"

// "Sum/Average Datasets", the tool of key 30: averages, sums or multiplies the selected datasets
// point by point into an existing dataset or a new one, optionally deleting the combined ones and
// averaging their models' fitted parameters. Undo puts the whole experiment back as it was at
// opening; Close leaves the results as they are.
class AvgSumDlg : public BoxedUndoDlg {
public:
    explicit AvgSumDlg(ExpWinRec* record);

    // The tool maker: the dialog created modeless, the experiment's own selection to combine.
    static PmWinBase* makeTool(ExpWinRec* record);

    // UndoDlg's; the name field off, the experiment's selection to combine, no destination.
    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Undo is on exactly when an Apply changed the experiment.
    void updateUndoButton() override;
    // Combines the selected datasets into the destination; the number of datasets changed, added
    // or removed.
    int apply(std::string& message) override;
    // Both lists anew, each selection kept on the datasets still there.
    void takeDatasets() override;

    XYBox& destList() { return destList_; }
    PmRadioButtons& destKind() { return destKind_; }
    PmRadioButtons& operation() { return operation_; }
    PmInputline& nameField() { return nameField_; }
    PmCheckBox& deleteAfter() { return deleteAfter_; }
    PmCheckBox& averageModels() { return averageModels_; }
    bool combined() const { return combined_; }

private:
    // View and Apply by the selections: Apply needs datasets to combine and a destination.
    void updateButtons();
    void applied() override { updateButtons(); }
    void updateNameField();

    XYBox destList_;
    PmRadioButtons destKind_;
    PmRadioButtons operation_;
    PmInputline nameField_;
    PmCheckBox deleteAfter_;
    PmCheckBox averageModels_;
    bool combined_ = false;
    HeldPicks combinePicks_{list()};
    HeldPicks destPicks_{destList_};
};
