#include "dataedit/splicedlg.h"

#include <vector>

#include "core/experiment.h"
#include "dataedit/datasetpicks.h"
#include "dataedit/ops/splicecull.h"
#include "experiment/dialogsupport.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
#include "resources/dataedit-combineres.h"
#include "resources/dataedit.h"

SpliceDlg::SpliceDlg(ExpWinRec* record)
    : UndoDlg(DLG_SPLICE, record, DID_SP_TARGET, true),
      appendList_(DID_SP_APPEND, &session().experiment(), false), deleteAfter_(DID_SP_DELETE, 1) {
    list().setMultiple(false);
    appendList_.setCurrentIndex(-1);
    addChild(&appendList_);
    addChild(&deleteAfter_);
}

PmWinBase* SpliceDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new SpliceDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void SpliceDlg::attach() {
    UndoDlg::attach();
    if (appendList_.itemCount() > 1)
        appendList_.select(1);
    else
        enableItem(DID_OK, false);
    targetPicks_.take();
    appendPicks_.take();
    updateApply();
}

void SpliceDlg::updateApply() {
    const int target = list().selection();
    const int source = appendList_.selection();
    const bool self = target == source && deleteAfter_.isChecked();
    enableItem(DID_UD_APPLY, target >= 0 && source >= 0 && !self);
}

MRESULT SpliceDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (!ready_) return 0;
    switch (itemId) {
    case DID_SP_TARGET:
    case DID_SP_APPEND: {
        const MRESULT result =
            itemId == DID_SP_TARGET ? UndoDlg::onControl(itemId, notifyCode, mp2) : 0;
        if ((notifyCode == LN_SELECT || notifyCode == LN_ENTER) && !guard_) {
            (itemId == DID_SP_TARGET ? targetPicks_ : appendPicks_).take();
            updateApply();
        }
        return result;
    }
    case DID_SP_DELETE:
        if (notifyCode == BN_CLICKED) updateApply();
        return 0;
    default:
        return UndoDlg::onControl(itemId, notifyCode, mp2);
    }
}

MRESULT SpliceDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_SP_TARGETLABEL:
        focusItem(*this, DID_SP_TARGET);
        return 0;
    case DID_SP_APPENDLABEL:
        focusItem(*this, DID_SP_APPEND);
        return 0;
    case DID_SP_UNDOALL:
        undo(true);
        return 0;
    default:
        return UndoDlg::onCommand(commandId, source);
    }
}

int SpliceDlg::apply(std::string&) {
    if (closing()) return 0;
    XYBas* target = list().currentDataset();
    XYBas* source = appendList_.currentDataset();
    const bool remove = target != source && deleteAfter_.isChecked();
    return spliceDatasets(session(), target, source, remove);
}

void SpliceDlg::takeDatasets() {
    UndoDlg::takeDatasets();
    guard_ = true;
    targetPicks_.reselect();
    appendList_.refill();
    appendPicks_.reselect();
    guard_ = false;
    UndoDlg::selectionChanged();
    updateApply();
}
