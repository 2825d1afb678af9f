#pragma once

#include <string>

#include "dataedit/datalistbox.h"
#include "dataedit/ops/editorsession.h"
#include "dataedit/shownvalue.h"
#include "dataedit/undodlg.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/pmtext.h"

// "Dataset Editor", the tool of key 22: the name, description and units of one dataset, written
// into it when the user leaves the dataset or applies, and its points one line at a time (x,
// x error, y, y error) on a working copy that Apply and OK write into the dataset. Lines are
// deleted, inserted as zero lines before the selected ones, or duplicated after them (B/A). A
// value field left as shown gives back the exact value; a field the user changed gives the number
// as typed. Models of changed datasets are marked not fitted on OK.
class XYEditorDlg : public UndoDlg {
public:
    explicit XYEditorDlg(ExpWinRec* record);

    // The tool maker: the dialog created modeless.
    static PmWinBase* makeTool(ExpWinRec* record);

    // UndoDlg's, then the fields of the first dataset.
    void attach() override;
    // The texts and the line of the dataset being left are committed; then the new one shown.
    void selectionChanged() override;
    // Undo, Undo All and Apply by the edits and changes; the line buttons and value fields by
    // the selected lines.
    void updateUndoButton() override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // While a line is being edited, each value field must hold a number (refused otherwise).
    bool readFields() override;
    // Commits the texts and the line, then writes every edited copy into its dataset; the number
    // of datasets changed.
    int apply(std::string& message) override;
    // UndoDlg's; copies of datasets that are gone dropped; the fields shown again.
    void takeDatasets() override;

    // The current dataset's texts and lines in the fields and the list.
    void loadFields();
    // The first selected line's values in the value fields.
    void loadPoint();
    // The text fields into the current dataset (at once); then commitPoint. True when a text
    // changed.
    bool commitHeader();
    // The value fields the user changed into the line being edited of the working copy (a field
    // without a number leaves its value as it was). True when a value changed.
    bool commitPoint();

    PmInputline& nameField() { return nameField_; }
    PmInputline& descriptionField() { return descriptionField_; }
    PmInputline& xUnitsField() { return xUnitsField_; }
    PmInputline& yUnitsField() { return yUnitsField_; }
    FloatInputline& valueField(int column) { return *valueFields_[column]; }
    DataListBox& dataList() { return dataList_; }
    EditorSession& editor() { return editor_; }
    int lineIndex() const { return lineIndex_; }
    bool insertBefore() const { return insertBefore_; }

private:
    XYArrays* currentCopy();
    void deleteLines();
    void insertLines();
    // Refills the lines, selects the line and shows it, under the guard.
    void showLines(int line);

    EditorSession editor_;
    PmInputline nameField_;
    PmInputline descriptionField_;
    PmInputline xUnitsField_;
    PmInputline yUnitsField_;
    FloatInputline xField_, xErrField_, yField_, yErrField_;
    FloatInputline* valueFields_[4];
    ShownValue shown_[4];
    DataListBox dataList_;
    int lineIndex_ = -1;
    bool insertBefore_ = true;
};
