#pragma once

#include "foundation/bitlist.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"

class PlateWindow;

// "Assign Sample #": the plate's selected wells get one sample number, or numbers in series row
// by row or column by column, several wells per number, from the first or the last well. A series
// that would pass 99 (100 is the Control) is refused with a beep and a status text and the dialog
// stays. The caller empties the selection and repaints after OK.
class SampleNumDlg : public KvDialog {
public:
    explicit SampleNumDlg(PlateWindow& plate);

    // Runs the dialog modally over the plate; true when it ended with OK.
    static bool run(PlateWindow& plate);

    // The serial options disabled while "~All same number" is chosen.
    void attach() override;
    // The mode buttons enable the serial options; the labels move the focus to their fields.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Numbers the wells.
    bool ok(int source) override;

    PmRadioButtons& mode() { return mode_; }
    PmRadioButtons& order() { return order_; }
    LongInputline& number() { return number_; }
    LongInputline& reps() { return reps_; }
    PmCheckBox& backward() { return backward_; }

private:
    void enableSerial(bool on);

    PlateWindow& plate_;
    Bitlist wells_;
    PmText count_;
    LongInputline number_;
    PmRadioButtons mode_;
    PmRadioButtons order_;
    LongInputline reps_;
    PmCheckBox backward_;
};
