#include "dataedit/nrmldlg.h"

#include <vector>

#include "core/experiment.h"
#include "core/xybas.h"
#include "dataedit/ops/shiftnormalize.h"
#include "experiment/dialogsupport.h"
#include "resources/dataedit.h"

NrmlDlg::NrmlDlg(ExpWinRec* record)
    : UndoDlg(DLG_NORMALIZE, record, DID_NM_LIST, false),
      baseList_(DID_NM_BASE, &session().experiment(), true), ratioText_(DID_NM_RATIO) {
    addChild(&baseList_);
    addChild(&ratioText_);
}

PmWinBase* NrmlDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new NrmlDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void NrmlDlg::attach() {
    UndoDlg::attach();
    baseList_.select(0);
    guard_ = true;
    list().deselectAll();
    list().select(1);
    guard_ = false;
    selectionChanged();
    showRatio(0, true);
}

void NrmlDlg::showRatio(double r, bool notCalculated) {
    LockHold hold(session().lock());
    const Str text =
        ratioLabel(list().currentDataset(), baseList_.currentDataset(), r, notCalculated);
    ratioText_.setText(text.text());
}

MRESULT NrmlDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_NM_CALCULATE: {
        double r = 0;
        bool found = false;
        {
            LockHold hold(session().lock());
            found = normalizeRatio(baseList_.currentDataset(), list().currentDataset(), r);
        }
        if (found) showRatio(r, false);
        return 0;
    }
    case DID_NM_BASELABEL:
        focusItem(*this, DID_NM_BASE);
        return 0;
    case DID_NM_LISTLABEL:
        focusItem(*this, DID_NM_LIST);
        return 0;
    case DID_UD_ALL:
    case DID_UD_NONE:
        guard_ = true;
        if (commandId == DID_UD_ALL)
            list().selectAll(true);
        else
            list().deselectAll();
        guard_ = false;
        updateUndoButton();
        return 0;
    case DID_UD_UNDO: {
        const MRESULT result = UndoDlg::onCommand(commandId, source);
        showRatio(0, true);
        return result;
    }
    default:
        return UndoDlg::onCommand(commandId, source);
    }
}

int NrmlDlg::apply(std::string&) {
    const XYBas* base = baseList_.currentDataset();
    if (!base) return 0;
    Bitlist chosen;
    list().getSelection(&chosen);
    std::vector<XYBas*> datasets;
    Experiment& e = session().experiment();
    for (int i = 0; i < e.count(); ++i)
        if (chosen.test(static_cast<uint32_t>(i))) datasets.push_back(e.dataset(i));
    return normalizeDatasets(session(), base, datasets);
}
