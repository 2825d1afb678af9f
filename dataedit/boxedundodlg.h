#pragma once

#include <string>

#include "dataedit/pendingboxes.h"
#include "dataedit/undodlg.h"

// The base of the dataset tools whose operations report in message boxes: what an operation
// gathers in boxes() while it holds the dataset lock is shown once the lock is released, after an
// Apply and after the closing apply of OK. With applyOnClose, OK applies once more, shows that
// apply's boxes while the dialog still stands, then closes as UndoDlg does, whose own closing
// apply then does nothing (the subclass's apply returns 0 once appliedOnClose()); without it, OK
// only ends the tool.
class BoxedUndoDlg : public UndoDlg {
public:
    BoxedUndoDlg(int dialogId, ExpWinRec* record, int listId, bool resetModels, bool applyOnClose);

    // Apply: UndoDlg's, then applied(), then the boxes.
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    bool ok(int source) override;

protected:
    PendingBoxes& boxes() { return boxes_; }
    // True once OK has applied.
    bool appliedOnClose() const { return appliedOnClose_; }
    // After an Apply, before its boxes show: the subclass's controls by the result.
    virtual void applied() {}

private:
    bool applyOnClose_;
    bool appliedOnClose_ = false;
    PendingBoxes boxes_;
};
