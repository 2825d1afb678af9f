#include "foundation/collection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "foundation/bitlist.h"
#include "foundation/objstream.h"

namespace {
// Room reserved at the first insertion at most: the limit is a capacity, possibly read from a
// file, not a promise of items.
constexpr uint32_t MaxInitialReserve = 1024;
// Every tagged item takes at least its 4-byte class id.
constexpr int64_t MinItemBytes = 4;
// Collections nest a few levels deep in real files (an experiment's datasets, their models and
// parameters); a file nesting them deeper than this is refused before it exhausts the stack.
constexpr int MaxNesting = 256;
} // namespace

// The room for the items is taken at the first insertion (a read takes what the record holds):
// many collections stay empty, such as the header lines and omitted ranges of most datasets, and
// a file of many small datasets would otherwise allocate for each of them.
Collection::Collection() = default;

Collection::Collection(int limit, int delta)
    : limit_(limit > 0 ? static_cast<uint32_t>(limit) : 1u), delta_(delta) {}

Collection::Collection(const Collection& other)
    : BaseObj(other), limit_(other.limit_), delta_(other.delta_), flags_(other.flags_),
      limitFrozen_(other.limitFrozen_) {
    items_.reserve(other.items_.size());
    if (flags_ & CopiesShare) {
        // The items stay the other's: a copy that also deleted them would delete them twice.
        flags_ |= NotOwner;
        items_ = other.items_;
        return;
    }
    for (BaseObj* item : other.items_) items_.push_back(item ? item->clone() : nullptr);
}

Collection::~Collection() {
    if (!(flags_ & NotOwner))
        for (BaseObj* item : items_) delete item;
}

BaseObj* Collection::clone() const {
    return new Collection(*this);
}

BaseObj* Collection::newFromStream(ObjStream& s) {
    auto* c = new Collection();
    c->read(s);
    return c;
}

ObjStream& Collection::read(ObjStream& s) {
    ObjStream::NestedRead nesting(s, MaxNesting);
    if (nesting.tooDeep()) return s;
    uint32_t storedCount = 0;
    uint32_t storedLimit = 0;
    int32_t storedDelta = 0;
    uint16_t storedFlags = 0;
    s.getFields(storedCount, storedLimit, storedDelta, storedFlags);
    if (s.status != ObjStream::Good) return s;
    if (!s.expectBytes(static_cast<int64_t>(storedCount) * MinItemBytes)) return s;

    delta_ = storedDelta;
    // The objects the stream builds belong to this collection, whatever the flags of the
    // collection that was written said.
    flags_ = static_cast<uint16_t>(storedFlags & ~NotOwner);
    // Files written with a full array and a growth step of 0 can hold more items than their
    // limit: every stored item is read, and the limit is raised to the count.
    limit_ = std::max(storedLimit, storedCount);
    limitFrozen_ = false;
    items_.reserve(storedCount);

    for (uint32_t i = 0; i < storedCount && s.status == ObjStream::Good; ++i) {
        if (s.stream().rdbuf()->sgetc() == std::char_traits<char>::eof()) {
            // The data end inside the record, where an item should begin.
            s.status = ObjStream::ReadFailed;
            break;
        }
        BaseObj* item = readItem(s);
        if (item && !acceptsItem(*item)) {
            delete item;
            item = nullptr;
            s.status = ObjStream::ReadFailed;
        }
        items_.push_back(item);
    }
    return s;
}

ObjStream& Collection::write(ObjStream& s) const {
    s.put(static_cast<int32_t>(items_.size()));
    s.put(static_cast<int32_t>(std::max(limit_, static_cast<uint32_t>(items_.size()))));
    s.put(delta_);
    s.put(flags_);
    for (const BaseObj* item : items_) writeItem(s, item);
    return s;
}

BaseObj* Collection::readItem(ObjStream& s) {
    return s.readObject();
}

void Collection::writeItem(ObjStream& s, const BaseObj* item) const {
    s.writeObject(item);
}

bool Collection::acceptsItem(const BaseObj&) const {
    return true;
}

void Collection::free(BaseObj* item) {
    atRemove(indexOf(item));
    freeItem(item);
}

void Collection::freeAll() {
    if (!(flags_ & NotOwner))
        for (BaseObj* item : items_) freeItem(item);
    items_.clear();
}

