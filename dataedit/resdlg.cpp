#include "dataedit/resdlg.h"

#include <memory>

#include "core/dataobject.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "dataedit/newexpname.h"
#include "dataedit/ops/residuals.h"
#include "dataedit/resthread.h"
#include "experiment/explock.h"
#include "experiment/exportdlg.h"
#include "experiment/expwindow.h"
#include "platform/pmwin.h"
#include "resources/dataedit-replotres.h"

namespace {

HWND windowOf(const Experiment& experiment) {
    return experiment.window ? experiment.window->window() : HWND(0);
}

} // namespace

ResDlg::ResDlg(Experiment& experiment)
    : KvDialog(DLG_RESIDUALS, windowOf(experiment), nullptr), experiment_(experiment),
      datasets_(DID_RS_DATASETS, &experiment, true), heading_(DID_RS_HEADING, ""),
      status_(DID_RS_STATUS, ""), kind_(DID_RS_ABSOLUTE, DID_RS_PROPORTIONAL, 0),
      destination_(DID_RS_ORIGINAL, DID_RS_DATAWINDOW, 1) {
    setChildrenNotOwned(true);
    for (PmWinBase* child :
         std::initializer_list<PmWinBase*>{&datasets_, &heading_, &status_, &kind_, &destination_})
        addChild(child);
}

bool ResDlg::run(Experiment* experiment) {
    if (!experiment || experiment->count() == 0) return false;
    ResDlg dialog(*experiment);
    return dialog.runModal() == static_cast<int32_t>(DID_OK) && dialog.chosenDestination() == 0;
}

void ResDlg::attach() {
    {
        // The list reads the datasets' names, which a running job may be extending.
        ExpLock lock(experiment_.window);
        KvDialog::attach();
    }
    showStatus();
    enableItem(DID_OK, datasets_.selectedCount() > 0);
}

std::string ResDlg::statusText() {
    ExpLock lock(experiment_.window);
    const auto* d = dynamic_cast<const DataObject*>(datasets_.currentDataset());
    if (!d) return {};
    std::string text = d->displayName(false).text();
    text += " Status:  ";
    if (const Equation* model = d->currentModel()) text += model->fitStatus().text();
    return text;
}

void ResDlg::showStatus() {
    status_.setText(statusText().c_str());
}

MRESULT ResDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId == DID_RS_DATASETS) {
        if ((notifyCode == LN_SELECT && !suppress_) || notifyCode == LN_ENTER) showStatus();
        enableItem(DID_OK, datasets_.selectedCount() > 0);
        return nullptr;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

MRESULT ResDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_RS_DATALABEL:
        datasets_.setFocus();
        return nullptr;
    case DID_RS_ALL:
    case DID_RS_NONE:
        suppress_ = true;
        datasets_.selectAll(commandId == DID_RS_ALL);
        suppress_ = false;
        showStatus();
        enableItem(DID_OK, datasets_.selectedCount() > 0);
        return nullptr;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool ResDlg::newNameAccepted(const std::string& path) {
    const HWND mainClient = experiment_.window ? experiment_.window->mainClient() : HWND(0);
    return acceptNewExperimentName(path, experiment_, mainClient, window());
}

bool ResDlg::ok(int) {
    std::unique_ptr<Bitlist> chosen(datasets_.selectedFlags());
    if (!chosen || datasets_.selectedCount() == 0) return false;
    const int destination = destination_.checkedIndex();
    if (destination == 1 && !newNameAccepted(residualsName(experiment_.name.text()))) return false;
    chosenDestination_ = destination;
    auto* job = new ResThread(&experiment_, *chosen, destination, kind_.checkedIndex() == 1);
    startExperimentJob(windowOf(experiment_), job);
    return true;
}
