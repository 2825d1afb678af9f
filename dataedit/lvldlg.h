#pragma once

#include "dataedit/ops/leveltrim.h"
#include "dataedit/shownvalue.h"
#include "dataedit/undodlg.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/pmcheckbox.h"

// "Level & Trim", the tool of key 21: cuts the selected datasets to an x range (Trim), cuts the
// range out of them (Excise) or subtracts the line through the range's end points (Level), each
// at once, every dataset at its own points for the same x values. The range is typed or taken from
// the graph's rubber band. Models of changed datasets are marked not fitted on OK.
class LvlDlg : public UndoDlg {
public:
    explicit LvlDlg(ExpWinRec* record);

    // The tool maker: the dialog created modeless, the range of the first dataset shown.
    static PmWinBase* makeTool(ExpWinRec* record);

    // UndoDlg's, then the range of the first dataset.
    void attach() override;
    // UndoDlg's, then the fields show the full x range of the new current dataset.
    void selectionChanged() override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;

    // The fields from the current dataset's first and last x.
    void initRange();
    // Trim, Excise or Level (by command id) on every selected dataset; with none selected a beep
    // and "No datasets have been selected!".
    void runOnSelection(int commandId);

    FloatInputline& xStartField() { return xStartField_; }
    FloatInputline& xStopField() { return xStopField_; }
    PmCheckBox& gaps() { return gaps_; }

private:
    // X Start (2485) or X Stop from the graph's last rubber band; a beep and a status text
    // without one.
    void takeFromBand(int commandId);

    FloatInputline xStartField_;
    FloatInputline xStopField_;
    PmCheckBox gaps_;
    ShownValue xStartShown_, xStopShown_;
};
