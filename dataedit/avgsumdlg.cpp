/*
 * Runs the sum/average tool. The user picks datasets in the included list and a destination in
 * destList_. HeldPicks snapshots of both selections are taken after user changes and reapplied
 * after each refill, so picks survive changes to the experiment. updateButtons ties View and Apply
 * to those selections. apply hands the picked datasets and options to averageSum. OK only ends the
 * tool, because applyOnClose is false.
 */
#include "dataedit/avgsumdlg.h"

#include <vector>

#include "core/experiment.h"
#include "dataedit/datasetpicks.h"
#include "dataedit/ops/combine.h"
#include "experiment/dialogsupport.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
#include "resources/dataedit-combineres.h"
#include "resources/dataedit.h"

AvgSumDlg::AvgSumDlg(ExpWinRec* record)
    : BoxedUndoDlg(DLG_AVGSUM, record, DID_AS_LIST, true, false),
      destList_(DID_AS_DESTLIST, &session().experiment(), false),
      destKind_(DID_AS_EXISTING, DID_AS_NEW, 0), operation_(DID_AS_AVERAGE, DID_AS_MULTIPLY, 0),
      nameField_(DID_AS_NAME, "", 127), deleteAfter_(DID_AS_DELETE, 1),
      averageModels_(DID_AS_MODELS, 1) {
    // The destination list starts with no current dataset. Apply therefore stays off until a
    // destination is picked or New is chosen.
    destList_.setCurrentIndex(-1);
    addChild(&destList_);
    addChild(&destKind_);
    addChild(&operation_);
    addChild(&nameField_);
    addChild(&deleteAfter_);
    addChild(&averageModels_);
}

PmWinBase* AvgSumDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new AvgSumDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void AvgSumDlg::attach() {
    UndoDlg::attach();
    {
        LockHold hold(session().lock());
        // The experiment's own selection becomes the starting set to combine. It is copied under
        // the lock, with guard_ set so onControl does not treat the copy as a user pick.
        Bitlist chosen(session().experiment().selection);
        guard_ = true;
        list().selectFlagged(&chosen);
        guard_ = false;
    }
    // Both snapshots are taken only after the selections are final, so the first refill restores
    // exactly this state.
    combinePicks_.take();
    destPicks_.take();
    selectionChanged();
    updateNameField();
    updateButtons();
}

void AvgSumDlg::updateNameField() {
    const bool toNew = destKind_.checkedIndex() == 1;
    nameField_.enable(toNew);
    enableItem(DID_AS_NAMELABEL, toNew);
}

void AvgSumDlg::updateButtons() {
    const bool any = list().selectedCount() > 0;
    // A new dataset (radio index 1) needs no destination pick. An existing one needs a dataset
    // selected in destList_.
    const bool destination = destKind_.checkedIndex() == 1 || destList_.selectedCount() > 0;
    enableItem(DID_AS_VIEW, any);
    enableItem(DID_UD_APPLY, any && destination);
}

void AvgSumDlg::updateUndoButton() {
    enableItem(DID_UD_UNDO, combined_);
}

MRESULT AvgSumDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (!ready_) return 0;
    switch (itemId) {
    case DID_AS_LIST: {
        // UndoDlg handles the list notification first, and then the snapshot and buttons follow
        // its updated selection.
        const MRESULT result = UndoDlg::onControl(itemId, notifyCode, mp2);
        if (notifyCode == LN_SELECT || notifyCode == LN_ENTER) {
            // Selections set by code under guard_ are not recorded as user picks.
            if (!guard_) combinePicks_.take();
            updateButtons();
        }
        return result;
    }
    case DID_AS_DESTLIST:
        if (notifyCode == LN_SELECT && !guard_) {
            destPicks_.take();
            updateButtons();
        }
        return 0;
    case DID_AS_EXISTING:
    case DID_AS_NEW:
        if (notifyCode == BN_CLICKED) {
            updateNameField();
            updateButtons();
        }
        return 0;
    default:
        return UndoDlg::onControl(itemId, notifyCode, mp2);
    }
}

MRESULT AvgSumDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_AS_LISTLABEL:
        focusItem(*this, DID_AS_LIST);
        return 0;
    case DID_AS_VIEW:
        plotSelected();
        return 0;
    case DID_UD_UNDO:
        if (combined_) {
            // The whole copy comes back: removed datasets in place, the new ones gone.
            combined_ = false;
            undo(true);
            // After undo the lists are refilled, so the button states are recomputed.
            updateButtons();
            return 0;
        }
        return BoxedUndoDlg::onCommand(commandId, source);
    default: {
        const MRESULT result = BoxedUndoDlg::onCommand(commandId, source);
        if (commandId == DID_UD_ALL || commandId == DID_UD_NONE) {
            // Select All and Select None change the combine list through the base class, so the
            // snapshot is taken again after it.
            combinePicks_.take();
            updateButtons();
        }
        return result;
    }
    }
}

int AvgSumDlg::apply(std::string&) {
    // While closing, nothing is combined.
    if (closing()) return 0;
    const bool toNew = destKind_.checkedIndex() == 1;
    // An existing destination is taken from destList_'s current dataset. Without one, apply does
    // nothing and returns 0.
    XYBas* dest = toNew ? nullptr : destList_.currentDataset();
    if (!toNew && !dest) return 0;
    Str name;
    nameField_.getText(name);
    const std::vector<XYBas*> group = pickedDatasets(list());
    Str error;
    // The operation is passed as the radio index from DID_AS_AVERAGE to DID_AS_MULTIPLY.
    const int count = averageSum(session(), group, dest, name.text(), operation_.checkedIndex(),
                                 deleteAfter_.isChecked(), averageModels_.isChecked(), error);
    if (!error.isEmpty()) boxes().error(error.text());
    if (count > 0) combined_ = true;
    return count;
}

void AvgSumDlg::takeDatasets() {
    UndoDlg::takeDatasets();
    // Reselecting raises LN_SELECT notifications. guard_ keeps them from overwriting the held
    // snapshots, and a dataset that is gone is simply not reselected.
    guard_ = true;
    combinePicks_.reselect();
    destList_.refill();
    destPicks_.reselect();
    guard_ = false;
    // The selection was restored with notifications ignored, so the change is reported once here.
    UndoDlg::selectionChanged();
    updateButtons();
}
