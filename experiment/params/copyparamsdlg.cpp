#include "experiment/params/copyparamsdlg.h"

#include "core/equation.h"
#include "experiment/dialogsupport.h"
#include "experiment/params/paramedits.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
#include "resources/paramsres.h"

CopyParamsDlg::CopyParamsDlg(Equation& source, HWND owner)
    : KvDialog(DLG_COPYPARAMS, owner, nullptr), source_(source),
      selection_(static_cast<uint32_t>(source.paramCount())),
      fields_(DID_CP_VALUES, DID_CP_GRIDS, 0), params_(DID_CP_PARAMS, &source) {
    setChildrenNotOwned(true);
    addChild(&fields_);
    addChild(&params_);
    params_.setCurrentIndex(-1);
}

void CopyParamsDlg::attach() {
    KvDialog::attach();
    params_.deselectAll();
    enableItem(DID_OK, false);
    ready_ = true;
}

void CopyParamsDlg::updateOk() {
    enableItem(DID_OK, params_.selection() >= 0 && fields_.mask() != 0);
}

MRESULT CopyParamsDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId >= DID_CP_VALUES && itemId <= DID_CP_GRIDS) {
        if (ready_ && notifyCode == BN_CLICKED) updateOk();
        return nullptr;
    }
    if (itemId == DID_CP_PARAMS && (notifyCode == LN_SELECT || notifyCode == LN_ENTER)) {
        if (ready_) updateOk();
        return nullptr;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

MRESULT CopyParamsDlg::onCommand(USHORT commandId, USHORT source) {
    if (commandId == DID_CP_PARAMSLABEL) {
        focusItem(*this, DID_CP_PARAMS);
        return nullptr;
    }
    return KvDialog::onCommand(commandId, source);
}

bool CopyParamsDlg::ok(int) {
    mask_ = fields_.mask();
    params_.getSelection(&selection_);
    return true;
}

bool CopyParamsDlg::copyInto(Equation& target) const {
    std::vector<int> chosen;
    for (int i = 0; i < source_.paramCount(); ++i)
        if (selection_.test(static_cast<uint32_t>(i))) chosen.push_back(i);
    return copyParams(source_, chosen, mask_, target);
}
