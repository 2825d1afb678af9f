// Stored records of the graphics classes: golden records built by hand, and damaged input.

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "bytes.h"
#include "foundation/classregistry.h"
#include "foundation/foundationclasses.h"
#include "foundation/objstream.h"
#include "graphics/axis.h"
#include "graphics/colortable.h"
#include "graphics/graph.h"
#include "graphics/graphicsclasses.h"
#include "graphics/plot.h"
#include "graphics/rect.h"

namespace {

// Fixture for the record tests: the class registry is filled once for the suite, and each test
// gets a new Graph, which TextGolden expects a text it reads to be attached to.
class Records : public ::testing::Test {
protected:
    // The registry is freed before registering, so the suite starts from an empty registry.
    // readObject can only create the foundation, rect and graphics classes registered here.
    static void SetUpTestSuite() {
        freeClassRegistry();
        registerFoundationClasses();
        registerRectClass();
        registerGraphicsClasses();
    }
    void SetUp() override { graph = std::make_unique<Graph>(); }

    // Writes one object to a memory stream and returns its bytes; a nonzero write status fails the
    // calling test but the bytes are still returned.
    static std::string stored(const BaseObj& obj) {
        ObjMStream s;
        s.writeObject(&obj);
        EXPECT_EQ(s.status, 0);
        return s.bytes();
    }

    std::unique_ptr<Graph> graph;
};

// The record of a one-line text as GrText("Hi", 30, 0x10005) writes it.
Bytes textRecord(const char* line, uint32_t layout, float angle) {
    // Builds class 317 with the given layout and flags 0x1D, holding a list of one member. That
    // member is class 316 with the line text. The closing pair is the spacing, 6 here, and the
    // angle as a float.
    Bytes b;
    b.i32(317).graphic(0, 0, 0, 0, static_cast<int32_t>(layout), 0x1D).list(1);
    b.i32(316).graphic(0, 0, 0, 0, 0, 0x54).str(line).i16(1).i32(0);
    b.i32(6).f32(angle);
    return b;
}

// The stored table always has eight slots. Two appended colours give both RGB values, six zero
// slots, and then the used count 2 as a 16-bit value.
TEST_F(Records, ColorTableGolden) {
    ColorTable table;
    table.append(0xFFFFFF);
    table.append(0x123456);
    Bytes b;
    b.i32(352).i32(8).i32(0xFFFFFF).i32(0x123456);
    for (int i = 0; i < 6; ++i) b.i32(0);
    b.u16(2);
    EXPECT_EQ(stored(table), b.data);

    // Reading the hand-built bytes back must restore eight slots with two in use.
    ObjMStream in(b.data);
    std::unique_ptr<BaseObj> back(in.readObject());
    auto* t = dynamic_cast<ColorTable*>(back.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count(), 8);
    EXPECT_EQ(t->used, 2);
    EXPECT_EQ(t->rgbAt(1), 0x123456);
}

TEST_F(Records, TextGolden) {
    GrText text("Hi", 30, 0x10005);
    const Bytes b = textRecord("Hi", 0x10005, 30);
    EXPECT_EQ(stored(text), b.data);

    // Besides the line text and angle, reading must relink each line to its text and the text to
    // the fixture's graph.
    ObjMStream in(b.data);
    std::unique_ptr<BaseObj> back(in.readObject());
    auto* t = dynamic_cast<GrText*>(back.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(t->count(), 1);
    EXPECT_STREQ(t->lineText(0).text(), "Hi");
    EXPECT_EQ(t->angle, 30.0f);
    EXPECT_EQ(t->line(0)->parent, t);
    EXPECT_EQ(t->graph, graph.get());
}

// There is no golden record here. It is a round trip checking that the middle character keeps a
// font different from its neighbours.
TEST_F(Records, TextLineWithCharacterFonts) {
    GrText text("abc", 0, 0);
    text.setLineFont(3, 1, 1, 0);
    ObjMStream s;
    s.writeObject(&text);
    ObjMStream in(s.bytes());
    std::unique_ptr<BaseObj> back(in.readObject());
    auto* t = dynamic_cast<GrText*>(back.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->line(0)->fontAt(0), 1);
    EXPECT_EQ(t->line(0)->fontAt(1), 3);
    EXPECT_EQ(t->line(0)->fontAt(2), 1);
}

TEST_F(Records, AxisGolden) {
    XAxis axis(0, 10, "T");
    Bytes b;
    // The axis record carries its title as a nested text record, with layout 0x10007, between the
    // list count and the axis fields.
    b.i32(320).graphic(0, 0, 0, 0, 0, 0x55).list(1);
    b.data += textRecord("T", 0x10007, 0).data;
    b.i32(1).i32(0).i32(0).i32(0).i32(100).f64(0).f64(10);
    b.i16(5).i16(5).i16(0).f64(0).i32(-1).f64(0).i32(0x33B).i32(7).i32(1).i32(1);
    EXPECT_EQ(stored(axis), b.data);

    ObjMStream in(b.data);
    std::unique_ptr<BaseObj> back(in.readObject());
    auto* a = dynamic_cast<XAxis*>(back.get());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->title, nullptr);
    EXPECT_STREQ(a->title->lineText(0).text(), "T");
    EXPECT_EQ(a->to, 10.0);
    EXPECT_EQ(a->flags, 0x33Bu);
    EXPECT_EQ(a->count(), 1);
}

TEST_F(Records, RectAndGraphRecords) {
    // The stored corners are 1, 2, 31 and 42, which is 1+30 and 2+40. Neither live nor the window
    // handle is stored, so the copy read back is not live and has no window, yet still equals r.
    Rect r(1, 2, 30, 40, false);
    r.live = true;
    Bytes b;
    b.i32(27).i32(1).i32(2).i32(31).i32(42);
    EXPECT_EQ(stored(r), b.data);
    ObjMStream in(b.data);
    std::unique_ptr<BaseObj> back(in.readObject());
    auto* read = dynamic_cast<Rect*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->live);
    EXPECT_EQ(read->window, NULLHANDLE);
    EXPECT_TRUE(read->equals(r));

