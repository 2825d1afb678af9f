/*
 * Runs the auto-average tool. The experiment's datasets are grouped by value into groups_, which
 * valueList_ displays. Each change to the chosen groups is mirrored onto the included-dataset list
 * by syncIncluded. apply passes the chosen values, not indices, to autoAverage. Whenever the base
 * class refills the dataset list, takeDatasets rebuilds groups_ and restores the choice by
 * matching values, because group indices may shift after datasets are merged or deleted.
 */
#include "dataedit/autoavgdlg.h"

#include "core/experiment.h"
#include "dataedit/datasetpicks.h"
#include "experiment/dialogsupport.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
#include "resources/dataedit-combineres.h"
#include "resources/dataedit.h"

namespace {
// Bits of options_.mask(). A mask of 3 means both boxes are checked: delete the other members and
// average their models.
constexpr int DeleteAfterBit = 1;
constexpr int AverageModelsBit = 2;
} // namespace

// Both base flags are true: resetModels, and OK applies once more before closing. options_ starts
// with DeleteAfterBit set, and destKind_ starts on its first button, which means into the first
// dataset.
AutoAvgDlg::AutoAvgDlg(ExpWinRec* record)
    : BoxedUndoDlg(DLG_AUTOAVG, record, DID_AA_LIST, true, true),
      valueList_(DID_AA_VALUES, &groups_, true), destKind_(DID_AA_FIRST, DID_AA_NEW, 0),
      nameField_(DID_AA_NAME, "", 127), options_(DID_AA_DELETE, DID_AA_MODELS, DeleteAfterBit) {
    {
        // groups_ is read from the experiment only under the session lock. valueList_ keeps a
        // pointer to groups_, so groups_ must be filled before the list is shown.
        LockHold hold(session().lock());
        groups_ = buildGroups(session().experiment());
    }
    addChild(&valueList_);
    addChild(&destKind_);
    addChild(&nameField_);
    addChild(&options_);
}

PmWinBase* AutoAvgDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new AutoAvgDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void AutoAvgDlg::attach() {
    UndoDlg::attach();
    updateNameField();
    syncIncluded();
}

void AutoAvgDlg::updateNameField() {
    // Index 1 is the second radio button, which means into a new dataset. Only then is a name
    // needed.
    const bool toNew = destKind_.checkedIndex() == 1;
    nameField_.enable(toNew);
    enableItem(DID_AA_NAMELABEL, toNew);
}

std::vector<double> AutoAvgDlg::chosenValues() {
    std::vector<double> values;
    Bitlist chosen;
    valueList_.getSelection(&chosen);
    // Selection bit i belongs to groups_[i]. The result keeps group order.
    for (size_t i = 0; i < groups_.size(); ++i)
        if (chosen.test(static_cast<uint32_t>(i))) values.push_back(groups_[i].value);
    return values;
}

void AutoAvgDlg::rebuildGroups(const std::vector<double>& chosen) {
    {
        LockHold hold(session().lock());
        // The experiment may have lost or gained datasets, so the groups are rebuilt rather than
        // patched.
        groups_ = buildGroups(session().experiment());
    }
    // The Bitlist size is kept at least 1, so an experiment with no groups still gets a valid,
    // empty flag set.
    Bitlist flags(static_cast<uint32_t>(groups_.empty() ? 1 : groups_.size()));
    for (size_t i = 0; i < groups_.size(); ++i)
        for (double v : chosen)
            if (valuesEqual(groups_[i].value, v)) flags.set(static_cast<uint32_t>(i));
    // onControl ignores the LN_SELECT notifications from refilling and reselecting valueList_
    // while guard_ is set. This stops syncIncluded from running on a half-built list.
    guard_ = true;
    valueList_.refill();
    valueList_.selectFlagged(&flags);
    guard_ = false;
}

