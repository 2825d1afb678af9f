/*
 * Keeps items in key order. insert takes its slot from search, and reSort rebuilds the order
 * through insert.
 */
#include "foundation/sortedcollection.h"

#include <utility>
#include <vector>

void SortedCollection::insert(BaseObj* item) {
    int index = 0;
    bool found = search(keyOf(item), index);
    if (!found || (flags_ & EqualKeys)) atInsert(index, item);
}

bool SortedCollection::search(const void* key, int& index) const {
    int lo = 0;
    int hi = count() - 1;
    // lo ends at the first index whose key is not below key, which is the insertion point on a
    // miss: keys 2,5,8 and key 6 end with lo 2.
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = compare(keyOf(items_[static_cast<std::size_t>(mid)]), key);
        if (c < 0)
            lo = mid + 1;
        else if (c > 0)
            hi = mid - 1;
        else {
            index = mid;
            return true;
        }
    }
    index = lo;
    return false;
}

void SortedCollection::reSort() {
    std::vector<BaseObj*> old = std::move(items_);
    items_.clear();
    items_.reserve(old.size());
    for (BaseObj* item : old) {
        // A count unchanged by insert means the item was refused as a duplicate.
        int before = count();
        insert(item);
        // A duplicate would otherwise be lost to everyone.
        if (count() == before && !(flags_ & NotOwner)) freeItem(item);
    }
}
