#pragma once

#include <cstdint>

#include "foundation/baseobj.h"
#include "foundation/sortedcollection.h"
#include "foundation/str.h"

class Stringcol;

// One closed x range whose points are left out of computations (class id 2311). Stored record:
// lo, hi as 4-byte floats. Old-format record: tag 1006, lo, hi as floats.
class RangeRecord : public BaseObj {
public:
    static constexpr int32_t ClassId = 2311;

    float lo = 0.0f;
    float hi = 0.0f;

    RangeRecord() = default;
    // lo is the smaller of a and b.
    RangeRecord(float a, float b);
    RangeRecord(const RangeRecord&) = default;
    RangeRecord& operator=(const RangeRecord&) = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new RangeRecord(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    static BaseObj* newFromStream(ObjStream& s);

    // lo <= x <= hi.
    bool contains(float x) const { return lo <= x && x <= hi; }
    // Str(lo), "...", Str(hi).
    Str text() const;
    // The old record (tag 1006); lo and hi taken as read. Another tag sets status -2 and answers
    // false; otherwise true while the status is 0.
    bool readOld(ObjStream& s);
};

// The omitted x ranges of a dataset (class id 2310): RangeRecords kept in ascending order of lo,
// then two reserved values (stored and copied, not otherwise used). It owns its records.
//
// Two lower ends count as the same key when they differ by no more than 1e-5 of the largest
// magnitude among the two ranges' ends, so ranges of data on any scale (seconds from 0 to 1 as
// well as thousands) are told apart, and a range whose lower end is the same as a stored one's is
// refused by addRange.
//
// Stored record: the Collection record (count, limit, step, flags, then count tagged
// RangeRecords), then the two reserved floats. Old-format record: tag 1007, count, limit, step
// (words), count old RangeRecords, the two reserved floats.
class Ranger : public SortedCollection {
public:
    static constexpr int32_t ClassId = 2310;
    // Relative tolerance of the lower-end comparison.
    static constexpr float KeyTolerance = 1e-5f;

    float reserved1 = 0.0f;
    float reserved2 = 0.0f;

    // Limit 2, step 2, empty.
    Ranger();
    Ranger(float r1, float r2);
    // Copies of the records, and both reserved values.
    Ranger(const Ranger& other);
    Ranger& operator=(const Ranger&) = delete;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new Ranger(*this); }
    // Replaces the ranges by the stored ones; only RangeRecords are accepted (status -2).
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    bool acceptsItem(const BaseObj& item) const override;
    static BaseObj* newFromStream(ObjStream& s);

    // Order of the lower ends, equal within the tolerance above.
    int compare(const void* key1, const void* key2) const override;

    // The range at i (unchecked beyond Collection's index check).
    const RangeRecord& rangeAt(int i) const;
    // True when some range holds x (both ends included).
    bool contains(float x) const;
    // Adds the range a..b: it replaces the first stored range that is the same as it (sameRange);
    // otherwise it is inserted in order of lo, unless a stored range has the same lower end: then
    // it is refused. True when the range was stored.
    bool addRange(float a, float b);
    // Whether b is a slightly changed a: both ends closer than 1% of a's width (strictly), so a
    // range of width 0 is never the same as any range.
    static bool sameRange(const RangeRecord& a, const RangeRecord& b);
    // A new list of the text of every range, in order; the caller owns it.
    Stringcol* texts() const;
    // Reads the old record. A wrong tag, or a range that cannot be read, sets status -2 and
    // answers false (the ranges read so far are kept). Every range read is kept, a range whose
    // lower end equals a stored one's included (placed behind it). True when the status is 0.
    bool readOld(ObjStream& s);

private:
    // Inserts the record at its place in lo order, behind the ranges with the same lower end.
    void insertKeeping(RangeRecord* record);
};
