/*
 * Keeps a list of value ranges (float lo..hi pairs) sorted by lower end, plus two extra floats,
 * read and written through ObjStream both in the present format and in an older tagged one.
 * RangeRecord holds its ends in order; Ranger compares records by lower end within a tolerance
 * relative to their largest end. addRange first replaces a stored range that is nearly the same,
 * then inserts in sorted place unless a lower end compares equal; readOld keeps every record,
 * equal ones in file order.
 */
#include "core/ranger.h"

#include <algorithm>
#include <cmath>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/oldformat.h"
#include "foundation/stringcol.h"

// Ends may come either way round: (5, 2) stores lo 2 and hi 5.
RangeRecord::RangeRecord(float a, float b) : lo(std::min(a, b)), hi(std::max(a, b)) {}

ObjStream& RangeRecord::read(ObjStream& s) {
    s.getFields(lo, hi);
    return s;
}

ObjStream& RangeRecord::write(ObjStream& s) const {
    s.put(lo);
    s.put(hi);
    return s;
}

BaseObj* RangeRecord::newFromStream(ObjStream& s) {
    return streamFactory<RangeRecord>(s);
}

Str RangeRecord::text() const {
    return Str(lo) + "..." + Str(hi);
}

bool RangeRecord::readOld(ObjStream& s) {
    if (!readOldTag(s, OldTag::OmittedRange, true)) return false;
    lo = static_cast<float>(readOldFloat(s));
    hi = static_cast<float>(readOldFloat(s));
    return s.status == ObjStream::Good;
}

Ranger::Ranger() : SortedCollection(2, 2) {}

Ranger::Ranger(float r1, float r2) : SortedCollection(2, 2), reserved1(r1), reserved2(r2) {}

Ranger::Ranger(const Ranger& other)
    : SortedCollection(other), reserved1(other.reserved1), reserved2(other.reserved2) {}

ObjStream& Ranger::read(ObjStream& s) {
    // On a stream already failed the list is left as it is; otherwise it is emptied before the
    // items are read.
    if (s.status != ObjStream::Good) return s;
    freeAll();
    SortedCollection::read(s);
    // A failed item leaves a null behind; the list holds ranges only.
    pack();
    // The records belong to this list: a copy must not share them.
    setFlags(flags() & ~CopiesShare);
    s.getFields(reserved1, reserved2);
    return s;
}

ObjStream& Ranger::write(ObjStream& s) const {
    SortedCollection::write(s);
    s.put(reserved1);
    s.put(reserved2);
    return s;
}

bool Ranger::acceptsItem(const BaseObj& item) const {
    // Both tests must pass: the class id and the actual dynamic type.
    return item.classId() == RangeRecord::ClassId && dynamic_cast<const RangeRecord*>(&item);
}

BaseObj* Ranger::newFromStream(ObjStream& s) {
    return streamFactory<Ranger>(s);
}

int Ranger::compare(const void* key1, const void* key2) const {
    const auto* a = static_cast<const RangeRecord*>(key1);
    const auto* b = static_cast<const RangeRecord*>(key2);
    const float d = a->lo - b->lo;
    const float scale =
        std::max({std::fabs(a->lo), std::fabs(a->hi), std::fabs(b->lo), std::fabs(b->hi)});
    // The tolerance grows with the largest magnitude of the four ends, so nearby lower ends
    // compare equal; when all four ends are 0 it is 0 and the comparison exact.
    const float tolerance = KeyTolerance * scale;
    if (d < -tolerance) return -1;
    if (d > tolerance) return 1;
    return 0;
}

const RangeRecord& Ranger::rangeAt(int i) const {
    return *static_cast<const RangeRecord*>(at(i));
}

bool Ranger::contains(float x) const {
    return firstThat([x](const BaseObj* item) {
               return item && static_cast<const RangeRecord*>(item)->contains(x);
           }) != nullptr;
}

bool Ranger::sameRange(const RangeRecord& a, const RangeRecord& b) {
    // The tolerance is a hundredth of a's width: a = 0..10 gives 0.1, so b = 0.05..10.05 matches.
    // It uses a's width alone, and a zero-width a matches nothing, since the tests are strict.
    const double tol = (static_cast<double>(a.hi) - a.lo) / 100.0;
    return std::fabs(static_cast<double>(a.lo) - b.lo) < tol &&
           std::fabs(static_cast<double>(a.hi) - b.hi) < tol;
}

bool Ranger::addRange(float a, float b) {
    auto* r = new RangeRecord(a, b);
    for (int i = 0; i < count(); ++i) {
        auto* stored = static_cast<RangeRecord*>(at(i));
        if (stored && sameRange(*stored, *r)) {
            // The new record takes the slot of the stored one, which is freed; the sorted place is
            // not searched again.
            atPut(i, r);
            delete stored;
            return true;
        }
    }
    int index = 0;
    // A lower end that compares equal to a stored one rejects the range: it is freed and the list
    // is unchanged.
    if (search(r, index)) {
        delete r;
        return false;
    }
    atInsert(index, r);
    return true;
}

// The caller owns the returned collection; each line is a range's "lo...hi" text.
Stringcol* Ranger::texts() const {
    auto* lines = new Stringcol(count(), 5);
    forEach([lines](const BaseObj* item) {
        if (item) lines->add(static_cast<const RangeRecord*>(item)->text().text());
    });
    return lines;
}

// Unlike addRange, this never rejects or replaces, so records with equal lower ends all stay.
void Ranger::insertKeeping(RangeRecord* record) {
    int index = 0;
    search(record, index);
    // Behind every stored range whose lower end sorts before or with this one.
    while (index < count() && compare(at(index), record) <= 0) ++index;
    atInsert(index, record);
}

bool Ranger::readOld(ObjStream& s) {
    if (!readOldTag(s, OldTag::OmittedRangeList, true)) return false;
    const uint16_t n = readOldWord(s);
    const uint16_t storedLimit = readOldWord(s);
    const uint16_t storedDelta = readOldWord(s);
    if (s.status != ObjStream::Good) return false;
    delta_ = storedDelta;
    // A limit of 0 would make the first insertion an overflow fault.
    if (storedLimit > 0) setLimit(storedLimit);
    for (int i = 0; i < n; ++i) {
        auto* record = new RangeRecord();
        // A failed record is freed and the stream marked failed; the records read before it stay
        // in the list.
        if (!record->readOld(s)) {
            delete record;
            if (s.status == ObjStream::Good) s.status = ObjStream::ReadFailed;
            return false;
        }
        insertKeeping(record);
    }
    reserved1 = static_cast<float>(readOldFloat(s));
    reserved2 = static_cast<float>(readOldFloat(s));
    return s.status == ObjStream::Good;
}
