#include "dataedit/ops/residuals.h"

#include <memory>
#include <vector>

#include "core/dataobject.h"
#include "core/experiment.h"
#include "dataedit/ops/datasetlock.h"
#include "foundation/bitlist.h"
#include "foundation/pathtext.h"

int computeResiduals(Experiment& experiment, const Bitlist& chosen, bool proportional,
                     DColBase& target, DatasetLock* lock,
                     const std::function<bool()>& stopRequested) {
    LockHold hold(lock);
    // Taken first, so that residuals inserted into the experiment itself are not visited.
    const int n = experiment.count();
    std::vector<std::unique_ptr<DataObject>> made;
    for (int i = 0; i < n; ++i) {
        if (stopRequested && stopRequested()) return 0;
        if (!chosen.test(static_cast<uint32_t>(i))) continue;
        auto* d = dynamic_cast<DataObject*>(experiment.dataset(i));
        if (DataObject* r = d ? d->residuals(proportional) : nullptr) made.emplace_back(r);
    }
    if (stopRequested && stopRequested()) return 0;
    for (auto& r : made) target.insert(r.release());
    return static_cast<int>(made.size());
}

std::string residualsName(const char* experimentPath) {
    const PathParts parts = splitPath(experimentPath ? experimentPath : "");
    std::string dir(parts.directory);
    if (!dir.empty() && !isPathSeparator(dir.back())) dir += pathSeparator;
    return dir + "Residuals_" + std::string(parts.name) + std::string(parts.extension);
}
