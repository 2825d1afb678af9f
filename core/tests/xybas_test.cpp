#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/tests/recordbytes.h"
#include "core/transformer.h"
#include "core/xybas.h"
#include "foundation/objstream.h"
#include "foundation/oldformat.h"

namespace {

class DatasetRecordTest : public ::testing::Test {
protected:
    void SetUp() override { registerDatasetTestClasses(); }
    void TearDown() override { freeClassRegistry(); }

    // A small dataset: three stored x values, y errors, one header line, own style.
    static XYData smallDataset() {
        XYData d;
        d.name = Str("A");
        d.headerLines.add("h");
        const DoubleArray xs(3, std::initializer_list<double>{1.0, 2.0, 4.0}.begin());
        const DoubleArray ys(3, std::initializer_list<double>{10.0, 20.0, 5.0}.begin());
        const DoubleArray yErr(3, std::initializer_list<double>{0.1, 0.2, 0.3}.begin());
        d.setData(&xs, &ys);
        d.setErrors(nullptr, &yErr);
        d.flags |= DF_MARKERS;
        d.colour = 0x00FF0000;
        d.thickLine = 1;
        d.markerSymbol = 3;
        d.markerSize = 2;
        return d;
    }

    // Its record up to the colour; the style bytes follow.
    static RecordBytes smallRecordBody() {
        RecordBytes r;
        r.str("A", 24).str("", 24); // a new Str holds 24 bytes
        // Header lines: sorted flag, count 1, limit 10, step 10, flags, one tagged Str of "h".
        r.i16(0).i32(1).i32(10).i32(10).u16(0).i32(Str::ClassId).str("h", 2);
        r.str("X", 2).str("Y", 2);
        r.doubles({1.0, 2.0, 4.0}).doubles({10.0, 20.0, 5.0}).doubles({}).doubles({0.1, 0.2, 0.3});
        r.u32(0x20000061).f64(5.0).f64(20.0).f64(0.0).f64(0.0).i32(0x00FF0000);
        return r;
    }

    static std::string smallRecord() {
        return smallRecordBody().byte(1).byte(3).byte(2).byte(1).bytes();
    }
};

TEST_F(DatasetRecordTest, WriteGivesTheHandBuiltRecord) {
    ObjMStream s;
    s.version = 10;
    smallDataset().write(s);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.bytes(), smallRecord());
}

TEST_F(DatasetRecordTest, HandBuiltRecordReadsIntoEveryField) {
    ObjMStream s(smallRecord());
    s.version = 10;
    XYData d;
    d.changed = 1;
    d.read(s);
    ASSERT_EQ(s.status, 0);
    EXPECT_STREQ(d.name.text(), "A");
    ASSERT_EQ(d.headerLines.count(), 1);
    EXPECT_STREQ(d.headerLines.textAt(0), "h");
    EXPECT_EQ(d.count(), 3);
    EXPECT_DOUBLE_EQ(d.x(2), 4.0);
    EXPECT_DOUBLE_EQ(d.y(1), 20.0);
    EXPECT_DOUBLE_EQ(d.yError(2), 0.3);
    EXPECT_DOUBLE_EQ(d.xError(2), 0.0);
    EXPECT_EQ(d.flags, 0x20000061u);
    EXPECT_EQ(d.yMin, 5.0);
    EXPECT_EQ(d.yMax, 20.0);
    EXPECT_EQ(d.colour, 0x00FF0000);
    EXPECT_EQ(d.thickLine, 1);
    EXPECT_EQ(d.markerSymbol, 3);
    EXPECT_EQ(d.markerSize, 2);
    EXPECT_EQ(d.reservedStyle, 1);
    EXPECT_EQ(d.changed, 0);

    // Written again it gives the same bytes.
    ObjMStream out;
    out.version = 10;
    d.write(out);
    EXPECT_EQ(out.bytes(), smallRecord());
}

