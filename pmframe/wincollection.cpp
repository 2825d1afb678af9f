#include "pmframe/wincollection.h"

#include <algorithm>
#include <functional>

#include "pmframe/pmwindowcol.h"

WinCollection::~WinCollection() {
    // Take each child out before deleting it, so that its destruction never meets itself here.
    while (!items_.empty()) {
        PmWinBase* child = items_.back();
        items_.pop_back();
        delete child;
    }
}

int WinCollection::compare(const PmWinBase* a, const PmWinBase* b) const {
    if (owner_) return owner_->compareChildren(a, b);
    if (std::less<const PmWinBase*>()(a, b)) return -1;
    return a == b ? 0 : 1;
}

bool WinCollection::insert(PmWinBase* child) {
    if (!child) return false;
    auto it = std::lower_bound(
        items_.begin(), items_.end(), child,
        [this](const PmWinBase* a, const PmWinBase* b) { return compare(a, b) < 0; });
    if (it != items_.end() && compare(*it, child) == 0) return false;
    items_.insert(it, child);
    return true;
}

bool WinCollection::remove(PmWinBase* child) {
    auto it = std::find(items_.begin(), items_.end(), child);
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
}

void WinCollection::destroy(PmWinBase* child) {
    if (remove(child)) delete child;
}

PmWinBase* WinCollection::findId(int id) const {
    for (PmWinBase* child : items_)
        if (child->itemId() == static_cast<uint32_t>(id)) return child;
    return nullptr;
}

PmWinBase* WinCollection::findWindow(HWND hwnd) const {
    for (PmWinBase* child : items_)
        if (child->window() == hwnd) return child;
    return nullptr;
}

HWND WinCollection::windowAt(int i) const {
    return i >= 0 && i < count() ? items_[static_cast<std::size_t>(i)]->window() : 0;
}
