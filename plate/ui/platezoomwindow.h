#pragma once

#include "experiment/datawindow.h"

class PlateWindow;

// The data window of a plate's selected wells: its commands, its closing (UM_DATAWINDOW_CLOSED to
// the plate window, which deletes it) and its drawing are those of DataWindow. It shows copies
// of the wells' datasets that its graph owns, so that it never reads a dataset the experiment
// has dropped since.
class PlateZoomWindow : public DataWindow {
public:
    PlateZoomWindow(DColBase* collection, PlateWindow* plate);
    PlateWindow* plate() const { return plate_; }

private:
    PlateWindow* plate_;
};
