#include "pmframe/xybox.h"

#include <memory>

#include "core/dcolbase.h"
#include "core/xybas.h"

XYBox::XYBox(int itemId, DataCollection* datasets, bool multiple)
    : PmListBox(itemId, datasets, multiple), datasets_(datasets) {}

bool XYBox::itemText(int index, Str& text) {
    if (!datasets_ || index < 0 || index >= datasets_->count()) return false;
    const XYBas* dataset = datasets_->dataset(index);
    if (!dataset) return false;
    text = dataset->displayName(false);
    return true;
}

XYBas* XYBox::currentDataset() {
    const int index = selection();
    if (!datasets_ || index < 0 || index >= datasets_->count()) return nullptr;
    return datasets_->dataset(index);
}

TempDatacol* XYBox::selectedDatasets() {
    std::unique_ptr<Bitlist> selected(selectedFlags());
    if (!selected || !datasets_) return nullptr;
    auto* view = new TempDatacol();
    for (int i = 0; i < datasets_->count(); ++i)
        if (selected->test(static_cast<uint32_t>(i)))
            if (XYBas* dataset = datasets_->dataset(i)) view->insert(dataset);
    return view;
}
