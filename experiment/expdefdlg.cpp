/*
 * Runs the Experiment Definition dialog. The constructor copies the first dataset's model list
 * into a working list and binds the controls to the experiment's fields. refreshModel and
 * modelsChanged keep the combo box and the equation display in step with the working list's
 * current model. The command handlers change only that working list, passing deleted models to
 * deleted_. ok checks the full path and then, under the window's data lock, hands everything to
 * applyDefinition.
 */
#include "experiment/expdefdlg.h"

#include <memory>

#include "core/dataobject.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "experiment/copymodeldlg.h"
#include "experiment/dialogsupport.h"
#include "experiment/explock.h"
#include "experiment/ops/definition.h"
#include "experiment/ops/pathparts.h"
#include "foundation/stringcol.h"
#include "platform/pmlist.h"
#include "pmframe/dirdlg.h"
#include "pmframe/messageboxes.h"
#include "pmframe/popuplist.h"
#include "resources/expdialogs.h"
#include "shell/kalvapp.h"

namespace {

// Set by setModelEditor; while it is null, New and Edit return at once.
ExpDefDlg::ModelEditor modelEditor = nullptr;

// The first dataset's models are the reference that deletions are checked against. Null for an
// experiment without datasets; the working list then starts as a default-constructed
// EqnCollection.
const EqnCollection* referenceOf(const Experiment& e) {
    return e.count() > 0 ? &e.datasetAt(0)->models : nullptr;
}

std::string countText(const Experiment& e) {
    return std::to_string(e.count()) + " datasets.";
}

} // namespace

void ExpDefDlg::setModelEditor(ModelEditor editor) {
    modelEditor = editor;
}

// Members are built in declaration order, so reference_ is set before models_ copies it. The name
// field holds experiment.name's base name (up to 127 characters) and the path field its directory
// part (up to 256).
ExpDefDlg::ExpDefDlg(Experiment& experiment)
    : KvDialog(DLG_EXPDEF, nullptr), experiment_(experiment), reference_(referenceOf(experiment)),
      models_(reference_ ? EqnCollection(*reference_) : EqnCollection()), deleted_(2, 2),
      path_(DID_ED_PATH, directoryPart(experiment.name.text()).c_str(), 256),
      name_(DID_ED_NAME, baseNamePart(experiment.name.text()).c_str(), 127),
      notes_(DID_ED_NOTES, experiment.description, 2048),
      datasetCount_(DID_ED_COUNT, countText(experiment).c_str()),
      variable_(DID_ED_VARIABLE, experiment.variableName.text(), 255),
      modelBox_(DID_ED_MODELS, &models_), overwrite_(DID_ED_OVERWRITE, 0),
      equation_(DID_ED_EQUATION, ""), descriptions_{PmText(DID_ED_DESC1, ""),
                                                    PmText(DID_ED_DESC2, ""),
                                                    PmText(DID_ED_DESC3, "")},
      startName_(experiment.name.text()) {
    // The controls are members that live and die with the dialog, so they are added as children it
    // does not own.
    setChildrenNotOwned(true);
    for (PmWinBase* child : std::initializer_list<PmWinBase*>{
             &path_, &name_, &notes_, &datasetCount_, &variable_, &modelBox_, &overwrite_,
             &equation_, &descriptions_[0], &descriptions_[1], &descriptions_[2]})
        addChild(child);
}

