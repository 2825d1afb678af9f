#pragma once

#include <string>

#include "dataedit/undodlg.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"
#include "pmframe/xybox.h"

// "Error Bar Assignments", the tool of key 41: gives the target dataset x or y errors from the y
// values of another dataset of the same size ("<--~Copy", "<--~Move") or from an expression of x,
// y and i ("~Use Expression"), turns the target's errors into a dataset of their own ("Co~py-->",
// "Mo~ve-->"), and shows the target's error bars ("Vie~w Changes"). Every change counts for the
// whole experiment: Close marks every model not fitted, "U~ndo All" and Cancel give back the
// experiment as it was at opening.
class ErrBarDlg : public UndoDlg {
public:
    explicit ErrBarDlg(ExpWinRec* record);

    // The tool maker: the dialog created modeless.
    static PmWinBase* makeTool(ExpWinRec* record);

    // UndoDlg's; the target list on the first dataset, the other list on the second; the status.
    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Everything put back when the tool changed anything; then the tool ends.
    bool cancel(int source) override;
    // The tool changes datasets by its own buttons only.
    int apply(std::string&) override { return 0; }
    // UndoDlg's, then the other list taken again and the status.
    void takeDatasets() override;

    // The buttons, the status line and "Vie~w Changes" for the target and the kind of errors.
    void updateStatus();
    // Whether exactly one target is selected and no dataset bears the name its errors would get.
    bool canExport();
    void errorsToDataset(bool move);
    void errorsFromDataset(bool move);
    void errorsFromExpression();

    XYBox& useList() { return useList_; }
    PmInputline& expressionField() { return expressionField_; }
    PmCheckBox& viewChanges() { return viewChanges_; }
    PmText& statusText() { return statusText_; }
    PmRadioButtons& errorKind() { return errorKind_; }

private:
    bool xChosen() { return errorKind_.checkedIndex() == 0; }
    XYBas* target();
    // After a change: every dataset marked changed, the window told, the target selected again.
    void refreshAfterChange(XYBas* target);

    XYBox useList_;
    PmInputline expressionField_;
    PmCheckBox viewChanges_;
    PmText statusText_;
    PmRadioButtons errorKind_;
};
