#pragma once

#include <vector>

#include "experiment/paramslistbox.h"
#include "foundation/bitlist.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"

class Equation;

// "Copy Parameters", run modally on a source model: which fields (values, fixes, constraints,
// grids) of which of its parameters are to be copied into other models. OK is enabled exactly
// when a parameter is selected and a field is checked.
class CopyParamsDlg : public KvDialog {
public:
    CopyParamsDlg(Equation& source, HWND owner);

    // The framework's attach; OK disabled, nothing selected.
    void attach() override;
    // A click on a box or a selection in the list sets OK's enabling.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    // The label moves the focus to the list.
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Stores the boxes' mask and the list's selection.
    bool ok(int source) override;

    // copyParams of the stored choice into the target; false when nothing was chosen.
    bool copyInto(Equation& target) const;

    int fieldMask() const { return mask_; }
    const Bitlist& selection() const { return selection_; }
    PmCheckBox& fields() { return fields_; }
    ParamsListbox& params() { return params_; }

private:
    void updateOk();

    Equation& source_;
    int mask_ = 0;
    Bitlist selection_;
    PmCheckBox fields_;
    ParamsListbox params_;
    bool ready_ = false;
};
