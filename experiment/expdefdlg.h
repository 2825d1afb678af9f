#pragma once

#include <string>

#include "core/eqncollection.h"
#include "experiment/modellists.h"
#include "foundation/collection.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"
#include "pmframe/pmtextview.h"

class Equation;
class Experiment;

// "Experiment Definition": the experiment's file name and directory, notes and variable name, and
// the models its datasets carry (choose, add, edit, copy, delete, take from the library). It works
// on a copy of the first dataset's model list (of the default model for an experiment without
// datasets) and changes the experiment only on OK.
class ExpDefDlg : public KvDialog {
public:
    static constexpr const char* NameRequiredText = "A file name is required.";
    static constexpr const char* LastModelText = "Cannot delete last model.";

    // Edits a model in the Model Builder: true when the user accepted the edit. Installed by the
    // fitting tools; without one "~New Model..." and "Edit ~Model..." do nothing.
    using ModelEditor = bool (*)(Equation& model, HWND owner);
    static void setModelEditor(ModelEditor editor);

    explicit ExpDefDlg(Experiment& experiment);
    ~ExpDefDlg() override = default;

    // Runs the dialog modally; true on OK.
    static bool run(Experiment& experiment);

    void attach() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The name checked (required; not in use by another open experiment; an existing file only
    // when its overwrite is confirmed), then name, notes, variable and models into the experiment.
    bool ok(int source) override;

    // The model display: equation, description, "~Delete Model" and "~Overwrite model".
    void refreshModel();
    // "~Delete Model" on the model shown in the combo box.
    void deleteModel();
    // The model from the library (after the user picked it) into the working list.
    void takeFromLibrary(const Equation& chosen);

    EqnCollection& models() { return models_; }
    const Collection& deleted() const { return deleted_; }
    PmInputline& path() { return path_; }
    PmInputline& name() { return name_; }
    PmTextView& notes() { return notes_; }
    PmInputline& variable() { return variable_; }
    EqnComboBox& modelBox() { return modelBox_; }
    PmCheckBox& overwrite() { return overwrite_; }

private:
    void modelsChanged();

    Experiment& experiment_;
    const EqnCollection* reference_;
    EqnCollection models_;
    Collection deleted_;
    PmInputline path_;
    PmInputline name_;
    PmTextView notes_;
    PmText datasetCount_;
    PmInputline variable_;
    EqnComboBox modelBox_;
    PmCheckBox overwrite_;
    PmText equation_;
    PmText descriptions_[3];
    std::string startName_;
};
