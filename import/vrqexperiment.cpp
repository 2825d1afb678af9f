/*
 * Builds the raw Vrq peak table and the peak-area replot experiment from the datasets an
 * experiment holds at the time of the call. Both gather the datasets in index order. The replot
 * also pairs each dataset with its experimental variable and puts the two resulting peak datasets
 * into a new experiment.
 */
#include "import/vrqexperiment.h"

#include <memory>
#include <vector>

#include "core/dataobject.h"
#include "core/experiment.h"
#include "foundation/tabletext.h"
#include "import/vrqpeaks.h"

namespace {

std::vector<const XYBas*> datasetsOf(const DColBase& experiment) {
    std::vector<const XYBas*> out;
    for (int i = 0; i < experiment.count(); ++i) out.push_back(experiment.dataset(i));
    return out;
}

} // namespace

TableText* vrqExperimentPeakTable(const DColBase& experiment) {
    return vrqPeakTable(datasetsOf(experiment));
}

Experiment* vrqPeakExperiment(const DColBase& experiment) {
    const std::vector<const XYBas*> datasets = datasetsOf(experiment);
    std::vector<double> variables;
    for (const XYBas* dataset : datasets) {
        // A dataset that is not a DataObject has no variable and gets 0.0, so variables stays
        // aligned with datasets index for index.
        const auto* data = dynamic_cast<const DataObject*>(dataset);
        variables.push_back(data ? data->variable : 0.0);
    }
    // Both are held by unique_ptr, so they are freed when the replot refuses.
    auto peak1 = std::make_unique<DataObject>();
    auto peak2 = std::make_unique<DataObject>();
    if (!vrqPeakReplot(experiment.name.text(), datasets, variables, *peak1, *peak2)) return nullptr;
    auto result = std::make_unique<Experiment>();
    result->name = vrqPeakExperimentName(experiment.name.text());
    // release() hands the raw pointers to the experiment, so they are no longer freed here.
    result->insert(peak1.release());
    result->insert(peak2.release());
    result->modified = 1;
    return result.release();
}
