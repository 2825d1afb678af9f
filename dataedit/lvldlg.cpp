#include "dataedit/lvldlg.h"

#include <vector>

#include "core/experiment.h"
#include "core/xybas.h"
#include "experiment/dialogsupport.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "platform/pmdos.h"
#include "resources/dataedit.h"

LvlDlg::LvlDlg(ExpWinRec* record)
    : UndoDlg(DLG_LEVELTRIM, record, DID_LT_LIST, true), xStartField_(DID_LT_XSTART),
      xStopField_(DID_LT_XSTOP), gaps_(DID_LT_CLOSEX, DID_LT_CLOSEY, 0) {
    addChild(&xStartField_);
    addChild(&xStopField_);
    addChild(&gaps_);
}

PmWinBase* LvlDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new LvlDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void LvlDlg::attach() {
    UndoDlg::attach();
    initRange();
}

void LvlDlg::initRange() {
    XYBas* d = current();
    if (!d || d->count() == 0) return;
    LockHold hold(session().lock());
    xStartShown_.show(xStartField_, d->x(0));
    xStopShown_.show(xStopField_, d->x(d->lastIndex(0)));
}

void LvlDlg::selectionChanged() {
    if (guard_) return;
    UndoDlg::selectionChanged();
    initRange();
}

void LvlDlg::takeFromBand(int commandId) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ExpWindow* w = expWindow();
    if (!w || !w->selectionRect(x1, y1, x2, y2)) {
        refuse("No rectangle has been selected.");
        return;
    }
    if (commandId == DID_LT_GETSTART)
        xStartShown_.show(xStartField_, x1);
    else
        xStopShown_.show(xStopField_, x2);
}

void LvlDlg::runOnSelection(int commandId) {
    Bitlist chosen;
    list().getSelection(&chosen);
    if (chosen.count() == 0) {
        refuse("No datasets have been selected!", 3000);
        return;
    }
    double xStart = 0, xStop = 0;
    if (!xStartShown_.readOrRefuse(*this, xStartField_, xStart) ||
        !xStopShown_.readOrRefuse(*this, xStopField_, xStop))
        return;
    const LevelTrimOp op = commandId == DID_LT_TRIM     ? LevelTrimOp::Trim
                           : commandId == DID_LT_EXCISE ? LevelTrimOp::Excise
                                                        : LevelTrimOp::Level;
    const unsigned gaps = static_cast<unsigned>(gaps_.mask());
    Str status;
    {
        LockHold hold(session().lock());
        std::vector<XYBas*> datasets;
        Experiment& e = session().experiment();
        for (int i = 0; i < e.count(); ++i)
            if (chosen.test(static_cast<uint32_t>(i))) datasets.push_back(e.dataset(i));
        levelTrimDatasets(session(), datasets, op, xStart, xStop, gaps, status);
    }
    if (expRecord()) expRecord()->changedExperiment(true);
    takeDatasets();
}

MRESULT LvlDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_LT_TRIM:
    case DID_LT_EXCISE:
    case DID_LT_LEVEL:
        runOnSelection(commandId);
        return 0;
    case DID_LT_GETSTART:
    case DID_LT_GETSTOP:
        takeFromBand(commandId);
        return 0;
    case DID_LT_LISTLABEL:
        focusItem(*this, DID_LT_LIST);
        return 0;
    case DID_LT_STARTLABEL:
        focusItem(*this, DID_LT_XSTART);
        return 0;
    case DID_LT_STOPLABEL:
        focusItem(*this, DID_LT_XSTOP);
        return 0;
    default:
        return UndoDlg::onCommand(commandId, source);
    }
}
