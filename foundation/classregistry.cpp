#include "foundation/classregistry.h"

#include <vector>

namespace {
// Filled during start-up, before any worker thread exists, and only read afterwards.
std::vector<ClassEntry>& registry() {
    static std::vector<ClassEntry> entries;
    return entries;
}
} // namespace

void registerClass(int32_t id, ObjFactory factory) {
    registry().push_back({id, factory});
}

const ClassEntry* findClass(int32_t id) {
    for (const auto& e : registry())
        if (e.id == id) return &e;
    return nullptr;
}

bool classRegistryEmpty() {
    return registry().empty();
}

void freeClassRegistry() {
    registry().clear();
}
