#include "dataedit/errbardlg.h"

#include "core/experiment.h"
#include "core/xybas.h"
#include "dataedit/everrdlg.h"
#include "dataedit/ops/errorbars.h"
#include "experiment/datagraph.h"
#include "experiment/dialogsupport.h"
#include "experiment/expwinrec.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
#include "pmframe/messageboxes.h"
#include "resources/dataedit-transformres.h"

namespace {

constexpr int expressionLimit = 256;

} // namespace

ErrBarDlg::ErrBarDlg(ExpWinRec* record)
    : UndoDlg(DLG_ERRORBARS, record, DID_EB_TARGETS, true),
      useList_(DID_EB_USELIST, &session().experiment(), false),
      expressionField_(DID_EB_EXPRESSION, expressionLimit), viewChanges_(DID_EB_VIEW, 0),
      statusText_(DID_EB_STATUS), errorKind_(DID_EB_XERRORS, DID_EB_YERRORS, 1) {
    list().setSingleSelection();
    useList_.setCurrentIndex(1);
    for (PmWinBase* child : std::initializer_list<PmWinBase*>{
             &useList_, &expressionField_, &viewChanges_, &statusText_, &errorKind_})
        addChild(child);
}

PmWinBase* ErrBarDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new ErrBarDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void ErrBarDlg::attach() {
    UndoDlg::attach();
    guard_ = true;
    list().select(0);
    useList_.select(1);
    guard_ = false;
    selectionChanged();
    enableItem(DID_EB_USEEXPR, false);
    updateStatus();
}

XYBas* ErrBarDlg::target() {
    LockHold hold(session().lock());
    return list().currentDataset();
}

bool ErrBarDlg::canExport() {
    if (list().selectedCount() != 1) return false;
    XYBas* t = target();
    return t && canExportErrors(session(), *t, xChosen());
}

void ErrBarDlg::updateStatus() {
    if (!ready_) return;
    const bool isX = xChosen();
    XYBas* t = target();
    const int at = list().selection();
    const int other = useList_.selection();
    const bool pair = at >= 0 && other >= 0 && at != other;
    enableItem(DID_EB_COPYIN, pair);
    enableItem(DID_EB_MOVEIN, pair);
    bool hasErrors = false;
    bool barsOn = false;
    Str status("Status");
    if (t) {
        LockHold hold(session().lock());
        hasErrors = !(isX ? t->xErrors : t->yErrors).empty();
        const unsigned bits = isX ? XERROR_BARS : YERROR_BARS;
        barsOn = (t->flags & bits) == bits;
        status = errorStatusText(*t);
    }
    const bool exportable = hasErrors && canExport();
    enableItem(DID_EB_COPYOUT, exportable);
    enableItem(DID_EB_MOVEOUT, exportable);
    bool anyChanged = false;
    {
        LockHold hold(session().lock());
        anyChanged = session().anyChanged();
    }
    enableItem(DID_EB_UNDOALL, anyChanged);
    statusText_.setText(status.text());
    guard_ = true;
    viewChanges_.setCheck(barsOn ? 1 : 0);
    guard_ = false;
}

void ErrBarDlg::takeDatasets() {
    UndoDlg::takeDatasets();
    if (!ready_) return;
    const int other = useList_.selection();
    guard_ = true;
    useList_.refill();
    if (other >= 0 && other < useList_.itemCount()) useList_.select(other);
    guard_ = false;
    updateStatus();
}

void ErrBarDlg::refreshAfterChange(XYBas* changedTarget) {
    {
        LockHold hold(session().lock());
        Experiment& e = session().experiment();
        for (int i = 0; i < e.count(); ++i) session().markChanged(e.dataset(i));
    }
    if (expRecord()) expRecord()->changedExperiment(true);
    takeDatasets();
    int at = -1;
    {
        LockHold hold(session().lock());
        at = session().experiment().indexOf(changedTarget);
    }
    if (at >= 0) {
        guard_ = true;
        list().select(at);
        guard_ = false;
        selectionChanged();
    }
    updateUndoButton();
    updateStatus();
}

void ErrBarDlg::errorsToDataset(bool move) {
    XYBas* t = target();
    if (!t || !canExport()) return;
    if (::errorsToDataset(session(), *t, xChosen(), move)) refreshAfterChange(t);
}

void ErrBarDlg::errorsFromDataset(bool move) {
    XYBas* t = target();
    XYBas* source = nullptr;
    {
        LockHold hold(session().lock());
        source = useList_.currentDataset();
    }
    if (!t || !source) return;
    Str error;
    if (::errorsFromDataset(session(), *t, source, xChosen(), move, error)) {
        refreshAfterChange(t);
    } else if (error.length() > 0) {
        showError(error.text(), window());
    }
}

void ErrBarDlg::errorsFromExpression() {
    Str text;
    expressionField_.getText(text);
    if (text.length() == 0) {
        showError("Please enter an expression.", window());
        return;
    }
    XYBas* t = target();
    if (!t) return;
    ExpressionFailure failure;
    if (::errorsFromExpression(session(), *t, text.text(), xChosen(), failure))
        refreshAfterChange(t);
    else
        EvErrDlg::run(failure.message.text(), failure.parserOutput, window());
}

MRESULT ErrBarDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    const bool listNote = notifyCode == LN_SELECT || notifyCode == LN_ENTER;
    switch (itemId) {
    case DID_EB_TARGETS: {
        const MRESULT result = UndoDlg::onControl(itemId, notifyCode, mp2);
        if (listNote && !guard_) updateStatus();
        return result;
    }
    case DID_EB_USELIST:
        if (listNote && !guard_) updateStatus();
        return 0;
    case DID_EB_EXPRESSION:
        if (ready_ && notifyCode == EN_CHANGE) {
            Str text;
            expressionField_.getText(text);
            enableItem(DID_EB_USEEXPR, text.length() > 0);
        }
        return 0;
    case DID_EB_VIEW:
        if (ready_ && !guard_ && notifyCode == BN_CLICKED) {
            if (XYBas* t = target()) {
                showErrorBars(session(), *t, xChosen(), viewChanges_.isChecked());
                if (DataGraph* g = graph()) g->invalidate();
            }
        }
        return 0;
    case DID_EB_XERRORS:
    case DID_EB_YERRORS:
        updateStatus();
        return 0;
    default:
        return UndoDlg::onControl(itemId, notifyCode, mp2);
    }
}

MRESULT ErrBarDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_EB_TARGETLABEL:
        focusItem(*this, DID_EB_TARGETS);
        return 0;
    case DID_EB_USELABEL:
        focusItem(*this, DID_EB_USELIST);
        return 0;
    case DID_EB_EXPRLABEL:
        focusItem(*this, DID_EB_EXPRESSION);
        return 0;
    case DID_EB_COPYIN:
        errorsFromDataset(false);
        return 0;
    case DID_EB_MOVEIN:
        errorsFromDataset(true);
        return 0;
    case DID_EB_USEEXPR:
        errorsFromExpression();
        return 0;
    case DID_EB_UNDOALL:
        undo(true);
        updateStatus();
        return 0;
    case DID_EB_MOVEOUT:
        errorsToDataset(true);
        return 0;
    case DID_EB_COPYOUT:
        errorsToDataset(false);
        return 0;
    default:
        return UndoDlg::onCommand(commandId, source);
    }
}

bool ErrBarDlg::cancel(int) {
    bool anyChanged = false;
    {
        LockHold hold(session().lock());
        anyChanged = session().anyChanged();
    }
    if (anyChanged) undo(true);
    return notifyClosed();
}
