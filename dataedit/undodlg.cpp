#include "dataedit/undodlg.h"

#include "core/experiment.h"
#include "core/xybas.h"
#include "experiment/datagraph.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "platform/pmdos.h"
#include "platform/pmwin.h"
#include "resources/kalvormsgs.h"

UDXYBox::UDXYBox(int itemId, DataCollection* datasets, bool multiple, UndoDlg* dialog)
    : XYBox(itemId, datasets, multiple), dialog_(dialog) {}

bool UDXYBox::itemText(int index, Str& text) {
    return dialog_ ? dialog_->datasetLabel(index, text) : XYBox::itemText(index, text);
}

namespace {

Experiment& experimentOf(ExpWinRec* record) {
    // A tool is only made for a window with an experiment; an empty one stands in otherwise so
    // that the dialog never reaches through a null pointer.
    static Experiment empty;
    Experiment* e = record ? record->experiment() : nullptr;
    return e ? *e : empty;
}

} // namespace

UndoDlg::UndoDlg(int dialogId, ExpWinRec* record, int listId, bool resetModels)
    : KvModalDlg(dialogId, record, nullptr), expRecord_(record),
      lock_(record ? record->owner() : nullptr),
      session_(std::make_unique<UndoSession>(experimentOf(record), &lock_)),
      list_(listId, &experimentOf(record), true, this), resetModels_(resetModels) {
    Experiment& e = session_->experiment();
    current_ = e.count() > 0 ? e.dataset(0) : nullptr;
    // A dataset the session frees leaves the plot first, under the same hold of the mutex.
    session_->setReleaseHook([this](XYBas*) {
        if (DataGraph* g = graph()) g->clear();
    });
    setChildrenNotOwned(true);
    addChild(&list_);
}

UndoDlg::~UndoDlg() = default;

ExpWindow* UndoDlg::expWindow() const {
    return expRecord_ ? expRecord_->owner() : nullptr;
}

void UndoDlg::attach() {
    KvModalDlg::attach();
    ready_ = true;
    updateUndoButton();
}

bool UndoDlg::datasetLabel(int i, Str& out) {
    const Experiment& e = session_->experiment();
    if (i < 0 || i >= e.count()) return false;
    out = e.dataset(i)->displayName(false);
    return true;
}

int UndoDlg::positionOf(const XYBas* dataset) const {
    const Experiment& e = session_->experiment();
    for (int i = 0; dataset && i < e.count(); ++i)
        if (e.dataset(i) == dataset) return i;
    return -1;
}

void UndoDlg::selectionChanged() {
    if (guard_) return;
    LockHold hold(&lock_);
    current_ = list_.currentDataset();
    Bitlist chosen;
    list_.getSelection(&chosen);
    currentIndex_ = 0;
    for (int i = 0; i < list_.itemCount(); ++i)
        if (chosen.test(static_cast<uint32_t>(i))) {
            currentIndex_ = i;
            break;
        }
    updateUndoButton();
}

void UndoDlg::updateUndoButton() {
    Bitlist chosen;
    list_.getSelection(&chosen);
    bool on = false;
    if (chosen.count() > 0) {
        LockHold hold(&lock_);
        on = session_->anyChangedAt(chosen);
    }
    enableItem(IdUndo, on);
}

int UndoDlg::apply(std::string&) {
    return 0;
}

void UndoDlg::takeDatasets() {
    const int at = currentIndex_;
    Bitlist chosen;
    list_.getSelection(&chosen);
    {
        LockHold hold(&lock_);
        session_->resync();
        const Experiment& e = session_->experiment();
        current_ = at >= 0 && at < e.count() ? e.dataset(at) : nullptr;
    }
    guard_ = true;
    list_.refill();
    list_.selectFlagged(&chosen);
    guard_ = false;
    updateUndoButton();
}

void UndoDlg::refreshPlot() {
    if (ExpWindow* w = expWindow()) w->startRefresh();
}

void UndoDlg::refuse(const std::string& message, ULONG frequency) {
    DosBeep(frequency, 50);
    // It stands over the end of the refresh the change started, until the user's next action.
    if (ExpWindow* w = expWindow()) w->showMessage(message.c_str());
}

int UndoDlg::applyNow() {
    if (!readFields()) return 0;
    std::string message;
    int changed = 0;
    {
        LockHold hold(&lock_);
        changed = apply(message);
    }
    if (changed > 0) {
        // The plot is rebuilt whether or not the models are reset: a fit curve is indexed by its
        // dataset's points and drawn stale (to x = 0 past a dropped end) until it is made again.
        if (expRecord_) expRecord_->changedExperiment(true);
        takeDatasets();
    }
    if (!message.empty()) refuse(message);
    return changed;
}

int UndoDlg::undoSelected() {
    Bitlist chosen;
    list_.getSelection(&chosen);
    int count = 0;
    {
        LockHold hold(&lock_);
        count = session_->undoPositions(chosen);
    }
    if (count > 0) {
        refreshPlot();
        takeDatasets();
    }
    return count;
}

bool UndoDlg::undo(bool everything) {
    const bool wasChanged = session_->anyChanged();
    bool any = false;
    {
        LockHold hold(&lock_);
        any = session_->undo(everything);
    }
    if (everything || (any && !session_->anyChanged())) {
        // The session has already put the mark back: the window shows it (title, tools, main
        // window) and refreshes the plot.
        if (ExpWindow* w = expWindow()) w->setModified(session_->keptModified(), true);
    } else if (any || wasChanged) {
        refreshPlot();
    }
    if (window()) takeDatasets();
    return any;
}

void UndoDlg::plotSelected() {
    Bitlist chosen;
    list_.getSelection(&chosen);
    if (chosen.count() == 0) {
        refuse("No datasets have been selected.");
        return;
    }
    {
        LockHold hold(&lock_);
        Experiment& e = session_->experiment();
        e.setFlagsAll(DF_SHOWN, false);
        e.setFlagsSelected(chosen, DF_SHOWN, true);
    }
    refreshPlot();
}

MRESULT UndoDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId == list_.itemId()) {
        if (notifyCode == LN_SELECT && !guard_ && ready_) selectionChanged();
        return 0;
    }
    return KvModalDlg::onControl(itemId, notifyCode, mp2);
}

MRESULT UndoDlg::onCommand(USHORT commandId, USHORT source) {
    // The user's next action in the window: what an earlier command said no longer stands.
    if (ExpWindow* w = expWindow()) w->dropMessage();
    switch (commandId) {
    case IdAll:
        guard_ = true;
        list_.selectAll(true);
        guard_ = false;
        selectionChanged();
        return 0;
    case IdNone:
        guard_ = true;
        list_.deselectAll();
        guard_ = false;
        updateUndoButton();
        return 0;
    case IdUndo:
        undoSelected();
        return 0;
    case IdApply:
        applyNow();
        return 0;
    default:
        return KvModalDlg::onCommand(commandId, source);
    }
}

MRESULT UndoDlg::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_EXP_CHANGED) {
        takeDatasets();
        return 0;
    }
    return KvModalDlg::windowProc(msg, mp1, mp2);
}

bool UndoDlg::ok(int) {
    if (!readFields()) return false;
    closing_ = true;
    std::string message;
    {
        LockHold hold(&lock_);
        apply(message);
    }
    bool changed = false;
    {
        LockHold hold(&lock_);
        changed = session_->finish(resetModels_);
    }
    if (changed && expRecord_) expRecord_->changedExperiment(true);
    if (!message.empty()) refuse(message);
    return notifyClosed();
}

bool UndoDlg::cancel(int) {
    undo(false);
    return notifyClosed();
}