void AutoAvgDlg::syncIncluded() {
    Bitlist chosen;
    valueList_.getSelection(&chosen);
    const int lines = list().itemCount();
    Bitlist included(static_cast<uint32_t>(lines > 0 ? lines : 1));
    int first = -1;
    for (size_t g = 0; g < groups_.size(); ++g) {
        if (!chosen.test(static_cast<uint32_t>(g))) continue;
        for (const XYBas* d : groups_[g].members) {
            const int line = lineOf(list(), d);
            // A member that has no line in the included list is skipped.
            if (line < 0) continue;
            included.set(static_cast<uint32_t>(line));
            if (first < 0 || line < first) first = line;
        }
    }
    guard_ = true;
    list().selectFlagged(&included);
    if (first >= 0) list().setTopIndex(static_cast<short>(first), 0);
    guard_ = false;
    updateUndoButton();
}

void AutoAvgDlg::updateUndoButton() {
    enableItem(DID_UD_UNDO, averaged_);
    enableItem(DID_UD_APPLY, !groups_.empty() && valueList_.selectedCount() > 0);
}

MRESULT AutoAvgDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    // Notifications that arrive before the dialog is ready are dropped.
    if (!ready_) return 0;
    switch (itemId) {
    case DID_AA_VALUES:
        if ((notifyCode == LN_SELECT || notifyCode == LN_ENTER) && !guard_) syncIncluded();
        return 0;
    case DID_AA_FIRST:
    case DID_AA_NEW:
        if (notifyCode == BN_CLICKED) updateNameField();
        return 0;
    default:
        return UndoDlg::onControl(itemId, notifyCode, mp2);
    }
}

MRESULT AutoAvgDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_AA_VALUELABEL:
        // The label commands move focus to the control each label names.
        focusItem(*this, DID_AA_VALUES);
        return 0;
    case DID_AA_NAMELABEL:
        focusItem(*this, DID_AA_NAME);
        return 0;
    case DID_AA_LISTLABEL:
        focusItem(*this, DID_AA_LIST);
        return 0;
    case DID_UD_ALL:
    case DID_UD_NONE:
        // Selecting or clearing every group would otherwise send one notification per item. guard_
        // suppresses these, and a single syncIncluded runs afterwards.
        guard_ = true;
        if (commandId == DID_UD_ALL)
            valueList_.selectAll(true);
        else
            valueList_.deselectAll();
        guard_ = false;
        syncIncluded();
        return 0;
    case DID_UD_UNDO:
        if (averaged_) {
            // The whole copy comes back: removed datasets in place, the new ones gone.
            averaged_ = false;
            undo(true);
            return 0;
        }
        return BoxedUndoDlg::onCommand(commandId, source);
    default:
        return BoxedUndoDlg::onCommand(commandId, source);
    }
}

int AutoAvgDlg::apply(std::string&) {
    // After OK has applied through BoxedUndoDlg::ok, UndoDlg's closing apply comes here and must
    // not average a second time.
    if (appliedOnClose()) return 0;
    const std::vector<double> values = chosenValues();
    if (groups_.empty() || values.empty()) return 0;
    const bool toNew = destKind_.checkedIndex() == 1;
    const int options = options_.mask();
    Str name;
    nameField_.getText(name);
    Str error;
    const int count =
        autoAverage(session(), values, toNew, name.text(), (options & DeleteAfterBit) != 0,
                    (options & AverageModelsBit) != 0, error);
    // Errors are collected in boxes() and shown by BoxedUndoDlg only after the lock is released.
    if (!error.isEmpty()) boxes().error(error.text());
    if (count > 0) {
        averaged_ = true;
        // A successful average has merged or removed the chosen groups' datasets, so the next
        // refill starts with nothing chosen.
        forgetChoice_ = true;
    }
    return count;
}

void AutoAvgDlg::takeDatasets() {
    // The chosen values must be read before UndoDlg refills the lists, because the refill replaces
    // the selection that chosenValues reads. forgetChoice_ is used for one refill only.
    const std::vector<double> chosen = forgetChoice_ ? std::vector<double>() : chosenValues();
    forgetChoice_ = false;
    UndoDlg::takeDatasets();
    rebuildGroups(chosen);
    syncIncluded();
}
