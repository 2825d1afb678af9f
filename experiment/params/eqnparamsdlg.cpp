#include "experiment/params/eqnparamsdlg.h"

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "experiment/dialogsupport.h"
#include "experiment/explock.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "experiment/params/constraintsdlg.h"
#include "experiment/params/copyparamsdlg.h"
#include "experiment/params/eqngriddlg.h"
#include "experiment/params/eqnpdetailsdlg.h"
#include "experiment/params/paramedits.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmlist.h"
#include "resources/kalvormsgs.h"
#include "resources/paramsres.h"

namespace {

// Clones of the datasets' current models, taken under the window's data lock; serials gets the
// serial number of each clone's dataset.
Collection* cloneModels(ExpWinRec* record, std::vector<uint64_t>& serials) {
    Experiment* e = record ? record->experiment() : nullptr;
    if (!e) return nullptr;
    ExpLock lock(record->owner());
    Collection* models = e->models(true);
    for (int i = 0; models && i < models->count(); ++i) {
        const XYBas* d = static_cast<Equation*>(models->at(i))->dataset;
        serials.push_back(d ? d->serial() : 0);
    }
    return models;
}

} // namespace

EqnParamsDlg::EqnParamsDlg(ExpWinRec* record)
    : KvModalDlg(DLG_EQNPARAMS, record, nullptr), expRecord_(record),
      models_(cloneModels(record, serials_)), datasets_(DID_EP_DATASETS, experiment(), false),
      modelName_(DID_EP_MODELNAME, ""), modelText_(DID_EP_MODELTEXT, ""), xFrom_(DID_EP_XFROM),
      xTo_(DID_EP_XTO), value_(DID_EP_VALUE), params_(DID_EP_PARAMS, nullptr),
      fixed_(DID_EP_FIXED, 0) {
    setChildrenNotOwned(true);
    for (PmWinBase* child : std::initializer_list<PmWinBase*>{
             &datasets_, &modelName_, &modelText_, &xFrom_, &xTo_, &value_, &params_, &fixed_})
        addChild(child);
    modelName_.setLimit(256);
    modelText_.setLimit(512);
    changed_.assign(static_cast<size_t>(modelCount()), false);
}

EqnParamsDlg::~EqnParamsDlg() = default;