TEST_F(DatasetRecordTest, VersionZeroRecordDropsItsTransformAndForcesLineAndMarker) {
    // Thick-line byte, a dropped byte, then an 18-byte transform record; a sentinel behind it
    // shows that exactly those bytes were taken.
    RecordBytes r = smallRecordBody();
    r.byte(1).byte(7);
    r.byte(4).byte(2).i32(1).i32(9).f64(2.5);
    r.u32(0xCAFEF00D);
    ObjMStream s(r.bytes());
    s.version = 0;
    XYData d;
    d.markerSize = 5;
    d.read(s);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.get<uint32_t>(), 0xCAFEF00Du);
    EXPECT_EQ(d.thickLine, 1);
    EXPECT_EQ(d.markerSymbol, 1);
    EXPECT_EQ(d.markerSize, 1);
    EXPECT_EQ(d.flags, 0x20000061u | DF_LINE);
    EXPECT_DOUBLE_EQ(d.y(2), 5.0);

    // Cut anywhere before the end of the transform, the record fails.
    const std::string record = r.bytes().substr(0, r.bytes().size() - 4);
    for (size_t n = record.size() - 20; n < record.size(); ++n) {
        ObjMStream t(record.substr(0, n));
        t.version = 0;
        XYData part;
        part.read(t);
        EXPECT_NE(t.status, 0) << n;
    }
}

TEST_F(DatasetRecordTest, EveryTruncationFailsCleanly) {
    const std::string record = smallRecord();
    for (size_t n = 0; n < record.size(); ++n) {
        ObjMStream s(record.substr(0, n));
        s.version = 10;
        XYData d;
        d.read(s);
        EXPECT_NE(s.status, 0) << "prefix of " << n << " bytes";
        // Whatever was read, the accessors stay within the arrays.
        for (int i = -1; i <= d.count(); ++i) {
            (void)d.x(i);
            (void)d.xError(i);
            (void)d.yError(i);
        }
    }
}

TEST_F(DatasetRecordTest, GarbageAfterTheHeaderFailsWithoutCrashing) {
    // Where the x array's count starts: after name, description, header lines and both units.
    RecordBytes head;
    head.str("A", 24).str("", 24);
    head.i16(0).i32(1).i32(10).i32(10).u16(0).i32(Str::ClassId).str("h", 2);
    head.str("X", 2).str("Y", 2);
    const size_t xCount = head.bytes().size();
    const size_t yCount = xCount + 4 + 3 * 8;

    // A count that runs past the record, or one that leaves the arrays unmatched, fails the read.
    struct Damage {
        const char* what;
        size_t at;
        char value;
    };
    const Damage refused[] = {
        {"x count far beyond the record", xCount + 3, 0x7F},
        {"y count far beyond the record", yCount + 3, 0x7F},
        {"y count negative", yCount + 3, static_cast<char>(0xFF)},
        {"x count of one (the y array reads the x values)", xCount, 1},
    };
    for (const Damage& c : refused) {
        std::string bad = smallRecord();
        ASSERT_LT(c.at, bad.size()) << c.what;
        bad[c.at] = c.value;
        ObjMStream s(bad);
        s.version = 10;
        XYData d;
        d.read(s);
        EXPECT_NE(s.status, 0) << c.what;
    }

    // Garbage anywhere leaves a dataset whose arrays fit its points, read or refused.
    const std::string record = smallRecord();
    for (size_t at = 30; at < record.size(); at += 7) {
        std::string bad = record;
        bad[at] = static_cast<char>(0xFF);
        bad[at - 1] = static_cast<char>(0x7F);
        ObjMStream s(bad);
        s.version = 10;
        XYData d;
        d.read(s);
        EXPECT_GE(d.count(), 0) << "garbage at " << at;
        EXPECT_TRUE(d.xArray.count() == 0 || d.xArray.count() == d.count()) << "garbage at " << at;
        EXPECT_TRUE(d.xErrors.count() == 0 || d.xErrors.count() >= d.count()) << "at " << at;
        EXPECT_TRUE(d.yErrors.count() == 0 || d.yErrors.count() >= d.count()) << "at " << at;
    }
}

struct ArrayLengthCase {
    const char* what;
    std::initializer_list<double> xs;
    std::initializer_list<double> xErr;
    std::initializer_list<double> yErr;
    bool accepted;
};

