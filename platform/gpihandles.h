#pragma once

// A table of objects behind handles. Handles carry a tag per kind and a counter, so they are not
// reused and a stale or foreign handle finds nothing.

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/pmdef.h"

namespace gpi {

template <class T>
class HandleTable {
public:
    explicit HandleTable(LHANDLE tag) : next_((tag << 40) | 1) {}

    LHANDLE add(std::unique_ptr<T> item) {
        std::lock_guard guard(mutex_);
        const LHANDLE handle = next_++;
        items_.emplace(handle, std::move(item));
        return handle;
    }
    // The object, or null. The caller keeps the handle alive while it uses the object.
    T* find(LHANDLE handle) {
        std::lock_guard guard(mutex_);
        auto it = items_.find(handle);
        return it == items_.end() ? nullptr : it->second.get();
    }
    std::unique_ptr<T> remove(LHANDLE handle) {
        std::lock_guard guard(mutex_);
        auto it = items_.find(handle);
        if (it == items_.end()) return nullptr;
        std::unique_ptr<T> item = std::move(it->second);
        items_.erase(it);
        return item;
    }
    template <class F>
    void forEach(F&& f) {
        std::lock_guard guard(mutex_);
        for (auto& [handle, item] : items_) f(handle, *item);
    }

private:
    std::mutex mutex_;
    std::unordered_map<LHANDLE, std::unique_ptr<T>> items_;
    LHANDLE next_;
};

} // namespace gpi
