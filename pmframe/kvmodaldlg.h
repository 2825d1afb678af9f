#pragma once

#include "pmframe/kvdialog.h"
#include "pmframe/toolrecord.h"

// A modeless tool dialog of an experiment window: bound to the window's record of the tool, it
// knows the window's experiment and graph and sits at the lower right corner of the desktop. OK,
// Cancel and Close never dismiss it: it reports its end through the record (notifyClosed) and the
// experiment window deletes it. Made on the heap and created modeless, never run modally.
class KvModalDlg : public KvDialog {
public:
    // Owned by the record's window (its framework object is the owner object); the record, the
    // window's experiment and graph are kept (none of them owned).
    KvModalDlg(int dialogId, ToolRecord* record, const char* title);
    ~KvModalDlg() override = default;

    // Moves the dialog so that its lower right corner is the desktop's, unchanged in size, and
    // shows it.
    void onPlace() override;
    // Reason 0 (the experiment window closing its tools): true. Any other reason reports the end
    // (notifyClosed) and refuses.
    bool canClose(int reason) override;
    // Both report the end and refuse, so the framework never dismisses the dialog.
    bool ok(int source) override;
    bool cancel(int source) override;

    // Reports the end through the record (ToolRecord::postClosed); always false.
    bool notifyClosed();

    ToolRecord* record() const { return record_; }
    Experiment* experiment() const { return experiment_; }
    DataGraph* graph() const { return graph_; }

private:
    ToolRecord* record_;
    Experiment* experiment_;
    DataGraph* graph_;
};