    // A graph has no stream creator: writing one is refused.
    ObjMStream out;
    // A graph has no creator in the registry, so the write stops with WriteUnregistered.
    out.writeObject(graph.get());
    EXPECT_EQ(out.status, ObjStream::WriteUnregistered);
}

// Every record cut short, and every record with bytes changed, reads as a failure or as some
// object, never as a crash; a cut record never reads as good.
TEST_F(Records, TruncatedAndGarbage) {
    Plot plot;
    ColorTable table;
    table.append(1);
    // Four records are tested: two written by the classes and one built by hand.
    const std::string records[] = {stored(table), textRecord("two", 0x10005, 90).data,
                                   stored(XAxis(0, 1, "x")), stored(plot)};
    for (const std::string& record : records) {
        for (std::size_t n = 0; n < record.size(); ++n) {
            ObjMStream in(record.substr(0, n));
            std::unique_ptr<BaseObj> obj(in.readObject());
            // Prefixes shorter than four bytes only need to read without crashing. Every longer
            // prefix must report ReadFailed.
            if (n >= 4) {
                EXPECT_EQ(in.status, ObjStream::ReadFailed) << n;
            }
        }
        // The fixed seed makes the damaged records the same on every run.
        std::mt19937 random(7);
        for (int round = 0; round < 300; ++round) {
            std::string bad = record;
            // Each round overwrites four random positions, which may coincide, with random bytes.
            for (int k = 0; k < 4; ++k) bad[random() % bad.size()] = static_cast<char>(random());
            ObjMStream in(bad);
            std::unique_ptr<BaseObj> obj(in.readObject());
            // Any composite that does come back is laid out and measured, so damaged values also
            // pass through that arithmetic.
            if (auto* g = dynamic_cast<MultiGraphic*>(obj.get())) {
                g->layout();
                g->calcBounds();
            }
        }
    }
}

TEST_F(Records, BadCountsAreRefused) {
    // A used count above the array and a character-font array of the wrong length.
    Bytes table;
    // One slot but a used count of 5 must be refused.
    table.i32(352).i32(1).i32(5).u16(2);
    ObjMStream a(table.data);
    std::unique_ptr<BaseObj> t(a.readObject());
    EXPECT_EQ(a.status, ObjStream::ReadFailed);

    Bytes text;
    text.i32(317).graphic(0, 0, 0, 0, 0, 0x1D).list(1);
    // A two-character line declaring five character fonts must be refused.
    text.i32(316).graphic(0, 0, 0, 0, 0, 0x54).str("ab").i16(1).i32(205).i32(5);
    for (int i = 0; i < 5; ++i) text.i16(1);
    text.i32(6).f32(0);
    ObjMStream b(text.data);
    std::unique_ptr<BaseObj> g(b.readObject());
    EXPECT_EQ(b.status, ObjStream::ReadFailed);

    // A member stored as shared still belongs to the composite read (and is deleted with it).
    Bytes shared;
    // The member's stored flags 0x35 are 0x15 with 0x20 set. After reading, that bit must be
    // clear, so the composite owns the member.
    shared.i32(313).graphic(0, 0, 0, 0, 0, 0x15).list(1).i32(311).graphic(0, 0, 1, 1, 0, 0x35);
    ObjMStream d(shared.data);
    std::unique_ptr<BaseObj> composite(d.readObject());
    ASSERT_EQ(d.status, 0);
    EXPECT_FALSE(static_cast<MultiGraphic*>(composite.get())->member(0)->stateFlags & 0x20);

    // A text whose member is no line.
    Bytes wrong;
    // The text's only member is class 311, not a line (316), so reading fails.
    wrong.i32(317).graphic(0, 0, 0, 0, 0, 0x1D).list(1).i32(311).graphic(0, 0, 1, 1, 0, 0x15);
    wrong.i32(6).f32(0);
    ObjMStream c(wrong.data);
    std::unique_ptr<BaseObj> w(c.readObject());
    EXPECT_EQ(c.status, ObjStream::ReadFailed);
}

