#pragma once

#include <memory>

#include "experiment/paramslistbox.h"
#include "graphics/fontcombo.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmspinbutton.h"
#include "pmframe/xybox.h"

class Equation;
class GrKey;

// "Key Options": which datasets the plot key lists, what each row shows, which parameters of the
// first model, the font and its size, header, frame and opacity, and the row spacing. The key
// changes only on OK.
class GKDlg : public KvDialog {
public:
    GKDlg(HWND owner, GrKey* key);

    // Runs the dialog modally; after OK the key is shown and the answer is true.
    static bool run(GrKey* key, HWND owner = 0);

    // The lists select the included datasets (the collection's selection while the key still
    // takes it from there) and the parameters in the key's mask; then the parameter check.
    void attach() override;
    // A selection or Enter in the parameter list runs the parameter check.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The choices into the key; true.
    bool ok(int source) override;

    // With a first model "~Parameters" is enabled and ticked exactly when a parameter is
    // selected; without one the box and the parameter list are disabled.
    void checkParameters();

    XYBox& datasetList() { return datasets_; }
    ParamsListbox& parameterList() { return parameters_; }
    PmCheckBox& contents() { return contents_; }
    PmCheckBox& style() { return style_; }
    FontComboBox& font() { return font_; }
    FontSizeComboBox& size() { return size_; }
    PmLongSpinButton& linesPerInch() { return linesPerInch_; }

private:
    GrKey* key_;
    Equation* model_;
    XYBox datasets_;
    PmCheckBox contents_;
    ParamsListbox parameters_;
    FontComboBox font_;
    FontSizeComboBox size_;
    PmCheckBox style_;
    PmLongSpinButton linesPerInch_;
};
