#include "plate/ui/microexpdlg.h"

#include <string>

#include "experiment/dialogsupport.h"
#include "plate/microtemplate.h"
#include "plate/templateedit.h"
#include "plate/ui/mpexportdlg.h"
#include "plate/ui/platewindow.h"
#include "platform/pmdos.h"
#include "platform/pmwin.h"
#include "pmframe/fieldnumber.h"
#include "pmframe/popuplist.h"
#include "resources/platedlgres.h"
#include "shell/templaterec.h"

namespace {

constexpr int RowwiseIndex = 0;
constexpr int ColumnwiseIndex = 1;

} // namespace

MicroExpDlg::MicroExpDlg(PlateWindow& plate)
    : KvDialog(DLG_MICROEXP, plate.window(), nullptr), plate_(plate),
      set_(plate.model().templateSet()), opening_(set_.snapshot()), combo_(DID_ME_TEMPLATES, &set_),
      records_(DID_ME_RECORDS, set_.count() > 0 ? set_.templateAt(0) : nullptr),
      recordName_(DID_ME_RECORDNAME, ""), value_(DID_ME_VALUE, 0.0f),
      units_(DID_ME_UNITS, set_.valueUnits.text(), 256), factor_(DID_ME_FACTOR, 0.5f),
      backward_(DID_ME_BACKWARD, 0), times_(DID_ME_TIMES, 0, 0, 12),
      direction_(DID_ME_ROWWISE, DID_ME_COLUMNWISE, ColumnwiseIndex), default_(DID_ME_DEFAULT, 0),
      fromSamples_(DID_ME_FROMSAMPLES, 0), kind_(DID_ME_MULTIPLICATIVE, DID_ME_LINEAR, 0) {
    setChildrenNotOwned(true);
    addChild(&combo_);
    addChild(&records_);
    addChild(&recordName_);
    addChild(&value_);
    addChild(&units_);
    addChild(&factor_);
    addChild(&backward_);
    addChild(&times_);
    addChild(&direction_);
    addChild(&default_);
    addChild(&fromSamples_);
    addChild(&kind_);
    if (records_.shownTemplate() && records_.shownTemplate()->count() > 0)
        recordName_.setText(records_.recordName(0).text());
}

bool MicroExpDlg::run(PlateWindow& plate) {
    const bool hadSet = plate.model().templates() != nullptr;
    bool accepted = false;
    {
        MicroExpDlg dialog(plate);
        accepted = dialog.runModal() == static_cast<int32_t>(DID_OK);
    }
    // The set made for this dialog from the markup goes with its Cancel.
    if (!accepted && !hadSet) plate.model().takeTemplates();
    return accepted;
}

void MicroExpDlg::attach() {
    KvDialog::attach();
    selectTemplate(0);
    settingUp_ = false;
}

void MicroExpDlg::selectTemplate(int index) {
    if (currentTemplate_ >= 0) selectRecord(-1);
    currentTemplate_ = index;
    if (index < 0) return;
    if (index >= set_.count()) {
        records_.setItems(nullptr, false);
        return;
    }
    combo_.select(index);
    MicroPlTemplate* shown = set_.templateAt(index);
    records_.setItems(shown, false);
    currentRecord_ = -1;
    selectRecord(0);

    const TemplateFits fits = fitsOf(*shown);
    rowFits_ = fits.rowFits;
    colFits_ = fits.colFits;
    if (rowFits_ > 0)
        times_.setLimits(0, rowFits_, 1);
    else if (colFits_ > 0)
        times_.setLimits(0, colFits_, 1);
    if (rowFits_ <= 0) direction_.setChecked(ColumnwiseIndex);
    if (colFits_ <= 0) direction_.setChecked(RowwiseIndex);
    if (rowFits_ > 0) {
        times_.setValue(rowFits_);
        direction_.setChecked(RowwiseIndex);
    } else if (colFits_ > 0) {
        times_.setValue(colFits_);
        direction_.setChecked(ColumnwiseIndex);
    }
    const bool any = rowFits_ > 0 || colFits_ > 0;
    enableItem(DID_ME_REPLICATE, any);
    times_.enable(any);
    enableItem(DID_ME_ROWWISE, rowFits_ > 0);
    enableItem(DID_ME_COLUMNWISE, colFits_ > 0);
    records_.select(0);
}

void MicroExpDlg::selectRecord(int index) {
    if (currentRecord_ >= 0) {
        // A cleared field leaves the value as it was (OK and Generate refuse it).
        double v = 0.0;
        if (fieldNumber(value_, v)) records_.setRecordValue(static_cast<float>(v), currentRecord_);
    }
    if (index == currentRecord_) return;
    currentRecord_ = index;
    if (index < 0) return;
    recordName_.setText(records_.recordName(index).text());
    value_.setValue(records_.recordValue(index));
}

