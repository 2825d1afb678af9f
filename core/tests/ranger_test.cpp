/*
 * Tests Ranger, an ordered list of float ranges, and its RangeRecord items: how addRange stores,
 * replaces or refuses a range by the nearness of lower ends, containment and texts, and the stored
 * records in both the current and old formats. The current records are checked byte for byte
 * against records built by hand with RecordBytes and then read back. The record tests register the
 * dataset classes before each test, so that tagged objects can be read, and free the registry
 * after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ranger.h"
#include "core/tests/recordbytes.h"
#include "foundation/objstream.h"
#include "foundation/oldformat.h"
#include "foundation/stringcol.h"

namespace {

using Ranges = std::vector<std::pair<float, float>>;

// Copies the ends in list order, so that one comparison checks both the stored ranges and their
// order.
Ranges rangesOf(const Ranger& r) {
    Ranges out;
    for (int i = 0; i < r.count(); ++i) out.emplace_back(r.rangeAt(i).lo, r.rangeAt(i).hi);
    return out;
}

// The constructor puts the ends in order, so (5, 2) becomes 2..5, and contains counts both ends as
// inside.
TEST(RangeRecord, EndsInOrderAndText) {
    const RangeRecord r(5, 2);
    EXPECT_EQ(r.lo, 2.0f);
    EXPECT_EQ(r.hi, 5.0f);
    EXPECT_STREQ(r.text().text(), (Str(2.0f) + "..." + Str(5.0f)).text());
    EXPECT_TRUE(r.contains(2.0f));
    EXPECT_TRUE(r.contains(5.0f));
    EXPECT_FALSE(r.contains(5.0001f));
}

struct AddCase {
    const char* what;
    Ranges before;
    std::pair<float, float> added;
    bool stored;
    Ranges after;
};

// From the cases: a near-identical range replaces the stored one, an equal lower end with another
// upper end is refused, and the tolerance grows with the values, so 0.5 apart is a new range at 10
// but the same lower end at 100000.
TEST(Ranger, AddRangeMergingTable) {
    const AddCase cases[] = {
        {"into an empty list", {}, {20, 10}, true, {{10, 20}}},
        {"slightly changed replaces", {{10, 20}}, {10.05f, 19.95f}, true, {{10.05f, 19.95f}}},
        {"lower end 0.5 away is another range",
         {{10, 20}},
         {10.5f, 30},
         true,
         {{10, 20}, {10.5f, 30}}},
        {"disjoint, in order", {{40, 50}}, {10, 20}, true, {{10, 20}, {40, 50}}},
        {"same lower end refused", {{10, 20}}, {10, 40}, false, {{10, 20}}},
        {"seconds from 0 to 1 hold several",
         {{0.1f, 0.2f}, {0.5f, 0.6f}},
         {0.3f, 0.35f},
         true,
         {{0.1f, 0.2f}, {0.3f, 0.35f}, {0.5f, 0.6f}}},
        {"nearby lower ends at a small scale",
         {{0.001f, 0.002f}},
         {0.0011f, 0.005f},
         true,
         {{0.001f, 0.002f}, {0.0011f, 0.005f}}},
        {"a point range is never the same", {{5, 5}}, {5, 5}, false, {{5, 5}}},
        {"large values within the tolerance",
         {{100000, 100100}},
         {100000.5f, 200000},
         false,
         {{100000, 100100}}},
    };
    // Each case starts from an empty Ranger, and every range in its before list must be stored, or
    // the case proves nothing.
    for (const auto& c : cases) {
        Ranger r;
        for (auto [a, b] : c.before) ASSERT_TRUE(r.addRange(a, b)) << c.what;
        EXPECT_EQ(r.addRange(c.added.first, c.added.second), c.stored) << c.what;
        EXPECT_EQ(rangesOf(r), c.after) << c.what;
    }
}

// One percent of the width 10 is 0.1, so ends moved by 0.09 still match and a move of 0.2 does
// not; a point range has width 0, so it matches nothing, not even itself.
TEST(Ranger, SameRangeIsStrictWithinOnePercentOfTheWidth) {
    const RangeRecord a(10, 20);
    EXPECT_TRUE(Ranger::sameRange(a, RangeRecord(10.09f, 19.91f)));
    EXPECT_FALSE(Ranger::sameRange(a, RangeRecord(10.2f, 20)));
    EXPECT_FALSE(Ranger::sameRange(RangeRecord(3, 3), RangeRecord(3, 3)));
}

TEST(Ranger, ContainsAndTexts) {
    Ranger r;
    r.addRange(2, 4);
    r.addRange(7, 8);
    EXPECT_TRUE(r.contains(2));
    EXPECT_TRUE(r.contains(8));
    EXPECT_FALSE(r.contains(5));
    // texts returns a new collection that the caller owns; index 1 is 7..8 because the texts
    // follow the list's order.
    std::unique_ptr<Stringcol> texts(r.texts());
    ASSERT_EQ(texts->count(), 2);
    EXPECT_STREQ(texts->textAt(1), RangeRecord(7, 8).text().text());
    Ranger empty;
    EXPECT_FALSE(empty.contains(0));
}

class RangerRecordTest : public ::testing::Test {
protected:
    void SetUp() override { registerDatasetTestClasses(); }
    void TearDown() override { freeClassRegistry(); }
};

TEST_F(RangerRecordTest, StoredRecordByHandAndBack) {
    Ranger r(1.5f, -2.0f);
    r.addRange(10, 20);
    r.addRange(1, 2);
    RecordBytes golden;
    golden.i32(2).i32(2).i32(2).u16(0);
    golden.i32(2311).f32(1).f32(2).i32(2311).f32(10).f32(20);
    golden.f32(1.5f).f32(-2.0f);

    ObjMStream out;
    out.version = 10;
    r.write(out);
    EXPECT_EQ(out.bytes(), golden.bytes());

    ObjMStream in(golden.bytes());
    in.version = 10;
    Ranger back;
    back.addRange(100, 200); // replaced by the stored ranges
    back.read(in);
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(rangesOf(back), (Ranges{{1, 2}, {10, 20}}));
    EXPECT_EQ(back.reserved1, 1.5f);
    EXPECT_EQ(back.reserved2, -2.0f);

    // As a tagged object, and as a copy.
    ObjMStream tagged;
    // readObject builds the object from its class tag, which works only because SetUp registered
    // Ranger.
    tagged.writeObject(&r);
    ObjMStream tin(tagged.bytes());
    std::unique_ptr<BaseObj> obj(tin.readObject());
    ASSERT_NE(dynamic_cast<Ranger*>(obj.get()), nullptr);
    EXPECT_EQ(rangesOf(*static_cast<Ranger*>(obj.get())), rangesOf(r));
    std::unique_ptr<BaseObj> copy(r.clone());
    EXPECT_EQ(static_cast<Ranger*>(copy.get())->reserved1, 1.5f);
    EXPECT_EQ(rangesOf(*static_cast<Ranger*>(copy.get())), rangesOf(r));
}

// A string item where a range is expected fails the read and leaves the list empty.
TEST_F(RangerRecordTest, ForeignItemsAndTruncationFail) {
    RecordBytes foreign;
    foreign.i32(1).i32(2).i32(2).u16(0).i32(Str::ClassId).str("x", 2).f32(0).f32(0);
    ObjMStream s(foreign.bytes());
    Ranger r;
    r.read(s);
    EXPECT_EQ(s.status, ObjStream::ReadFailed);
    EXPECT_EQ(r.count(), 0);

    RecordBytes golden;
    golden.i32(1).i32(2).i32(2).u16(0).i32(2311).f32(1).f32(2).f32(0).f32(0);
    // Every proper prefix of a one-range record must fail, and a Ranger that was partly read may
    // hold the range 1..2 only on its own.
    for (size_t n = 0; n < golden.bytes().size(); ++n) {
        ObjMStream t(golden.bytes().substr(0, n));
        Ranger part;
        part.read(t);
        EXPECT_NE(t.status, 0) << n;
        EXPECT_FALSE(part.contains(1.5f) && part.count() != 1) << n;
    }
}

// The record asks for copies that share their items, yet the copy must still hold its range after
// the original is freed.
TEST_F(RangerRecordTest, CopiesOfAListReadFromAFileOwnTheirRanges) {
    RecordBytes shared;
    shared.i32(1).i32(2).i32(2).u16(Collection::CopiesShare).i32(2311).f32(1).f32(2);
    shared.f32(0).f32(0);
    ObjMStream s(shared.bytes());
    auto original = std::make_unique<Ranger>();
    original->read(s);
    ASSERT_EQ(s.status, 0);
    const Ranger copy(*original);
    original.reset();
    EXPECT_TRUE(copy.contains(1.5f));
}

// readOld sorts the ranges by lower end and keeps all three, reads the reserved floats, and leaves
// the word that follows them unread.
TEST_F(RangerRecordTest, OldRecordKeepsEveryRangeInOrder) {
    RecordBytes old;
    old.u16(1007).u16(3).u16(4).u16(3);
    old.u16(1006).f32(10).f32(20);
    old.u16(1006).f32(1).f32(2);
    old.u16(1006).f32(10.5f).f32(12); // the same lower end as 10..20 at this scale
    old.f32(0.25f).f32(0.5f).u16(0xBEEF);
    ObjMStream s(old.bytes());
    Ranger r;
    EXPECT_TRUE(r.readOld(s));
    EXPECT_EQ(rangesOf(r), (Ranges{{1, 2}, {10, 20}, {10.5f, 12}}));
    EXPECT_EQ(r.delta(), 3);
    EXPECT_EQ(r.reserved1, 0.25f);
    EXPECT_EQ(r.reserved2, 0.5f);
    EXPECT_EQ(readOldWord(s), 0xBEEF);
}

// Both ranges are kept, in the order they were read, even though their lower ends are equal.
TEST_F(RangerRecordTest, OldRecordEqualLowerEndsAreKept) {
    RecordBytes old;
    old.u16(1007).u16(2).u16(0).u16(0); // a limit of 0 must not stop the insertions
    old.u16(1006).f32(10).f32(20);
    old.u16(1006).f32(10).f32(30);
    old.f32(0).f32(0);
    ObjMStream s(old.bytes());
    Ranger r;
    EXPECT_TRUE(r.readOld(s));
    EXPECT_EQ(rangesOf(r), (Ranges{{10, 20}, {10, 30}}));
}

// A failing record keeps whatever ranges were read before the fault: one when the first range was
// whole, none when the count runs past the data.
TEST_F(RangerRecordTest, OldRecordFailures) {
    struct Case {
        const char* what;
        std::string bytes;
        int kept;
    };
    const Case cases[] = {
        {"wrong list tag", RecordBytes().u16(1006).u16(0).u16(2).u16(2).bytes(), 0},
        {"wrong range tag",
         RecordBytes().u16(1007).u16(2).u16(2).u16(2).u16(1006).f32(1).f32(2).u16(1008).bytes(), 1},
        {"ends inside a range",
         RecordBytes().u16(1007).u16(2).u16(2).u16(2).u16(1006).f32(1).f32(2).u16(1006).bytes(), 1},
        {"count beyond the data", RecordBytes().u16(1007).u16(65535).u16(2).u16(2).bytes(), 0},
    };
    for (const auto& c : cases) {
        ObjMStream s(c.bytes);
        Ranger r;
        EXPECT_FALSE(r.readOld(s)) << c.what;
        EXPECT_EQ(s.status, ObjStream::ReadFailed) << c.what;
        EXPECT_EQ(r.count(), c.kept) << c.what;
    }
    // A range record alone: its ends as read, not put in order.
    ObjMStream one(RecordBytes().u16(1006).f32(5).f32(2).bytes());
    // Read on its own, a RangeRecord keeps its ends as stored, 5 then 2, without the ordering the
    // constructor applies.
    RangeRecord rr;
    EXPECT_TRUE(rr.readOld(one));
    EXPECT_EQ(rr.lo, 5.0f);
    EXPECT_EQ(rr.hi, 2.0f);
}

} // namespace