// Coordinates a damaged file holds far out of any window would overflow the layouts' arithmetic
// (a hidden line keeps the corners it was stored with): such records are refused, and records at
// the edge of the range read and lay out.
TEST_F(Records, FarCoordinatesAreRefused) {
    // far is the largest magnitude a stored coordinate may have.
    const int32_t far = Graphic::MaxStoredCoordinate;
    // A right-aligned text whose one line is hidden, stored with the given corners and spacing.
    auto hiddenLine = [](int32_t x1, int32_t x2, int32_t spacing) {
        Bytes b;
        // The first of the two lines takes the corners under test. Right alignment makes the
        // layout use them even though the line is hidden.
        b.i32(317).graphic(0, 0, 0, 0, static_cast<int32_t>(GrText::AlignRight), 0x1D).list(2);
        b.i32(316).graphic(x1, 0, x2, 0, 0, 0x44).str("a").i16(1).i32(0);
        b.i32(316).graphic(0, 0, 0, 0, 0, 0x44).str("b").i16(1).i32(0);
        b.i32(spacing).f32(0);
        return b.data;
    };
    // This record is kept as raw bytes. The length is passed explicitly because the literal
    // contains zero bytes, which would otherwise end the string early.
    const std::string asFound("\x40\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                              "\x00\x00\x00\x00\x01\x00\x00\x00\xff\xff\xff\xff\xff\xff\xff\xff"
                              "\x00\x00\x00\x00\x55\x00\x00\x00\x01\x00\x00\x00\x05\x00\x00\x00"
                              "\x05\x00\x00\x00\x04\x00\x3d\x01\x00\x00\x00\x00\x00\x80\x00\x00"
                              "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\xff\xff"
                              "\xff\xff\xff\xff\xff\xff\x07\x00\x01\x00\x1d\x00\x00\x00\x01\x00"
                              "\x00\x00\x05\x00\x00\x00\x05\x00\x00\x00\x04\x00\x3c\x01\x00\x00"
                              "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                              "\x01\x00\x00\x00\xff\xff\xff\xff\xff\x02\x00\x00\x00\x00\x00\x00"
                              "\x00\x00\xf7\x00\x02\x00\x00\x00\x54\x00\x01\x00\x00\x00\x00\x00"
                              "\x06\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00"
                              "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00"
                              "\xff\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\x55\x00\x00\x00"
                              "\x01\x00\x00\x00\x05\x00\x00\x00\x05\xfe\xff\xff\xfb\xff\xc2\xfe"
                              "\xff\x00\x00\x00\x00\x00\x29\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                              "\x00\x00\x01\x00\x00\x00",
                              246);
    // Each bad case lies one step or more outside the allowed range, for example -far-1 or
    // MaxSpacing+1. The last case sits exactly on the limits and must read as Good.
    const struct {
        std::string record;
        bool good;
    } cases[] = {
        {hiddenLine(0, INT32_MIN, 6), false},
        {hiddenLine(INT32_MAX, 0, 6), false},
        {hiddenLine(-far - 1, 0, 6), false},
        {hiddenLine(0, 0, INT32_MAX), false},
        {hiddenLine(0, 0, -far - 1), false},
        {asFound, false},
        {hiddenLine(0, 0, GrText::MaxSpacing + 1), false},
        {hiddenLine(-far, far, GrText::MaxSpacing), true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        ObjMStream in(c.record);
        std::unique_ptr<BaseObj> obj(in.readObject());
        // Only a Good status counts as success. Any other status must match a case marked bad.
        EXPECT_EQ(in.status == ObjStream::Good, c.good) << "case " << i;
        // Whatever object is returned, even with a failed status, is laid out and measured, which
        // must not overflow.
        if (auto* g = dynamic_cast<Graphic*>(obj.get())) {
            g->layout();
            g->calcBounds();
        }
    }

    // A graphic moved beyond the range is written at its edge, so that it reads back.
    GrText moved("x", 0, 0);
    // Two moves take the text to (2·far, -2·far), beyond the stored range.
    for (int i = 0; i < 2; ++i) moved.moveBy(far, -far);
    // Writing clamps the coordinates to the edge, so the record reads back with x at far and the
    // line's y at -far.
    ObjMStream in(stored(moved));
    std::unique_ptr<BaseObj> back(in.readObject());
    EXPECT_EQ(in.status, ObjStream::Good);
    auto* t = dynamic_cast<GrText*>(back.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, far);
    EXPECT_EQ(t->line(0)->y, -far);
}

} // namespace
