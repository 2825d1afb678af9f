#include "experiment/fitui/fitwindow.h"

#include "core/dcolbase.h"
#include "experiment/datagraph.h"
#include "experiment/fit/nlrdata.h"
#include "platform/pmwin.h"
#include "resources/fituires.h"

FitWindow::FitWindow(TempDatacol* set, NLRData* curve, const std::string& name, HWND notify,
                     HWND dialog)
    : DataWindow(set, notify, false), dialog_(dialog), curve_(curve), name_(name) {
    // One of the experiment's windows: kept with them in the z-order, so that it can stand
    // between the dialog and the experiment window.
    if (frame() && notify) WinSetOwner(frame(), notify);
    setTitles(name_);
}

void FitWindow::setTitles(const std::string& name) {
    if (DataGraph* graph = dataGraph()) graph->setTitle(("Watching Fit: " + name).c_str());
    setTitle(("Watching Fit:  " + name).c_str());
}

void FitWindow::onPlace() {
    if (window()) WinSetWindowBits(window(), QWL_STYLE, WS_SYNCPAINT, WS_SYNCPAINT);
    setTitles(name_);
    SWP dialog{};
    WinQueryWindowPos(dialog_, &dialog);
    if (frame())
        WinSetWindowPos(frame(), dialog_, 0, 0, dialog.x, dialog.y + dialog.cy,
                        SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW);
}

bool FitWindow::canClose(int) {
    WinPostMsg(dialog_, WM_COMMAND, MPFROMSHORT(UM_FIT_WATCH_CLOSED), nullptr);
    return false;
}

void FitWindow::showSet(TempDatacol* set, NLRData* curve, const std::string& name) {
    curve_ = curve;
    name_ = name;
    if (DataGraph* graph = dataGraph(); graph && set) graph->setDatasets(*set);
    setTitles(name_);
    invalidate();
}

void FitWindow::putBehindDialog() {
    if (frame()) WinSetWindowPos(frame(), dialog_, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW);
    invalidate();
}
