#pragma once

#include "core/coreui.h"

// The analysis core's window seam over the framework's message boxes: errors (also the fatal
// error box of fatalError) and the save question go to the user over the active window. The
// experiment-window calls (dataset selection, experiment definition and files, other datasets,
// window handles, focus, rectangles and titles) belong to the experiment windows and answer
// "nothing done" here: false, null, 0, no change.
class FrameCoreUi : public CoreUi {
public:
    // showError: "Kalvor Error" box (any thread; a thread without queue waits for the answer).
    void showError(const char* text) override;
    // askYesNoCancel: "Kalvor query ..." box; 1 Yes, 0 No, -1 otherwise.
    int askYesNoCancel(const char* text) override;

    bool chooseDatasets(DColBase& datasets, const char* prompt, bool multiple,
                        Bitlist& selection) override;
    bool defineExperiment(Experiment& experiment) override;
    Stringcol* chooseExperimentFiles(bool& readOnly, bool multiple) override;
    TempDatacol* otherDatasets(DColBase& asking) override;
    uintptr_t frameHandle(ExpWindow* window) override;
    void focusWindow(ExpWindow* window) override;
    bool frameRect(ExpWindow* window, WindowRect& rect) override;
    void setWindowTitle(ExpWindow* window, const char* title) override;
};

// The process's FrameCoreUi. The application installs it at start-up (setCoreUi or ScopedCoreUi).
FrameCoreUi& frameCoreUi();
