#pragma once

#include <string>
#include <vector>

#include "dataedit/boxedundodlg.h"
#include "dataedit/ops/combine.h"
#include "dataedit/vallistbox.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"

// "Auto-Average Datasets", the tool of key 31: groups the experiment's datasets by their value of
// the experimental variable and averages each chosen group into its first dataset or a new one,
// optionally deleting the other members and averaging their models' fitted parameters. The groups
// are built anew from the experiment after every Apply, Undo and change, so that they never name
// datasets that have gone. OK applies once more and closes; Undo puts the whole experiment back as
// it was at opening.
class AutoAvgDlg : public BoxedUndoDlg {
public:
    explicit AutoAvgDlg(ExpWinRec* record);

    // The tool maker: the dialog created modeless, the first group chosen.
    static PmWinBase* makeTool(ExpWinRec* record);

    // UndoDlg's; the name field off; the included list shows the chosen groups' datasets.
    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Undo on exactly when an Apply changed the experiment; Apply when a group is chosen.
    void updateUndoButton() override;
    // Averages every chosen group (found by its value); the number of datasets averaged.
    int apply(std::string& message) override;
    // The included list and the groups anew; the chosen values stay chosen, except after an
    // Apply, which leaves no group chosen.
    void takeDatasets() override;

    // The datasets of the chosen groups become the included list's selection, the first on top.
    void syncIncluded();

    const std::vector<ValueGroup>& groups() const { return groups_; }
    ValListBox& valueList() { return valueList_; }
    PmRadioButtons& destKind() { return destKind_; }
    PmInputline& nameField() { return nameField_; }
    PmCheckBox& options() { return options_; }
    bool averaged() const { return averaged_; }

private:
    // The values of the chosen groups, in list order.
    std::vector<double> chosenValues();
    // The groups from the experiment as it stands; the groups of the given values chosen.
    void rebuildGroups(const std::vector<double>& chosen);
    void updateNameField();

    std::vector<ValueGroup> groups_;
    ValListBox valueList_;
    PmRadioButtons destKind_;
    PmInputline nameField_;
    PmCheckBox options_;
    bool averaged_ = false;
    // Set by an Apply that changed the experiment: the next refill chooses no group.
    bool forgetChoice_ = false;
};
