#pragma once

#include <memory>
#include <string>

#include "experiment/ops/splitplan.h"
#include "foundation/stringcol.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmtext.h"

class Experiment;

// The datasets of the split with their destination numbers, owner-drawn; '+' and '-' step the
// selected dataset.
class SplitBox : public PmListBox {
public:
    SplitBox(int itemId, const SplitPlan& plan, Stringcol* names);
    bool drawItem(OWNERITEM* item) override;
    // A typed '+' or '-' sends the dialog the command of its button; other keys go to the list.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

private:
    const SplitPlan& plan_;
};

// The destination names: "1: data1", "2: data2", ...
class NameBox : public PmListBox {
public:
    NameBox(int itemId, const SplitPlan& plan);
    bool itemText(int index, Str& text) override;
    // The rows anew from the plan's names.
    void update();

private:
    const SplitPlan& plan_;
    Stringcol rows_;
};

// "Split Experiment": each dataset gets a destination (0 stays, 1, 2, ... new experiments named
// in the destination list); OK makes the new experiments in windows of their own, moving the
// datasets or, with "Co~py, then Split", copying them.
class SplitDlg : public KvDialog {
public:
    static constexpr const char* NotUniqueText = "Not all names are unique.  Names must be unique.";

    explicit SplitDlg(Experiment& experiment);
    ~SplitDlg() override = default;

    // Runs the dialog modally; true when datasets were moved out of the experiment.
    static bool run(Experiment* experiment);

    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The names checked (unique, plain file names, not in use, an existing file only when its
    // overwrite is confirmed), then the split.
    bool ok(int source) override;

    // Steps the selected dataset up or down.
    void step(bool up);

    SplitPlan& plan() { return plan_; }
    SplitBox& datasets() { return datasets_; }
    NameBox& destinations() { return destinations_; }
    PmInputline& name() { return name_; }
    PmCheckBox& copyFirst() { return copyFirst_; }
    int removed() const { return removed_; }

private:
    void storeEditedName();

    Experiment& experiment_;
    SplitPlan plan_;
    std::unique_ptr<Stringcol> names_;
    SplitBox datasets_;
    NameBox destinations_;
    PmInputline name_;
    PmCheckBox copyFirst_;
    int editedName_ = -1;
    int removed_ = 0;
    bool busy_ = false;
};
