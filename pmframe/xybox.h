#pragma once

#include "pmframe/pmlistbox.h"

class DataCollection;
class TempDatacol;
class XYBas;

// A list box of the datasets of a collection, each shown by its display name without directory
// and extension. The collection is not owned.
class XYBox : public PmListBox {
public:
    XYBox(int itemId, DataCollection* datasets, bool multiple);
    ~XYBox() override = default;

    // For an index inside the collection: the dataset's display name without extension, true;
    // otherwise false.
    bool itemText(int index, Str& text) override;

    // The dataset at the first selected line; null when nothing is selected or the line lies
    // outside the collection.
    XYBas* currentDataset();
    // A new read-only view (not owning) of every selected dataset in index order; null when the
    // list gives no selection. The caller deletes it.
    TempDatacol* selectedDatasets();

    DataCollection* datasets() const { return datasets_; }

private:
    DataCollection* datasets_;
};
