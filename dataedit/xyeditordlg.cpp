#include "dataedit/xyeditordlg.h"

#include "core/experiment.h"
#include "core/xybas.h"
#include "experiment/dialogsupport.h"
#include "experiment/expwinrec.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
#include "platform/pmwin.h"
#include "resources/dataedit-transformres.h"
#include "resources/dataedit.h"

namespace {

constexpr int textLimit = 256;
constexpr int unitLimit = 127;

} // namespace

XYEditorDlg::XYEditorDlg(ExpWinRec* record)
    : UndoDlg(DLG_XYEDITOR, record, DID_XE_LIST, true), editor_(session()),
      nameField_(DID_XE_NAME, textLimit), descriptionField_(DID_XE_DESC, textLimit),
      xUnitsField_(DID_XE_XUNIT, unitLimit), yUnitsField_(DID_XE_YUNIT, unitLimit),
      xField_(DID_XE_X), xErrField_(DID_XE_XERR), yField_(DID_XE_Y),
      yErrField_(DID_XE_YERR), valueFields_{&xField_, &xErrField_, &yField_, &yErrField_},
      dataList_(DID_XE_LINES) {
    list().setSingleSelection();
    for (FloatInputline* f : valueFields_) f->setFormat(0, 4);
    for (PmWinBase* child : std::initializer_list<PmWinBase*>{
             &nameField_, &descriptionField_, &xUnitsField_, &yUnitsField_, &xField_, &xErrField_,
             &yField_, &yErrField_, &dataList_})
        addChild(child);
}

PmWinBase* XYEditorDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new XYEditorDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void XYEditorDlg::attach() {
    UndoDlg::attach();
    loadFields();
}

XYArrays* XYEditorDlg::currentCopy() {
    XYBas* d = current();
    return d ? &editor_.copyOf(d) : nullptr;
}

void XYEditorDlg::loadFields() {
    if (!ready_) return;
    XYBas* d = current();
    const bool wasGuarded = guard_;
    guard_ = true;
    if (d) {
        LockHold hold(session().lock());
        nameField_.setText(d->name.text());
        descriptionField_.setText(d->description.text());
        xUnitsField_.setText(d->xUnit.text());
        yUnitsField_.setText(d->yUnit.text());
    }
    dataList_.setArrays(currentCopy());
    guard_ = wasGuarded;
    loadPoint();
    updateUndoButton();
}

void XYEditorDlg::loadPoint() {
    lineIndex_ = dataList_.selection();
    XYArrays* copy = dataList_.arrays();
    if (!copy || lineIndex_ < 0 || lineIndex_ >= copy->count()) return;
    const XYArrays::Column columns[] = {XYArrays::X, XYArrays::XError, XYArrays::Y,
                                        XYArrays::YError};
    const bool wasGuarded = guard_;
    guard_ = true;
    for (int k = 0; k < 4; ++k)
        shown_[k].show(*valueFields_[k], copy->value(lineIndex_, columns[k]));
    guard_ = wasGuarded;
}

bool XYEditorDlg::commitPoint() {
    XYBas* d = current();
    XYArrays* copy = dataList_.arrays();
    if (lineIndex_ < 0 || !d || !copy || copy != &editor_.copyOf(d)) return false;
    const XYArrays::Column columns[] = {XYArrays::X, XYArrays::XError, XYArrays::Y,
                                        XYArrays::YError};
    bool changed = false;
    for (int k = 0; k < 4; ++k) {
        double v = 0;
        // A field left as shown reads back the stored value exactly and changes nothing.
        if (!shown_[k].read(*valueFields_[k], v)) continue;
        if (copy->setValue(lineIndex_, columns[k], v)) changed = true;
    }
    if (changed) editor_.markEdited(d);
    return changed;
}

bool XYEditorDlg::commitHeader() {
    bool texts = false;
    if (XYBas* d = current()) {
        Str name, description, xUnit, yUnit;
        nameField_.getText(name);
        descriptionField_.getText(description);
        xUnitsField_.getText(xUnit);
        yUnitsField_.getText(yUnit);
        texts =
            editor_.commitTexts(*d, name.text(), description.text(), xUnit.text(), yUnit.text());
    }
    commitPoint();
    return texts;
}

void XYEditorDlg::selectionChanged() {
    if (guard_) return;
    const bool texts = commitHeader();
    UndoDlg::selectionChanged();
    loadFields();
    // A renamed dataset shows its new name in the window and the list.
    if (texts && expRecord()) expRecord()->changedExperiment(true);
}

void XYEditorDlg::takeDatasets() {
    UndoDlg::takeDatasets();
    editor_.resync();
    loadFields();
}

