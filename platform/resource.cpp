/*
 * Keeps a registry of compiled resource tables for each module handle and answers lookups by id
 * over them. Registering and unregistering take the registry lock exclusively, and every lookup
 * takes it shared. A lookup finds the handle's list of modules and binary-searches each module's
 * sorted table in registration order, so the first registered script wins when two define the same
 * id. Ids above 0xFFFF are rejected before any search. resDialogIds and resDuplicateIds walk all
 * tables of a handle under the same shared lock, and WinLoadString copies a found string into the
 * caller's buffer.
 */
#include "platform/resource.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace {

struct Registry {
    std::shared_mutex lock;
    std::map<HMODULE, std::vector<const ResModule*>> modules;
};

// Built on first use: generated tables register themselves from static initialisers, in any order.
Registry& registry() {
    static Registry instance;
    return instance;
}

// The table must be sorted ascending by keyOf. lower_bound stops at the first key not below id,
// and the entry matches only if id is not below that key either, so the two are equal. Example
// with keys 10, 20, 30: id 20 stops at 20 and is found; id 25 stops at 30, 25 < 30, so the answer
// is null.
template <typename T, typename Key>
const T* findById(std::span<const T> table, Key id, auto keyOf) {
    auto it = std::lower_bound(table.begin(), table.end(), id,
                               [&](const T& entry, const Key& k) { return keyOf(entry) < k; });
    return it != table.end() && !(id < keyOf(*it)) ? &*it : nullptr;
}

// Searches the modules of a handle in registration order.
template <typename Find>
auto findInModules(HMODULE module, Find find) -> decltype(find(std::declval<const ResModule&>())) {
    // A found pointer points into the static tables, so it stays usable after the shared lock is
    // released on return.
    Registry& reg = registry();
    std::shared_lock guard(reg.lock);
    auto entry = reg.modules.find(module);
    if (entry == reg.modules.end()) return nullptr;
    for (const ResModule* m : entry->second) {
        if (auto found = find(*m)) return found;
    }
    return nullptr;
}

// Resource ids are 16-bit; a larger id never matches.
bool validId(ULONG id) {
    return id <= 0xFFFF;
}

} // namespace

void resRegisterModule(HMODULE module, const ResModule& tables) {
    Registry& reg = registry();
    std::unique_lock guard(reg.lock);
    // operator[] makes an empty list for a new handle. Registering the same tables twice under one
    // handle adds them once.
    auto& list = reg.modules[module];
    if (std::find(list.begin(), list.end(), &tables) == list.end()) list.push_back(&tables);
}

bool resUnregisterModule(HMODULE module, const ResModule& tables) {
    Registry& reg = registry();
    std::unique_lock guard(reg.lock);
    auto entry = reg.modules.find(module);
    if (entry == reg.modules.end()) return false;
    auto& list = entry->second;
    auto it = std::find(list.begin(), list.end(), &tables);
    if (it == list.end()) return false;
    // The handle's list stays in the map even when it becomes empty; lookups on it then answer
    // null.
    list.erase(it);
    return true;
}

const ResDlgTemplate* resFindDialog(HMODULE module, ULONG id) {
    if (!validId(id)) return nullptr;
    return findInModules(module, [id](const ResModule& m) {
        return findById(m.dialogs, static_cast<USHORT>(id),
                        [](const ResDlgTemplate& d) { return d.resourceId; });
    });
}

const ResMenuTemplate* resFindMenu(HMODULE module, ULONG id) {
    if (!validId(id)) return nullptr;
    return findInModules(module, [id](const ResModule& m) {
        return findById(m.menus, static_cast<USHORT>(id),
                        [](const ResMenuTemplate& t) { return t.id; });
    });
}

const char* resFindString(HMODULE module, ULONG id) {
    if (!validId(id)) return nullptr;
    const ResString* found = findInModules(module, [id](const ResModule& m) {
        return findById(m.strings, static_cast<USHORT>(id),
                        [](const ResString& s) { return s.id; });
    });
    return found ? found->text : nullptr;
}

const ResImage* resFindImage(HMODULE module, ResImageKind kind, ULONG id) {
    if (!validId(id)) return nullptr;
    // The pair compares kind first and id second, which matches the kind-then-id order of the
    // images table. This lets one binary search serve all three kinds.
    auto key = std::make_pair(kind, static_cast<USHORT>(id));
    return findInModules(module, [key](const ResModule& m) {
        return findById(m.images, key,
                        [](const ResImage& image) { return std::make_pair(image.kind, image.id); });
    });
}

const ResAccelTable* resFindAccelTable(HMODULE module, ULONG id) {
    if (!validId(id)) return nullptr;
    return findInModules(module, [id](const ResModule& m) {
        return findById(m.accelTables, static_cast<USHORT>(id),
                        [](const ResAccelTable& t) { return t.id; });
    });
}

std::vector<ULONG> resDialogIds(HMODULE module) {
    Registry& reg = registry();
    std::shared_lock guard(reg.lock);
    std::vector<ULONG> ids;
    auto entry = reg.modules.find(module);
    if (entry == reg.modules.end()) return ids;
    for (const ResModule* m : entry->second)
        for (const auto& d : m->dialogs) ids.push_back(d.resourceId);
    // Sorting and then removing adjacent equal ids leaves each id once. Example: [7, 3, 7] becomes
    // [3, 7].
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<std::string> resDuplicateIds(HMODULE module) {
    Registry& reg = registry();
    std::shared_lock guard(reg.lock);
    std::vector<std::string> clashes;
    auto entry = reg.modules.find(module);
    if (entry == reg.modules.end()) return clashes;

    // The key is the kind name with the id. The first module seen keeps its place in the map, so
    // every clash line names the first module and the later one. Three scripts defining dialog 5
    // give two lines.
    std::map<std::pair<std::string, unsigned>, const ResModule*> seen;
    auto note = [&](const char* kind, unsigned id, const ResModule* m) {
        auto [it, inserted] = seen.emplace(std::make_pair(std::string(kind), id), m);
        if (!inserted) {
            clashes.push_back(std::string(kind) + " " + std::to_string(id) + " in " +
                              it->second->name + " and " + m->name);
        }
    };
    // Indexed by the enum's value, 1 to 3, masked with 3 so the index stays within the four
    // entries.
    static const char* const imageKinds[] = {"", "pointer", "icon", "bitmap"};
    for (const ResModule* m : entry->second) {
        for (const auto& d : m->dialogs) note("dialog", d.resourceId, m);
        for (const auto& t : m->menus) note("menu", t.id, m);
        for (const auto& s : m->strings) note("string", s.id, m);
        for (const auto& i : m->images) note(imageKinds[static_cast<int>(i.kind) & 3], i.id, m);
        for (const auto& a : m->accelTables) note("accelerator table", a.id, m);
    }
    return clashes;
}

LONG WinLoadString(HAB /*hab*/, HMODULE module, ULONG id, LONG max, PSZ buffer) {
    if (buffer == nullptr || max < 1) return 0;
    const char* text = resFindString(module, id);
    if (text == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    // At most max - 1 characters are copied, leaving room for the zero. Example: max 4 and "Hello"
    // give length 3, the buffer "Hel" and the answer 3.
    size_t length = std::min(std::strlen(text), static_cast<size_t>(max - 1));
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<LONG>(length);
}
