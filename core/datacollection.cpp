/*
 * Implements DataCollection's work on its datasets' flag words and its selection Bitlist, and
 * TempDatacol, a read-only view listing datasets it does not own. Selection bit i belongs to
 * dataset i, so deletion removes bits and datasets from the same Bitlist. Questions to the user
 * and requests for other experiments' datasets go through coreUi, so a scripted interface can
 * drive them.
 */
#include <memory>

#include "core/coreui.h"
#include "core/dcolbase.h"
#include "core/xybas.h"
#include "foundation/classregistry.h"
#include "foundation/typedarrays.h"

Bitlist& DataCollection::selectByFlags(int mask) {
    selection.setSize(count());
    selection.clearAll(true);
    for (int i = 0; i < count(); ++i) {
        // A negative mask picks every dataset, 0 picks none, and a positive mask picks those
        // sharing any bit with it: mask 6 picks flags 2, 4 or 7, but not 1.
        const bool chosen =
            mask < 0 || (mask > 0 && (dataset(i)->flags & static_cast<uint32_t>(mask)) != 0);
        if (chosen) selection.set(static_cast<uint32_t>(i), true);
    }
    selection.set(static_cast<uint32_t>(count()), false);
    return selection;
}

void DataCollection::setFlagsSelected(const Bitlist& chosen, uint32_t bits, bool on) {
    for (int i = 0; i < count(); ++i) {
        if (!chosen.test(static_cast<uint32_t>(i))) continue;
        XYBas& d = *dataset(i);
        d.flags = on ? (d.flags | bits) : (d.flags & ~bits);
    }
}

void DataCollection::setFlagsAll(uint32_t bits, bool on) {
    for (int i = 0; i < count(); ++i) {
        XYBas& d = *dataset(i);
        d.flags = on ? (d.flags | bits) : (d.flags & ~bits);
    }
}

void DataCollection::colourIndexes(LongArray& out) const {
    out.setSize(count());
    for (int i = 0; i < count(); ++i) out[i] = dataset(i)->colour;
}

void DataCollection::flagWords(LongArray& out) const {
    out.setSize(count());
    for (int i = 0; i < count(); ++i) out[i] = static_cast<int32_t>(dataset(i)->flags);
}

TempDatacol* DataCollection::flaggedSubset(int mode) {
    auto* view = new TempDatacol();
    // Mode 0 or 1 lists the datasets flagged DF_SHOWN, and any larger mode gives an empty view
    // that is still named.
    if (mode < 2)
        for (int i = 0; i < count(); ++i)
            if (dataset(i)->flags & DF_SHOWN) view->insert(dataset(i));
    view->selectByFlags(-1);
    view->name = name;
    return view;
}

bool DataCollection::chooseDatasets(const char* prompt, bool multiple, Bitlist* chosen) {
    return coreUi().chooseDatasets(*this, prompt, multiple, chosen ? *chosen : selection);
}

bool DataCollection::deleteInteractive() {
    Bitlist chosen;
    for (;;) {
        // Each round starts from a fresh Bitlist sized to the current count, so the marks of a
        // refused round do not carry over.
        chosen = Bitlist(static_cast<uint32_t>(count()));
        if (!chooseDatasets("Select datasets for deletion:", true, &chosen)) return false;
        int picked = 0;
        for (int i = 0; i < count(); ++i)
            if (chosen.test(static_cast<uint32_t>(i))) ++picked;
        // Choosing every dataset is refused and the selector opens again, while Cancel returns
        // false with nothing deleted.
        if (count() > 0 && picked == count()) {
            coreUi().showError("All datasets were selected for deletion!  No can do!  Sorry.");
            continue;
        }
        break;
    }
    // The chosen datasets, and their bits of the selection, go in one pass each: one at a time,
    // every deletion moved all the datasets and bits above it.
    Bitlist gone(static_cast<uint32_t>(count()));
    for (int i = 0; i < count(); ++i)
        if (chosen.test(static_cast<uint32_t>(i))) gone.set(static_cast<uint32_t>(i), true);
    // The selection loses the same bits that the datasets lose, which keeps bit i matched to
    // dataset i afterwards.
    selection.removeBits(gone);
    return freeFlagged(gone) > 0;
}

TempDatacol* DataCollection::otherDatasets() {
    return coreUi().otherDatasets(*this);
}

void DataCollection::refillFromOthers(DColBase* experiment) {
    // The datasets listed from now on belong to the other experiments.
    setNotOwner(true);
    items_.clear();
    if (!experiment) return;
    // The unique_ptr deletes the returned view on every exit, since the caller owns it; only the
    // datasets it lists are inserted here.
    std::unique_ptr<TempDatacol> others(coreUi().otherDatasets(*experiment));
    if (!others) return;
    for (int i = 0; i < others->count(); ++i) insert(others->at(i));
}

BaseObj* DataCollection::newFromStream(ObjStream& s) {
    return streamFactory<DataCollection>(s);
}

TempDatacol::TempDatacol() {
    // The copy constructor sets the same read-only value and flags, so a copy of a view is again a
    // non-owning view.
    readOnly = 1;
    addFlags(NotOwner | CopiesShare);
}

TempDatacol::TempDatacol(const TempDatacol& other) : DataCollection(other) {
    readOnly = 1;
    addFlags(NotOwner | CopiesShare);
}

TempDatacol::~TempDatacol() {
    // The item list is emptied before the base destructor runs, which leaves that destructor no
    // datasets to reach.
    items_.clear();
}
