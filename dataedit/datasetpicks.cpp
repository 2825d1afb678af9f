#include "dataedit/datasetpicks.h"

#include <algorithm>

#include "core/dcolbase.h"
#include "pmframe/xybox.h"

std::vector<XYBas*> pickedDatasets(XYBox& box) {
    std::vector<XYBas*> out;
    DataCollection* datasets = box.datasets();
    if (!datasets) return out;
    Bitlist chosen;
    box.getSelection(&chosen);
    for (int i = 0; i < datasets->count(); ++i)
        if (chosen.test(static_cast<uint32_t>(i))) out.push_back(datasets->dataset(i));
    return out;
}

void pickDatasets(XYBox& box, const std::vector<XYBas*>& picked) {
    DataCollection* datasets = box.datasets();
    const int n = datasets ? datasets->count() : 0;
    Bitlist flags(static_cast<uint32_t>(n > 0 ? n : 1));
    for (int i = 0; i < n; ++i)
        if (std::find(picked.begin(), picked.end(), datasets->dataset(i)) != picked.end())
            flags.set(static_cast<uint32_t>(i));
    box.selectFlagged(&flags);
}

int lineOf(XYBox& box, const XYBas* dataset) {
    DataCollection* datasets = box.datasets();
    for (int i = 0; dataset && datasets && i < datasets->count(); ++i)
        if (datasets->dataset(i) == dataset) return i;
    return -1;
}
