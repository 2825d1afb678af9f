#pragma once

#include "pmframe/framecoreui.h"

// What the analysis core asks of the user, answered with the program's windows: the framework's
// message boxes, the open dialog for experiment files, and the application's request for the
// datasets of the other experiments. The dialogs of the experiment windows (Dataset Selector,
// Experiment Definition) are not there yet and answer Cancel.
class ShellCoreUi : public FrameCoreUi {
public:
    // The file dialog "Open an Experiment" over "*.exp?" in the data directory; one file, never
    // read-only; null when cancelled.
    Stringcol* chooseExperimentFiles(bool& readOnly, bool multiple) override;
    // The main window's answer to UM_OTHER_DATASETS, through the application.
    TempDatacol* otherDatasets(DColBase& asking) override;
};
