#pragma once

#include <cstdint>
#include <vector>

#include "platform/pmdef.h"

class PmWinBase;
class PmWindowCol;

// The child objects of a window: kept in the order of the owner's compareChildren (by address
// without owner), owned, deleted with the collection. A child whose key equals one present is
// refused: neither stored nor deleted.
class WinCollection {
public:
    explicit WinCollection(PmWindowCol* owner = nullptr) : owner_(owner) {}
    WinCollection(const WinCollection&) = delete;
    WinCollection& operator=(const WinCollection&) = delete;
    // Deletes the children.
    ~WinCollection();

    // Inserts in order; false (nothing stored) for null or an equal key.
    bool insert(PmWinBase* child);
    // Takes the child out without deleting it; false when it is not there.
    bool remove(PmWinBase* child);
    // Takes the child out and deletes it.
    void destroy(PmWinBase* child);
    // Forgets every child without deleting them.
    void removeAll() { items_.clear(); }

    int count() const { return static_cast<int>(items_.size()); }
    // Child i, or null outside the range.
    PmWinBase* at(uint32_t i) const { return i < items_.size() ? items_[i] : nullptr; }
    // The first child with that item id, or null.
    PmWinBase* findId(int id) const;
    // The first child whose window is hwnd, or null.
    PmWinBase* findWindow(HWND hwnd) const;
    // The window of child i; 0 outside the range.
    HWND windowAt(int i) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    int compare(const PmWinBase* a, const PmWinBase* b) const;

    PmWindowCol* owner_;
    std::vector<PmWinBase*> items_;
};
