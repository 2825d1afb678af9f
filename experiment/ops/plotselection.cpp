/*
 * Holds the plotted and fit-plotted switches of each dataset for the Plot Selections tool,
 * together with the switches at the opening. The constructor reads the lists from the dataset
 * flags, and the caller edits them through data() and fits(). apply writes the lists onto the
 * datasets, and restore writes the opening values back; applied_ records which of the two ran
 * last.
 */
#include "experiment/ops/plotselection.h"

#include <algorithm>

#include "core/dataobject.h"
#include "core/fitcol.h"

PlotSelection::PlotSelection(const DataCollection& datasets) {
    for (int i = 0; i < datasets.count(); ++i) {
        const uint32_t flags = datasets.dataset(i)->flags;
        data_.push_back((flags & DF_SHOWN) != 0);
        fits_.push_back((flags & DF_FIT_SHOWN) != 0);
    }
    // These copies never change afterwards, so restore gives back the opening however often the
    // lists are applied.
    initialData_ = data_;
    initialFits_ = fits_;
}

bool PlotSelection::differsFrom(const DataCollection& datasets) const {
    // Only datasets present both at the opening and now are compared, so added or removed datasets
    // do not count as a difference.
    const int n = std::min(count(), datasets.count());
    for (int i = 0; i < n; ++i) {
        const uint32_t flags = datasets.dataset(i)->flags;
        if (data_[i] != ((flags & DF_SHOWN) != 0) || fits_[i] != ((flags & DF_FIT_SHOWN) != 0))
            return true;
    }
    return false;
}

void PlotSelection::setFlags(DataCollection& datasets, const std::vector<bool>& data,
                             const std::vector<bool>& fits) {
    // The count comes from data; fits is read at the same indexes, so it must be at least as long.
    const int n = std::min(static_cast<int>(data.size()), datasets.count());
    for (int i = 0; i < n; ++i) {
        uint32_t& flags = datasets.dataset(i)->flags;
        // Both bits are cleared first so that a false entry turns its flag off; the other display
        // flags are kept.
        flags &= ~(DF_SHOWN | DF_FIT_SHOWN);
        if (data[i]) flags |= DF_SHOWN;
        if (fits[i]) flags |= DF_FIT_SHOWN;
    }
}

void PlotSelection::apply(DataCollection& datasets) {
    setFlags(datasets, data_, fits_);
    applied_ = true;
}

void PlotSelection::restore(DataCollection& datasets) {
    setFlags(datasets, initialData_, initialFits_);
    // With the mark cleared, a later Cancel has nothing to give back until apply runs again.
    applied_ = false;
}

std::vector<std::string> modelRows(const FitCol& experiment) {
    std::vector<std::string> rows;
    for (int i = 0; i < experiment.count(); ++i) {
        const DataObject* dataset = experiment.datasetAt(i);
        std::string row = dataset->displayName(false).text();
        if (!dataset->models.isFitted(false)) row += " [not fitted]";
        rows.push_back(std::move(row));
    }
    return rows;
}
