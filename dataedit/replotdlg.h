#pragma once

#include "dataedit/ops/replot.h"
#include "foundation/stringcol.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmtext.h"
#include "pmframe/xybox.h"

class Experiment;
class ExpWindow;

// "Replots": one new dataset of a variable against another over the chosen datasets, one point
// per dataset; the variables are the experimental variable (when the datasets' values differ)
// and the parameters of the first dataset's current model. The dataset goes to a data window or
// becomes the only dataset of a new experiment in a window of its own. The experiment itself is
// never changed.
class ReplotDlg : public KvDialog {
public:
    static constexpr const char* NameMissingText = "A name must be entered for the new Experiment.";

    // owner 0: the experiment's own window.
    ReplotDlg(Experiment& experiment, HWND owner);
    ~ReplotDlg() override = default;

    // Runs the dialog modally over the experiment; true when it ended with OK.
    static bool run(Experiment* experiment, HWND owner);

    // The x list on its first variable, the y list on its second, every dataset selected.
    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Makes the replot and shows it. A new experiment needs a name that no open experiment has
    // (an existing file only when the user agrees to overwrite it); otherwise the dialog stays.
    bool ok(int source) override;

    // The name field and its label only for "New ~Experiment"; OK with two selected datasets
    // (and, for a new experiment, a name).
    void update();

    const ReplotVariables& variables() const { return variables_; }
    XYBox& datasets() { return datasets_; }
    PmListBox& xList() { return xList_; }
    PmListBox& yList() { return yList_; }
    PmRadioButtons& destination() { return destination_; }
    PmInputline& name() { return name_; }
    // The window OK opened on a new experiment (owned by the main window), or null.
    ExpWindow* madeWindow() const { return madeWindow_; }

private:
    void showInDataWindow(DataObject* replot);
    void showInNewExperiment(DataObject* replot, const std::string& path);

    Experiment& experiment_;
    ReplotVariables variables_;
    Stringcol names_{10, 5};
    XYBox datasets_;
    PmListBox xList_;
    PmListBox yList_;
    PmRadioButtons destination_;
    PmInputline name_;
    ExpWindow* madeWindow_ = nullptr;
};
