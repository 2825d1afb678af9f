#pragma once

#include "core/coreui.h"

// What the analysis core asks of the user, answered with the program's windows: message boxes
// over the active window, the open dialog for experiment files, and the application's request for
// the datasets of the other experiments. The dialogs of the experiment windows (Dataset Selector,
// Experiment Definition) are not there yet and answer Cancel; experiment windows are not known to
// the core, so the window questions answer nothing.
class ShellCoreUi : public CoreUi {
public:
    void showError(const char* text) override;
    int askYesNoCancel(const char* text) override;
    bool chooseDatasets(DColBase& datasets, const char* prompt, bool multiple,
                        Bitlist& selection) override;
    bool defineExperiment(Experiment& experiment) override;
    // The file dialog "Open an Experiment" over "*.exp?" in the data directory; one file, never
    // read-only.
    Stringcol* chooseExperimentFiles(bool& readOnly, bool multiple) override;
    TempDatacol* otherDatasets(DColBase& asking) override;
    uintptr_t frameHandle(ExpWindow* window) override;
    void focusWindow(ExpWindow* window) override;
    bool frameRect(ExpWindow* window, WindowRect& rect) override;
    void setWindowTitle(ExpWindow* window, const char* title) override;
};