TEST_F(DatasetRecordTest, ArraysThatDoNotCoverThePointsAreRefused) {
    const ArrayLengthCase cases[] = {
        {"x shorter than y", {1.0, 2.0}, {}, {}, false},
        {"x longer than y", {1.0, 2.0, 3.0, 4.0}, {}, {}, false},
        {"x errors shorter", {}, {0.1}, {}, false},
        {"y errors shorter", {}, {}, {0.1, 0.2}, false},
        {"implicit x, no errors", {}, {}, {}, true},
        {"y errors longer (thinned by older versions)", {}, {}, {1, 2, 3, 4, 5}, true},
    };
    for (const auto& c : cases) {
        RecordBytes r;
        r.str("", 1).str("", 1).emptyLines().str("X", 2).str("Y", 2);
        r.doubles(c.xs).doubles({1.0, 2.0, 3.0}).doubles(c.xErr).doubles(c.yErr);
        r.u32(DF_NEW_DATASET).f64(1).f64(3).f64(0).f64(1).i32(1);
        r.byte(0).byte(1).byte(1).byte(1);
        ObjMStream s(r.bytes());
        s.version = 10;
        XYData d;
        d.read(s);
        EXPECT_EQ(s.status == 0, c.accepted) << c.what;
        // Cut inside the fields behind the arrays, the record fails as well.
        ObjMStream cut(r.bytes().substr(0, r.bytes().size() - 10));
        cut.version = 10;
        XYData partial;
        partial.read(cut);
        EXPECT_NE(cut.status, 0) << c.what;
        for (const XYData* read : {&d, &partial}) {
            // The point accessors never reach past an array.
            EXPECT_TRUE(read->xArray.empty() || read->xArray.count() == read->count()) << c.what;
            if (!c.accepted) {
                EXPECT_DOUBLE_EQ(read->xError(2), 0.0) << c.what;
                EXPECT_DOUBLE_EQ(read->yError(2), 0.0) << c.what;
            }
        }
    }
}

TEST_F(DatasetRecordTest, CopiesOfADatasetReadFromAFileOwnTheirHeaderLines) {
    // Header lines stored with the collection flag that makes copies share their items.
    RecordBytes r;
    r.str("", 1).str("", 1);
    r.i16(0).i32(1).i32(10).i32(10).u16(Collection::CopiesShare).i32(Str::ClassId).str("h", 2);
    r.str("X", 2).str("Y", 2).doubles({}).doubles({1.0}).doubles({}).doubles({});
    r.u32(DF_NEW_DATASET).f64(1).f64(1).f64(0).f64(0).i32(1).byte(0).byte(1).byte(1).byte(1);
    ObjMStream s(r.bytes());
    s.version = 10;
    auto original = std::make_unique<XYData>();
    original->read(s);
    ASSERT_EQ(s.status, 0);
    std::unique_ptr<BaseObj> copy(original->clone());
    original.reset();
    EXPECT_STREQ(static_cast<XYData*>(copy.get())->headerLines.textAt(0), "h");
}

TEST_F(DatasetRecordTest, ReadOnABadStreamChangesNothing) {
    ObjMStream s(smallRecord());
    s.version = 10;
    s.status = ObjStream::ReadFailed;
    XYData d;
    d.changed = 1;
    d.read(s);
    EXPECT_TRUE(d.name.isEmpty());
    EXPECT_EQ(d.count(), 0);
    EXPECT_EQ(d.changed, 1);
}

TEST_F(DatasetRecordTest, CloneKeepsKindAndEveryField) {
    XYData d = smallDataset();
    d.changed = 1;
    std::unique_ptr<BaseObj> copy(d.clone());
    auto* c = dynamic_cast<XYData*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->classId(), 2101);
    EXPECT_EQ(c->changed, 1);
    EXPECT_EQ(c->headerLines.count(), 1);
    ObjMStream a, b;
    d.write(a);
    c->write(b);
    EXPECT_EQ(a.bytes(), b.bytes());
    std::unique_ptr<XYBas> empty(d.newEmpty());
    EXPECT_EQ(empty->classId(), 2101);
    EXPECT_EQ(std::unique_ptr<XYBas>(XYBas::create())->classId(), 2100);
}

