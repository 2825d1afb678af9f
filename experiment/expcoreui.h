#pragma once

#include "shell/shellcoreui.h"

// What the analysis core asks of the user and of the windows, answered by the experiment windows
// and their dialogs: "Open an Experiment", the "Dataset Selector", the "Experiment Definition",
// and the frames of the experiment windows (handle, focus, rectangle, title). The rest as the
// shell answers it.
class ExpCoreUi : public ShellCoreUi {
public:
    bool chooseDatasets(DColBase& datasets, const char* prompt, bool multiple,
                        Bitlist& selection) override;
    bool defineExperiment(Experiment& experiment) override;
    Stringcol* chooseExperimentFiles(bool& readOnly, bool multiple) override;
    uintptr_t frameHandle(ExpWindow* window) override;
    void focusWindow(ExpWindow* window) override;
    bool frameRect(ExpWindow* window, WindowRect& rect) override;
    void setWindowTitle(ExpWindow* window, const char* title) override;
};

// The process's ExpCoreUi; the program installs it while its application runs.
ExpCoreUi& experimentCoreUi();
