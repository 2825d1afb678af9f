#pragma once

#include <string>

#include "dataedit/datasetpicks.h"
#include "dataedit/undodlg.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/xybox.h"

// "Splice Datasets", the tool of key 24: appends the points of one dataset to those of the target,
// shifted in x so that they follow the target's, and deletes the appended dataset when asked. Undo
// puts back the selected target; Undo All the whole experiment as it was at opening. Models of
// changed datasets are marked not fitted on OK, which splices nothing more.
class SpliceDlg : public UndoDlg {
public:
    explicit SpliceDlg(ExpWinRec* record);

    // The tool maker: the dialog created modeless, the first dataset the target, the second the
    // one to append.
    static PmWinBase* makeTool(ExpWinRec* record);

    // UndoDlg's; the second dataset to append (with only one, OK is off); Apply by the pair.
    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Splices the chosen dataset onto the target; 1, or 2 when the appended one was deleted.
    int apply(std::string& message) override;
    // Both lists anew, each selection kept on the dataset still there.
    void takeDatasets() override;

    XYBox& appendList() { return appendList_; }
    PmCheckBox& deleteAfter() { return deleteAfter_; }

private:
    // Apply needs a target and a dataset to append, and never deletes the target itself.
    void updateApply();

    XYBox appendList_;
    PmCheckBox deleteAfter_;
    HeldPicks targetPicks_{list()};
    HeldPicks appendPicks_{appendList_};
};
