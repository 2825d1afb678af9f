#include "experiment/copymodeldlg.h"

#include "core/equation.h"
#include "experiment/dialogsupport.h"
#include "pmframe/messageboxes.h"
#include "resources/expdialogs.h"

MCopyDlg::MCopyDlg(const Equation& model)
    : KvDialog(DLG_MCOPY, nullptr), model_(model), oldName_(DID_MC_OLDNAME, model.name.text()),
      newName_(DID_MC_NEWNAME, model.name.text(), 256), copyParameters_(DID_MC_PARAMS, 1) {
    setChildrenNotOwned(true);
    addChild(&oldName_);
    addChild(&newName_);
    addChild(&copyParameters_);
}

std::unique_ptr<Equation> MCopyDlg::run(const Equation& model) {
    MCopyDlg dialog(model);
    if (dialog.runModal() != static_cast<int32_t>(DID_OK)) return nullptr;
    return dialog.takeCopy();
}

bool MCopyDlg::ok(int) {
    const std::string name = fieldText(newName_);
    if (name == model_.name.text()) {
        errorBox(SameNameText, window());
        focusItem(*this, DID_MC_NEWNAME);
        return false;
    }
    copy_.reset(static_cast<Equation*>(model_.clone()));
    copy_->name.assign(name.c_str());
    if (!copyParameters_.isChecked()) copy_->resetFit();
    return true;
}