TEST_F(DatasetRecordTest, TransformRecordsBothForms) {
    RecordBytes r;
    r.byte(3).byte(1).i32(-2).i32(40).f64(0.25);
    ObjMStream s(r.bytes());
    Transformer t;
    t.dataset = reinterpret_cast<XYBas*>(&t);
    t.read(s);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(t.kind, 3);
    EXPECT_EQ(t.mode, 1);
    EXPECT_EQ(t.firstIndex, -2);
    EXPECT_EQ(t.lastIndex, 40);
    EXPECT_EQ(t.value, 0.25);
    EXPECT_EQ(t.dataset, nullptr);
    ObjMStream out;
    t.write(out);
    EXPECT_EQ(out.bytes(), r.bytes());
    EXPECT_EQ(out.bytes().size(), size_t{Transformer::StoredBytes});

    // Old form: one-based 16-bit indexes, the value as a float.
    RecordBytes old;
    old.u16(1012).byte(2).byte(5).i16(1).i16(10).f32(1.5f).u16(0xBEEF);
    ObjMStream os(old.bytes());
    Transformer o;
    EXPECT_TRUE(o.readOld(os));
    EXPECT_EQ(o.kind, 2);
    EXPECT_EQ(o.mode, 5);
    EXPECT_EQ(o.firstIndex, 0);
    EXPECT_EQ(o.lastIndex, 9);
    EXPECT_EQ(o.value, 1.5);
    EXPECT_EQ(readOldWord(os), 0xBEEF);

    RecordBytes wrong;
    wrong.u16(1011).byte(2).byte(5);
    ObjMStream ws(wrong.bytes());
    Transformer w;
    EXPECT_FALSE(w.readOld(ws));
    EXPECT_EQ(ws.status, ObjStream::ReadFailed);
    EXPECT_EQ(w.kind, 0);
}

TEST_F(DatasetRecordTest, HeaderLinesOldRecordAndFactory) {
    RecordBytes r;
    r.u16(1011).u16(2).u16(2).u16(5).oldText("ab").oldText("").byte(0);
    ObjMStream s(r.bytes());
    Header h;
    EXPECT_TRUE(h.readOld(s));
    ASSERT_EQ(h.count(), 2);
    EXPECT_STREQ(h.textAt(0), "ab");
    EXPECT_STREQ(h.textAt(1), "");
    EXPECT_EQ(h.delta(), 5);

    std::string wrongTag = r.bytes();
    wrongTag[0] = static_cast<char>(0xF2); // 1010
    ObjMStream ws(wrongTag);
    Header w;
    EXPECT_FALSE(w.readOld(ws));
    EXPECT_EQ(ws.status, 0);
    EXPECT_EQ(w.count(), 0);

    ObjMStream out;
    out.writeObject(&h);
    ObjMStream in(out.bytes());
    std::unique_ptr<BaseObj> back(in.readObject());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->classId(), Header::ClassId);
    EXPECT_EQ(static_cast<Header*>(back.get())->count(), 2);
}

// --- accessors and the index search

// A window over stored x is found again after the x change, whichever way they change: what a
// window took before is kept only while the x stay as they were.
TEST(Dataset, AWindowFollowsTheXThroughEveryChange) {
    const std::vector<double> rising{1, 2, 3, 4, 5, 6};
    using Change = void (*)(XYData&);
    const std::vector<std::pair<const char*, Change>> changes{
        {"an x set", [](XYData& d) { d.xArray[4] = 0.5; }},
        {"x written through data()", [](XYData& d) { d.xArray.data()[1] = 7; }},
        {"x reversed", [](XYData& d) { d.xArray.reverse(); }},
        {"x given anew",
         [](XYData& d) {
             const std::vector<double> xs{6, 1, 5, 2, 4, 3};
             DoubleArray a(6, xs.data());
             d.xArray = a;
         }},
        {"a point removed",
         [](XYData& d) {
             d.xArray.remove(0, 1);
             d.yArray.remove(0, 1);
         }},
    };
    for (const auto& [name, change] : changes) {
        XYData d;
        d.xArray = DoubleArray(6, rising.data());
        d.yArray = DoubleArray(6);
        EXPECT_EQ(d.pointsWithin(2, 4).count(), 3) << name;
        change(d);
        // The plain filter over the x as they are now.
        int first = -1, last = -1;
        for (int i = 0; i < d.count(); ++i) {
            if (d.x(i) < 2 || d.x(i) > 4) continue;
            if (first < 0) first = i;
            last = i;
        }
        const PointRange r = d.pointsWithin(2, 4);
        EXPECT_EQ(r.first, first) << name;
        EXPECT_EQ(r.last, last) << name;
        // A copy of the dataset finds the same.
        const XYData copy(d);
        EXPECT_EQ(copy.pointsWithin(2, 4).first, first) << name;
        EXPECT_EQ(copy.pointsWithin(2, 4).last, last) << name;
    }
}

