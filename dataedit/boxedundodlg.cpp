#include "dataedit/boxedundodlg.h"

#include "dataedit/ops/datasetlock.h"
#include "resources/dataedit.h"

BoxedUndoDlg::BoxedUndoDlg(int dialogId, ExpWinRec* record, int listId, bool resetModels,
                           bool applyOnClose)
    : UndoDlg(dialogId, record, listId, resetModels), applyOnClose_(applyOnClose) {}

MRESULT BoxedUndoDlg::onCommand(USHORT commandId, USHORT source) {
    if (commandId != DID_UD_APPLY) return UndoDlg::onCommand(commandId, source);
    const MRESULT result = UndoDlg::onCommand(commandId, source);
    applied();
    boxes_.show(window());
    return result;
}

bool BoxedUndoDlg::ok(int source) {
    if (!applyOnClose_) return notifyClosed();
    // A field without a number is refused before anything is applied.
    if (!readFields()) return false;
    // The failures of the closing apply are told while the dialog still stands.
    std::string message;
    {
        LockHold hold(session().lock());
        apply(message);
    }
    appliedOnClose_ = true;
    boxes_.show(window());
    return UndoDlg::ok(source);
}
