#pragma once

#include "foundation/collection.h"

// A collection kept in the order of an abstract comparison of keys, found by binary search.
//
// compare answers below 0 when key1 sorts before key2, above 0 when after, and 0 for equal keys;
// in a collection that allows equal keys (flag EqualKeys) it answers 1, never 0, for equal keys,
// so that a new item goes in front of the items with an equal key already there.
//
// Its class id and clone are those of Collection: a stored or cloned sorted collection comes back
// as a plain Collection.
class SortedCollection : public Collection {
public:
    SortedCollection() = default;
    SortedCollection(int limit, int delta) : Collection(limit, delta) {}
    SortedCollection(const SortedCollection& other) = default;

    // Sorted insertion: a new key goes to its place; a present key is stored in front of the
    // equal ones with EqualKeys, and otherwise refused (the item stays the caller's).
    void insert(BaseObj* item) override;

    virtual int compare(const void* key1, const void* key2) const = 0;
    // The key of an item: the item itself here.
    virtual const void* keyOf(const BaseObj* item) const { return item; }
    // Binary search, the stored item's key first in every compare: true with the index of an
    // equal key, otherwise false with the insertion point.
    virtual bool search(const void* key, int& index) const;
    // Rebuilds the order by inserting every item again in its old order. Without EqualKeys an item
    // whose key is already back is dropped, and deleted when the collection owns its items.
    virtual void reSort();
};
