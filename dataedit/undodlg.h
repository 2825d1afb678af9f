#pragma once

#include <memory>
#include <string>

#include "dataedit/expdatasetlock.h"
#include "dataedit/ops/undosession.h"
#include "pmframe/kvmodaldlg.h"
#include "pmframe/xybox.h"

class ExpWinRec;
class ExpWindow;
class UndoDlg;

// The dataset list of an undo dialog: an XYBox over the experiment whose lines are the dialog's
// labels of its datasets.
class UDXYBox : public XYBox {
public:
    UDXYBox(int itemId, DataCollection* datasets, bool multiple, UndoDlg* dialog);
    bool itemText(int index, Str& text) override;
    // One dataset at a time: for tools that work on a single target. Before the window exists.
    void setSingleSelection() { multiple_ = false; }

private:
    UndoDlg* dialog_;
};

// The base of the experiment window's tools that change datasets in place. It lists the
// experiment's datasets, lets the subclass change the selected ones (apply), remembers what it
// changed and puts it back on Undo, Undo All (everything) and Cancel from the copy taken at
// opening. OK applies once more, then marks the models of the changed datasets not fitted when
// the tool asks for it. Every read and write of the datasets holds the window's mutex; a refusal
// text an operation returns is shown only after the mutex is released, so no message box waits
// while the plot's threads do.
//
// Common control ids: 1 OK, 2 Cancel, 10002 All, 10003 None, 10005 Undo, 10006 Apply.
class UndoDlg : public KvModalDlg {
public:
    static constexpr int IdAll = 10002;
    static constexpr int IdNone = 10003;
    static constexpr int IdUndo = 10005;
    static constexpr int IdApply = 10006;

    // The copy of the experiment and its modified mark are taken now; the list (id listId)
    // becomes a child. The subclass adds its controls and creates the window.
    UndoDlg(int dialogId, ExpWinRec* record, int listId, bool resetModels);
    ~UndoDlg() override;

    // The framework's attach, then the Undo button's state.
    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    // A command here is the user's next action in the window (its message goes), then All, None,
    // Undo, Apply or the dialog's own.
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // UM_EXP_CHANGED: the datasets are taken again from the experiment (takeDatasets).
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Applies (closing), reports a change to the window, then ends the tool.
    bool ok(int source) override;
    // Puts back everything this tool did, then ends the tool.
    bool cancel(int source) override;

    // The list's current dataset and first selected line; then the Undo button.
    virtual void selectionChanged();
    // Undo is enabled when a selected dataset is marked changed.
    virtual void updateUndoButton();
    // The numbers of the subclass's fields, read before Apply and OK take the lock (a refused
    // field shows its validation box, which must not wait while the plot's threads wait for the
    // lock); false refuses the Apply or OK. The base reads nothing.
    virtual bool readFields() { return true; }
    // The subclass's operation on the selected datasets, called with the lock held; the number
    // of datasets changed. A refusal goes into message (shown after the lock is released).
    virtual int apply(std::string& message);
    // Dataset i's display name without directory and extension; false outside the experiment.
    virtual bool datasetLabel(int i, Str& out);
    // After a change of the experiment by another tool or by this tool's undo: the list is
    // refilled and current taken again by position. Subclasses refill their own holdings too.
    virtual void takeDatasets();

    // The Undo button: puts back the selected datasets this tool changed; their number.
    int undoSelected();
    // Puts back every changed dataset (everything: the whole copy, and takes away what this
    // tool added); whether anything was put back.
    bool undo(bool everything);
    // Shows only the selected datasets; with none selected beeps and says so.
    void plotSelected();

    UDXYBox& list() { return list_; }
    UndoSession& session() { return *session_; }
    XYBas* current() const { return current_; }
    int currentIndex() const { return currentIndex_; }
    ExpWinRec* expRecord() const { return expRecord_; }
    ExpWindow* expWindow() const;
    bool resetModels() const { return resetModels_; }
    // True inside ok(): tools that do not apply on OK return 0 from apply then.
    bool closing() const { return closing_; }

protected:
    // True while the dialog changes a list selection itself: the notifications are ignored.
    bool guard_ = false;
    // Set once every control is attached: a list filled while the controls attach notifies the
    // dialog before its other controls hold their windows, and those notifications are ignored.
    bool ready_ = false;
    // Tells the message to the user: a beep and the window's status line, where it stands until
    // the user's next action.
    void refuse(const std::string& message, ULONG frequency = 2400);
    // Apply under the lock; reports a change to the window; shows a refusal afterwards.
    int applyNow();

private:
    int positionOf(const XYBas* dataset) const;
    void refreshPlot();

    ExpWinRec* expRecord_;
    ExpDatasetLock lock_;
    std::unique_ptr<UndoSession> session_;
    UDXYBox list_;
    XYBas* current_ = nullptr;
    int currentIndex_ = 0;
    bool resetModels_;
    bool closing_ = false;
};
