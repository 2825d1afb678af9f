/*
 * Keeps a list of named entries and shows its first capacity entries as items of a bound submenu,
 * entry i under command id baseId + 1 + i. Each change to the menu follows the same order.
 * removeMenuItems first deletes the old items while their ids still match the old order. Then the
 * list changes, and rebuild reloads the entries when needed, drops invalid names, sets each
 * entry's text and inserts the items again.
 */
#include "shell/menulist.h"

#include <algorithm>
#include <strings.h>

SQObj::SQObj(const char* name) : fileName(name ? name : ""), menuText("") {}

MenuList::MenuList(int capacity, int baseId)
    : Collection(std::max(capacity, 1), 10), baseId_(static_cast<uint16_t>(baseId)) {
    // The collection's limit follows the capacity, and a capacity of 0 or less becomes 1.
    setCapacity(capacity);
}

void MenuList::setCapacity(int n) {
    capacity_ = std::max(n, 1);
    while (count() > capacity_) atFree(count() - 1);
    setLimit(static_cast<uint32_t>(capacity_));
}

const char* MenuList::nameById(int commandId) const {
    // With base 8481, command 8483 gives index 1. Ids outside the shown slots give null.
    const int i = commandId - (baseId_ + 1);
    if (i < 0 || i >= count() || i >= capacity_) return nullptr;
    return entryAt(i)->fileName.text();
}

void MenuList::insertName(const char* name, int position) {
    if (position < 0 || position > count()) position = count();
    atInsert(position, new SQObj(name));
}

bool MenuList::addName(const char* name) {
    if (!name || !isValid(name)) return false;
    removeMenuItems();
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i)
        if (strcasecmp(entryAt(i)->fileName.text(), name) == 0) found = i;
    if (found < 0) {
        // A full list loses its last entry, so the new name fits at the top.
        if (count() >= static_cast<int>(limit())) atFree(count() - 1);
        insertName(name, 0);
    } else if (found > 0) {
        BaseObj* entry = at(found);
        atRemove(found);
        atInsert(0, entry);
    }
    rebuild(false);
    return true;
}

void MenuList::setMenu(MenuTarget* menu) {
    menu_ = menu;
    rebuild(true);
}

void MenuList::dropInvalid() {
    for (int i = count() - 1; i >= 0; --i)
        if (!isValid(entryAt(i)->fileName.text())) atFree(i);
}

void MenuList::removeMenuItems() {
    if (!menu_) return;
    // Only the first capacity entries got a command id in rebuild.
    for (int i = std::min(count(), capacity_) - 1; i >= 0; --i)
        menu_->deleteItem(static_cast<uint16_t>(baseId_ + 1 + i));
}

void MenuList::rebuild(bool removeFirst) {
    if (removeFirst) removeMenuItems();
    if (!loaded() || (listFlags_ & ReloadEachTime)) {
        freeAll();
        load();
        listFlags_ |= Loaded;
    }
    dropInvalid();
    for (int i = 0; i < count(); ++i) {
        SQObj* entry = entryAt(i);
        entry->menuText = menuText(i, entry->fileName.text());
        entry->position = -1;
        // The menu has one command id per slot; entries beyond the slots stay out of it.
        if (menu_ && i < capacity_)
            entry->position = static_cast<int16_t>(
                menu_->insertItem(static_cast<uint16_t>(baseId_ + 1 + i), entry->menuText.text()));
    }
}

Str MenuList::menuText(int i, const char* name) {
    Str text("");
    // Entry 3 named a gets "~3 a", and entry 12 gets two blanks before the name.
    if (i < 10) {
        text.append("~");
        text.appendInt(i);
    } else {
        text.append(" ");
    }
    text.append(" ");
    text.append(name);
    return text;
}

void MenuList::setReloadEachTime(bool on) {
    listFlags_ = on ? (listFlags_ | ReloadEachTime) : (listFlags_ & ~ReloadEachTime);
}
