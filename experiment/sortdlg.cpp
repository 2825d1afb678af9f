#include "experiment/sortdlg.h"

#include "core/equation.h"
#include "core/experiment.h"
#include "experiment/dialogsupport.h"
#include "experiment/explock.h"
#include "experiment/ops/sortchoice.h"
#include "foundation/stringcol.h"
#include "platform/pmdlg.h"
#include "platform/pmwin.h"
#include "resources/expdialogs.h"

namespace {

Stringcol* parameterNamesOf(const Experiment& experiment) {
    const Equation* model = experiment.modelOf(0);
    Stringcol* names = model ? model->paramNames() : nullptr;
    return names ? names : new Stringcol();
}

} // namespace

SortDlg::SortDlg(Experiment& experiment)
    : KvDialog(DLG_SORT, nullptr), experiment_(experiment),
      parameterNames_(parameterNamesOf(experiment)),
      key_(DID_SO_BYNAME, DID_SO_BYPARAMETER, sortPresetOf(experiment.sortKey).keyIndex),
      direction_(DID_SO_ASCENDING, DID_SO_DESCENDING,
                 sortPresetOf(experiment.sortKey).descending ? 1 : 0),
      parameters_(DID_SO_PARAMETERS, parameterNames_, false) {
    setChildrenNotOwned(true);
    addChild(&key_);
    addChild(&direction_);
    addChild(&parameters_);
    const SortPreset preset = sortPresetOf(experiment.sortKey);
    // Preselected so that "Model ~Parameter" always has a parameter to sort by.
    parameters_.setCurrentIndex(preset.keyIndex == SortByParameter - 1 &&
                                        preset.parameter < parameterNames_->count()
                                    ? preset.parameter
                                    : 0);
}

SortDlg::~SortDlg() {
    delete parameterNames_;
}

bool SortDlg::run(Experiment& experiment) {
    SortDlg dialog(experiment);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

void SortDlg::attach() {
    KvDialog::attach();
    parameters_.enable(key_.checkedIndex() == SortByParameter - 1);
}

MRESULT SortDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId >= DID_SO_BYNAME && itemId <= DID_SO_BYPARAMETER &&
        (notifyCode == BN_CLICKED || notifyCode == BN_DBLCLICKED)) {
        parameters_.enable(itemId == DID_SO_BYPARAMETER);
        return 0;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

bool SortDlg::ok(int) {
    const int key = key_.checkedIndex() + 1;
    const bool descending = direction_.checkedIndex() == 1;
    const SortRequest request = sortRequest(key, parameters_.selection(), parameterNames_->count(),
                                            descending, experiment_.sortKey);
    switch (request.outcome) {
    case SortRequest::NoParameter:
        refusalBeep();
        focusItem(*this, DID_SO_PARAMETERS);
        return false;
    case SortRequest::SameAsBefore:
        WinPostMsg(window(), WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
        return false;
    case SortRequest::Sort:
        break;
    }
    ExpLock lock(experiment_.window);
    experiment_.sort(request.mode, request.parameter);
    return true;
}
