#include "experiment/params/eqngriddlg.h"

#include <climits>
#include <string>

#include "core/eqnparam.h"
#include "experiment/dialogsupport.h"
#include "pmframe/fieldnumber.h"
#include "pmframe/messageboxes.h"
#include "resources/paramsres.h"

EqnGridDlg::EqnGridDlg(EqnParam& parameter)
    : KvDialog(DLG_GRID, nullptr), parameter_(parameter), from_(DID_PG_FROM), to_(DID_PG_TO),
      divisions_(DID_PG_DIVISIONS, parameter.gridDivisions < 0 ? 0 : parameter.gridDivisions, 0,
                 INT_MAX),
      logarithmic_(DID_PG_LOG, parameter.gridLogarithmic ? 1 : 0) {
    setChildrenNotOwned(true);
    addChild(&from_);
    addChild(&to_);
    addChild(&divisions_);
    addChild(&logarithmic_);
    from_.showNumber(parameter.gridFrom);
    to_.showNumber(parameter.gridTo);
}

MRESULT EqnGridDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_PG_FROMLABEL:
        focusItem(*this, DID_PG_FROM);
        return nullptr;
    case DID_PG_TOLABEL:
        focusItem(*this, DID_PG_TO);
        return nullptr;
    case DID_PG_DIVLABEL:
        focusItem(*this, DID_PG_DIVISIONS);
        return nullptr;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool EqnGridDlg::ok(int) {
    double from = 0, to = 0;
    if (!from_.readOrRefuse(*this, from) || !to_.readOrRefuse(*this, to)) return false;
    long divisionsRead = 0;
    if (!readFieldNumber(*this, divisions_, divisionsRead)) return false;
    const int divisions = static_cast<int>(divisionsRead);
    std::string refusal;
    if (!storeGrid(parameter_, from, to, divisions, logarithmic_.isChecked(), refusal)) {
        showError(refusal.c_str(), window());
        return false;
    }
    return true;
}
