#include "dataedit/shiftdlg.h"

#include <vector>

#include "core/experiment.h"
#include "core/xybas.h"
#include "dataedit/ops/shiftnormalize.h"
#include "experiment/expwinrec.h"
#include "platform/pmwin.h"
#include "resources/dataedit.h"

namespace {

std::string textOf(FloatInputline& field) {
    Str text;
    field.getText(text);
    return text.text();
}

void focusItem(const PmWinBase& dialog, int id) {
    if (const HWND item = dialog.windowFromId(id)) WinSetFocus(HWND_DESKTOP, item);
}

} // namespace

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
    dialog->guard_ = true;
    dialog->list().selectAll(true);
    dialog->guard_ = false;
    dialog->selectionChanged();
    dialog->updateFields();
    return dialog;
}

void ShiftDlg::selectionChanged() {
    if (guard_) return;
    UndoDlg::selectionChanged();
    if (XYBas* d = current(); d && d->count() > 0) {
        x0Exact_ = d->x(0);
        y0Exact_ = d->y(0);
        x0Field_.setValue(static_cast<float>(x0Exact_));
        y0Field_.setValue(static_cast<float>(y0Exact_));
        x0Shown_ = textOf(x0Field_);
        y0Shown_ = textOf(y0Field_);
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
        updateFields();
        return 0;
    }
    const MRESULT result = UndoDlg::onControl(itemId, notifyCode, mp2);
    if (itemId == DID_SH_LIST) updateFields();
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

double ShiftDlg::fieldValue(FloatInputline& field, const std::string& shown, double exact) {
    if (textOf(field) == shown) return exact;
    double value = 0;
    if (!field.getDouble(value)) value = 0;
    return value;
}

int ShiftDlg::apply(std::string&) {
    const double x0 = fieldValue(x0Field_, x0Shown_, x0Exact_);
    const double y0 = fieldValue(y0Field_, y0Shown_, y0Exact_);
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
    return shiftDatasets(session(), datasets, axes, x0, y0);
}