void Collection::freeItem(BaseObj* item) {
    delete item;
}

int Collection::indexOf(const BaseObj* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void Collection::insert(BaseObj* item) {
    atInsert(count(), item);
}

void Collection::setLimit(uint32_t n) {
    // The items always stay: a limit below the count is raised to it.
    limit_ = std::max(n, static_cast<uint32_t>(items_.size()));
    limitFrozen_ = limit_ == 0;
    if (limit_ == 0) items_.shrink_to_fit();
}

void Collection::error(int code, int info) const {
    if (code == 1)
        std::fprintf(stderr, "Collection Index Error %d\n", info);
    else if (code == 2)
        std::fprintf(stderr, "Collection Overflow Error%d\n", info);
    std::fflush(stderr);
    std::exit(255);
}

BaseObj* Collection::at(int i) const {
    if (i < 0 || i >= count()) error(1, 1);
    return items_[static_cast<std::size_t>(i)];
}

void Collection::atPut(int i, BaseObj* item) {
    if (i < 0 || i >= count()) error(1, 3);
    items_[static_cast<std::size_t>(i)] = item;
}

void Collection::atRemove(int i) {
    if (i < 0 || i >= count()) return;
    items_.erase(items_.begin() + i);
}

void Collection::atFree(int i) {
    if (i < 0 || i >= count()) error(1, 3);
    freeItem(items_[static_cast<std::size_t>(i)]);
    atRemove(i);
}

int Collection::freeFlagged(const Bitlist& gone) {
    int freed = 0;
    for (int i = count() - 1; i >= 0; --i) {
        if (!gone.test(static_cast<uint32_t>(i))) continue;
        freeItem(items_[static_cast<std::size_t>(i)]);
        items_[static_cast<std::size_t>(i)] = nullptr;
        ++freed;
    }
    if (freed == 0) return 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!gone.test(static_cast<uint32_t>(i))) items_[kept++] = items_[i];
    items_.resize(kept);
    return freed;
}

void Collection::atInsert(int i, BaseObj* item) {
    if (i < 0 || i > count()) error(1, 3);
    if (items_.size() >= limit_) growForInsertion();
    if (items_.capacity() == 0) items_.reserve(std::min(limit_, MaxInitialReserve));
    items_.insert(items_.begin() + i, item);
}

void Collection::growForInsertion() {
    if (limit_ == 0 && limitFrozen_) error(2, 1);
    uint32_t step = delta_ > 0 ? static_cast<uint32_t>(delta_) : DefaultLimit;
    constexpr uint32_t maxLimit = std::numeric_limits<uint32_t>::max();
    if (limit_ == maxLimit) error(2, 1);
    limit_ = limit_ > maxLimit - step ? maxLimit : limit_ + step;
}

void Collection::pack() {
    std::erase(items_, nullptr);
}

int Collection::addAll(Collection* other, bool deleteOther) {
    if (!other || other == this) return 0;
    int stored = 0;
    std::vector<BaseObj*> refused;
    for (BaseObj* item : other->items_) {
        int before = count();
        insert(item);
        if (count() > before)
            ++stored;
        else
            refused.push_back(item);
    }
    if (deleteOther) {
        // The items taken belong here now; the refused ones go with other.
        other->items_ = std::move(refused);
        delete other;
    }
    return stored;
}

void Collection::removeUnflagged(const Bitlist* keep) {
    if (!keep) return;
    int64_t end = std::min<int64_t>(keep->highest(), count());
    for (int64_t n = end - 1; n >= 0; --n)
        if (!keep->test(static_cast<uint32_t>(n))) atRemove(static_cast<int>(n));
}

uint16_t Collection::setFlags(uint16_t flags) {
    uint16_t previous = flags_;
    flags_ = flags;
    return previous;
}

void Collection::setNotOwner(bool on) {
    flags_ = static_cast<uint16_t>(on ? (flags_ | NotOwner) : (flags_ & ~NotOwner));
}

void Collection::writeItems(ObjStream& s) const {
    for (const BaseObj* item : items_)
        if (item) item->write(s);
}

bool Collection::readItems(ObjStream& s) {
    for (BaseObj* item : items_) {
        if (s.status != ObjStream::Good) break;
        if (item) item->read(s);
    }
    return s.status == ObjStream::Good;
}
