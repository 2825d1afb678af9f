#pragma once

#include <string>

#include "dataedit/shownvalue.h"
#include "dataedit/undodlg.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/pmcheckbox.h"

// "Shift Dataset Origins", the tool of key 23: moves the selected datasets so that their first
// point lies at the typed x and/or y origin. The origin fields show the current dataset's first
// point; an origin left as shown is that point's exact value, so it moves nothing.
class ShiftDlg : public UndoDlg {
public:
    explicit ShiftDlg(ExpWinRec* record);

    // The tool maker: the dialog created modeless, every dataset selected.
    static PmWinBase* makeTool(ExpWinRec* record);

    // UndoDlg's, then every dataset selected and the first one's origin shown.
    void attach() override;
    void selectionChanged() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The origins of the checked axes; a field without a number is refused.
    bool readFields() override;
    // Shifts every selected dataset along the checked axes; the number moved.
    int apply(std::string& message) override;

    PmCheckBox& axes() { return axes_; }
    FloatInputline& x0Field() { return x0Field_; }
    FloatInputline& y0Field() { return y0Field_; }

private:
    void updateFields();

    PmCheckBox axes_;
    FloatInputline x0Field_;
    FloatInputline y0Field_;
    ShownValue x0Shown_, y0Shown_;
    double x0_ = 0, y0_ = 0; // as read by readFields
};
