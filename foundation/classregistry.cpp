#include "foundation/classregistry.h"

#include <unordered_map>

namespace {
// Filled during start-up, before any worker thread exists, and only read afterwards. Looked up by
// id for every object a stream reads: a file of many small records asks it millions of times.
std::unordered_map<int32_t, ClassEntry>& registry() {
    static std::unordered_map<int32_t, ClassEntry> entries;
    return entries;
}
} // namespace

void registerClass(int32_t id, ObjFactory factory) {
    // The first registration of an id is the one found.
    registry().try_emplace(id, ClassEntry{id, factory});
}

const ClassEntry* findClass(int32_t id) {
    const auto& entries = registry();
    const auto found = entries.find(id);
    return found == entries.end() ? nullptr : &found->second;
}

bool classRegistryEmpty() {
    return registry().empty();
}

void freeClassRegistry() {
    registry().clear();
}
