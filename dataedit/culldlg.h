#pragma once

#include <string>

#include "dataedit/pendingboxes.h"
#include "dataedit/undodlg.h"
#include "pmframe/pmspinbutton.h"
#include "pmframe/pmtext.h"

// "Cull Datasets", the tool of key 26: keeps every n-th point of the selected datasets. The range
// line shows the point counts of the selection; a factor not below a third of the smallest count
// is refused. Close, which culls nothing more, is offered once something was culled; models of
// culled datasets are then marked not fitted.
class CullDlg : public UndoDlg {
public:
    explicit CullDlg(ExpWinRec* record);

    // The tool maker: the dialog created modeless, factor 10 up to a third of the largest count.
    static PmWinBase* makeTool(ExpWinRec* record);

    // UndoDlg's, then the range line.
    void attach() override;
    // UndoDlg's, then the range line.
    void selectionChanged() override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Culls every selected dataset by the factor; the number changed.
    int apply(std::string& message) override;
    // UndoDlg's, then the range line (the counts changed).
    void takeDatasets() override;

    // The range line, the factor's state by the selection, Close by whether anything is culled.
    void updateRange();

    PmLongSpinButton& factor() { return factor_; }
    PmText& rangeText() { return rangeText_; }

private:
    PmLongSpinButton factor_;
    PmText rangeText_;
    // Set by a refused factor: the focus goes back to the spin button once the box is closed.
    bool refocus_ = false;
    PendingBoxes boxes_;
};
