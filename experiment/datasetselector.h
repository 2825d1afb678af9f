#pragma once

#include "foundation/bitlist.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcontrol.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmtext.h"

class DColBase;
class Stringcol;

// The "Dataset Selector": one or several datasets of a collection chosen under the caller's
// prompt. The caller's selection (bit i: dataset i) is shown at the start and written by OK only.
class DSelDialog : public KvDialog {
public:
    DSelDialog(DColBase& datasets, const char* prompt, bool multiple, Bitlist& selection);
    ~DSelDialog() override;

    // Runs the dialog modally; true on OK, the selection then holding the chosen datasets.
    static bool run(DColBase& datasets, const char* prompt, bool multiple, Bitlist& selection);

    // The list deselected, then the caller's datasets selected; "~All" disabled for one choice.
    void attach() override;
    // "~All" and "C~lear"; the rest as the framework.
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The chosen datasets into the selection; true.
    bool ok(int source) override;

    PmListBox& list() { return list_; }

private:
    Bitlist& selection_;
    bool multiple_;
    Stringcol* names_;
    PmListBox list_;
    PmText prompt_;
    PmButton all_;
};