PmWinBase* EqnParamsDlg::makeTool(ExpWinRec* record) {
    Experiment* e = record ? record->experiment() : nullptr;
    if (!e || e->count() == 0) {
        refusalBeep();
        return nullptr;
    }
    auto* dialog = new EqnParamsDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

ExpWindow* EqnParamsDlg::expWindow() const {
    return expRecord_ ? expRecord_->owner() : nullptr;
}

int EqnParamsDlg::modelCount() const {
    return models_ ? models_->count() : 0;
}

Equation* EqnParamsDlg::model(int i) const {
    if (i < 0 || i >= modelCount()) return nullptr;
    return static_cast<Equation*>(models_->at(i));
}

bool EqnParamsDlg::modelChanged(int i) const {
    return i >= 0 && i < static_cast<int>(changed_.size()) && changed_[static_cast<size_t>(i)];
}

bool EqnParamsDlg::isModelOf(int i, const XYBas* d) const {
    const Equation* m = model(i);
    return m && d && m->dataset == d && serials_[static_cast<size_t>(i)] == d->serial();
}

int EqnParamsDlg::indexOfModel(const Equation* m) const {
    for (int i = 0; i < modelCount(); ++i)
        if (model(i) == m) return i;
    return -1;
}

void EqnParamsDlg::markChanged(int i) {
    if (Equation* m = model(i)) {
        m->setFitted(false);
        changed_[static_cast<size_t>(i)] = true;
    }
}

void EqnParamsDlg::markEdited(int i) {
    markChanged(i);
    if (Equation* m = model(i)) forgetFitFigures(*m);
}

void EqnParamsDlg::noteModelChanged() {
    markEdited(indexOfModel(currentModel_));
}

void EqnParamsDlg::selectRow(PmListBox& list, int row) {
    const bool wasBusy = busy_;
    busy_ = true;
    list.select(row);
    busy_ = wasBusy;
}

void EqnParamsDlg::attach() {
    busy_ = true;
    KvModalDlg::attach();
    if (modelCount() > 0) {
        datasets_.select(0);
        selectDataset(0);
    }
    busy_ = false;
}

bool EqnParamsDlg::storeParam() {
    if (!currentParam_) return true;
    double value = 0;
    if (!value_.readOrRefuse(*this, value)) return false;
    if (storeParamEdits(*currentParam_, value, fixed_.isChecked())) {
        noteModelChanged();
        // The line's mark follows the fixed flag.
        if (currentModel_) {
            const int row = currentModel_->indexOf(currentParam_);
            const bool wasBusy = busy_;
            busy_ = true;
            params_.refreshItem(row);
            busy_ = wasBusy;
        }
    }
    return true;
}

bool EqnParamsDlg::storeEdits() {
    if (!storeParam()) return false;
    if (!currentModel_) return true;
    double from = 0, to = 0;
    if (!xFrom_.readOrRefuse(*this, from) || !xTo_.readOrRefuse(*this, to)) return false;
    if (storeWindowEdits(*currentModel_, from, to)) noteModelChanged();
    return true;
}

bool EqnParamsDlg::selectParam(EqnParam* p) {
    if (!storeParam()) return false;
    if (p) {
        value_.showNumber(p->value);
        fixed_.setCheck(p->isFixed() ? 1 : 0);
    }
    currentParam_ = p;
    return true;
}

bool EqnParamsDlg::selectModel(Equation* m) {
    int row = 0;
    if (currentModel_) {
        if (currentParam_) row = currentModel_->indexOf(currentParam_);
        if (!storeEdits()) return false;
    }
    currentParam_ = nullptr;
    if (!m || m == currentModel_) {
        currentModel_ = m;
        return true;
    }
    selectParam(row >= 0 && row < m->paramCount() ? m->param(row) : nullptr);
    const bool wasBusy = busy_;
    busy_ = true;
    params_.setItems(m, false);
    params_.select(currentParam_ ? row : -1);
    busy_ = wasBusy;
    modelName_.setText(m->name.text());
    modelText_.setText(m->text.text());
    float from = 0.0f, to = 0.0f;
    m->shownWindow(from, to);
    xFrom_.showNumber(from);
    xTo_.showNumber(to);
    const bool rules = hasEstimationRule(*m);
    enableItem(DID_EP_ESTIMATE, rules);
    enableItem(DID_EP_ESTIMATEALL, rules);
    currentModel_ = m;
    return true;
}

int EqnParamsDlg::rowCount() const {
    const Experiment* e = experiment();
    return e ? e->count() : 0;
}

int EqnParamsDlg::rowOf(const Equation* m) const {
    const Experiment* e = experiment();
    if (!e || !m || !m->dataset) return -1;
    const int i = indexOfModel(m);
    for (int row = 0; row < e->count(); ++row)
        if (isModelOf(i, e->dataset(row))) return row;
    return -1;
}

Equation* EqnParamsDlg::modelOfRow(int row) {
    Experiment* e = experiment();
    if (!e || row < 0 || row >= e->count()) return nullptr;
    const XYBas* d = e->dataset(row);
    for (int i = 0; i < modelCount(); ++i)
        if (isModelOf(i, d)) return model(i);
    // A dataset that came after the opening (an import): a clone of its model now.
    Equation* current = e->modelOf(row);
    if (!current) return nullptr;
    if (!models_) models_ = std::make_unique<Collection>(4, 4);
    auto* clone = static_cast<Equation*>(current->clone());
    models_->insert(clone);
    changed_.push_back(false);
    serials_.push_back(d->serial());
    return clone;
}

bool EqnParamsDlg::selectDataset(int index) {
    if (index < 0) index = datasets_.selection();
    Equation* m = modelOfRow(index);
    if (m && !selectModel(m)) return false;
    enableSteps(index);
    return true;
}

void EqnParamsDlg::enableSteps(int row) {
    enableItem(DID_EP_NEXT, row < rowCount() - 1);
    enableItem(DID_EP_PREVIOUS, row > 0);
}

void EqnParamsDlg::stepDataset(int delta) {
    const int shown = rowOf(currentModel_);
    const int i = datasets_.selection() + delta;
    if (i < 0 || i >= rowCount()) return;
    selectRow(datasets_, i);
    if (!selectDataset(i)) selectRow(datasets_, shown);
}

void EqnParamsDlg::reloadModel(bool markUnfitted) {
    // The deviations and limits of More are the user's own: they stay.
    if (markUnfitted) markChanged(indexOfModel(currentModel_));
    const int row = params_.selection();
    Equation* m = currentModel_;
    currentModel_ = nullptr;
    currentParam_ = nullptr;
    selectModel(m);
    if (!m) return;
    selectRow(params_, row);
    selectParam(row >= 0 && row < m->paramCount() ? m->param(row) : nullptr);
}

MRESULT EqnParamsDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    const bool selecting = notifyCode == LN_SELECT || notifyCode == LN_ENTER;
    if (itemId == DID_EP_DATASETS && selecting) {
        if (!busy_ && !selectDataset(-1)) selectRow(datasets_, rowOf(currentModel_));
        return nullptr;
    }
    if (itemId == DID_EP_PARAMS && selecting) {
        if (busy_ || !currentModel_) return nullptr;
        const int row = params_.selection();
        EqnParam* p =
            row >= 0 && row < currentModel_->paramCount() ? currentModel_->param(row) : nullptr;
        if (!selectParam(p))
            selectRow(params_, currentParam_ ? currentModel_->indexOf(currentParam_) : -1);
        return nullptr;
    }
    return KvModalDlg::onControl(itemId, notifyCode, mp2);
}

