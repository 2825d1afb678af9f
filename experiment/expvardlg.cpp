/*
 * Edits each dataset's experimental variable in values_, a copy indexed like the datasets, while
 * current_ is the index shown in the value field (-1: none). selectDataset is where the field is
 * stored back into values_ and the next value is loaded. List selection, Enter, Next and Previous,
 * import, generate and OK all pass through it, so typed text is kept before anything else reads
 * values_. Import and generate overwrite values_ from the selected dataset on, then set current_
 * to -1, so the old field text cannot be stored over what they wrote. OK writes the name and the
 * values into the experiment under the window's lock.
 */
#include "experiment/expvardlg.h"

#include "core/dataobject.h"
#include "core/experiment.h"
#include "experiment/dialogsupport.h"
#include "experiment/explock.h"
#include "experiment/ops/variablevalues.h"
#include "platform/pmdos.h"
#include "platform/pmlist.h"
#include "platform/pmwin.h"
#include "pmframe/fieldnumber.h"
#include "pmframe/messageboxes.h"
#include "pmframe/popuplist.h"
#include "resources/expdialogs.h"
#include "shell/kalvapp.h"

namespace {

// 0 when there are no datasets; run never opens the dialog in that case.
float firstValue(const Experiment& e) {
    return e.count() > 0 ? static_cast<float>(e.datasetAt(0)->variable) : 0.0f;
}

} // namespace

// The kind buttons start at index 0, which generate treats as a multiplying series.
ExpVarDlg::ExpVarDlg(Experiment& experiment)
    : KvDialog(DLG_EXPVAR, nullptr), experiment_(experiment),
      datasets_(DID_EV_DATASETS, &experiment, false),
      name_(DID_EV_NAME, experiment.variableName.text(), 128),
      value_(DID_EV_VALUE, firstValue(experiment)), start_(DID_EV_START, 250.0f),
      factor_(DID_EV_FACTOR, 0.5f), replicates_(DID_EV_REPLICATES, 1),
      interleave_(DID_EV_INTERLEAVE, 1), backward_(DID_EV_BACKWARD, 0),
      kind_(DID_EV_MULTIPLY, DID_EV_LINEAR, 0), sort_(DID_EV_SORT, 1) {
    // The controls are members of this dialog and are added below by address.
    setChildrenNotOwned(true);
    // values_ keeps the dataset order, so index i of the list, of values_ and of the experiment is
    // the same dataset.
    for (int i = 0; i < experiment.count(); ++i)
        values_.push_back(experiment.datasetAt(i)->variable);
    for (PmWinBase* child :
         std::initializer_list<PmWinBase*>{&datasets_, &name_, &value_, &start_, &factor_,
                                           &replicates_, &interleave_, &backward_, &kind_, &sort_})
        addChild(child);
}

