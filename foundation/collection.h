#pragma once

#include <cstdint>
#include <vector>

#include "foundation/baseobj.h"

class Bitlist;
class ObjStream;

// The one container of the program: an ordered list of object pointers, persistent with class
// id 1, that by default owns and deletes its items.
//
// The limit is the capacity the collection reports and stores; count never exceeds it. When an
// insertion finds count at the limit, the limit grows by the growth step (delta). A step of 0 or
// below grows the limit by DefaultLimit (10) instead, so that collections made without arguments,
// and those read back from files (which keep their stored step, usually 0), always make room.
// The grown limit is what a later write stores.
//
// Index faults and an insertion into a collection whose limit was set to 0 by setLimit(0) are
// internal faults: error() prints its line on standard error and ends the process with 255.
class Collection : public BaseObj {
public:
    static constexpr int32_t ClassId = 1;
    static constexpr uint32_t DefaultLimit = 10;

    // Flag bits.
    static constexpr uint16_t EqualKeys = 1;   // sorted insertion stores items whose key is present
    static constexpr uint16_t NotOwner = 2;    // destruction and freeAll only forget the items
    static constexpr uint16_t CopiesShare = 4; // the copy constructor takes the same pointers

    // Limit 10, step 0, flags 0, empty.
    Collection();
    // A limit of 0 or below is taken as 1; flags 0.
    Collection(int limit, int delta);
    // The same limit, step and flags; the items are the same pointers when CopiesShare is set
    // (and the copy is then flagged NotOwner too), otherwise clones of the other's items.
    Collection(const Collection& other);
    Collection& operator=(const Collection&) = delete;
    // Deletes every item unless NotOwner is set.
    ~Collection() override;

    int32_t classId() const override { return ClassId; }
    // A plain Collection copy, whatever the subclass.
    BaseObj* clone() const override;
    // Reads the record on an empty collection: count, limit, step, flags, then count tagged
    // items. A count whose items cannot be in the data left sets status -2 and reads nothing; a
    // failed item read keeps the items read so far (a null stands for the one that failed).
    ObjStream& read(ObjStream& s) override;
    // Writes count, limit, step (int32 each), flags (uint16), then every item as a tagged object.
    ObjStream& write(ObjStream& s) const override;

    // The stream factory of class id 1.
    static BaseObj* newFromStream(ObjStream& s);

    // One item of the record: the stream's readObject / writeObject.
    virtual BaseObj* readItem(ObjStream& s);
    virtual void writeItem(ObjStream& s, const BaseObj* item) const;
    // Asked by read for every non-null item it builds: false rejects the item (a subclass that
    // holds one class only refuses the others); the item is deleted, a null takes its place and
    // the stream status becomes -2.
    virtual bool acceptsItem(const BaseObj& item) const;

    // Takes the item out if present, then deletes it, present or not.
    virtual void free(BaseObj* item);
    // Deletes every item (only forgets them when NotOwner is set); the count becomes 0.
    virtual void freeAll();
    // Deletes one item; null is ignored.
    virtual void freeItem(BaseObj* item);
    // The index of this very pointer, -1 when absent.
    virtual int indexOf(const BaseObj* item) const;
    // Appends (a sorted collection inserts in order).
    virtual void insert(BaseObj* item);
    // n = 0 on an empty collection: limit 0, and a later insertion is an overflow fault.
    // Otherwise the limit becomes n, raised to the count when below it.
    virtual void setLimit(uint32_t n);

    // Ends the process with 255 after "Collection Index Error <info>" (code 1) or
    // "Collection Overflow Error<info>" (code 2) on standard error; other codes print nothing.
    [[noreturn]] void error(int code, int info) const;

    // Element access; every index is checked against the count (see error()).
    BaseObj* at(int i) const;
    // Replaces the pointer; the old item is neither deleted nor returned.
    void atPut(int i, BaseObj* item);
    // Takes the pointer out without deleting the item; a bad index does nothing.
    void atRemove(int i);
    // Deletes the item at i and takes it out.
    void atFree(int i);
    // Deletes every item whose index is set in gone (from the last down, as atFree on each would)
    // and closes the gaps in one pass, the others keeping their order. Answers how many went.
    int freeFlagged(const Bitlist& gone);
    // Inserts at i (i = count appends), growing the limit when full.
    void atInsert(int i, BaseObj* item);

    int count() const { return static_cast<int>(items_.size()); }
    uint32_t limit() const { return limit_; }
    int32_t delta() const { return delta_; }
    uint16_t flags() const { return flags_; }
    bool empty() const { return items_.empty(); }

    // The first item, from index 0 up, for which test(item) is true; null when none.
    template <class Test>
    BaseObj* firstThat(Test test) const {
        for (BaseObj* item : items_)
            if (test(item)) return item;
        return nullptr;
    }
    // The last such item, searching from the end.
    template <class Test>
    BaseObj* lastThat(Test test) const {
        for (auto it = items_.rbegin(); it != items_.rend(); ++it)
            if (test(*it)) return *it;
        return nullptr;
    }
    // action(item) for every item in index order.
    template <class Action>
    void forEach(Action action) const {
        for (BaseObj* item : items_) action(item);
    }

    // Removes the null pointers, keeping the order of the others.
    void pack();
    // Inserts every item of other through insert. With deleteOther, other is deleted and no
    // longer holds the items taken; items this collection refused are deleted with other (when it
    // owns them). Returns the number of items stored here.
    int addAll(Collection* other, bool deleteOther);
    // Takes out (without deleting) every item n below min(keep's highest bit, count) whose bit
    // is clear; the items from that index on are kept. A null list does nothing.
    void removeUnflagged(const Bitlist* keep);

    // Sets the whole flag word; returns the previous one.
    uint16_t setFlags(uint16_t flags);
    void addFlags(uint16_t flags) { flags_ |= flags; }
    void setNotOwner(bool on);

    // The write of every item in turn, without class ids.
    void writeItems(ObjStream& s) const;
    // The read of every existing item in turn while the status is good; true when it still is.
    bool readItems(ObjStream& s);

protected:
    // Makes room for one more item when count has reached the limit.
    void growForInsertion();

    std::vector<BaseObj*> items_;
    uint32_t limit_ = DefaultLimit;
    int32_t delta_ = 0;
    uint16_t flags_ = 0;

private:
    // Set by setLimit(0): the next insertion into the full collection is an overflow fault.
    bool limitFrozen_ = false;
};
