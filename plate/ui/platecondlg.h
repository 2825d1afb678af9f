#pragma once

#include "graphics/fontcombo.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"

class PlateWindow;

// "MicroPlate Display": what the wells show, the common plot range, the number format and the
// font of the well texts. An empty range (From not below To) is refused with a beep and a status
// text; digits run from 1 to 15. The caller repaints after OK.
class PlateConDlg : public KvDialog {
public:
    explicit PlateConDlg(PlateWindow& plate);

    // Runs the dialog modally; true when it ended with OK.
    static bool run(PlateWindow& plate);

    bool ok(int source) override;

    PmCheckBox& contents() { return contents_; }

private:
    PlateWindow& plate_;
    PmCheckBox contents_;
    FloatInputline xMin_;
    FloatInputline yMin_;
    FloatInputline xMax_;
    FloatInputline yMax_;
    PmRadioButtons format_;
    LongInputline digits_;
    FontComboBox face_;
    FontSizeComboBox size_;
};
