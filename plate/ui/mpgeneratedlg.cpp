#include "plate/ui/mpgeneratedlg.h"

#include "core/equation.h"
#include "experiment/dialogsupport.h"
#include "experiment/modellists.h"
#include "plate/mptemplates.h"
#include "plate/ui/platewindow.h"
#include "platform/pmdos.h"
#include "platform/pmwin.h"
#include "pmframe/popuplist.h"
#include "resources/platedlgres.h"

namespace {

std::vector<std::string> proposedNames(PlateWindow& plate, int count) {
    const Str title = plate.withData([&plate] { return plate.model().experimentTitle(); });
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(std::string(title.text()) + "_Exp" + std::to_string(i));
    return names;
}

bool isEnter(USHORT keyFlags, USHORT character, USHORT virtualKey) {
    return (keyFlags & KC_CHAR) && !(keyFlags & (KC_KEYUP | KC_INVALIDCHAR)) &&
           (character == '\r' || virtualKey == VK_NEWLINE || virtualKey == VK_ENTER);
}

} // namespace

MPGenerateDlg::MPGenerateDlg(PlateWindow& plate, MPTemplates& set)
    : KvDialog(DLG_MPGENERATE, plate.window(), nullptr), plate_(plate), set_(set),
      list_(DID_GX_TEMPLATES, &set), name_(DID_GX_NAME, 256),
      yUnits_(DID_GX_YUNITS, set.yUnits.text(), 64),
      model_(DID_GX_MODEL, set.modelEquation.text(), 256), which_(DID_GX_ALL, DID_GX_SELECTED, 0),
      analyses_(DID_GX_ANALYSES, 0), subdivide_(DID_GX_SUBDIVIDE, 0), default_(DID_GX_DEFAULT, 0),
      names_(proposedNames(plate, set.count())) {
    setChildrenNotOwned(true);
    addChild(&list_);
    addChild(&name_);
    addChild(&yUnits_);
    addChild(&model_);
    addChild(&which_);
    addChild(&analyses_);
    addChild(&subdivide_);
    addChild(&default_);
    if (!names_.empty()) name_.setText(names_.front().c_str());
}

bool MPGenerateDlg::run(PlateWindow& plate, MPTemplates& set) {
    MPGenerateDlg dialog(plate, set);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

void MPGenerateDlg::enableGeneration(bool on) {
    for (int id : {DID_GX_NAMELABEL, DID_GX_NAME, DID_GX_YUNITSLABEL, DID_GX_YUNITS,
                   DID_GX_UNITLIST, DID_GX_MODELLABEL, DID_GX_MODEL, DID_GX_MODELLIST})
        enableItem(id, on);
}

void MPGenerateDlg::attach() {
    KvDialog::attach();
    enableGeneration(analyses_.isChecked());
    enableItem(DID_OK, analyses_.isChecked() || subdivide_.isChecked());
}

void MPGenerateDlg::showTemplate(int index) {
    if (index < 0 || index >= static_cast<int>(names_.size()) || index == current_) return;
    Str typed("");
    name_.getText(typed);
    names_[static_cast<std::size_t>(current_)] = typed.text();
    name_.setText(names_[static_cast<std::size_t>(index)].c_str());
    current_ = index;
}

MRESULT MPGenerateDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId == DID_GX_TEMPLATES && (notifyCode == LN_SELECT || notifyCode == LN_ENTER)) {
        // The entry under the cursor of a multiple-selection list: the one last clicked.
        const SHORT cursor = SHORT1FROMMR(WinSendDlgItemMsg(
            window(), DID_GX_TEMPLATES, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR), nullptr));
        showTemplate(cursor >= 0 ? cursor : list_.selection());
        return nullptr;
    }
    if ((itemId == DID_GX_ANALYSES || itemId == DID_GX_SUBDIVIDE) &&
        (notifyCode == BN_CLICKED || notifyCode == BN_DBLCLICKED)) {
        enableItem(DID_OK, analyses_.isChecked() || subdivide_.isChecked());
        if (itemId == DID_GX_ANALYSES) enableGeneration(analyses_.isChecked());
        return nullptr;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

MRESULT MPGenerateDlg::onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                              USHORT virtualKey) {
    if (isEnter(keyFlags, character, virtualKey)) {
        DosBeep(2400, 50);
        const bool inName = WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(window(), DID_GX_NAME);
        if (inName && current_ + 1 < static_cast<int>(names_.size())) {
            const int next = current_ + 1;
            list_.deselectAll();
            list_.select(next);
            showTemplate(next);
        }
        return MRFROMLONG(1);
    }
    return KvDialog::onChar(repeatCount, keyFlags, character, virtualKey);
}

MRESULT MPGenerateDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_GX_TEMPLATELABEL:
        focusItem(*this, DID_GX_TEMPLATES);
        return nullptr;
    case DID_GX_NAMELABEL:
        focusItem(*this, DID_GX_NAME);
        return nullptr;
    case DID_GX_YUNITSLABEL:
        focusItem(*this, DID_GX_YUNITS);
        return nullptr;
    case DID_GX_MODELLABEL:
        focusItem(*this, DID_GX_MODEL);
        return nullptr;
    case DID_GX_UNITLIST:
        pickUnits();
        return nullptr;
    case DID_GX_MODELLIST:
        pickModel();
        return nullptr;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

void MPGenerateDlg::pickUnits() {
    Str unit("");
    yUnits_.getText(unit);
    VarPopupDlg popup(window(), unit.text());
    if (popup.chooseUnit(unit)) yUnits_.setText(unit.text());
}

void MPGenerateDlg::pickModel() {
    Str equation("");
    model_.getText(equation);
    EquationListPopup popup(window(), nullptr);
    popup.selectByText(equation.text());
    if (const Equation* chosen = popup.chooseEquation()) {
        model_.setText(chosen->text.text());
        modelName_ = chosen->name;
    }
}

bool MPGenerateDlg::ok(int source) {
    if (!KvDialog::ok(source)) return false;
    Str text("");
    model_.getText(text);
    // The model's name is the one picked here; without a pick the set keeps its name while the
    // equation stays its own, and a typed equation has none.
    if (modelName_.isEmpty() && std::string(text.text()) == set_.modelEquation.text())
        modelName_ = set_.modelName;
    set_.modelEquation = text;
    set_.modelName = modelName_;
    name_.getText(text);
    if (current_ >= 0 && current_ < static_cast<int>(names_.size()))
        names_[static_cast<std::size_t>(current_)] = text.text();
    yUnits_.getText(text);
    set_.yUnits = text;
    if (default_.isChecked() && set_.makeDefault()) set_.modified = 0;
    Bitlist chosen(set_.count());
    if (which_.checkedIndex() == 0) {
        for (int i = 0; i < set_.count(); ++i) chosen.set(static_cast<uint32_t>(i));
    } else {
        Bitlist* flags = list_.selectedFlags();
        if (flags) chosen.copyBits(*flags);
        delete flags;
    }
    const bool analyses = analyses_.isChecked();
    const bool subdivide = subdivide_.isChecked();
    // The names are checked (and asked about) first; only the data part holds the lock, so no
    // question waits while the plot's threads do.
    const GeneratePlan plan = set_.planGenerate(names_, analyses, subdivide, chosen);
    plate_.withData([&] { return set_.generate(plan); });
    return true;
}
