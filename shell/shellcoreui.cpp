/*
 * Answers the analysis core's requests for files and datasets. One chosen experiment file comes
 * back in a new string collection, and the other datasets come through an application request.
 */
#include "shell/shellcoreui.h"

#include <string>

#include "core/experiment.h"
#include "foundation/stringcol.h"
#include "pmframe/messageboxes.h"
#include "pmframe/os2app.h"
#include "resources/kalvormsgs.h"
#include "shell/kalvapp.h"

Stringcol* ShellCoreUi::chooseExperimentFiles(bool& readOnly, bool) {
    readOnly = false;
    std::string initial = dataDirectory().text();
    if (!initial.empty() && initial.back() != '/') initial += '/';
    initial += "*.exp?";
    Str chosen;
    if (!askOpenFileName("Open an Experiment", initial.c_str(), chosen)) return nullptr;
    auto* files = new Stringcol(1, 0);
    files->add(chosen.text());
    return files;
}

TempDatacol* ShellCoreUi::otherDatasets(DColBase& asking) {
    // The main window compares the asker with its experiments.
    auto* experiment = dynamic_cast<Experiment*>(&asking);
    // An asker that is not an Experiment is passed as null.
    return static_cast<TempDatacol*>(appRequestObject(UM_OTHER_DATASETS, 0, experiment));
}
