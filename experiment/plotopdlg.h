#pragma once

#include <vector>

#include "experiment/ops/plotoptions.h"
#include "graphics/colorlistbox.h"
#include "pmframe/kvmodaldlg.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmspinbutton.h"
#include "pmframe/xybox.h"

class ExpWinRec;
class PmWinBase;

// The eleven marker symbols, one per row, drawn black on white (white on black when selected).
class SymbolListBox : public PmListBox {
public:
    explicit SymbolListBox(int itemId);
    bool drawItem(OWNERITEM* item) override;

private:
    Stringcol rows_;
};

// "Plot Options", the experiment window's tool of key 42: line, thickness, marker symbol and
// size, error bars and colour of the selected datasets. Controls whose value differs among the
// selected datasets show the undecided state and leave those values alone; a symbol or colour
// reaches several datasets only when the user picks one (or by All Same and Unique). The working
// values reach the datasets on Apply and OK; Undo gives back the settings of the opening.
class PlotOpDlg : public KvModalDlg {
public:
    explicit PlotOpDlg(ExpWinRec* record);
    ~PlotOpDlg() override = default;

    // The tool maker: a new dialog, created modeless, row 0 selected.
    static PmWinBase* makeTool(ExpWinRec* record);

    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // collect, apply, then the tool ends.
    bool ok(int source) override;

    // The controls for the datasets selected now.
    void refresh();
    // The controls into the working values of the datasets selected when they were filled.
    void collect();
    // The working values onto the datasets (under the window's data lock); the window notes the
    // change.
    void apply();
    void undo();

    const PlotOptions& options() const { return options_; }
    XYBox& datasets() { return datasets_; }
    SymbolListBox& symbols() { return symbols_; }
    ColorListBox& colours() { return colours_; }
    PmCheckBox& drawBoxes() { return drawBoxes_; }

private:
    std::vector<int> listSelection();
    std::vector<int32_t> tableColours();

    ExpWinRec* expRecord_;
    PlotOptions options_;
    XYBox datasets_;
    PmCheckBox drawBoxes_;
    PmCheckBox thickBox_;
    PmCheckBox dirBoxes_;
    PmLongSpinButton sizeSpin_;
    SymbolListBox symbols_;
    ColorListBox colours_;
    std::vector<int> selection_;
    // Notifications are ignored until the controls are filled, and while the dialog itself changes
    // them.
    bool busy_ = true;
    bool symbolPicked_ = false;
    bool colourPicked_ = false;
};
