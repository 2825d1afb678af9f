#include "experiment/datawindow.h"

#include "core/dcolbase.h"
#include "experiment/datagraph.h"
#include "platform/pmframewin.h"
#include "platform/pmsem.h"
#include "platform/pmwin.h"
#include "pmframe/pmapp.h"
#include "resources/experimentres.h"
#include "resources/kalvormsgs.h"
#include "resources/kalvorres.h"

namespace {
// Title bar, system menu, sizing border, minimise and maximise buttons, no byte alignment; no
// menu, no task-list entry.
constexpr ULONG DataFrameFlags = 0x103B;
} // namespace

DataWindow::DataWindow(DColBase* collection, HWND notify, bool threaded)
    : GraphWindow(""), notifyWindow_(notify ? notify : PmApp::activeHwnd()), threaded_(threaded) {
    setItemId(ID_DATAWINDOW);
    setClassName("DataWindow");
    setClassStyle(classStyle() | CS_CLIPCHILDREN | CS_CLIPSIBLINGS);
    // A paint lays the axes out while the draw thread may be building a pass from them.
    if (threaded_) DosCreateMutexSem(nullptr, &mutex_, 0, FALSE);
    if (!GraphWindow::create(DataFrameFlags, WS_CLIPCHILDREN | WS_CLIPSIBLINGS)) return;
    if (collection)
        if (DataGraph* graph = dataGraph()) graph->addSelected(*collection);
}

DataWindow::~DataWindow() {
    // The draw thread draws into this window's plot: it ends before the graph goes.
    if (DataGraph* graph = dataGraph()) graph->stopDrawing();
    // The graph goes after this, its thread ended: it takes the mutex no more.
    if (mutex_) DosCloseMutexSem(mutex_);
}

Graph* DataWindow::newGraph() {
    return new DataGraph(this, nullptr, threaded_, mutex_);
}

DataGraph* DataWindow::dataGraph() const {
    return dynamic_cast<DataGraph*>(currentGraph());
}

MRESULT DataWindow::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_START_THREAD) {
        startThread(static_cast<Thread*>(PVOIDFROMMP(mp1)));
        return nullptr;
    }
    return GraphWindow::windowProc(msg, mp1, mp2);
}

MRESULT DataWindow::onCommand(USHORT commandId, USHORT source) {
    DataGraph* graph = dataGraph();
    switch (commandId) {
    case IDM_PLOT_SHOWKEY:
        if (graph) graph->toggleKey();
        return nullptr;
    case IDM_KEY_HOME:
        if (graph) graph->homeKey();
        return nullptr;
    default:
        return GraphWindow::onCommand(commandId, source);
    }
}

bool DataWindow::canClose(int) {
    WinPostMsg(notifyWindow_, UM_DATAWINDOW_CLOSED, static_cast<PmWinBase*>(this), nullptr);
    return false;
}
