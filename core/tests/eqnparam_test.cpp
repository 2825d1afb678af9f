/*
 * Checks how EqnParam stores and reloads itself, and how it handles constraints, sums and resets.
 * sampleParam builds one fully set parameter, sampleRecord spells out its expected bytes field by
 * field with RecordBytes, and expectSameFields compares every field after a read. The stream
 * version decides whether the confidence limit is in the record: version 10 writes and reads it,
 * while versions 0 and 9 leave it out. Old-format records go through readOld, which checks a
 * leading tag, and the last test checks that parameters and models store empty texts as empty
 * Strs.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/recordbytes.h"
#include "foundation/objstream.h"

namespace {

// Every field the record holds is set here, so a field that write or read skips or swaps shows up
// in expectSameFields.
EqnParam sampleParam() {
    EqnParam p("k", 2.5);
    p.rule = "slope0";
    p.sd = 0.125;
    p.cl = 0.25;
    p.fixed = 1;
    p.setConstraint(EqnParam::Between, 1.0, 5.0);
    p.gridFrom = 0.5f;
    p.gridTo = 10.0f;
    p.gridDivisions = 4;
    p.gridLogarithmic = 1;
    return p;
}

// The stored record of sampleParam, with or without the confidence limit.
std::string sampleRecord(bool withLimit) {
    // The field order is name, rule, value, sd, the optional cl, fixed, constraint type, two
    // limits, grid from and to, divisions and the log flag. The three values are doubles, while
    // limits and grid ends are 4-byte floats.
    RecordBytes r;
    // The rule was assigned into the empty rule, whose room is that of an empty Str.
    r.str("k", 2).str("slope0", 24).put(2.5).put(0.125);
    // The confidence limit is present only in version 10 records, which is what the
    // version-below-ten test reads without.
    if (withLimit) r.put(0.25);
    // The 5 is the Between type given to setConstraint, as the constraint text test shows for type
    // 5. The limits 1.0 and 5.0 are set as doubles but stored as floats.
    r.put(uint8_t{1}).put(uint8_t{5}).put(1.0f).put(5.0f).put(0.5f).put(10.0f);
    r.put(int32_t{4}).put(uint8_t{1});
    return r.bytes();
}

// Numbers are compared exactly, because a round trip must give back the same bits. Texts are
// compared by their characters.
void expectSameFields(const EqnParam& a, const EqnParam& b) {
    EXPECT_STREQ(a.name.text(), b.name.text());
    EXPECT_STREQ(a.rule.text(), b.rule.text());
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.sd, b.sd);
    EXPECT_EQ(a.cl, b.cl);
    EXPECT_EQ(a.fixed, b.fixed);
    EXPECT_EQ(a.constraintType, b.constraintType);
    EXPECT_EQ(a.limit1, b.limit1);
    EXPECT_EQ(a.limit2, b.limit2);
    EXPECT_EQ(a.gridFrom, b.gridFrom);
    EXPECT_EQ(a.gridTo, b.gridTo);
    EXPECT_EQ(a.gridDivisions, b.gridDivisions);
    EXPECT_EQ(a.gridLogarithmic, b.gridLogarithmic);
}

// A Good status with no bytes left shows that read consumes exactly what write produced at the
// same version.
TEST(EqnParam, StoredRecordIsGoldenAndRoundTrips) {
    ObjMStream out;
    out.version = 10;
    sampleParam().write(out);
    EXPECT_EQ(out.bytes(), sampleRecord(true));

    ObjMStream in(out.bytes());
    in.version = 10;
    EqnParam back;
    back.read(in);
    EXPECT_EQ(in.status, ObjStream::Good);
    EXPECT_EQ(in.bytesLeft(), 0);
    expectSameFields(back, sampleParam());
}

TEST(EqnParam, RecordBeforeVersionTenHasNoConfidenceLimit) {
    // Version 9 is the last one without the limit and 0 the first, so both ends of the older range
    // are read.
    for (int32_t version : {0, 9}) {
        ObjMStream in(sampleRecord(false));
        in.version = version;
        // The factory's result is cast down to EqnParam and owned by the unique_ptr.
        std::unique_ptr<EqnParam> back(static_cast<EqnParam*>(EqnParam::newFromStream(in)));
        EXPECT_EQ(in.status, ObjStream::Good);
        EXPECT_EQ(in.bytesLeft(), 0);
        EqnParam expected = sampleParam();
        expected.cl = 0.0; // left as a new parameter has it
        expectSameFields(*back, expected);
    }
}

// The last 3 bytes are the 1-byte log flag and 2 of the 4 bytes of the int32 divisions, so the
// read breaks off inside a field and must report ReadFailed.
TEST(EqnParam, TruncatedRecordFails) {
    const std::string record = sampleRecord(true);
    ObjMStream in(record.substr(0, record.size() - 3));
    in.version = 10;
    EqnParam back;
    back.read(in);
    EXPECT_EQ(in.status, ObjStream::ReadFailed);
}

// The old layout differs from the current one. It has a 16-bit tag, an old-style text name and a
// float value followed by two floats that are not read into sd. Then come the fixed and type bytes
// (1 is Greater), float limits and grid ends, and a 16-bit divisions count.
std::string oldRecord(uint16_t tag) {
    RecordBytes r;
    r.put(tag).oldText("Km").put(1.5f).put(9.0f).put(9.0f);
    r.put(uint8_t{1}).put(uint8_t{1}).put(0.0f).put(0.25f).put(1.0f).put(2.0f);
    r.put(int16_t{-3}).put(uint8_t{1});
    return r.bytes();
}

TEST(EqnParam, OldRecordReads) {
    // Both tags 1021 and 1030 are accepted for an old parameter record.
    for (uint16_t tag : {uint16_t{1021}, uint16_t{1030}}) {
        ObjMStream in(oldRecord(tag));
        EqnParam p;
        p.sd = 7.0; // the old record has none: left as it was
        ASSERT_TRUE(p.readOld(in)) << tag;
        EXPECT_EQ(in.bytesLeft(), 0);
        EXPECT_STREQ(p.name.text(), "Km");
        EXPECT_EQ(p.value, 1.5);
        // The two 9.0 floats after the value do not land in sd, so the preset 7.0 survives.
        EXPECT_EQ(p.sd, 7.0);
        // Old records carry no rule, so the rule comes out empty.
        EXPECT_STREQ(p.rule.text(), "");
        EXPECT_EQ(p.fixed, 1);
        EXPECT_EQ(p.constraintType, EqnParam::Greater);
        EXPECT_EQ(p.limit2, 0.25f);
        EXPECT_EQ(p.gridFrom, 1.0f);
        EXPECT_EQ(p.gridTo, 2.0f);
        EXPECT_EQ(p.gridDivisions, -3);
        EXPECT_EQ(p.gridLogarithmic, 1);
    }
}

// Tag 1022 is refused even though the rest of the record is well formed. Ten bytes end long before
// the grid fields, so the cut record fails too.
TEST(EqnParam, OldRecordWithAnotherTagOrCutShortFails) {
    ObjMStream wrongTag(oldRecord(1022));
    EqnParam p;
    EXPECT_FALSE(p.readOld(wrongTag));
    EXPECT_EQ(wrongTag.status, ObjStream::ReadFailed);

    const std::string record = oldRecord(1021);
    ObjMStream cut(record.substr(0, 10));
    EXPECT_FALSE(p.readOld(cut));
    EXPECT_EQ(cut.status, ObjStream::ReadFailed);
}

// setConstraint narrows both limits to float, which is why limit1 equals the float literal rather
// than the double. The texts use three decimals, and type 0 gives an empty text.
TEST(EqnParam, ConstraintNarrowsLimitsAndText) {
    EqnParam p("k", 0.0);
    p.setConstraint(5, 1.23456789, 2.0);
    EXPECT_EQ(p.limit1, 1.23456789f);
    EXPECT_STREQ(p.constraintText().text(), "k between  1.235 2.000");
    p.setConstraint(1, 0.5, 0.0);
    EXPECT_STREQ(p.constraintText().text(), "k > 0.500");
    p.setConstraint(6, -1, 1);
    EXPECT_STREQ(p.constraintText().text(), "k outside -1.000 1.000");
    p.setConstraint(0, 0, 0);
    EXPECT_STREQ(p.constraintText().text(), "");
}

// Each case has the form {type, limit1, limit2, before, after}. Type 1 moves a value at or below
// limit1 to limit1 + limit2. Type 2 moves one at or above limit1 to limit1 - limit2. Type 3 raises
// to limit1, type 4 lowers to limit1, and type 5 clamps into [limit1, limit2]. Type 6 moves a
// value strictly inside the range to the nearer end, with the midpoint going up. Types 0 and 9
// leave the value alone.
TEST(EqnParam, ApplyConstraintMovesValues) {
    struct Case {
        int type;
        float l1, l2;
        double before, after;
    };
    // The step is widened from the stored float, so 1 + 0.0001f matches what applyConstraint
    // computes from limit2.
    const double stepped = 1.0 + static_cast<double>(0.0001f);
    const Case cases[] = {
        {1, 1, 0.0001f, 1, stepped},
        {1, 1, 0.0001f, 0.5, stepped},
        {1, 1, 0.0001f, 2, 2},
        {2, 1, 0.5f, 1, 0.5},
        {2, 1, 0.5f, 0, 0},
        {3, 2, 0, 1, 2},
        {3, 2, 0, 2, 2},
        {4, 2, 0, 3, 2},
        {4, 2, 0, 2, 2},
        {5, 1, 5, 0, 1},
        {5, 1, 5, 6, 5},
        {5, 1, 5, 3, 3},
        {6, 0, 1, 0.3, 0},
        {6, 0, 1, 0.7, 1},
        {6, 0, 1, 0.5, 1},
        {6, 0, 1, 0, 0},
        {6, 0, 1, 1, 1},
        {0, 5, 6, 1, 1},
        {9, 5, 6, 1, 1},
    };
    for (const Case& c : cases) {
        EqnParam p("k", c.before);
        p.setConstraint(c.type, c.l1, c.l2);
        p.applyConstraint();
        EXPECT_DOUBLE_EQ(p.value, c.after) << "type " << c.type << " value " << c.before;
    }
}

// accumulate adds value, sd and cl: 2.5 + 2.5 = 5, 0.125 + 0.125 = 0.25 and 0.25 + 0.25 = 0.5.
// reset zeroes those three but keeps the grid settings, so gridDivisions stays 4.
TEST(EqnParam, ResetAndAccumulate) {
    EqnParam sum = sampleParam();
    sum.accumulate(sampleParam());
    EXPECT_EQ(sum.value, 5.0);
    EXPECT_EQ(sum.sd, 0.25);
    EXPECT_EQ(sum.cl, 0.5);
    sum.reset();
    EXPECT_EQ(sum.value + sum.sd + sum.cl, 0.0);
    EXPECT_EQ(sum.gridDivisions, 4);
}

} // namespace

// Empty texts are made one way everywhere: as an empty Str, which files store with a capacity
// of 24, the same as a dataset's empty description.
TEST(EqnParam, EmptyNamesRulesAndModelTextsAreStoredAsEmptyStrs) {
    const std::string empty = RecordBytes().str("", 24).bytes();
    struct Case {
        const char* what;
        std::string record;
        std::string prefix;
    };
    // Any object is written at version 10, the same version the golden record test uses.
    auto recordOf = [](const BaseObj& object) {
        ObjMStream out;
        out.version = 10;
        object.write(out);
        return out.bytes();
    };
    // A parameter's record starts with its name and then its rule, and a model's starts with two
    // texts. "k" is stored with room for 2, while each empty text has the room of an empty Str.
    const Case cases[] = {
        {"parameter", recordOf(EqnParam()), empty + empty},
        {"named parameter", recordOf(EqnParam("k", 1.0)),
         RecordBytes().str("k", 2).bytes() + empty},
        {"model", recordOf(Equation()), empty + empty},
    };
    // Only the leading bytes are compared, since the rest of each record depends on its other
    // fields.
    for (const Case& c : cases) EXPECT_EQ(c.record.substr(0, c.prefix.size()), c.prefix) << c.what;
}
