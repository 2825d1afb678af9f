#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "experiment/params/numberfield.h"
#include "experiment/paramslistbox.h"
#include "pmframe/kvmodaldlg.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmtext.h"
#include "pmframe/xybox.h"

class Collection;
class EqnParam;
class Equation;
class ExpWinRec;
class ExpWindow;
class XYBas;

// "Model Parameters", the experiment window's tool for setting up each dataset's model before a
// fit: the x window, each parameter's start value and fixed flag, and through small modal dialogs
// its constraint, grid range and details; start values estimated from the data, and parameter
// settings copied to the other datasets' models. It works on clones of the datasets' current
// models (model i belongs to dataset i) and writes back on OK only the models that changed, which
// are then marked not fitted; Cancel drops the clones.
//
// Edits of the shown parameter and x window are stored when another parameter, model or dataset
// is shown, before the modal dialogs and on OK. A number shown and left alone keeps its exact
// value; a typed one must be a whole number, or the step is refused with the field's "Invalid
// value" complaint and the focus goes back to the field.
class EqnParamsDlg : public KvModalDlg {
public:
    explicit EqnParamsDlg(ExpWinRec* record);
    ~EqnParamsDlg() override;

    // The tool maker: the dialog created modeless. An experiment without datasets gets a beep
    // and no tool (null).
    static PmWinBase* makeTool(ExpWinRec* record);

    // The framework's attach, then the first dataset's model and its first parameter shown.
    void attach() override;
    // Selections in the dataset and parameter lists show that dataset's model or that parameter.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // UM_EXP_CHANGED: takeDatasets.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Stores the shown edits (refused: the dialog stays), writes the changed models back into
    // their datasets under the window's data lock, reports the change, and ends the tool.
    bool ok(int source) override;

    // Stores the shown parameter's edits, then shows p (null: none; the value field keeps its
    // text). False, nothing changed, when the value field holds no number.
    bool selectParam(EqnParam* p);
    // Stores the shown edits (parameter and x window); then m is shown with the parameter of the
    // same row (none when m has fewer). Null or the shown model only forgets the shown parameter.
    // False, nothing changed, when a field holds no number.
    bool selectModel(Equation* m);
    // The model of the dataset on list row index (below 0: the list's selection), then Next and
    // Previous enabled by the index. False when the shown edits were refused.
    bool selectDataset(int index);
    // The dataset delta lines away from the list's selection, when there is one.
    void stepDataset(int delta);
    // The current model shown afresh (marked not fitted and changed first with markUnfitted), on
    // the same parameter row.
    void reloadModel(bool markUnfitted);

    // After a change of the experiment by another tool: clones whose dataset left it are cut from
    // it (never estimated or written back; a shown one gives way to the first dataset), and the
    // dataset list is refilled. A dataset added meanwhile gets its clone when it is shown.
    void takeDatasets();
    // The clone of the dataset on the list's row; a dataset added after the opening gets a clone
    // of its current model then. Null outside the list.
    Equation* modelOfRow(int row);
    // The list row of the model's dataset; -1 when it has none in the experiment.
    int rowOf(const Equation* m) const;
    int rowCount() const;
    // The clones, in the order they were taken (dataset order at the opening).
    int modelCount() const;
    Equation* model(int i) const;
    Equation* currentModel() const { return currentModel_; }
    EqnParam* currentParam() const { return currentParam_; }
    // Whether model i was changed in the dialog (and is written back on OK).
    bool modelChanged(int i) const;

    XYBox& datasets() { return datasets_; }
    ParamsListbox& params() { return params_; }
    NumberField& xFrom() { return xFrom_; }
    NumberField& xTo() { return xTo_; }
    NumberField& value() { return value_; }
    PmCheckBox& fixed() { return fixed_; }

private:
    ExpWindow* expWindow() const;
    // Stores the shown parameter's value and fixed flag; false when the value is no number.
    bool storeParam();
    // storeParam and the x window; false when a field holds no number.
    bool storeEdits();
    // markEdited on the current model.
    void noteModelChanged();
    // Model i is marked not fitted and to be written back.
    void markChanged(int i);
    // markChanged, and the figures of model i's last fit forgotten (forgetFitFigures): its values,
    // fixed flags or window were changed.
    void markEdited(int i);
    // Next and Previous for the list row shown.
    void enableSteps(int row);
    int indexOfModel(const Equation* m) const;
    // Whether clone i belongs to the dataset d (by address and serial number: an address alone
    // may be a newer dataset's once the clone's dataset was freed).
    bool isModelOf(int i, const XYBas* d) const;
    // The list shows the row without telling the dialog.
    void selectRow(PmListBox& list, int row);
    void estimate(bool all);
    void runParamDialog(int commandId);
    void copyParameters();
    void takeRectangle(int commandId);

    ExpWinRec* expRecord_;
    // Of each clone's dataset when the clone was taken (filled as models_ is made: before it).
    std::vector<uint64_t> serials_;
    std::unique_ptr<Collection> models_;
    std::vector<bool> changed_;
    Equation* currentModel_ = nullptr;
    EqnParam* currentParam_ = nullptr;
    XYBox datasets_;
    PmText modelName_;
    PmText modelText_;
    NumberField xFrom_;
    NumberField xTo_;
    NumberField value_;
    ParamsListbox params_;
    PmCheckBox fixed_;
    // Notifications are ignored until the controls are filled, and while the dialog itself
    // changes a list's selection.
    bool busy_ = true;
    // Set once OK has written the models back: the change it reports is this dialog's own.
    bool closing_ = false;
};