bool ExpDefDlg::run(Experiment& experiment) {
    ExpDefDlg dialog(experiment);
    // The dialog lives on the stack for the modal run; true only when runModal returns DID_OK.
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

void ExpDefDlg::attach() {
    KvDialog::attach();
    // Runs after the base attach, once the controls exist, so the current model is shown from the
    // start.
    refreshModel();
    name_.setFocus();
}

void ExpDefDlg::refreshModel() {
    const int index = models_.currentIndex();
    // An index out of range (e.g. -1) leaves model null, which blanks the equation and all three
    // description lines.
    const Equation* model = index >= 0 && index < models_.count() ? models_.model(index) : nullptr;
    equation_.setText(model ? model->text.text() : "");
    // Takes ownership of the line list description() returns. A one-line description blanks the
    // other two fields.
    std::unique_ptr<Stringcol> lines(model ? model->description() : nullptr);
    for (int i = 0; i < 3; ++i)
        descriptions_[i].setText(lines && i < lines->count() ? lines->textAt(i) : "");
    // "~Delete Model" is enabled only while more than one model remains.
    enableItem(DID_ED_DELETE, models_.count() > 1);
    // The overwrite box is set only when a model is shown; otherwise it keeps its state.
    if (model) overwrite_.setCheck(modelUnfitted(*model) ? 1 : 0);
}

// Called after every change to the working list: the combo's current index is set, the combo
// refilled, the selection restored, then the display refreshed.
void ExpDefDlg::modelsChanged() {
    modelBox_.setCurrentIndex(models_.currentIndex());
    modelBox_.refill();
    modelBox_.select(models_.currentIndex());
    refreshModel();
}

MRESULT ExpDefDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    // CBN_ENTER makes the chosen entry current. A selection out of range (-1 when nothing is
    // chosen) is ignored, but the notification is still consumed.
    if (itemId == DID_ED_MODELS && notifyCode == CBN_ENTER) {
        const int index = modelBox_.selection();
        if (index >= 0 && index < models_.count()) {
            models_.setCurrentIndex(index);
            refreshModel();
        }
        return 0;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

void ExpDefDlg::takeFromLibrary(const Equation& chosen) {
    int index = -1;
    bool overwriteExisting = false;
    // Only a library model that matches one in the working list by name and text prompts the
    // question. Otherwise overwriteExisting stays false, and the "~Overwrite model" box is passed
    // on separately.
    if (models_.find(chosen.name.text(), chosen.text.text(), index)) {
        const std::string question =
            "Model " + std::string(chosen.name.text()) + " already exists.  Overwrite?";
        overwriteExisting = askYesNo(question.c_str(), window());
    }
    bool existed = false;
    takeLibraryModel(models_, chosen, overwrite_.isChecked(), overwriteExisting, existed);
    modelsChanged();
}

void ExpDefDlg::deleteModel() {
    // The last model cannot be deleted: a message, and nothing changes.
    if (models_.count() <= 1) {
        showMessage(LastModelText, window());
        return;
    }
    // The combo's selection wins; with none (-1), the working list's current model is deleted.
    const int index = modelBox_.selection() >= 0 ? modelBox_.selection() : models_.currentIndex();
    if (index < 0 || index >= models_.count()) return;
    const Equation* model = models_.model(index);
    int found = -1;
    // Confirmation is asked only for a model that also exists in the experiment's reference list.
    // A model added in this session is removed without asking. The question quotes the combo entry
    // text.
    if (reference_ && reference_->find(model->name.text(), model->text.text(), found)) {
        Str entry;
        modelBox_.getEntryText(entry);
        const std::string question = "Permanently delete equation " + std::string(entry.text()) +
                                     " from experiment " + experiment_.name.fileNameExt().text() +
                                     "?";
        if (!askYesNo(question.c_str(), window())) return;
    }
    // deleted_ goes along with the working list; ok later hands it to applyDefinition.
    deleteWorkingModel(models_, deleted_, index);
    modelsChanged();
}

MRESULT ExpDefDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    // Each label command moves the focus to the field it labels.
    case DID_ED_PATHLABEL:
        path_.setFocus();
        return 0;
    case DID_ED_NAMELABEL:
        name_.setFocus();
        return 0;
    case DID_ED_NOTESLABEL:
        focusItem(*this, DID_ED_NOTES);
        return 0;
    case DID_ED_VARLABEL:
        variable_.setFocus();
        return 0;
    case DID_ED_MODELLABEL:
        modelBox_.setFocus();
        return 0;
    case DID_ED_BROWSE: {
        Str directory;
        path_.getText(directory);
        if (chooseDirectory(directory, window())) {
            std::string chosen = directory.text();
            // A chosen directory gets a trailing '/', so "C:/data" becomes "C:/data/". An empty
            // choice is set as it is.
            if (!chosen.empty() && chosen.back() != '/') chosen += '/';
            path_.setText(chosen.c_str());
        }
        return 0;
    }
    case DID_ED_VARLIST: {
        Str unit;
        variable_.getText(unit);
        VarPopupDlg popup(window(), unit.text());
        // The popup starts from the field's text; a cancelled choice leaves the field unchanged.
        if (popup.chooseUnit(unit)) variable_.setText(unit.text());
        return 0;
    }
    case DID_ED_LIBRARY: {
        EquationListPopup popup(window(), nullptr);
        // The library popup opens on the current model when the list has one.
        if (models_.count() > 0) popup.selectEquation(*models_.current());
        if (const Equation* chosen = popup.chooseEquation()) takeFromLibrary(*chosen);
        return 0;
    }
    case DID_ED_NEW:
    case DID_ED_EDIT: {
        if (!modelEditor) return 0;
        // New starts from an empty Equation, Edit from a clone of the current model. When the
        // editor is cancelled the list stays unchanged and the unique_ptr frees the model.
        std::unique_ptr<Equation> model(commandId == DID_ED_NEW
                                            ? new Equation()
                                            : static_cast<Equation*>(models_.current()->clone()));
        if (!modelEditor(*model, window())) return 0;
        // An accepted edit replaces the old model: it is removed at the current index and deleted
        // before the edited model is selected.
        if (commandId == DID_ED_EDIT) {
            const int at = models_.currentIndex();
            BaseObj* old = models_.at(at);
            models_.atRemove(at);
            delete old;
        }
        models_.selectModel(model.get());
        modelsChanged();
        return 0;
    }
    case DID_ED_COPY: {
        // With no models there is nothing to copy.
        if (models_.count() == 0) return 0;
        std::unique_ptr<Equation> copy = MCopyDlg::run(*models_.current());
        // The copy leaves the unique_ptr only when addModel accepts it; a refused or cancelled
        // copy is freed here.
        if (copy && models_.addModel(copy.get(), true)) copy.release();
        modelsChanged();
        return 0;
    }
    case DID_ED_DELETE:
        deleteModel();
        return 0;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool ExpDefDlg::ok(int) {
    // The full path comes from the name and path fields together with the starting name. An empty
    // result means no name, and the dialog stays open.
    const std::string full = definedExperimentPath(fieldText(name_), fieldText(path_), startName_);
    if (full.empty()) {
        errorBox(NameRequiredText, window());
        name_.setFocus();
        return false;
    }
    // A path equal to the starting name, ignoring case, skips the in-use and overwrite checks.
    // Each failed check returns false and keeps the dialog open.
    if (!sameNameIgnoringCase(full, startName_)) {
        if (isExperimentNameInUse(full.c_str(), false)) {
            errorBox(nameInUseText(full).c_str(), window());
            name_.setFocus();
            return false;
        }
        if (!confirmOverwrite(full.c_str(), window())) return false;
    }
    Str notes;
    notes_.getText(notes);
    // The lock is taken only after every question has been answered, so no message box runs while
    // it is held.
    ExpLock lock(experiment_.window);
    applyDefinition(experiment_, full, notes.text(), fieldText(variable_), models_, deleted_);
    return true;
}
