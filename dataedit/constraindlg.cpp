/*
 * Runs the constrain tool. Four float fields hold an x and y window. initBounds fills them from
 * the current dataset whenever the selection changes. readFields parses them into bounds_ through
 * ShownValue, and apply passes bounds_ to constrainDatasets for every picked dataset. Datasets
 * that constrainDatasets skips are reported as messages.
 */
#include "dataedit/constraindlg.h"

#include <vector>

#include "core/xybas.h"
#include "dataedit/datasetpicks.h"
#include "dataedit/ops/splicecull.h"
#include "experiment/dialogsupport.h"
#include "resources/dataedit-combineres.h"
#include "resources/dataedit.h"

ConstrainDlg::ConstrainDlg(ExpWinRec* record)
    : BoxedUndoDlg(DLG_CONSTRAIN, record, DID_CN_LIST, false, true),
      fields_{FloatInputline(DID_CN_XMIN), FloatInputline(DID_CN_XMAX), FloatInputline(DID_CN_YMIN),
              FloatInputline(DID_CN_YMAX)} {
    for (FloatInputline& f : fields_) addChild(&f);
}

PmWinBase* ConstrainDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new ConstrainDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void ConstrainDlg::attach() {
    UndoDlg::attach();
    initBounds();
}

void ConstrainDlg::initBounds() {
    XYBas* d = current();
    if (!d) return;
    ConstrainBounds b{};
    {
        LockHold hold(session().lock());
        // A dataset with no points has no bounds, so the fields keep their previous values.
        if (d->count() == 0) return;
        b = boundsOf(*d);
    }
    // ShownValue keeps the exact value behind each field's text, so a field the user does not edit
    // reads back unrounded.
    shown_[0].show(fields_[0], b.xMin);
    shown_[1].show(fields_[1], b.xMax);
    shown_[2].show(fields_[2], b.yMin);
    shown_[3].show(fields_[3], b.yMax);
}

void ConstrainDlg::selectionChanged() {
    // Selections set by code under guard_ do not reload the fields.
    if (guard_) return;
    UndoDlg::selectionChanged();
    initBounds();
}

MRESULT ConstrainDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_CN_LISTLABEL:
        focusItem(*this, DID_CN_LIST);
        return 0;
    case DID_CN_XMINLABEL:
    case DID_CN_XMAXLABEL:
    case DID_CN_YMINLABEL:
    case DID_CN_YMAXLABEL:
        // The label ids and field ids must run in the same order: DID_CN_XMINLABEL+k focuses
        // DID_CN_XMIN+k.
        focusItem(*this, DID_CN_XMIN + (commandId - DID_CN_XMINLABEL));
        return 0;
    default:
        return BoxedUndoDlg::onCommand(commandId, source);
    }
}

bool ConstrainDlg::readFields() {
    for (int k = 0; k < 4; ++k)
        if (!shown_[k].readOrRefuse(*this, fields_[k], bounds_[k])) return false;
    return true;
}

int ConstrainDlg::apply(std::string&) {
    // A second apply after OK has already constrained would do nothing, so it is skipped.
    if (appliedOnClose()) return 0;
    const std::vector<XYBas*> datasets = pickedDatasets(list());
    std::vector<Str> skipped;
    const int count =
        constrainDatasets(session(), datasets,
                          ConstrainBounds{bounds_[0], bounds_[1], bounds_[2], bounds_[3]}, skipped);
    // Each skipped dataset's text is queued as a box and shown after the lock is released.
    for (const Str& s : skipped) boxes().message(s.text());
    return count;
}
