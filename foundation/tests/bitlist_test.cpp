/*
 * Pins the behaviour of Bitlist, a set of bits over positions 0 to N inclusive, through ObjMStream
 * records and direct calls. Each test starts from a class registry holding only Bitlist's stream
 * factory, so readObject can rebuild a list from its class id. The cases fix the stored record,
 * the refusal of bad or short data, sizing, searching, set operations and bit removal. The last
 * test checks removeBits against repeated removeAt. toText, used throughout, writes one character
 * per position: '0' where a bit is set and '1' where it is clear.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "foundation/bitlist.h"
#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/tests/bytes.h"

namespace {

// Bitlist(95) with bits 0, 9 and 95 set: id 20, N 95, then 12 bytes.
const std::string Golden95 =
    bytes({0x14, 0, 0, 0, 0x5F, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80});

class BitlistTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing first drops registrations left by other tests, so reading succeeds only through
        // the factory registered here.
        freeClassRegistry();
        registerClass(Bitlist::ClassId, Bitlist::newFromStream);
    }
    void TearDown() override { freeClassRegistry(); }
};

// Builds a list with N n and the listed bits set; set drops positions above n, as
// SizesAndSingleBits shows.
Bitlist withBits(uint32_t n, std::initializer_list<uint32_t> set) {
    Bitlist b(n);
    for (uint32_t i : set) b.set(i);
    return b;
}

TEST_F(BitlistTest, GoldenRecordOfNinetySixWells) {
    Bitlist wells = withBits(95, {0, 9, 95});
    ObjMStream out;
    out.writeObject(&wells);
    EXPECT_EQ(out.bytes(), Golden95);

    ObjMStream in(Golden95);
    std::unique_ptr<BaseObj> obj(in.readObject());
    EXPECT_EQ(in.status, 0);
    auto* back = dynamic_cast<Bitlist*>(obj.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->highest(), 95u);
    EXPECT_EQ(back->count(), 3);
    EXPECT_TRUE(back->test(95));
    EXPECT_EQ(back->bytes(), wells.bytes());
}

TEST_F(BitlistTest, BadSizesAndTruncationsFailWithoutAllocating) {
    // Every proper prefix of the record, from one byte up, must leave status -2 rather than a
    // partial list.
    for (std::size_t len = 1; len < Golden95.size(); ++len) {
        ObjMStream in(Golden95.substr(0, len));
        std::unique_ptr<BaseObj> obj(in.readObject());
        EXPECT_EQ(in.status, -2) << "length " << len;
    }
    // These are sizes that are negative as int32 or huge, and 24, which needs four bytes of bits
    // (positions 0 to 24) while only three follow.
    for (uint32_t n : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 24u}) {
        std::string record(reinterpret_cast<const char*>(&n), 4);
        ObjMStream in(record + std::string(3, '\xFF'));
        Bitlist b;
        b.read(in);
        EXPECT_EQ(in.status, -2) << n;
        // A refused read leaves no bit array, and then test, set and count act on nothing.
        EXPECT_TRUE(b.bytes().empty());
        EXPECT_FALSE(b.test(0));
        b.set(0, true); // no array: ignored
        EXPECT_EQ(b.count(), 0);
    }
}

TEST_F(BitlistTest, EmptyFactoryListWritesTheByteItsSizeAsksFor) {
    Bitlist empty;
    ObjMStream out;
    empty.write(out);
    EXPECT_EQ(out.bytes(), bytes({0, 0, 0, 0, 0}));
}

TEST_F(BitlistTest, SizesAndSingleBits) {
    // A size of 0 is raised to 1, so the list spans positions 0 and 1 and takes one byte; a size
    // of 8 spans nine positions and takes two.
    EXPECT_EQ(Bitlist(0).highest(), 1u);
    EXPECT_EQ(Bitlist(0).bytes().size(), 1u);
    EXPECT_EQ(Bitlist(8).bytes().size(), 2u);

    Bitlist b(10);
    b.set(3, true);
    b.set(11, true); // above N: ignored
    // Bits are packed from the low end of each byte, so bit 3 alone reads 0x08.
    EXPECT_EQ(b.bytes()[0], 0x08);
    EXPECT_EQ(b.count(), 1);
    EXPECT_EQ(b.first(true), 3);
    EXPECT_EQ(b.last(true), 3);
    EXPECT_FALSE(b.test(11));
    // The clear bits run over 0 to 10 apart from 3, so the first clear bit is 0 and the last is N
    // itself.
    EXPECT_EQ(b.first(false), 0);
    EXPECT_EQ(b.last(false), 10);

    Bitlist small(3);
    // clearAll(false) sets every bit, the spare ones above N included, yet count sees only
    // positions 0 to 3.
    small.clearAll(false);
    EXPECT_EQ(small.bytes()[0], 0xFF);
    EXPECT_EQ(small.count(), 4);
    small.invert();
    EXPECT_FALSE(small.any());
    EXPECT_EQ(small.first(true), -1);
}

TEST_F(BitlistTest, Searching) {
    Bitlist b = withBits(10, {0, 1, 5});
    // nth counts from 1: the second set bit of {0, 1, 5} is 1, and 0 or a count past the set bits
    // gives -1.
    EXPECT_EQ(b.nth(2, true), 1);
    EXPECT_EQ(b.nth(3, true), 5);
    EXPECT_EQ(b.nth(4, true), -1);
    EXPECT_EQ(b.nth(0, true), -1);
    // next and previous step from pos to the nearest set bit in their direction. Starting at -1
    // reaches bit 0, and running off either end sets pos to -1 and returns false.
    int pos = -1;
    EXPECT_TRUE(b.next(pos, true));
    EXPECT_EQ(pos, 0);
    EXPECT_TRUE(b.next(pos, true));
    EXPECT_EQ(pos, 1);
    pos = 5;
    EXPECT_FALSE(b.next(pos, true));
    EXPECT_EQ(pos, -1);
    pos = 5;
    EXPECT_TRUE(b.previous(pos, true));
    EXPECT_EQ(pos, 1);
    pos = 0;
    EXPECT_FALSE(b.previous(pos, true));
    EXPECT_EQ(pos, -1);

    EXPECT_FALSE(b.isContiguous());
    EXPECT_TRUE(withBits(10, {3, 4, 5}).isContiguous());
    // A list with no bit set counts as contiguous.
    EXPECT_TRUE(Bitlist(10).isContiguous());
    // Positions 0 to 3 with bit 1 set read "1011"; the buffer form needs room for those four
    // characters and the terminating zero.
    EXPECT_EQ(withBits(3, {1}).toText(), "1011");
    char text[8];
    EXPECT_STREQ(withBits(3, {1}).toText(text), "1011");
}

TEST_F(BitlistTest, SetOperations) {
    Bitlist a = withBits(10, {1, 4, 5, 9});
    Bitlist b = withBits(5, {0, 4, 5});
    // Both operators give a list with the smaller N, 5: the union {0, 1, 4, 5} reads "001100" and
    // the intersection {4, 5} reads "111100".
    Bitlist u = a | b;
    EXPECT_EQ(u.highest(), 5u);
    EXPECT_EQ(u.toText(), "001100");
    EXPECT_EQ((a & b).toText(), "111100");

    // |= and clearBits stop below the smaller N: bit 5 is left alone.
    Bitlist c(10);
    c |= b;
    EXPECT_EQ(c.toText(), "01110111111");
    Bitlist d = withBits(10, {0, 4, 5, 6});
    d.clearBits(b);
    EXPECT_EQ(d.toText(), "11111001111");
    // withBits and withoutBits return copies, changed the way |= and clearBits change the list in
    // place.
    EXPECT_EQ(Bitlist(10).withBits(b).toText(), c.toText());
    EXPECT_EQ(withBits(10, {0, 4, 5, 6}).withoutBits(b).toText(), d.toText());
    EXPECT_EQ(withBits(2, {1}).inverted().toText(), "010");
}

TEST_F(BitlistTest, ResizingAndRenumbering) {
    Bitlist b = withBits(10, {2, 9});
    Bitlist copy(3);
    // Assignment takes the source's N as well as its bits.
    copy = b;
    EXPECT_EQ(copy.highest(), 10u);
    EXPECT_EQ(copy.toText(), b.toText());

    Bitlist kept = b;
    kept.resize(20);
    EXPECT_TRUE(kept.test(9));
    EXPECT_EQ(kept.highest(), 20u);
    kept.setSize(20); // same size: bits stay
    EXPECT_TRUE(kept.test(9));
    // A different size discards every bit; a negative size is raised to 1, as the constructor
    // raises 0.
    kept.setSize(5);
    EXPECT_EQ(kept.count(), 0);
    kept.setSize(-3);
    EXPECT_EQ(kept.highest(), 1u);

    Bitlist r = withBits(3, {0, 3});
    // Inserting at 1 shifts bit 1 and every bit above it up one place and grows N: {0, 3} with N 3
    // becomes {0, 1, 4} with N 4. Inserting at N+1 appends.
    r.insertBit(1, true);
    EXPECT_EQ(r.highest(), 4u);
    EXPECT_EQ(r.toText(), "00110");
    r.insertBit(5, true);
    EXPECT_EQ(r.toText(), "001100");
    r.insertBit(9, true); // beyond N+1: nothing
    EXPECT_EQ(r.highest(), 5u);
    // Removing bit 0 moves {1, 4, 5} down to {0, 3, 4} and lowers N to 4; a position past N
    // changes nothing.
    r.removeAt(0);
    EXPECT_EQ(r.toText(), "01100");
    r.removeAt(7);
    EXPECT_EQ(r.highest(), 4u);
}

// Removing one bit: at and across byte boundaries, the last bit, down to N 0, out of range, the
// empty list; the spare bits above N keep what they held.
TEST_F(BitlistTest, RemovingABitMovesTheBitsAboveDownOne) {
    struct Case {
        const char* name;
        Bitlist list;
        int pos;
        uint32_t highest;
        std::string bytes;
    };
    // The cases compare raw bytes, so a list whose spare bits are set checks that removal shifts
    // them too while clearing the vacated bit N.
    Bitlist spare = withBits(10, {});
    spare.clearAll(false); // every byte 0xFF, spare bits included
    // removeAt is the only path shown that reaches N 0, since the constructor raises 0 to 1.
    Bitlist one = withBits(1, {0, 1});
    one.removeAt(1); // N 0, bit 0 set
    const Case cases[] = {
        {"a byte's last bit, and the byte above leaves", withBits(16, {7, 8, 16}), 7, 15,
         bytes({0x80, 0x80})},
        {"the first bit carries every byte down", withBits(9, {1, 8, 9}), 0, 8,
         bytes({0x81, 0x01})},
        {"the last bit", withBits(8, {0, 8}), 8, 7, bytes({0x01})},
        {"a 64-bit boundary", withBits(64, {0, 63, 64}), 0, 63, bytes({0, 0, 0, 0, 0, 0, 0, 0xC0})},
        {"spare bits stay, bit N clears", spare, 3, 9, bytes({0xFF, 0xFB})},
        {"N 0 clears bit 0", one, 0, 0, bytes({0x00})},
        {"below 0: nothing", withBits(9, {1, 9}), -1, 9, bytes({0x02, 0x02})},
        {"above N: nothing", withBits(9, {1, 9}), 10, 9, bytes({0x02, 0x02})},
        {"the empty list: nothing", Bitlist(), 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Each case works on a copy, so the table's lists stay as built.
        Bitlist b = c.list;
        b.removeAt(c.pos);
        EXPECT_EQ(b.highest(), c.highest) << c.name;
        EXPECT_EQ(std::string(b.bytes().begin(), b.bytes().end()), c.bytes) << c.name;
    }
}

// Removing a set of bits at once leaves the list that removing each alone, from the highest
// down, leaves: the deletion of datasets relies on it for the selection.
TEST_F(BitlistTest, RemovingBitsAtOnceIsRemovingEachFromTheHighestDown) {
    // A fixed seed gives the same random lists on every run.
    std::mt19937 random(36);
    for (uint32_t n : {1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 130u}) {
        for (int variant = 0; variant < 6; ++variant) {
            Bitlist list(n);
            list.clearAll(variant % 2 == 0); // odd variants keep their spare bits set
            for (uint32_t i = 0; i <= n; ++i)
                if (random() % 2) list.set(i, variant % 2 == 0);
            // gone reaches three positions beyond the list's N, so removeBits must ignore bits
            // past the list.
            Bitlist gone(n + 3); // the bits above N change nothing
            for (uint32_t i = 0; i <= n + 3; ++i) {
                // Variant 4 removes nothing and variant 5 removes every bit: the two ends of the
                // range.
                const bool all = variant == 5, none = variant == 4;
                gone.set(i, all || (!none && random() % 3 == 0));
            }
            Bitlist oneByOne = list;
            // The reference removes from the highest position down, so each removal leaves the
            // positions still to come where they were. The check against highest skips positions
            // the list no longer has.
            for (int64_t i = n + 3; i >= 0; --i)
                if (gone.test(static_cast<uint32_t>(i)) && i <= oneByOne.highest())
                    oneByOne.removeAt(static_cast<int>(i));
            Bitlist atOnce = list;
            atOnce.removeBits(gone);
            EXPECT_EQ(atOnce.highest(), oneByOne.highest()) << n << " variant " << variant;
            EXPECT_EQ(atOnce.bytes(), oneByOne.bytes()) << n << " variant " << variant;
        }
    }
    Bitlist empty;
    // Removing bits from a list with no array leaves it without one.
    empty.removeBits(withBits(3, {0}));
    EXPECT_TRUE(empty.bytes().empty());
}

} // namespace
