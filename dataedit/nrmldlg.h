#pragma once

#include "dataedit/undodlg.h"
#include "pmframe/pmtext.h"
#include "pmframe/xybox.h"

// "Normalize Datasets", the tool of key 28: scales the y of the selected datasets about their
// minimum so that their rise over the x range they share with the base dataset matches the
// base's. Calculate shows the factor of the current pair as "Ratio a/b: r".
class NrmlDlg : public UndoDlg {
public:
    explicit NrmlDlg(ExpWinRec* record);

    // The tool maker: the dialog created modeless, the first dataset the base, the second the
    // one to change, the ratio "not calculated".
    static PmWinBase* makeTool(ExpWinRec* record);

    // UndoDlg's, then the first dataset as base, the second to change, no ratio yet.
    void attach() override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Scales every selected dataset against the base; those without a factor are left alone.
    int apply(std::string& message) override;

    XYBox& baseList() { return baseList_; }
    PmText& ratioText() { return ratioText_; }

private:
    // The ratio line for the current pair: the factor r, or "not calculated".
    void showRatio(double r, bool notCalculated);

    XYBox baseList_;
    PmText ratioText_;
};
