#pragma once

#include "graphics/graphwindow.h"

class DColBase;
class DataGraph;

// A graph window that shows a given set of datasets (replots, residuals, test plots). It never
// closes itself: a close posts UM_DATAWINDOW_CLOSED to the window it tells, which deletes it.
class DataWindow : public GraphWindow {
public:
    // Shows the collection's selected datasets (the collection stays the caller's); notify 0 tells
    // the window activated last.
    DataWindow(DColBase* collection, HWND notify, bool threaded);
    // Stops a drawing pass and ends its thread before the graph goes.
    ~DataWindow() override;

    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Posts UM_DATAWINDOW_CLOSED (mp1 = this window) to the notify window; false.
    bool canClose(int reason) override;
    Graph* newGraph() override;

    DataGraph* dataGraph() const;
    HWND notifyWindow() const { return notifyWindow_; }

private:
    HWND notifyWindow_;
    bool threaded_;
    // Guards the plot's axes and datasets between this window's paints and its draw thread, as
    // an experiment's mutex does for its window (threaded windows only; 0 otherwise).
    HMTX mutex_ = 0;
};
