#include "experiment/mergedlg.h"

#include "core/experiment.h"
#include "experiment/dialogsupport.h"
#include "experiment/explock.h"
#include "experiment/explocks.h"
#include "experiment/expwindow.h"
#include "experiment/ops/mergeops.h"
#include "experiment/ops/pathparts.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "resources/expdialogs.h"
#include "resources/kalvormsgs.h"
#include "shell/expwinlist.h"
#include "shell/kalvapp.h"

// ---- EWListBox ----

EWListBox::EWListBox(int itemId, const ExpWinList* windows)
    : PmListBox(itemId, nullptr, true), windows_(windows) {
    rows_.addEmpty(windows ? windows->count() : 0);
    setItems(&rows_, false);
    setCurrentIndex(-1);
}

bool EWListBox::itemText(int index, Str& text) {
    const Experiment* e = windows_ ? windows_->experimentAt(index) : nullptr;
    text.assign(e ? baseNamePart(e->name.text()).c_str() : " ");
    return true;
}

// ---- MergeDlg ----

namespace {

std::string headingOf(const ExpWindow& window) {
    const Experiment* e = window.experiment();
    return "Merging experiment " + std::string(e ? e->name.text() : "");
}

std::string copyNameOf(const ExpWindow& window) {
    const Experiment* e = window.experiment();
    return baseNamePart(e ? e->name.text() : "") + "0";
}

} // namespace

MergeDlg::MergeDlg(ExpWindow& window, ExpWinList& others)
    : KvDialog(DLG_MERGE, nullptr), window_(window), others_(others), list_(DID_MG_LIST, &others),
      heading_(DID_MG_HEADING, headingOf(window).c_str()), mode_(DID_MG_INTO, DID_MG_INTOCOPY, 0),
      newName_(DID_MG_NAME, copyNameOf(window).c_str(), 256), deleteAfter_(DID_MG_DELETE, 0) {
    setChildrenNotOwned(true);
    for (PmWinBase* child :
         std::initializer_list<PmWinBase*>{&list_, &heading_, &mode_, &newName_, &deleteAfter_})
        addChild(child);
}

bool MergeDlg::run(ExpWindow* window, ExpWinList* others) {
    if (!window || !others) {
        delete others;
        return false;
    }
    std::unique_ptr<ExpWinList> list(others);
    MergeDlg dialog(*window, *list);
    return dialog.runModal() == static_cast<int32_t>(DID_OK) && dialog.changedExperiment();
}

void MergeDlg::attach() {
    KvDialog::attach();
    list_.deselectAll();
    enableItem(DID_OK, false);
    newName_.enable(false);
}

MRESULT MergeDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    switch (itemId) {
    case DID_MG_LIST:
        if (notifyCode == LN_SELECT || notifyCode == LN_ENTER)
            enableItem(DID_OK, list_.selectedCount() > 0);
        return 0;
    case DID_MG_INTO:
    case DID_MG_INTOCOPY:
        newName_.enable(itemId == DID_MG_INTOCOPY);
        return 0;
    default:
        return KvDialog::onControl(itemId, notifyCode, mp2);
    }
}

MRESULT MergeDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_MG_LISTLABEL:
        list_.setFocus();
        return 0;
    case DID_MG_NAMELABEL:
        newName_.setFocus();
        return 0;
    case DID_MG_ALL:
        list_.selectAll(true);
        enableItem(DID_OK, list_.selectedCount() > 0);
        return 0;
    case DID_MG_CLEAR:
        list_.deselectAll();
        enableItem(DID_OK, false);
        return 0;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool MergeDlg::ok(int) {
    Experiment* own = window_.experiment();
    if (!own) return true;
    Bitlist chosen;
    list_.getSelection(&chosen);
    std::vector<ExpWindowLink*> sources;
    for (int i = 0; i < others_.count(); ++i)
        if (chosen.test(static_cast<uint32_t>(i)) && others_.at(i) && others_.at(i)->experiment())
            sources.push_back(others_.at(i));
    if (sources.empty()) return false;
    const bool intoCopy = mode_.checkedIndex() == 1;
    const bool move = deleteAfter_.isChecked();

    std::string copyPath;
    if (intoCopy) {
        const std::string typed = fieldText(newName_);
        copyPath = mergeCopyPath(own->name.text(), typed);
        if (baseNamePart(typed).empty() || isExperimentNameInUse(copyPath.c_str(), true)) {
            showMessage(("Experiment name " + typed + InUseTail).c_str(), window());
            newName_.setFocus();
            return false;
        }
        if (!confirmOverwrite(copyPath.c_str(), window())) {
            newName_.setFocus();
            return false;
        }
    }
    if (move)
        for (ExpWindowLink* source : sources)
            if (!source->canClose(0)) {
                // Nothing was merged: the dialog ends as cancelled.
                WinPostMsg(window(), WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
                return false;
            }

    std::unique_ptr<Experiment> copy;
    if (intoCopy) {
        ExpLock lock(&window_);
        copy = mergeCopy(*own, copyPath);
    }
    Experiment& target = copy ? *copy : *own;
    for (ExpWindowLink* source : sources) {
        auto* sourceWindow = dynamic_cast<ExpWindow*>(source);
        // In the one order every tool that locks two windows keeps.
        const ExpLocks locks(
            std::vector<const ExpWindow*>{copy ? nullptr : &window_, sourceWindow});
        mergeDatasets(target, {source->experiment()}, move);
    }
    if (move)
        for (ExpWindowLink* source : sources) ExpWindow::postClosed(window_.mainClient(), source);
    if (copy) {
        Experiment* shown = copy.release();
        // The copy may hold the only datasets moved from the sources: never dropped.
        if (!window_.mainClient() ||
            !WinSendMsg(window_.mainClient(), UM_OPEN_EXPERIMENT, shown, MPFROMLONG(0)))
            new ExpWindow(shown, window_.mainClient());
    }
    changed_ = !intoCopy;
    return true;
}
