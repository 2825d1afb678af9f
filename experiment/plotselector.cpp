#include "experiment/plotselector.h"

#include "core/experiment.h"
#include "core/xybas.h"
#include "experiment/experimentorempty.h"
#include "experiment/explock.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "platform/pmlist.h"
#include "resources/expdialogs.h"

namespace {

Stringcol* namesOf(const Experiment* e) {
    auto* names = new Stringcol(5, 5);
    if (e)
        for (int i = 0; i < e->count(); ++i) names->add(e->dataset(i)->displayName(false).text());
    return names;
}

Stringcol* modelNamesOf(const Experiment* e) {
    auto* names = new Stringcol(5, 5);
    if (e)
        for (const std::string& row : modelRows(*e)) names->add(row.c_str());
    return names;
}

Bitlist bitsOf(const std::vector<bool>& flags) {
    Bitlist bits(static_cast<uint32_t>(flags.empty() ? 1 : flags.size()));
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) bits.set(static_cast<uint32_t>(i));
    return bits;
}

} // namespace

PlotSelector::PlotSelector(ExpWinRec* record)
    : KvModalDlg(DLG_PLOTSEL, record, nullptr), expRecord_(record),
      dataNames_(namesOf(experiment())), modelNames_(modelNamesOf(experiment())),
      state_(experimentOrEmpty(experiment())), datasets_(DID_PS_DATA, dataNames_.get(), true),
      models_(DID_PS_MODELS, modelNames_.get(), true), lastList_(&datasets_) {
    setChildrenNotOwned(true);
    addChild(&datasets_);
    addChild(&models_);
}

PmWinBase* PlotSelector::makeTool(ExpWinRec* record) {
    auto* selector = new PlotSelector(record);
    selector->create(0, 0, 0);
    return selector;
}

void PlotSelector::attach() {
    KvModalDlg::attach();
    const Bitlist data = bitsOf(state_.data());
    const Bitlist fits = bitsOf(state_.fits());
    datasets_.deselectAll();
    datasets_.selectFlagged(&data);
    models_.deselectAll();
    models_.selectFlagged(&fits);
    enableItem(DID_PS_UNDO, false);
}

void PlotSelector::readLists() {
    Bitlist data;
    Bitlist fits;
    datasets_.getSelection(&data);
    models_.getSelection(&fits);
    for (int i = 0; i < state_.count(); ++i) {
        state_.data()[static_cast<std::size_t>(i)] = data.test(static_cast<uint32_t>(i));
        state_.fits()[static_cast<std::size_t>(i)] = fits.test(static_cast<uint32_t>(i));
    }
}

void PlotSelector::refreshPlot() {
    if (expRecord_ && expRecord_->owner()) expRecord_->owner()->startRefresh();
}

void PlotSelector::apply() {
    readLists();
    if (Experiment* e = experiment()) {
        ExpLock lock(expRecord_ ? expRecord_->owner() : nullptr);
        state_.apply(*e);
    }
    refreshPlot();
    enableItem(DID_PS_UNDO, true);
}

void PlotSelector::undo() {
    if (Experiment* e = experiment()) {
        ExpLock lock(expRecord_ ? expRecord_->owner() : nullptr);
        state_.restore(*e);
    }
    refreshPlot();
    enableItem(DID_PS_UNDO, false);
}

MRESULT PlotSelector::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId == DID_PS_DATA || itemId == DID_PS_MODELS) {
        lastList_ = itemId == DID_PS_DATA ? &datasets_ : &models_;
        return 0;
    }
    return KvModalDlg::onControl(itemId, notifyCode, mp2);
}

MRESULT PlotSelector::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_PS_DATALABEL:
        datasets_.setFocus();
        return 0;
    case DID_PS_MODELLABEL:
        models_.setFocus();
        return 0;
    case DID_PS_ALL:
        lastList_->selectAll(true);
        return 0;
    case DID_PS_NONE:
        lastList_->deselectAll();
        return 0;
    case DID_PS_INVERT: {
        Bitlist chosen;
        lastList_->getSelection(&chosen);
        Bitlist inverted(static_cast<uint32_t>(std::max(lastList_->itemCount(), 1)));
        for (int i = 0; i < lastList_->itemCount(); ++i)
            if (!chosen.test(static_cast<uint32_t>(i))) inverted.set(static_cast<uint32_t>(i));
        lastList_->deselectAll();
        lastList_->selectFlagged(&inverted);
        return 0;
    }
    case DID_PS_COPYRIGHT:
    case DID_PS_COPYLEFT: {
        PmListBox& from = commandId == DID_PS_COPYRIGHT ? datasets_ : models_;
        PmListBox& to = commandId == DID_PS_COPYRIGHT ? models_ : datasets_;
        Bitlist chosen;
        from.getSelection(&chosen);
        if (chosen.count() == 0) return 0;
        to.deselectAll();
        to.selectFlagged(&chosen);
        return 0;
    }
    case DID_PS_APPLY:
        apply();
        return 0;
    case DID_PS_UNDO:
        undo();
        return 0;
    default:
        return KvModalDlg::onCommand(commandId, source);
    }
}

bool PlotSelector::ok(int) {
    readLists();
    const Experiment* e = experiment();
    if (e && state_.differsFrom(*e)) apply();
    return notifyClosed();
}

bool PlotSelector::cancel(int) {
    if (state_.appliedSinceOpening()) undo();
    return notifyClosed();
}
