#pragma once

#include "foundation/sortedcollection.h"
#include "foundation/tab.h"

// The column blocks of a text table, owned, ordered by their first line; no two share a first
// line (a second such block is refused). Limit 4, step 4; class id 1 like any collection.
class TabList : public SortedCollection {
public:
    TabList() : SortedCollection(4, 4) {}
    // The blocks cloned.
    TabList(const TabList& other) = default;

    // First lines compared: -1 smaller, 1 larger, 0 equal (the keys are Tab items).
    int compare(const void* key1, const void* key2) const override;

    // The block at index i (unchecked beyond Collection::at's check).
    Tab* tabAt(int i) const { return static_cast<Tab*>(at(i)); }
    // The first block with first line <= line <= last line; null when none.
    Tab* blockOf(int line) const;
    using Collection::indexOf;
    // The index of blockOf(line); when no block covers the line, the index of the last block
    // (-1 for an empty list).
    int indexOf(int line) const;
    // The block just before or after the block covering the line; null when that block is the
    // first (before) or the last (after), or when no block covers the line.
    Tab* blockBefore(int line) const;
    Tab* blockAfter(int line) const;
    // Moves every block of other here, its lines shifted by shift; other is left empty. A block
    // whose first line is already taken here is deleted.
    void moveFrom(TabList& other, int shift);
};
