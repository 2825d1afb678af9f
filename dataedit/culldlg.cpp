#include "dataedit/culldlg.h"

#include <vector>

#include "core/experiment.h"
#include "dataedit/datasetpicks.h"
#include "dataedit/ops/splicecull.h"
#include "experiment/dialogsupport.h"
#include "platform/pmdlg.h"
#include "resources/dataedit-combineres.h"
#include "resources/dataedit.h"

namespace {

long largestCountOf(const Experiment& e) {
    std::vector<XYBas*> all;
    for (int i = 0; i < e.count(); ++i) all.push_back(e.dataset(i));
    return maxPointCount(all);
}

} // namespace

CullDlg::CullDlg(ExpWinRec* record)
    : UndoDlg(DLG_CULL, record, DID_CU_LIST, true), factor_(DID_CU_FACTOR, 10, 2, 2),
      rangeText_(DID_CU_RANGE) {
    long upper = 0;
    {
        LockHold hold(session().lock());
        upper = largestCountOf(session().experiment()) / 3;
    }
    factor_.setLimits(2, upper, 2);
    addChild(&factor_);
    addChild(&rangeText_);
}

PmWinBase* CullDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new CullDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void CullDlg::attach() {
    UndoDlg::attach();
    rangeText_.setLimit(60);
    updateRange();
}

void CullDlg::updateRange() {
    Str text;
    bool any = false;
    {
        LockHold hold(session().lock());
        const std::vector<XYBas*> datasets = pickedDatasets(list());
        any = !datasets.empty();
        text = cullRangeText(datasets);
    }
    rangeText_.setText(text.text());
    factor_.enable(any);
    enableItem(DID_CU_FACTORLABEL, any);
    bool culled = false;
    {
        LockHold hold(session().lock());
        culled = session().anyChanged();
    }
    enableItem(DID_OK, culled);
}

void CullDlg::selectionChanged() {
    if (guard_) return;
    UndoDlg::selectionChanged();
    updateRange();
}

void CullDlg::takeDatasets() {
    UndoDlg::takeDatasets();
    updateRange();
}

MRESULT CullDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_CU_FACTORLABEL:
        focusItem(*this, DID_CU_FACTOR);
        return 0;
    case DID_CU_LISTLABEL:
        focusItem(*this, DID_CU_LIST);
        return 0;
    case DID_UD_APPLY: {
        const MRESULT result = UndoDlg::onCommand(commandId, source);
        boxes_.show(window());
        if (refocus_) focusItem(*this, DID_CU_FACTOR);
        refocus_ = false;
        updateRange();
        return result;
    }
    default: {
        const MRESULT result = UndoDlg::onCommand(commandId, source);
        if (commandId == DID_UD_ALL || commandId == DID_UD_NONE || commandId == DID_UD_UNDO)
            updateRange();
        return result;
    }
    }
}

int CullDlg::apply(std::string&) {
    const std::vector<XYBas*> datasets = pickedDatasets(list());
    if (closing() || datasets.empty()) return 0;
    // A factor the spin button does not take (outside its limits) is out of range as well.
    long n = 0;
    if (!factor_.getValue(n)) n = 0;
    Str error;
    int count = 0;
    if (n < 2)
        error.assign("Factor is out of range.");
    else
        count = cullDatasets(session(), datasets, static_cast<int>(n), error);
    if (!error.isEmpty()) {
        boxes_.error(error.text());
        refocus_ = true;
    }
    return count;
}