// The dialog lives on the stack for the modal run. Only DID_OK counts as a change.
bool ExpVarDlg::run(Experiment* experiment) {
    if (!experiment || experiment->count() == 0) return false;
    ExpVarDlg dialog(*experiment);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

void ExpVarDlg::attach() {
    KvDialog::attach();
    // current_ is still -1 here, so nothing is stored back; dataset 0 is shown and Next and
    // Previous are set.
    selectDataset(0);
}

// Example with 3 values, current 1 and index 2: the field is stored into values[1], values[2] is
// shown, Next is disabled because 2 < 2 fails, and Previous is enabled.
void ExpVarDlg::selectDataset(int index) {
    if (current_ >= 0 && current_ < static_cast<int>(values_.size())) {
        // A cleared field leaves the value as it was (OK and Generate refuse it).
        double v = 0.0;
        if (fieldNumber(value_, v)) values_[static_cast<std::size_t>(current_)] = v;
    }
    // An index past the end shows no dataset and disables both buttons. A -1 from an empty list
    // selection does the same.
    if (index >= static_cast<int>(values_.size())) index = -1;
    if (index >= 0) value_.setValue(static_cast<float>(values_[static_cast<std::size_t>(index)]));
    current_ = index;
    enableItem(DID_EV_NEXT, index >= 0 && index < static_cast<int>(values_.size()) - 1);
    enableItem(DID_EV_PREVIOUS, index > 0);
}

MRESULT ExpVarDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    // A single click and Enter in the list both switch the shown dataset.
    if (itemId == DID_EV_DATASETS && (notifyCode == LN_SELECT || notifyCode == LN_ENTER)) {
        selectDataset(datasets_.selection());
        return 0;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

MRESULT ExpVarDlg::onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character, USHORT virtualKey) {
    // Only key-down Enter characters are taken. The handler returns 1 so KvDialog::onChar never
    // sees them, even on the last dataset, where there is only a beep.
    if ((keyFlags & KC_CHAR) && !(keyFlags & (KC_KEYUP | KC_INVALIDCHAR)) &&
        (character == '\r' || virtualKey == VK_NEWLINE || virtualKey == VK_ENTER)) {
        if (current_ + 1 < static_cast<int>(values_.size()))
            showAdjacent(1);
        else
            DosBeep(3000, 50);
        return MRFROMLONG(1);
    }
    return KvDialog::onChar(repeatCount, keyFlags, character, virtualKey);
}

void ExpVarDlg::focusValue() {
    value_.setFocus();
}

void ExpVarDlg::showAdjacent(int step) {
    const int next = current_ + step;
    // An out-of-range step leaves the shown dataset alone, but the focus still moves to the value
    // field.
    if (next >= 0 && next < static_cast<int>(values_.size())) {
        datasets_.select(next);
        selectDataset(next);
    }
    focusValue();
}

MRESULT ExpVarDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    // Each label command moves the focus to the field it names.
    case DID_EV_DATALABEL:
        focusItem(*this, DID_EV_DATASETS);
        return 0;
    case DID_EV_NAMELABEL:
        focusItem(*this, DID_EV_NAME);
        return 0;
    case DID_EV_STARTLABEL:
        focusItem(*this, DID_EV_START);
        return 0;
    case DID_EV_FACTORLABEL:
        focusItem(*this, DID_EV_FACTOR);
        return 0;
    case DID_EV_REPLABEL:
        focusItem(*this, DID_EV_REPLICATES);
        return 0;
    case DID_EV_INTERLABEL:
        focusItem(*this, DID_EV_INTERLEAVE);
        return 0;
    case DID_EV_VALUELABEL:
        focusValue();
        return 0;
    case DID_EV_UNITS: {
        // The unit pop-up starts from the name as typed, and a chosen unit replaces the whole
        // name.
        Str unit;
        name_.getText(unit);
        VarPopupDlg popup(window(), unit.text());
        if (popup.chooseUnit(unit)) name_.setText(unit.text());
        return 0;
    }
    case DID_EV_NEXT:
        showAdjacent(1);
        return 0;
    case DID_EV_PREVIOUS:
        showAdjacent(-1);
        return 0;
    case DID_EV_IMPORT: {
        Str initial = dataDirectory();
        if (!initial.isEmpty() && initial.text()[initial.length() - 1] != '/') initial.append("/");
        initial.append("*.txt");
        Str path;
        if (askOpenFileName("Open Variable Text File", initial.text(), path, window()))
            importFile(path.text());
        return 0;
    }
    case DID_EV_COPYFROM:
        return 0;
    case DID_EV_GENERATE:
        generate();
        return 0;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

void ExpVarDlg::importFile(const char* path) {
    std::vector<std::string> lines;
    // A read failure names the full path and leaves values_ untouched.
    if (!readImportFile(path, lines)) {
        showError(("Unable to read file " + std::string(Str::fullPath(path).text()) + ".").c_str(),
                  window());
        return;
    }
    // The value being typed counts before the import overwrites values.
    selectDataset(current_);
    // Without a selection the import starts at the first dataset.
    const int start = datasets_.selection() >= 0 ? datasets_.selection() : 0;
    if (!importValues(values_, start, lines)) {
        errorBox(NonNumericImportText, window());
        return;
    }
    // Resetting current_ keeps the old field text from being stored over the imported value at
    // start.
    current_ = -1;
    datasets_.select(start);
    selectDataset(start);
}

bool ExpVarDlg::valueRead() {
    double v = 0.0;
    // With no dataset shown there is nothing to check. Otherwise readFieldNumber decides, and a
    // failed read stops generate or OK before anything is written.
    return current_ < 0 || readFieldNumber(*this, value_, v);
}

void ExpVarDlg::generate() {
    VariableSeries series;
    long r = 1;
    long k = 1;
    // Every field must read as a number before anything changes. The counts are read into longs
    // and copied into the series afterwards.
    if (!valueRead() || !readFieldNumber(*this, start_, series.startValue) ||
        !readFieldNumber(*this, factor_, series.factor) ||
        !readFieldNumber(*this, replicates_, r) || !readFieldNumber(*this, interleave_, k))
        return;
    selectDataset(current_);
    // Index 1 is the linear button; every other index, including none checked, gives a multiplying
    // series.
    series.multiplicative = kind_.checkedIndex() != 1;
    series.backward = backward_.isChecked();
    series.replicates = r;
    series.interleave = k;
    const int from = datasets_.selection();
    generateSeries(values_, from, series);
    // current_ is reset as in importFile, so the field's old text does not overwrite the generated
    // value at from.
    current_ = -1;
    selectDataset(from);
}

bool ExpVarDlg::ok(int) {
    if (!valueRead()) return false;
    // The shown value is stored and none is left shown before the copy is applied.
    selectDataset(-1);
    ExpLock lock(experiment_.window);
    applyVariables(experiment_, fieldText(name_), values_, sort_.isChecked());
    return true;
}