MRESULT MicroExpDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    const bool clicked = notifyCode == BN_CLICKED || notifyCode == BN_DBLCLICKED;
    switch (itemId) {
    case DID_ME_TEMPLATES:
        if ((notifyCode == CBN_LBSELECT || notifyCode == LN_SELECT) && !settingUp_) {
            const int chosen = combo_.selection();
            if (chosen >= 0 && chosen != currentTemplate_) selectTemplate(chosen);
        }
        return KvDialog::onControl(itemId, notifyCode, mp2);
    case DID_ME_RECORDS:
        if ((notifyCode == LN_SELECT || notifyCode == LN_ENTER) && !settingUp_)
            selectRecord(records_.selection());
        return nullptr;
    case DID_ME_ROWWISE:
        if (clicked) limitTimes(rowFits_);
        return nullptr;
    case DID_ME_COLUMNWISE:
        if (clicked) limitTimes(colFits_);
        return nullptr;
    case DID_ME_FROMSAMPLES:
        if (clicked) enableDilution(!fromSamples_.isChecked());
        return nullptr;
    default:
        return KvDialog::onControl(itemId, notifyCode, mp2);
    }
}

void MicroExpDlg::limitTimes(int fits) {
    if (fits <= 0) return;
    const long asked = times_.value();
    times_.setLimits(0, fits, 1);
    if (asked > fits) {
        DosBeep(2400, 30);
        times_.setValue(fits);
    }
}

void MicroExpDlg::enableDilution(bool on) {
    factor_.enable(on);
    kind_.enable(on);
    backward_.enable(on);
    enableItem(DID_ME_FACTORLABEL, on);
}

MRESULT MicroExpDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_ME_VALUELABEL:
        focusItem(*this, DID_ME_VALUE);
        return nullptr;
    case DID_ME_UNITSLABEL:
        focusItem(*this, DID_ME_UNITS);
        return nullptr;
    case DID_ME_FACTORLABEL:
        focusItem(*this, DID_ME_FACTOR);
        return nullptr;
    case DID_ME_UNITLIST:
        pickUnits();
        return nullptr;
    case DID_ME_GENERATE:
        generate();
        return nullptr;
    case DID_ME_REPLICATE:
        replicate();
        return nullptr;
    case DID_ME_EXPORTOPTIONS:
        MPExportDlg::run(plate_, set_, true);
        return nullptr;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

void MicroExpDlg::pickUnits() {
    Str unit("");
    units_.getText(unit);
    VarPopupDlg popup(window(), unit.text());
    if (popup.chooseUnit(unit)) units_.setText(unit.text());
}

void MicroExpDlg::generate() {
    MicroPlTemplate* shown = records_.shownTemplate();
    if (!shown) return;
    if (fromSamples_.isChecked()) {
        shown->valuesFromSampleNumbers();
        currentRecord_ = -1;
        selectRecord(records_.selection());
        return;
    }
    if (records_.currentSample() == TemplateRec::ControlSample) {
        plate_.status("Cannot dilute control.");
        DosBeep(2400, 25);
    }
    double typedValue = 0.0;
    double typedFactor = 0.0;
    if (!readFieldNumber(*this, value_, typedValue) ||
        !readFieldNumber(*this, factor_, typedFactor))
        return;
    const auto value = static_cast<float>(typedValue);
    const auto factor = static_cast<float>(typedFactor);
    const bool linear = kind_.checkedIndex() == 1;
    if (value != 0.0f && (linear || factor != 0.0f)) {
        const int n = records_.dilute(value, factor, backward_.isChecked(), linear);
        currentRecord_ = -1;
        selectRecord(records_.selection());
        plate_.status((std::to_string(n) + " sample dilutions evaluated.").c_str());
    } else {
        DosBeep(2400, 25);
        plate_.status("Cannot dilute from 0.");
    }
}

void MicroExpDlg::replicate() {
    const long n = times_.value();
    const bool rowwise = direction_.checkedIndex() == RowwiseIndex;
    if (n > (rowwise ? rowFits_ : colFits_)) {
        DosBeep(2400, 25);
        plate_.status("Number of replicates is out of range.");
        return;
    }
    // The value being edited belongs to the template before its copies are made.
    selectRecord(currentRecord_);
    const int added = combo_.replicate(static_cast<int>(n), rowwise ? 2 : 1);
    // Copies may have replaced templates: the box shows the set as it now is.
    combo_.refill();
    plate_.status((std::to_string(added) + " new templates created.").c_str());
    const int again = currentTemplate_ < set_.count() ? currentTemplate_ : 0;
    currentTemplate_ = -1;
    selectTemplate(again);
}

bool MicroExpDlg::ok(int source) {
    if (!KvDialog::ok(source)) return false;
    double typed = 0.0;
    if (currentRecord_ >= 0 && !readFieldNumber(*this, value_, typed)) return false;
    selectTemplate(-1);
    set_.fileName = opening_.fileName;
    Str units("");
    units_.getText(units);
    set_.valueUnits = units;
    set_.applyAll();
    set_.modified = 1;
    if (default_.isChecked() && set_.makeDefault()) set_.modified = 0;
    return true;
}

bool MicroExpDlg::cancel(int source) {
    if (!KvDialog::cancel(source)) return false;
    // The shown template goes with the restore.
    records_.setItems(nullptr, false);
    set_.restore(opening_);
    return true;
}
