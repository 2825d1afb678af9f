#pragma once

#include "experiment/params/numberfield.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"

class EqnParam;

// "Parameter Constraints", run modally on one parameter: the constraint type (none, >, <, >=,
// <=, between, outside) and its two limits. The second field is the delta of > and <, the upper
// limit of between and outside, and unused (disabled) otherwise. The parameter changes only on OK.
class ConstraintsDlg : public KvDialog {
public:
    explicit ConstraintsDlg(EqnParam& parameter);

    // The framework's attach, then the second field's label and enabling for the parameter's type.
    void attach() override;
    // A click on a type button sets the second field up for that type.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    // Both fields must hold numbers (else the field's "Invalid value" complaint); then
    // storeConstraint: a zero delta for > or < is refused with its message, the dialog kept.
    bool ok(int source) override;

    PmRadioButtons& type() { return type_; }
    NumberField& limit1() { return limit1_; }
    NumberField& limit2() { return limit2_; }

private:
    // The label and the enabling of the second field for the type.
    void showSecondField(int type);

    EqnParam& parameter_;
    PmRadioButtons type_;
    NumberField limit1_;
    NumberField limit2_;
    PmText secondLabel_;
    bool busy_ = true;
};
