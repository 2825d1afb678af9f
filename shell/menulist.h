#pragma once

#include <cstdint>

#include "foundation/baseobj.h"
#include "foundation/collection.h"
#include "foundation/str.h"

// The part of a submenu that a menu list changes; the window layer implements it over a real
// menu window, tests over a recording fake.
class MenuTarget {
public:
    virtual ~MenuTarget() = default;
    // Appends a text item with the command id; answers its position, -1 when it failed.
    virtual int insertItem(uint16_t id, const char* text) = 0;
    // Deletes the item with the command id from this menu (not from its submenus).
    virtual void deleteItem(uint16_t id) = 0;
};

// One entry of a menu list (not persistent): the name it stands for, its menu text and the
// position the menu answered (-1 until inserted).
class SQObj : public BaseObj {
public:
    Str fileName;
    Str menuText;
    int16_t position = -1;

    explicit SQObj(const char* name = "");
    SQObj(const SQObj&) = default;
    BaseObj* clone() const override { return new SQObj(*this); }
};

// A submenu built at run time from a list of names: entry i carries the command id base + 1 + i
// and the text "~<i> <name>" (for i from 10 on a blank in place of "~<i>"). The list owns its
// entries. At most `capacity` entries are shown in the menu; an entry beyond that has no id.
class MenuList : public Collection {
public:
    // A list of at most capacity (at least 1) entries, growth step 10, not bound to a menu.
    MenuList(int capacity, int baseId);
    MenuList(const MenuList&) = delete;

    // Whether an entry of this name may stay in the list.
    virtual bool isValid(const char* name) const = 0;
    // Fills the empty list with its entries.
    virtual void load() = 0;

    // The number of menu slots; entries beyond n are deleted, the last first.
    void setCapacity(int n);
    int capacity() const { return capacity_; }
    uint16_t baseId() const { return baseId_; }
    // The name of the entry the command id stands for; null when it stands for none.
    const char* nameById(int commandId) const;
    // A new entry with a copy of the name at the position (appended when it lies outside).
    void insertName(const char* name, int position);
    // Puts a valid name at the top: moved there when present (compared without regard to case),
    // otherwise inserted, dropping the last entry when the list is full. The menu is rebuilt.
    // False when the name is not valid (nothing changes).
    bool addName(const char* name);
    // Binds the list to its submenu (null unbinds) and rebuilds it.
    void setMenu(MenuTarget* menu);
    MenuTarget* menu() const { return menu_; }
    // Deletes, from the last to the first, every entry whose name is not valid.
    void dropInvalid();
    SQObj* entryAt(int i) const { return static_cast<SQObj*>(at(i)); }
    // Deletes the entries' items from the bound menu, from the last to the first.
    void removeMenuItems();
    // removeFirst: the old items are deleted first. The entries are (re)loaded when the list was
    // never loaded or reloads every time, the invalid ones dropped, and one item per entry is
    // appended to the bound menu.
    void rebuild(bool removeFirst);
    // The menu text of entry i.
    static Str menuText(int i, const char* name);

    bool loaded() const { return (listFlags_ & Loaded) != 0; }
    void setReloadEachTime(bool on);

protected:
    static constexpr uint8_t Loaded = 1;
    static constexpr uint8_t ReloadEachTime = 2;

    MenuTarget* menu_ = nullptr;
    int capacity_ = 1;
    uint16_t baseId_;
    uint8_t listFlags_ = 0;
};