TEST(Dataset, NewDatasetDefaults) {
    XYData d;
    EXPECT_STREQ(d.xUnit.text(), "X");
    EXPECT_STREQ(d.yUnit.text(), "Y");
    EXPECT_EQ(d.flags, 0x20000021u);
    EXPECT_EQ(d.colour, 1);
    EXPECT_EQ(d.markerSymbol, 1);
    EXPECT_EQ(d.markerSize, 1);
    EXPECT_EQ(d.yMax, -9.999999999999999e29);
    EXPECT_EQ(d.yMin, 9.999999999999999e29);
    EXPECT_EQ(d.headerLines.limit(), 10u);
    EXPECT_EQ(d.headerLines.delta(), 10);
}

TEST(Dataset, ImplicitXAndOutOfRangeAccess) {
    XYData d;
    d.yArray = DoubleArray(6);
    d.x0 = 10.0;
    d.dx = 0.5;
    EXPECT_DOUBLE_EQ(d.x(4), 12.0);
    EXPECT_EQ(d.x(-1), 0.0);
    EXPECT_EQ(d.x(6), 0.0);
    EXPECT_EQ(d.y(6), 0.0);
}

TEST(Dataset, UpdateRangeKeepsTheFirstValueExactAndRoundsTheOthers) {
    XYData d;
    d.updateRange();
    EXPECT_EQ(d.yMin, 0.0);
    EXPECT_EQ(d.yMax, 0.0);
    const double ys[] = {0.1, 0.3, -0.7};
    const DoubleArray y(3, ys);
    d.setData(nullptr, &y);
    EXPECT_EQ(d.yMin, static_cast<double>(-0.7f));
    EXPECT_EQ(d.yMax, static_cast<double>(0.3f));
    const double one[] = {0.1};
    const DoubleArray single(1, one);
    d.setData(nullptr, &single);
    EXPECT_EQ(d.yMin, 0.1);
}

// A dataset that computes its y values (here: the stored ones, through the accessor only).
struct DerivedY : XYData {
    double y(int i) const override { return XYData::y(i); }
    const double* storedY(int, int) const override { return nullptr; }
};

// A missing value (not a number) is no part of the range, wherever it stands; a dataset without
// a number is ranged as an empty one. The first value that is a number is kept exact.
TEST(Dataset, UpdateRangeLeavesMissingValuesOut) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<double> ys;
        double lo, hi;
    };
    const Case cases[] = {
        {"first missing", {nan, 0.1, 0.3}, 0.1, static_cast<float>(0.3)},
        {"middle missing", {1, nan, 0.3, -2}, static_cast<float>(-2), 1},
        {"last missing", {1, 0.3, nan}, static_cast<float>(0.3), 1},
        {"all missing", {nan, nan, nan}, 0, 0},
        {"one number left", {nan, nan, 0.1, nan}, 0.1, 0.1},
        {"one point, missing", {nan}, 0, 0},
    };
    for (const Case& c : cases) {
        for (bool computed : {false, true}) {
            // Stored values and values a derived dataset computes are ranged alike.
            XYData stored;
            DerivedY derived;
            XYBas& d = computed ? static_cast<XYBas&>(derived) : stored;
            const DoubleArray y(static_cast<int>(c.ys.size()), c.ys.data());
            d.setData(nullptr, &y);
            EXPECT_EQ(d.yMin, c.lo) << c.what << (computed ? " (computed)" : "");
            EXPECT_EQ(d.yMax, c.hi) << c.what << (computed ? " (computed)" : "");
        }
    }
    // A large dataset whose first values are missing is ranged from its first number too.
    std::vector<double> many(1000, 5.0);
    many[0] = many[1] = nan;
    many[2] = 0.1;
    many[500] = -7;
    XYData big;
    const DoubleArray y(1000, many.data());
    big.setData(nullptr, &y);
    EXPECT_EQ(big.yMin, -7.0);
    EXPECT_EQ(big.yMax, 5.0);
}

