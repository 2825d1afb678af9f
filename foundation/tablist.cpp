/*
 * Orders a table's column blocks by first line and finds the block covering a line by a linear
 * scan in that order. indexOf falls back to the last block when no block covers the line, so
 * blockOf, blockBefore and blockAfter check coverage themselves.
 */
#include "foundation/tablist.h"

namespace {

const Tab* asTab(const void* key) {
    // Items are held as BaseObj pointers, so the cast goes through BaseObj to reach the Tab
    // correctly.
    return static_cast<const Tab*>(static_cast<const BaseObj*>(key));
}

} // namespace

int TabList::compare(const void* key1, const void* key2) const {
    const int a = asTab(key1)->firstLine();
    const int b = asTab(key2)->firstLine();
    return a < b ? -1 : (a > b ? 1 : 0);
}

Tab* TabList::blockOf(int line) const {
    const int i = indexOf(line);
    if (i < 0) return nullptr;
    Tab* block = tabAt(i);
    return block->firstLine() <= line && line <= block->lastLine() ? block : nullptr;
}

int TabList::indexOf(int line) const {
    for (int i = 0; i < count(); ++i) {
        const Tab* block = tabAt(i);
        if (block->firstLine() <= line && line <= block->lastLine()) return i;
    }
    return count() - 1;
}

Tab* TabList::blockBefore(int line) const {
    if (!blockOf(line)) return nullptr;
    const int i = indexOf(line);
    return i > 0 ? tabAt(i - 1) : nullptr;
}

Tab* TabList::blockAfter(int line) const {
    if (!blockOf(line)) return nullptr;
    const int i = indexOf(line);
    return i + 1 < count() ? tabAt(i + 1) : nullptr;
}

void TabList::moveFrom(TabList& other, int shift) {
    if (&other == this) return;
    std::vector<BaseObj*> moving = std::move(other.items_);
    // The moved-from vector is cleared so that other is empty for certain before its blocks are
    // reinserted here.
    other.items_.clear();
    for (BaseObj* item : moving) {
        auto* block = static_cast<Tab*>(item);
        block->setLines(block->firstLine() + shift, block->lastLine() + shift);
        const int before = count();
        insert(block);
        if (count() == before) delete block;
    }
}