MRESULT EqnParamsDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_EP_DATASETLABEL:
        focusItem(*this, DID_EP_DATASETS);
        return nullptr;
    case DID_EP_XFROMLABEL:
        focusItem(*this, DID_EP_XFROM);
        return nullptr;
    case DID_EP_XTOLABEL:
        focusItem(*this, DID_EP_XTO);
        return nullptr;
    case DID_EP_PARAMSLABEL:
        focusItem(*this, DID_EP_PARAMS);
        return nullptr;
    case DID_EP_VALUELABEL:
        focusItem(*this, DID_EP_VALUE);
        return nullptr;
    case DID_EP_ESTIMATE:
        estimate(false);
        return nullptr;
    case DID_EP_ESTIMATEALL:
        estimate(true);
        return nullptr;
    case DID_EP_NEXT:
        stepDataset(1);
        return nullptr;
    case DID_EP_PREVIOUS:
        stepDataset(-1);
        return nullptr;
    case DID_EP_CONSTRAINTS:
    case DID_EP_GRIDS:
    case DID_EP_MORE:
        runParamDialog(commandId);
        return nullptr;
    case DID_EP_COPY:
        copyParameters();
        return nullptr;
    case DID_EP_XFROMRECT:
    case DID_EP_XTORECT:
        takeRectangle(commandId);
        return nullptr;
    default:
        return KvModalDlg::onCommand(commandId, source);
    }
}

void EqnParamsDlg::estimate(bool all) {
    if (!currentModel_ || !storeEdits()) return;
    {
        // The rules read the datasets.
        ExpLock lock(expWindow());
        for (int i = 0; i < modelCount(); ++i) {
            Equation* m = model(i);
            // A clone whose dataset has gone (its notice not taken yet) has nothing to read.
            if ((!all && m != currentModel_) || rowOf(m) < 0) continue;
            m->estimate();
            markEdited(i);
        }
    }
    reloadModel(false);
}

void EqnParamsDlg::runParamDialog(int commandId) {
    if (!currentModel_ || !currentParam_ || !storeEdits()) return;
    int32_t answer = DID_CANCEL;
    if (commandId == DID_EP_CONSTRAINTS) {
        ConstraintsDlg dialog(*currentParam_);
        answer = dialog.runModal();
    } else if (commandId == DID_EP_GRIDS) {
        EqnGridDlg dialog(*currentParam_);
        answer = dialog.runModal();
    } else {
        EqnPDetailsDlg dialog(*currentModel_, *currentParam_);
        answer = dialog.runModal();
    }
    if (answer == static_cast<int32_t>(DID_OK)) reloadModel(true);
}

void EqnParamsDlg::copyParameters() {
    if (!currentModel_) return;
    CopyParamsDlg dialog(*currentModel_, window());
    if (dialog.runModal() != static_cast<int32_t>(DID_OK)) return;
    if (!storeEdits()) return;
    for (int i = 0; i < modelCount(); ++i) {
        if (model(i) == currentModel_) continue;
        dialog.copyInto(*model(i));
        markEdited(i);
    }
    reloadModel(false);
}

void EqnParamsDlg::takeRectangle(int commandId) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ExpWindow* w = expWindow();
    if (!w || !w->selectionRect(x1, y1, x2, y2)) {
        DosBeep(2400, 50);
        if (w) w->showStatusHelp(0, NoRectangleText);
        return;
    }
    if (commandId == DID_EP_XFROMRECT)
        xFrom_.showNumber(x1);
    else
        xTo_.showNumber(x2);
}

MRESULT EqnParamsDlg::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_EXP_CHANGED) {
        takeDatasets();
        return nullptr;
    }
    return KvModalDlg::windowProc(msg, mp1, mp2);
}

void EqnParamsDlg::takeDatasets() {
    if (closing_) return;
    const Experiment* e = experiment();
    for (int i = 0; i < modelCount(); ++i) {
        Equation* m = model(i);
        bool present = false;
        for (int k = 0; e && k < e->count() && !present; ++k) present = isModelOf(i, e->dataset(k));
        if (!present) m->dataset = nullptr;
    }
    const bool wasBusy = busy_;
    busy_ = true;
    datasets_.refill();
    if (currentModel_ && rowOf(currentModel_) < 0) {
        // The shown model's dataset is gone, and its edits with it.
        currentModel_ = nullptr;
        currentParam_ = nullptr;
        params_.setItems(nullptr, false);
    }
    const int row = currentModel_ ? rowOf(currentModel_) : rowCount() > 0 ? 0 : -1;
    datasets_.select(row);
    busy_ = wasBusy;
    if (!currentModel_ && row >= 0) {
        selectDataset(row);
    } else {
        enableSteps(row);
    }
}

bool EqnParamsDlg::ok(int) {
    if (!selectModel(nullptr)) return false;
    closing_ = true;
    bool wrote = false;
    if (Experiment* e = experiment()) {
        ExpLock lock(expWindow());
        for (int i = 0; i < modelCount(); ++i) {
            Equation* m = model(i);
            if (!changed_[static_cast<size_t>(i)] || !m->dataset) continue;
            for (int k = 0; k < e->count(); ++k) {
                DataObject* d = e->datasetAt(k);
                if (!isModelOf(i, d)) continue;
                d->models.addOrUpdate(*m);
                wrote = true;
                break;
            }
        }
    }
    if (wrote) expRecord_->changedExperiment(true);
    return notifyClosed();
}
