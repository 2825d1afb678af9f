#include "dataedit/transformdlg.h"

#include <memory>
#include <sstream>

#include "core/coreui.h"
#include "core/dcolbase.h"
#include "core/experiment.h"
#include "dataedit/ops/transform.h"
#include "experiment/dialogsupport.h"
#include "experiment/explocks.h"
#include "experiment/expwindow.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "resources/dataedit-transformres.h"
#include "resources/dataedit.h"
#include "resources/kalvormsgs.h"
#include "shell/expwinlist.h"

namespace {

constexpr int expressionLimit = 512;
constexpr int suffixLimit = 64;
constexpr int outputLimit = 8000;

} // namespace

TransformDlg::TransformDlg(ExpWinRec* record)
    : UndoDlg(DLG_TRANSFORM, record, DID_TF_SOURCES, true), auxList_(DID_TF_AUXLIST),
      allOpen_(DID_TF_ALLOPEN, 0), toExpression_(DID_TF_TOEXPRESSION, 0),
      destKind_(DID_TF_TOSOURCE, DID_TF_TONEW, 0),
      expressionField_(DID_TF_EXPRESSION, expressionLimit),
      suffixField_(DID_TF_SUFFIX, suffixLimit), outputView_(DID_TF_OUTPUT, outputLimit) {
    for (PmWinBase* child :
         std::initializer_list<PmWinBase*>{&auxList_, &allOpen_, &toExpression_, &destKind_,
                                           &expressionField_, &suffixField_, &outputView_})
        addChild(child);
}

PmWinBase* TransformDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new TransformDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void TransformDlg::attach() {
    UndoDlg::attach();
    fillAuxList({});
    updateUndoButton();
}

void TransformDlg::onPlace() {
    UndoDlg::onPlace();
    expressionField_.setFocus();
}

bool TransformDlg::datasetLabel(int i, Str& out) {
    const Experiment& e = session().experiment();
    if (i < 0 || i >= e.count()) return false;
    out = NumXYBox::label(i, *e.dataset(i));
    return true;
}

std::vector<XYBas*> TransformDlg::askOthers() {
    std::vector<XYBas*> others;
    if (!allOpenOn_) return others;
    const std::unique_ptr<TempDatacol> view(coreUi().otherDatasets(session().experiment()));
    for (int i = 0; view && i < view->count(); ++i) others.push_back(view->dataset(i));
    return others;
}

std::unique_ptr<ExpLocks> TransformDlg::lockWindows() {
    ExpWindow* own = expWindow();
    std::vector<const ExpWindow*> windows{own};
    const HWND main = own ? own->mainClient() : 0;
    if (allOpenOn_ && main) {
        const std::unique_ptr<ExpWinList> others(static_cast<ExpWinList*>(
            WinSendMsg(main, UM_OTHER_WINDOWS, static_cast<ExpWindowLink*>(own), nullptr)));
        for (int i = 0; others && i < others->count(); ++i)
            windows.push_back(dynamic_cast<const ExpWindow*>(others->at(i)));
    }
    return std::make_unique<ExpLocks>(windows);
}

void TransformDlg::refillAuxList() {
    const std::unique_ptr<ExpLocks> held = lockWindows();
    fillAuxList(askOthers());
}

void TransformDlg::fillAuxList(const std::vector<XYBas*>& others) {
    LockHold hold(session().lock());
    auxList_.fill(auxiliaryList(session(), others));
}

void TransformDlg::takeDatasets() {
    UndoDlg::takeDatasets();
    if (ready_) refillAuxList();
}

void TransformDlg::updateUndoButton() {
    if (!ready_) return;
    const bool toNew = destKind_.checkedIndex() == 1;
    suffixField_.enable(toNew);
    const bool can = parsed_ && list().selectedCount() > 0;
    enableItem(DID_UD_APPLY, can);
    enableItem(DID_OK, can);
    UndoDlg::updateUndoButton();
}

void TransformDlg::showOutput(const std::string& text, bool clear) {
    if (clear) outputView_.clearText();
    std::istringstream lines(text);
    outputView_.appendStream(lines);
    outputView_.showLastLines(5);
}

bool TransformDlg::parse() {
    const std::unique_ptr<ExpLocks> held = lockWindows();
    const std::vector<XYBas*> others = askOthers();
    fillAuxList(others);
    Str text;
    expressionField_.getText(text);
    std::string output;
    {
        LockHold hold(session().lock());
        parsed_ = parseTransform(text.text(), auxiliaryList(session(), others), output);
    }
    showOutput(output, true);
    updateUndoButton();
    return parsed_;
}

int TransformDlg::apply(std::string&) {
    if (!parsed_) return 0;
    Str text, suffix;
    expressionField_.getText(text);
    const bool toNew = destKind_.checkedIndex() == 1;
    if (toNew) suffixField_.getText(suffix);
    Bitlist chosen;
    list().getSelection(&chosen);
    std::vector<int> positions;
    const Experiment& e = session().experiment();
    for (int i = 0; i < e.count(); ++i)
        if (chosen.test(static_cast<uint32_t>(i))) positions.push_back(i);
    const std::vector<XYBas*> auxiliary = auxiliaryList(session(), applyOthers_);
    std::string output;
    int errors = 0;
    const int count = transformDatasets(session(), positions, text.text(), auxiliary, toNew,
                                        suffix.text(), output, errors);
    for (int k = 0; k < errors; ++k) DosBeep(2500, 50);
    if (!output.empty()) showOutput(output, false);
    return count;
}

MRESULT TransformDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    switch (itemId) {
    case DID_TF_ALLOPEN:
        if (ready_ && notifyCode == BN_CLICKED) {
            allOpenOn_ = !allOpenOn_;
            refillAuxList();
        }
        return 0;
    case DID_TF_EXPRESSION:
        if (ready_ && notifyCode == EN_CHANGE) {
            parsed_ = false;
            updateUndoButton();
        }
        return 0;
    case DID_TF_TOSOURCE:
    case DID_TF_TONEW:
        if (ready_) updateUndoButton();
        return 0;
    default:
        return UndoDlg::onControl(itemId, notifyCode, mp2);
    }
}

MRESULT TransformDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_OK:
        // OK closes without transforming: what was applied stays.
        parsed_ = false;
        return UndoDlg::onCommand(commandId, source);
    case DID_TF_SOURCELABEL:
        focusItem(*this, DID_TF_SOURCES);
        return 0;
    case DID_TF_AUXLABEL:
        focusItem(*this, DID_TF_AUXLIST);
        return 0;
    case DID_TF_SUFFIXLABEL:
        focusItem(*this, DID_TF_SUFFIX);
        return 0;
    case DID_TF_EXPRLABEL:
        focusItem(*this, DID_TF_EXPRESSION);
        return 0;
    case DID_TF_PARSE:
        parse();
        return 0;
    case DID_UD_APPLY: {
        // The lists are taken again before the transform reads them, and the other experiments
        // stay locked until it has.
        const std::unique_ptr<ExpLocks> held = lockWindows();
        applyOthers_ = askOthers();
        fillAuxList(applyOthers_);
        const MRESULT result = UndoDlg::onCommand(commandId, source);
        applyOthers_.clear();
        return result;
    }
    default: {
        const MRESULT result = UndoDlg::onCommand(commandId, source);
        if (commandId == DID_UD_ALL || commandId == DID_UD_NONE) updateUndoButton();
        return result;
    }
    }
}
