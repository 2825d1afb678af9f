#include "dataedit/ops/residuals.h"

#include "core/dataobject.h"
#include "core/experiment.h"
#include "dataedit/ops/datasetlock.h"
#include "foundation/bitlist.h"
#include "foundation/pathtext.h"

int computeResiduals(Experiment& experiment, const Bitlist& chosen, bool proportional,
                     DColBase& target, DatasetLock* lock) {
    LockHold hold(lock);
    // Taken first, so that residuals inserted into the experiment itself are not visited.
    const int n = experiment.count();
    int inserted = 0;
    for (int i = 0; i < n; ++i) {
        if (!chosen.test(static_cast<uint32_t>(i))) continue;
        auto* d = dynamic_cast<DataObject*>(experiment.dataset(i));
        DataObject* r = d ? d->residuals(proportional) : nullptr;
        if (!r) continue;
        target.insert(r);
        ++inserted;
    }
    return inserted;
}

std::string residualsName(const char* experimentPath) {
    const PathParts parts = splitPath(experimentPath ? experimentPath : "");
    std::string dir(parts.directory);
    if (!dir.empty() && !isPathSeparator(dir.back())) dir += pathSeparator;
    return dir + "Residuals_" + std::string(parts.name) + std::string(parts.extension);
}
