#pragma once

#include <string>
#include <vector>

class DataCollection;
class FitCol;

// What the "Plot Selections" tool keeps: the datasets plotted and the datasets whose fit curve is
// plotted, as the two lists show them and as they were at the opening. The lists are of the
// datasets at the opening; later datasets are left alone.
class PlotSelection {
public:
    // The flags of the collection's datasets now.
    explicit PlotSelection(const DataCollection& datasets);

    int count() const { return static_cast<int>(data_.size()); }
    std::vector<bool>& data() { return data_; }
    std::vector<bool>& fits() { return fits_; }
    const std::vector<bool>& data() const { return data_; }
    const std::vector<bool>& fits() const { return fits_; }

    // True when the lists differ from the datasets' flags.
    bool differsFrom(const DataCollection& datasets) const;
    // The lists become the datasets' flags (plotted, fit plotted).
    void apply(DataCollection& datasets);
    // The flags of the opening back on the datasets; the lists unchanged.
    void restore(DataCollection& datasets);
    // True when something was applied since the opening or the last restore: Cancel then gives
    // back the plot of the opening.
    bool appliedSinceOpening() const { return applied_; }

private:
    static void setFlags(DataCollection& datasets, const std::vector<bool>& data,
                         const std::vector<bool>& fits);

    std::vector<bool> data_;
    std::vector<bool> fits_;
    std::vector<bool> initialData_;
    std::vector<bool> initialFits_;
    bool applied_ = false;
};

// The model list's rows: each dataset's display name, with " [not fitted]" when its current model
// has not been fitted at least partly.
std::vector<std::string> modelRows(const FitCol& experiment);
