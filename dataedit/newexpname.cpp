#include "dataedit/newexpname.h"

#include "core/experiment.h"
#include "experiment/ops/definition.h"
#include "experiment/ops/pathparts.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "resources/kalvormsgs.h"

bool acceptNewExperimentName(const std::string& path, const Experiment& source, HWND mainClient,
                             HWND owner) {
    bool inUse = sameNameIgnoringCase(path, source.name.text());
    if (!inUse && mainClient) {
        Str name(path.c_str());
        inUse = LONGFROMMR(WinSendMsg(mainClient, UM_IS_NAME_FREE, &name, nullptr)) == 0;
    }
    if (inUse) {
        errorBox(nameInUseText(path).c_str(), owner);
        return false;
    }
    return confirmOverwrite(path.c_str(), owner);
}
