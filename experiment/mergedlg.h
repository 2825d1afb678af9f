#pragma once

#include <memory>
#include <vector>

#include "foundation/stringcol.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmtext.h"

class ExpWindow;
class ExpWinList;
class Experiment;

// The other experiment windows by their experiments' file names (no directory, no extension).
class EWListBox : public PmListBox {
public:
    EWListBox(int itemId, const ExpWinList* windows);
    // The name of window index's experiment; a blank outside the list.
    bool itemText(int index, Str& text) override;

private:
    const ExpWinList* windows_;
    Stringcol rows_;
};

// "Merge Experiments": the datasets of other open experiments added to this window's experiment
// (copies), or moved there with "~Delete after merge" (their windows then close), or both into a
// copy of this experiment under a new name that opens in a window of its own.
class MergeDlg : public KvDialog {
public:
    static constexpr const char* InUseTail = " is in use.  Please enter another name.";

    MergeDlg(ExpWindow& window, ExpWinList& others);
    ~MergeDlg() override = default;

    // Runs the dialog modally over the other windows (the list is deleted, the windows are not);
    // true when this window's experiment received datasets. False when either is missing.
    static bool run(ExpWindow* window, ExpWinList* others);

    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // See the class comment; a name in use or a source refusing to close keeps nothing merged.
    bool ok(int source) override;

    // True when OK merged into this window's experiment.
    bool changedExperiment() const { return changed_; }

    PmListBox& list() { return list_; }
    PmRadioButtons& mode() { return mode_; }
    PmInputline& newName() { return newName_; }
    PmCheckBox& deleteAfter() { return deleteAfter_; }

private:
    ExpWindow& window_;
    ExpWinList& others_;
    EWListBox list_;
    PmText heading_;
    PmRadioButtons mode_;
    PmInputline newName_;
    PmCheckBox deleteAfter_;
    bool changed_ = false;
};
