#include "experiment/splitdlg.h"

#include <cstring>

#include "core/experiment.h"
#include "core/xybas.h"
#include "experiment/dialogsupport.h"
#include "experiment/explock.h"
#include "experiment/expwindow.h"
#include "experiment/ops/definition.h"
#include "experiment/ops/pathparts.h"
#include "platform/pmgpi.h"
#include "platform/pmlist.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "resources/expdialogs.h"
#include "shell/kalvapp.h"

// ---- SplitBox ----

SplitBox::SplitBox(int itemId, const SplitPlan& plan, Stringcol* names)
    : PmListBox(itemId, names, false), plan_(plan) {
    subclass();
}

bool SplitBox::drawItem(OWNERITEM* item) {
    const bool selected = item->fsState != 0;
    const LONG background = selected ? SYSCLR_WINDOWTEXT : SYSCLR_ENTRYFIELD;
    const LONG foreground = selected ? SYSCLR_ENTRYFIELD : SYSCLR_WINDOWTEXT;
    RECTL r = item->rclItem;
    WinFillRect(item->hps, &r, background);
    r.xLeft += 2;
    r.xRight -= 2;
    const int index = static_cast<int>(item->idItem);
    const int target = plan_.target(index);
    if (target > 0) {
        const std::string number = std::to_string(target);
        WinDrawText(item->hps, static_cast<LONG>(number.size()), number.c_str(), &r, foreground,
                    background, DT_LEFT | DT_VCENTER);
    }
    Str name;
    itemText(index, name);
    RECTL nameRect = r;
    nameRect.xLeft += 14;
    WinDrawText(item->hps, name.length(), name.text(), &nameRect, foreground, background,
                DT_LEFT | DT_VCENTER);
    item->fsState = item->fsStateOld = 0;
    return true;
}

MRESULT SplitBox::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CHAR) {
        const USHORT flags = SHORT1FROMMP(mp1);
        const USHORT character = SHORT1FROMMP(mp2);
        if ((flags & KC_CHAR) && !(flags & (KC_KEYUP | KC_VIRTUALKEY)) &&
            (character == '+' || character == '-')) {
            WinSendMsg(WinQueryWindow(window_, QW_OWNER), WM_COMMAND,
                       MPFROMSHORT(character == '+' ? DID_SP_UP : DID_SP_DOWN), nullptr);
            return MRFROMLONG(1);
        }
    }
    return PmListBox::windowProc(msg, mp1, mp2);
}

// ---- NameBox ----

NameBox::NameBox(int itemId, const SplitPlan& plan)
    : PmListBox(itemId, nullptr, false), plan_(plan) {
    setItems(&rows_, false);
    setCurrentIndex(-1);
}

bool NameBox::itemText(int index, Str& text) {
    if (index < 0 || index >= static_cast<int>(plan_.names().size())) {
        text.assign("");
        return false;
    }
    std::string row = std::to_string(index + 1);
    row.append(": ");
    row.append(plan_.names()[static_cast<std::size_t>(index)]);
    text.assign(row.c_str());
    return true;
}

void NameBox::update() {
    while (rows_.count() > static_cast<int>(plan_.names().size())) rows_.atFree(rows_.count() - 1);
    if (rows_.count() < static_cast<int>(plan_.names().size()))
        rows_.addEmpty(static_cast<int>(plan_.names().size()) - rows_.count());
    refill();
}

// ---- SplitDlg ----

SplitDlg::SplitDlg(Experiment& experiment)
    : KvDialog(DLG_SPLIT, nullptr), experiment_(experiment),
      plan_(experiment.count(), baseNamePart(experiment.name.text())),
      names_(experiment.nameList(false)), datasets_(DID_SP_DATASETS, plan_, names_.get()),
      destinations_(DID_SP_DESTS, plan_), name_(DID_SP_NAME, "", 127), copyFirst_(DID_SP_COPY, 0) {
    setChildrenNotOwned(true);
    for (PmWinBase* child :
         std::initializer_list<PmWinBase*>{&datasets_, &destinations_, &name_, &copyFirst_})
        addChild(child);
}

bool SplitDlg::run(Experiment* experiment) {
    if (!experiment || experiment->count() == 0) return false;
    SplitDlg dialog(*experiment);
    return dialog.runModal() == static_cast<int32_t>(DID_OK) && dialog.removed() > 0;
}