void XYEditorDlg::updateUndoButton() {
    if (!ready_) return;
    XYBas* d = current();
    bool undoOne = false, undoAll = false;
    {
        LockHold hold(session().lock());
        undoOne = d && list().selection() >= 0 && (editor_.isEdited(d) || session().isChanged(d));
        undoAll = editor_.anyEdited() || session().anyChanged();
    }
    enableItem(DID_XE_UNDO, undoOne);
    enableItem(DID_XE_UNDOALL, undoAll);
    enableItem(DID_UD_APPLY, editor_.anyEdited());
    const int lines = dataList_.itemCount();
    const int selected = dataList_.selectedCount();
    for (FloatInputline* f : valueFields_) f->enable(selected > 0);
    enableItem(DID_XE_INSERT, selected > 0);
    enableItem(DID_XE_BEFOREAFTER, selected > 0);
    enableItem(DID_XE_DELETE, selected > 0 && selected < lines);
    UndoDlg::updateUndoButton();
}

void XYEditorDlg::showLines(int line) {
    guard_ = true;
    dataList_.deselectAll();
    dataList_.setArrays(currentCopy());
    dataList_.deselectAll();
    if (line >= 0 && line < dataList_.itemCount()) dataList_.select(line);
    guard_ = false;
    loadPoint();
}

void XYEditorDlg::deleteLines() {
    XYArrays* copy = currentCopy();
    if (!copy || copy != dataList_.arrays()) return;
    // What the fields hold goes into its line first, so that a line kept keeps it.
    commitPoint();
    Bitlist chosen;
    dataList_.getSelection(&chosen);
    const int first = dataList_.selection();
    if (!copy->deleteLines(chosen)) return;
    showLines(first >= copy->count() ? copy->count() - 1 : first);
    editor_.markEdited(current());
    updateUndoButton();
}

void XYEditorDlg::insertLines() {
    XYArrays* copy = currentCopy();
    if (!copy || copy != dataList_.arrays()) return;
    commitPoint();
    Bitlist chosen;
    dataList_.getSelection(&chosen);
    const int first = dataList_.selection();
    const bool any = insertBefore_ ? copy->insertBefore(chosen) : copy->insertAfter(chosen);
    if (!any) return;
    showLines(first);
    editor_.markEdited(current());
    updateUndoButton();
}

bool XYEditorDlg::readFields() {
    if (lineIndex_ < 0 || dataList_.selectedCount() == 0) return true;
    for (int k = 0; k < 4; ++k) {
        double v = 0;
        if (!shown_[k].readOrRefuse(*this, *valueFields_[k], v)) return false;
    }
    return true;
}

int XYEditorDlg::apply(std::string&) {
    const bool texts = commitHeader();
    int count = editor_.applyEdited();
    if (texts && count == 0) count = 1;
    return count;
}

MRESULT XYEditorDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    switch (itemId) {
    case DID_XE_LINES:
        if (ready_ && !guard_ && (notifyCode == LN_SELECT || notifyCode == LN_ENTER)) {
            const bool changed = commitPoint();
            loadPoint();
            updateUndoButton();
            if (changed) WinInvalidateRect(dataList_.window(), nullptr, FALSE);
        }
        return 0;
    case DID_XE_X:
    case DID_XE_XERR:
    case DID_XE_Y:
    case DID_XE_YERR:
        // A typed value is written by Apply (which commits the line) even before the line is left.
        if (ready_ && !guard_ && notifyCode == EN_CHANGE) enableItem(DID_UD_APPLY, true);
        return 0;
    default:
        return UndoDlg::onControl(itemId, notifyCode, mp2);
    }
}

MRESULT XYEditorDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_XE_LISTLABEL:
        focusItem(*this, DID_XE_LIST);
        return 0;
    case DID_XE_NAMELABEL:
        focusItem(*this, DID_XE_NAME);
        return 0;
    case DID_XE_DESCLABEL:
        focusItem(*this, DID_XE_DESC);
        return 0;
    case DID_XE_XUNITLABEL:
        focusItem(*this, DID_XE_XUNIT);
        return 0;
    case DID_XE_YUNITLABEL:
        focusItem(*this, DID_XE_YUNIT);
        return 0;
    case DID_XE_XLABEL:
        focusItem(*this, DID_XE_X);
        return 0;
    case DID_XE_XERRLABEL:
        focusItem(*this, DID_XE_XERR);
        return 0;
    case DID_XE_YLABEL:
        focusItem(*this, DID_XE_Y);
        return 0;
    case DID_XE_YERRLABEL:
        focusItem(*this, DID_XE_YERR);
        return 0;
    case DID_XE_DELETE:
        deleteLines();
        return 0;
    case DID_XE_INSERT:
        insertLines();
        return 0;
    case DID_XE_UNDO: {
        XYBas* d = current();
        undoSelected();
        // The dataset is put back into the same object: its copy is made again from it.
        if (d && session().experiment().indexOf(d) >= 0) editor_.reload(d);
        loadFields();
        return 0;
    }
    case DID_XE_UNDOALL:
        undo(false);
        editor_.reloadAll();
        loadFields();
        return 0;
    case DID_XE_BEFOREAFTER:
        insertBefore_ = !insertBefore_;
        WinSetWindowText(WinWindowFromID(window(), DID_XE_INSERT),
                         insertBefore_ ? "~Insert before" : "~Insert after");
        return 0;
    default:
        return UndoDlg::onCommand(commandId, source);
    }
}