// A large dataset is ranged in lanes; its range must be the point-by-point fold's to the bit,
// NaNs, infinities, values beyond float range and zeros of both signs included.
TEST(Dataset, UpdateRangeOfALargeDatasetIsThatOfThePointByPointFold) {
    const auto fold = [](const std::vector<double>& v, double& lo, double& hi) {
        std::size_t first = 0;
        while (first < v.size() && std::isnan(v[first])) ++first;
        lo = hi = first < v.size() ? v[first] : 0.0;
        for (std::size_t i = first + 1; i < v.size(); ++i) {
            const double w = static_cast<float>(v[i]);
            hi = w > hi ? w : hi;
            lo = w < lo ? w : lo;
        }
    };
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    std::vector<std::vector<double>> cases;
    for (int n : {63, 64, 65, 67, 1000}) {
        std::vector<double> v(n);
        for (int i = 0; i < n; ++i) v[i] = std::sin(i * 1.7) * 1e3 + (i % 7 == 3 ? nan : 0.0);
        cases.push_back(v);
        v[0] = nan; // a missing first value is left out: the range starts from the next
        cases.push_back(v);
        v[1] = v[2] = nan;
        cases.push_back(v);
        v[0] = 1.0;
        v[n / 2] = 1e300; // beyond float range: infinity
        v[n / 3] = -inf;
        cases.push_back(v);
        for (double& w : v) w = -std::fabs(w) - 1.0; // the largest value a zero of either sign
        v[6] = -0.0; // the earlier zero wins; in lanes the later one comes first
        v[9] = 0.0;
        cases.push_back(v);
        std::swap(v[6], v[9]);
        cases.push_back(v);
    }
    for (const auto& v : cases) {
        XYData d;
        const DoubleArray y(static_cast<int>(v.size()), v.data());
        d.setData(nullptr, &y);
        double lo = 0.0;
        double hi = 0.0;
        fold(v, lo, hi);
        EXPECT_EQ(std::bit_cast<uint64_t>(d.yMin), std::bit_cast<uint64_t>(lo)) << v.size();
        EXPECT_EQ(std::bit_cast<uint64_t>(d.yMax), std::bit_cast<uint64_t>(hi)) << v.size();
    }
}

struct IndexCase {
    double v;
    bool lastOfEqual;
    int expected;
};

