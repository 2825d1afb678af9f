#pragma once

#include <string>

#include "experiment/datawindow.h"

class NLRData;
class TempDatacol;

// The fit's watch window: a data window on the current fit item's dataset and its model curve,
// placed left of the fit dialog and just behind it. Its own Close does not close it: the dialog
// is told (UM_FIT_WATCH_CLOSED) and deletes it.
class FitWindow : public DataWindow {
public:
    // Shows the watch set (the item's dataset and curve, not owned) titled after name; notify is
    // the experiment window, dialog the fit dialog.
    FitWindow(TempDatacol* set, NLRData* curve, const std::string& name, HWND notify, HWND dialog);

    // Redraws with every paint request at once; left of the dialog from the desktop's lower left
    // corner up to the dialog's top edge, just behind the dialog, shown.
    void onPlace() override;
    // Tells the dialog, which deletes the window; false.
    bool canClose(int reason) override;

    // Another item's watch set.
    void showSet(TempDatacol* set, NLRData* curve, const std::string& name);
    // Just behind the dialog in the z-order, shown.
    void putBehindDialog();
    NLRData* curve() const { return curve_; }

private:
    void setTitles(const std::string& name);

    HWND dialog_;
    NLRData* curve_;
    std::string name_;
};
