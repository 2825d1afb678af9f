#include "dataedit/replotdlg.h"

#include <memory>
#include <string>

#include "core/dataobject.h"
#include "core/experiment.h"
#include "dataedit/newexpname.h"
#include "experiment/explock.h"
#include "experiment/expwindow.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "resources/dataedit-replotres.h"
#include "resources/kalvormsgs.h"

namespace {

HWND ownerOf(const Experiment& experiment, HWND owner) {
    if (owner) return owner;
    return experiment.window ? experiment.window->window() : HWND(0);
}

ReplotVariables variablesOf(Experiment& experiment) {
    ExpLock lock(experiment.window);
    return replotVariables(experiment);
}

} // namespace

ReplotDlg::ReplotDlg(Experiment& experiment, HWND owner)
    : KvDialog(DLG_REPLOT, ownerOf(experiment, owner), nullptr), experiment_(experiment),
      variables_(variablesOf(experiment)), datasets_(DID_RP_DATASETS, &experiment, true),
      xList_(DID_RP_XLIST, &names_, false), yList_(DID_RP_YLIST, &names_, false),
      destination_(DID_RP_DATAWINDOW, DID_RP_NEWEXP, 0), name_(DID_RP_NAME, "", 128) {
    for (const Str& n : variables_.names) names_.add(n.text());
    xList_.setCurrentIndex(0);
    yList_.setCurrentIndex(variables_.defaultY());
    setChildrenNotOwned(true);
    for (PmWinBase* child :
         std::initializer_list<PmWinBase*>{&datasets_, &xList_, &yList_, &destination_, &name_})
        addChild(child);
}

bool ReplotDlg::run(Experiment* experiment, HWND owner) {
    if (!experiment || experiment->count() == 0) return false;
    ReplotDlg dialog(*experiment, owner);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

void ReplotDlg::attach() {
    {
        // The dataset list reads the names under the window's data lock.
        ExpLock lock(experiment_.window);
        KvDialog::attach();
    }
    datasets_.selectAll(true);
    update();
}

void ReplotDlg::update() {
    const bool newExperiment = destination_.checkedIndex() == 1;
    enableItem(DID_RP_NAME, newExperiment);
    enableItem(DID_RP_NAMELABEL, newExperiment);
    bool ready = datasets_.selectedCount() >= 2;
    if (newExperiment) {
        Str typed;
        name_.getText(typed);
        ready = ready && !typed.isEmpty();
    }
    enableItem(DID_OK, ready);
}

MRESULT ReplotDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if ((itemId == DID_RP_DATAWINDOW || itemId == DID_RP_NEWEXP) && notifyCode == BN_CLICKED) {
        update();
        if (itemId == DID_RP_NEWEXP) name_.setFocus();
        return nullptr;
    }
    if ((itemId == DID_RP_NAME && notifyCode == EN_CHANGE) ||
        (itemId == DID_RP_DATASETS && notifyCode == LN_SELECT)) {
        update();
        return nullptr;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

MRESULT ReplotDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_RP_DATALABEL:
        datasets_.setFocus();
        return nullptr;
    case DID_RP_XLABEL:
        xList_.setFocus();
        return nullptr;
    case DID_RP_YLABEL:
        yList_.setFocus();
        return nullptr;
    case DID_RP_NAMELABEL:
        name_.setFocus();
        return nullptr;
    case DID_RP_ALL:
    case DID_RP_NONE:
        datasets_.selectAll(commandId == DID_RP_ALL);
        update();
        return nullptr;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool ReplotDlg::ok(int) {
    const bool newExperiment = destination_.checkedIndex() == 1;
    std::string path;
    if (newExperiment) {
        Str typed;
        name_.getText(typed);
        if (typed.trimmed().isEmpty()) {
            errorBox(NameMissingText, window());
            name_.setFocus();
            return false;
        }
        path = replotExperimentPath(experiment_, typed.trimmed().text());
        const HWND mainClient = experiment_.window ? experiment_.window->mainClient() : HWND(0);
        if (!acceptNewExperimentName(path, experiment_, mainClient, window())) {
            name_.setFocus();
            return false;
        }
    }
    std::unique_ptr<Bitlist> chosen(datasets_.selectedFlags());
    if (!chosen) return false;
    const int x = xList_.selection() >= 0 ? xList_.selection() : 0;
    const int y = yList_.selection() >= 0 ? yList_.selection() : variables_.defaultY();
    DataObject* replot = nullptr;
    {
        ExpLock lock(experiment_.window);
        replot = makeReplot(experiment_, replotValues(experiment_, *chosen, x, y, variables_));
    }
    if (newExperiment)
        showInNewExperiment(replot, path);
    else
        showInDataWindow(replot);
    return true;
}

void ReplotDlg::showInDataWindow(DataObject* replot) {
    // The data window's graph owns the dataset; the window deletes the view.
    replot->flags |= DF_OWNED;
    auto* view = new TempDatacol();
    view->insert(replot);
    view->selectByFlags(-1);
    if (experiment_.window) {
        WinSendMsg(experiment_.window->window(), UM_OPEN_DATAWINDOW, view, nullptr);
        return;
    }
    delete replot;
    delete view;
}

void ReplotDlg::showInNewExperiment(DataObject* replot, const std::string& path) {
    auto* made = new Experiment();
    made->name = path.c_str();
    made->insert(replot);
    made->selectByFlags(-1);
    made->modified = 1;
    const HWND mainClient = experiment_.window ? experiment_.window->mainClient() : HWND(0);
    madeWindow_ = new ExpWindow(made, mainClient);
}