TEST(Dataset, IndexOfStoredX) {
    XYData d;
    const double xs[] = {1, 2, 2, 2, 3};
    d.xArray = DoubleArray(5, xs);
    d.yArray = DoubleArray(5);
    const IndexCase cases[] = {
        {2.0, true, 3},  {2.0, false, 1},     {4.0, false, 5},
        {0.0, false, 0}, {2.00001, false, 1}, // within the tolerance of 2
        {2.5, true, 4},  {3.0, true, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d.indexOf(c.v, c.lastOfEqual), c.expected) << c.v << " " << c.lastOfEqual;
}

TEST(Dataset, IndexOfImplicitX) {
    XYData d;
    d.yArray = DoubleArray(5);
    d.x0 = 10.0;
    d.dx = 1.0;
    const IndexCase cases[] = {
        {10.0, false, 0},   {12.0, false, 2},  {12.5, false, 3},  {9.0, false, 0},
        {-1e300, false, 0}, {1e300, false, 4}, {100.0, false, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(d.indexOf(c.v, c.lastOfEqual), c.expected) << c.v;
    d.dx = 0.0;
    EXPECT_EQ(d.indexOf(15.0, false), 0);
    EXPECT_EQ(d.indexOf(10.0, false), 0);
    XYData empty;
    EXPECT_EQ(empty.indexOf(3.0, false), -1);
}

// The points of an x window over stored and over implicit x: each end within half a unit of its
// single-precision rounding, the ends in either order, replicates at either end included, and an
// empty range (first > last) where no point lies within.
TEST(Dataset, PointsWithinAWindow) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        const std::vector<double>& xs; // evenly spaced ones are also tried as implicit x
        double from, to;
        int first, last; // last < first: no point
    };
    const std::vector<double> four = {0, 10, 20, 30}, replicates = {1, 2, 2, 2, 3}, none;
    const std::vector<double> falling = {30, 20, 10, 0}, level = {5, 5, 5};
    const std::vector<double> fallingReplicates = {30, 20, 20, 10, 0};
    const Case cases[] = {
        {four, 0, 30, 0, 3},      {four, 0, 15, 0, 1},
        {four, 5, 25, 1, 2},      {four, 10.00001, 19.99999, 2, 1},
        {four, -inf, inf, 0, 3},  {four, 12, 18, 2, 1},
        {four, 40, 50, 4, 3},     {four, -20, -10, 0, -1},
        {four, 30, 0, 0, 3},      {four, nan, 30, 0, -1},
        {four, 0, nan, 0, -1},    {replicates, 2, 2, 1, 3},
        {replicates, 0, 1, 0, 0}, {none, 0, 1, 0, -1},
        {falling, 25, 5, 1, 2},   {falling, 30, 0, 0, 3},
        {falling, 0, 30, 0, 3},   {level, 5, 5, 0, 2},
        {level, 6, 7, 3, 2},      {fallingReplicates, 20, 10, 1, 3},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.xs.size());
        XYData stored;
        stored.xArray = DoubleArray(n, c.xs.data());
        stored.yArray = DoubleArray(n);
        std::vector<const XYData*> shapes{&stored};
        XYData implicit;
        implicit.yArray = DoubleArray(n);
        if (n >= 2) {
            implicit.x0 = c.xs[0];
            implicit.dx = c.xs[1] - c.xs[0];
            bool even = true;
            for (int i = 0; i < n; ++i) even = even && implicit.x(i) == c.xs[i];
            if (even) shapes.push_back(&implicit);
        }
        for (const XYData* d : shapes) {
            const PointRange r = d->pointsWithin(c.from, c.to);
            const bool isStored = d == &stored;
            EXPECT_EQ(r.empty(), c.last < c.first) << c.from << ".." << c.to << " " << isStored;
            if (c.last >= c.first) {
                EXPECT_EQ(r.first, c.first) << c.from << ".." << c.to << " " << isStored;
                EXPECT_EQ(r.last, c.last) << c.from << ".." << c.to << " " << isStored;
            }
        }
    }

    // Points far closer than the tolerance: the halving over implicit x finds the ends that the
    // walk over the same values stored finds.
    XYData dense, denseStored;
    const int n = 100000;
    dense.yArray = DoubleArray(n);
    dense.x0 = 1e6;
    dense.dx = 0.001;
    denseStored.yArray = DoubleArray(n);
    denseStored.xArray = DoubleArray(n);
    for (int i = 0; i < n; ++i) denseStored.xArray[i] = dense.x(i);
    for (const auto& [from, to] : {std::pair{1e6, 1e6}, std::pair{1e6 + 20, 1e6 + 50.5},
                                   std::pair{1e6 + 99, 2e6}, std::pair{0.0, 1e6 - 20}}) {
        const PointRange a = dense.pointsWithin(from, to);
        const PointRange b = denseStored.pointsWithin(from, to);
        EXPECT_EQ(a.first, b.first) << from << ".." << to;
        EXPECT_EQ(a.last, b.last) << from << ".." << to;
    }
}

TEST(Dataset, DisplayNameDropsDirectoryAndOptionallyExtension) {
    XYData d;
    EXPECT_STREQ(d.displayName(true).text(), "<No Name>");
    d.description = Str("a run");
    EXPECT_STREQ(d.displayName(false).text(), "a run");
    d.name = Str("C:\\DATA\\RUN1.TD");
    EXPECT_STREQ(d.displayName(false).text(), "RUN1");
    EXPECT_STREQ(d.displayName(true).text(), "RUN1.TD");
}

TEST(Dataset, ErrorAccessorsTolerateShortArrays) {
    XYData d;
    d.yArray = DoubleArray(4);
    const double e[] = {0.5, 0.25};
    d.yErrors = DoubleArray(2, e);
    EXPECT_EQ(d.yError(1), 0.25);
    EXPECT_EQ(d.yError(2), 0.0);
    EXPECT_EQ(d.xError(0), 0.0);
}

TEST(Dataset, AppendHeaderCopiesTheLines) {
    XYData d;
    Stringcol lines;
    lines.add("one");
    lines.add("two");
    d.appendHeader(lines);
    d.appendHeader(lines);
    EXPECT_EQ(d.headerLines.count(), 4);
    EXPECT_STREQ(d.headerLines.textAt(3), "two");
    EXPECT_EQ(lines.count(), 2);
}

} // namespace
