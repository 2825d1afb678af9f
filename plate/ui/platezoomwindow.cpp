#include "plate/ui/platezoomwindow.h"

#include "plate/ui/platewindow.h"

PlateZoomWindow::PlateZoomWindow(DColBase* collection, PlateWindow* plate)
    // Drawn in the plate's thread, without a drawing thread of its own.
    : DataWindow(collection, plate ? plate->window() : 0, false), plate_(plate) {}
