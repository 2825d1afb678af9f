#include "experiment/params/eqnpdetailsdlg.h"

#include "core/eqnparam.h"
#include "core/equation.h"
#include "experiment/dialogsupport.h"
#include "resources/paramsres.h"

namespace {

Str labelled(const char* label, const Str& text) {
    Str line(label);
    line.append(text.text());
    return line;
}

} // namespace

EqnPDetailsDlg::EqnPDetailsDlg(Equation& model, EqnParam& parameter)
    : KvDialog(DLG_PDETAILS, nullptr), model_(model), parameter_(parameter),
      equation_(DID_PD_EQUATION, labelled("Equation: ", model.name).text()),
      text_(DID_PD_TEXT, model.text.text()),
      parameterName_(DID_PD_PARAMETER, labelled("Parameter: ", parameter.name).text()),
      rule_(DID_PD_RULE, parameter.rule.text(), 256), value_(DID_PD_VALUE), sigma_(DID_PD_SIGMA),
      limit_(DID_PD_CL) {
    setChildrenNotOwned(true);
    for (PmWinBase* child : std::initializer_list<PmWinBase*>{&equation_, &text_, &parameterName_,
                                                              &rule_, &value_, &sigma_, &limit_})
        addChild(child);
    value_.showNumber(parameter.value);
    sigma_.showNumber(parameter.sd);
    limit_.showNumber(parameter.cl);
}

MRESULT EqnPDetailsDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_PD_RULELABEL:
        focusItem(*this, DID_PD_RULE);
        return nullptr;
    case DID_PD_VALUELABEL:
        focusItem(*this, DID_PD_VALUE);
        return nullptr;
    case DID_PD_SIGMALABEL:
        focusItem(*this, DID_PD_SIGMA);
        return nullptr;
    case DID_PD_CLLABEL:
        focusItem(*this, DID_PD_CL);
        return nullptr;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool EqnPDetailsDlg::ok(int) {
    double value = 0, sd = 0, cl = 0;
    if (!value_.readOrRefuse(*this, value) || !sigma_.readOrRefuse(*this, sd) ||
        !limit_.readOrRefuse(*this, cl))
        return false;
    Str rule;
    rule_.getText(rule);
    parameter_.rule = rule;
    parameter_.value = value;
    parameter_.sd = sd;
    parameter_.cl = cl;
    return true;
}
