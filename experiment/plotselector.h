#pragma once

#include <memory>

#include "experiment/ops/plotselection.h"
#include "foundation/stringcol.h"
#include "pmframe/kvmodaldlg.h"
#include "pmframe/pmlistbox.h"

class ExpWinRec;
class PmWinBase;

// "Plot Selections", the experiment window's tool of key 29: which datasets are plotted and for
// which their fitted curve is plotted. Apply refreshes the plot; Undo and Cancel give back the
// plot of the opening whenever something was applied; OK applies whenever the lists differ from
// the experiment. It covers the datasets present at its opening.
class PlotSelector : public KvModalDlg {
public:
    // The text after a model that has not been fitted.
    static constexpr const char* NotFittedText = " [not fitted]";

    explicit PlotSelector(ExpWinRec* record);
    ~PlotSelector() override = default;

    // The tool maker: a new selector, created modeless with its lists filled.
    static PmWinBase* makeTool(ExpWinRec* record);

    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    bool ok(int source) override;
    bool cancel(int source) override;

    // The lists onto the datasets, then a refresh of the plot; Undo enabled.
    void apply();
    // The flags of the opening back onto the datasets, then a refresh; Undo disabled.
    void undo();

    PmListBox& datasets() { return datasets_; }
    PmListBox& models() { return models_; }
    const PlotSelection& state() const { return state_; }

private:
    void readLists();
    void refreshPlot();

    ExpWinRec* expRecord_;
    std::unique_ptr<Stringcol> dataNames_;
    std::unique_ptr<Stringcol> modelNames_;
    PlotSelection state_;
    PmListBox datasets_;
    PmListBox models_;
    PmListBox* lastList_;
};
