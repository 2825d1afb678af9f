#pragma once

#include "experiment/params/numberfield.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmtext.h"

class Equation;
class EqnParam;

// "Equation Parameter Details", run modally on one parameter of a model: the parameter's
// estimation rule, value, standard deviation and confidence limit. The parameter changes only on
// OK.
class EqnPDetailsDlg : public KvDialog {
public:
    EqnPDetailsDlg(Equation& model, EqnParam& parameter);

    // The labels move the focus to their fields.
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The three numbers must be numbers (else the field's "Invalid value" complaint); then the
    // rule, value, standard deviation and confidence limit are stored.
    bool ok(int source) override;

    PmInputline& rule() { return rule_; }
    NumberField& value() { return value_; }
    NumberField& sigma() { return sigma_; }
    NumberField& limit() { return limit_; }

private:
    Equation& model_;
    EqnParam& parameter_;
    PmText equation_;
    PmText text_;
    PmText parameterName_;
    PmInputline rule_;
    NumberField value_;
    NumberField sigma_;
    NumberField limit_;
};
