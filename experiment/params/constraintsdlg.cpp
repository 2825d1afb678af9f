#include "experiment/params/constraintsdlg.h"

#include <string>

#include "core/eqnparam.h"
#include "platform/pmdlg.h"
#include "pmframe/messageboxes.h"
#include "resources/paramsres.h"

ConstraintsDlg::ConstraintsDlg(EqnParam& parameter)
    : KvDialog(DLG_CONSTRAINTS, nullptr), parameter_(parameter),
      type_(DID_PC_NONE, DID_PC_OUTSIDE, parameter.constraintType), limit1_(DID_PC_LIMIT1),
      limit2_(DID_PC_LIMIT2), secondLabel_(DID_PC_LIMIT2LABEL, "Limit 2:") {
    setChildrenNotOwned(true);
    addChild(&type_);
    addChild(&limit1_);
    addChild(&limit2_);
    addChild(&secondLabel_);
    limit1_.showNumber(parameter.limit1);
    limit2_.showNumber(parameter.limit2);
}

void ConstraintsDlg::attach() {
    busy_ = true;
    KvDialog::attach();
    showSecondField(parameter_.constraintType);
    busy_ = false;
}

void ConstraintsDlg::showSecondField(int type) {
    if (const char* label = secondLimitLabel(type)) {
        secondLabel_.setText(label);
        limit2_.enable(true);
    } else {
        limit2_.enable(false);
    }
}

MRESULT ConstraintsDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId >= DID_PC_NONE && itemId <= DID_PC_OUTSIDE && notifyCode == BN_CLICKED) {
        if (!busy_) showSecondField(itemId - DID_PC_NONE);
        return nullptr;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

bool ConstraintsDlg::ok(int) {
    int type = type_.checkedIndex();
    if (type < 0) type = EqnParam::NoConstraint;
    double limit1 = 0, limit2 = 0;
    // The second field is read also when disabled: its text is stored as shown.
    if (!limit1_.readOrRefuse(*this, limit1) || !limit2_.readOrRefuse(*this, limit2)) return false;
    std::string refusal;
    if (!storeConstraint(parameter_, type, limit1, limit2, refusal)) {
        showMessage(refusal.c_str(), window());
        return false;
    }
    return true;
}