void SplitDlg::attach() {
    KvDialog::attach();
    enableItem(DID_OK, false);
}

void SplitDlg::storeEditedName() {
    if (editedName_ < 0) return;
    const std::string typed = fieldText(name_);
    if (editedName_ < static_cast<int>(plan_.names().size()) &&
        typed != plan_.names()[static_cast<std::size_t>(editedName_)]) {
        plan_.rename(editedName_ + 1, typed);
        busy_ = true;
        destinations_.update();
        destinations_.select(editedName_);
        busy_ = false;
    }
}

void SplitDlg::step(bool up) {
    const int index = datasets_.selection();
    storeEditedName();
    if (!(up ? plan_.stepUp(index) : plan_.stepDown(index))) return;
    busy_ = true;
    destinations_.update();
    const int destination = plan_.target(index);
    destinations_.select(destination - 1);
    busy_ = false;
    editedName_ = destination > 0 ? destination - 1 : -1;
    name_.setText(editedName_ >= 0 ? plan_.names()[static_cast<std::size_t>(editedName_)].c_str()
                                   : "");
    WinInvalidateRect(datasets_.window(), nullptr, FALSE);
    enableItem(DID_OK, plan_.anyMoved());
    datasets_.setFocus();
}

MRESULT SplitDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (busy_) return 0;
    if (itemId == DID_SP_DATASETS && (notifyCode == LN_SELECT || notifyCode == LN_ENTER)) {
        const int destination = plan_.target(datasets_.selection());
        storeEditedName();
        busy_ = true;
        destinations_.select(destination - 1);
        busy_ = false;
        editedName_ = destination - 1;
        name_.setText(destination > 0
                          ? plan_.names()[static_cast<std::size_t>(destination - 1)].c_str()
                          : "");
        if (notifyCode == LN_ENTER) step(!(WinGetPhysKeyState(HWND_DESKTOP, 0x1D) & 0x8000));
        return 0;
    }
    if (itemId == DID_SP_DESTS && (notifyCode == LN_SELECT || notifyCode == LN_ENTER)) {
        storeEditedName();
        const int selected = destinations_.selection();
        editedName_ = selected;
        name_.setText(selected >= 0 && selected < static_cast<int>(plan_.names().size())
                          ? plan_.names()[static_cast<std::size_t>(selected)].c_str()
                          : "");
        return 0;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

MRESULT SplitDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_SP_DATALABEL:
        datasets_.setFocus();
        return 0;
    case DID_SP_DESTLABEL:
        destinations_.setFocus();
        return 0;
    case DID_SP_NAMELABEL:
        name_.setFocus();
        return 0;
    case DID_SP_UP:
        step(true);
        return 0;
    case DID_SP_DOWN:
        step(false);
        return 0;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool SplitDlg::ok(int) {
    storeEditedName();
    const int duplicate = plan_.duplicateName();
    if (duplicate >= 0) {
        errorBox(NotUniqueText, window());
        destinations_.select(duplicate);
        editedName_ = duplicate;
        name_.setText(plan_.names()[static_cast<std::size_t>(duplicate)].c_str());
        name_.setFocus();
        return false;
    }
    const std::string source = experiment_.name.text();
    for (std::size_t g = 0; g < plan_.names().size(); ++g) {
        const std::string& name = plan_.names()[g];
        std::string problem = checkNewExperimentName(name);
        const std::string path = splitTargetPath(source, name);
        if (problem.empty() &&
            (sameNameIgnoringCase(path, source) || isExperimentNameInUse(path.c_str(), false)))
            problem = nameInUseText(path);
        if (!problem.empty()) errorBox(problem.c_str(), window());
        if (!problem.empty() || !confirmOverwrite(path.c_str(), window())) {
            destinations_.select(static_cast<int>(g));
            editedName_ = static_cast<int>(g);
            name_.setText(name.c_str());
            name_.setFocus();
            return false;
        }
    }
    std::vector<std::unique_ptr<Experiment>> made;
    {
        ExpLock lock(experiment_.window);
        made = performSplit(experiment_, plan_, copyFirst_.isChecked(), removed_);
    }
    const HWND mainClient = experiment_.window ? experiment_.window->mainClient() : HWND(0);
    for (auto& e : made) new ExpWindow(e.release(), mainClient);
    return true;
}
