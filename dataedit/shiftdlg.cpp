#include "dataedit/shiftdlg.h"

#include <vector>

#include "core/experiment.h"
#include "core/xybas.h"
#include "dataedit/ops/shiftnormalize.h"
#include "experiment/dialogsupport.h"
#include "experiment/expwinrec.h"
#include "platform/pmwin.h"
#include "resources/dataedit.h"

ShiftDlg::ShiftDlg(ExpWinRec* record)
    : UndoDlg(DLG_SHIFT, record, DID_SH_LIST, false), axes_(DID_SH_SHIFTX, DID_SH_SHIFTY, 2),
      x0Field_(DID_SH_X0, 0.0f), y0Field_(DID_SH_Y0, 0.0f) {
    addChild(&axes_);
    addChild(&x0Field_);
    addChild(&y0Field_);
}

PmWinBase* ShiftDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new ShiftDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void ShiftDlg::attach() {
    UndoDlg::attach();
    guard_ = true;
    list().selectAll(true);
    guard_ = false;
    selectionChanged();
    updateFields();
}

void ShiftDlg::selectionChanged() {
    if (guard_) return;
    UndoDlg::selectionChanged();
    // The origins the Shift moves: the first x and y that are numbers, so that fields left alone
    // move nothing.
    double value = 0.0;
    if (XYBas* d = current(); d && d->count() > 0) {
        if (firstNumber(*d, SHIFT_X, value)) x0Shown_.show(x0Field_, value);
        if (firstNumber(*d, SHIFT_Y, value)) y0Shown_.show(y0Field_, value);
    }
}

void ShiftDlg::updateFields() {
    const int mask = axes_.mask();
    x0Field_.enable((mask & 1) != 0);
    y0Field_.enable((mask & 2) != 0);
    enableItem(DID_UD_APPLY, mask != 0 && list().selectedCount() > 0);
}

MRESULT ShiftDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId == DID_SH_SHIFTX || itemId == DID_SH_SHIFTY) {
        if (ready_) updateFields();
        return 0;
    }
    const MRESULT result = UndoDlg::onControl(itemId, notifyCode, mp2);
    if (itemId == DID_SH_LIST && ready_) updateFields();
    return result;
}

MRESULT ShiftDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_SH_LISTLABEL:
        focusItem(*this, DID_SH_LIST);
        return 0;
    case DID_SH_X0LABEL:
        focusItem(*this, DID_SH_X0);
        return 0;
    case DID_SH_Y0LABEL:
        focusItem(*this, DID_SH_Y0);
        return 0;
    default: {
        const MRESULT result = UndoDlg::onCommand(commandId, source);
        if (commandId == DID_UD_ALL || commandId == DID_UD_NONE) updateFields();
        return result;
    }
    }
}

bool ShiftDlg::readFields() {
    const int mask = axes_.mask();
    x0_ = y0_ = 0;
    if ((mask & 1) && !x0Shown_.readOrRefuse(*this, x0Field_, x0_)) return false;
    if ((mask & 2) && !y0Shown_.readOrRefuse(*this, y0Field_, y0_)) return false;
    return true;
}

int ShiftDlg::apply(std::string& message) {
    const double x0 = x0_, y0 = y0_;
    const int mask = axes_.mask();
    unsigned axes = 0;
    if (mask & 1) axes |= 2;
    if (mask & 2) axes |= 1;
    if (axes == 0) return 0;
    Bitlist chosen;
    list().getSelection(&chosen);
    std::vector<XYBas*> datasets;
    Experiment& e = session().experiment();
    for (int i = 0; i < e.count(); ++i)
        if (chosen.test(static_cast<uint32_t>(i))) datasets.push_back(e.dataset(i));
    return shiftDatasets(session(), datasets, axes, x0, y0, &message);
}
