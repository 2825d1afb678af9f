#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/classregistry.h"
#include "foundation/doublematrix.h"
#include "foundation/typedarrays.h"

namespace {

// Bytes from a text of two-digit hex numbers separated by blanks.
std::string hex(const char* text) {
    std::string out;
    std::istringstream in(text);
    unsigned byte;
    while (in >> std::hex >> byte) out.push_back(static_cast<char>(byte));
    return out;
}

class ArrayStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        freeClassRegistry();
        registerArrayClasses();
    }
    void TearDown() override { freeClassRegistry(); }

    // Writes the array as a tagged object, compares with the expected bytes, and reads them back
    // into an object of the same class and contents.
    template <class A>
    void roundTrip(const A& array, const std::string& expected) {
        ObjMStream out;
        out.writeObject(&array);
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.bytes(), expected);
        ObjMStream in(expected);
        std::unique_ptr<BaseObj> back(in.readObject());
        EXPECT_EQ(in.status, 0);
        auto* typed = dynamic_cast<A*>(back.get());
        ASSERT_NE(typed, nullptr);
        EXPECT_TRUE(*typed == array);
        EXPECT_EQ(in.readObject(), nullptr); // the record is used up exactly
        EXPECT_EQ(in.status, 0);
    }
};

// The records written out by hand: class id, 4-byte count, the elements little-endian.
TEST_F(ArrayStreamTest, GoldenRecordsOfEveryClass) {
    const double d[] = {1.0, -2.0};
    roundTrip(DoubleArray(2, d), hex("cb 00 00 00  02 00 00 00"
                                     "  00 00 00 00 00 00 f0 3f  00 00 00 00 00 00 00 c0"));
    const float f[] = {1.5f, -0.0f};
    roundTrip(FloatArray(2, f), hex("c9 00 00 00  02 00 00 00  00 00 c0 3f  00 00 00 80"));
    const int32_t i[] = {1, -1};
    roundTrip(IntArray(2, i), hex("ca 00 00 00  02 00 00 00  01 00 00 00  ff ff ff ff"));
    const int32_t l[] = {0x12345678, -2};
    roundTrip(LongArray(2, l), hex("cc 00 00 00  02 00 00 00  78 56 34 12  fe ff ff ff"));
    const int16_t s[] = {-2, 0x0102, 7};
    roundTrip(ShortArray(3, s), hex("cd 00 00 00  03 00 00 00  fe ff 02 01 07 00"));
    const uint8_t c[] = {0xff, 0x01};
    roundTrip(CharArray(2, c), hex("ce 00 00 00  02 00 00 00  ff 01"));
    const uint8_t u[] = {200, 100, 0};
    roundTrip(UCharArray(3, u), hex("cf 00 00 00  03 00 00 00  c8 64 00"));
    roundTrip(DoubleArray(), hex("cb 00 00 00  00 00 00 00"));
    roundTrip(UCharArray(), hex("cf 00 00 00  00 00 00 00"));
}

TEST_F(ArrayStreamTest, ThreeDoublesTakeTwentyEightBytesBehindTheId) {
    ObjMStream s;
    DoubleArray(3).write(s);
    EXPECT_EQ(s.bytes().size(), 28u);
}

// A grid or matrix is stored as its plain array and reads back as one.
TEST_F(ArrayStreamTest, GridsAreStoredAsTheirArray) {
    DoubleMatrix m(2, 2, {1, 2, 3, 4});
    ObjMStream s;
    s.writeObject(&m);
    std::unique_ptr<BaseObj> back(s.readObject());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->classId(), 203);
    auto* array = dynamic_cast<DoubleArray*>(back.get());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->count(), 4);
    EXPECT_EQ(dynamic_cast<DoubleGrid*>(back.get()), nullptr);

    LongGrid g(1, 2);
    g.at(0, 1) = -2;
    ObjMStream t;
    t.writeObject(&g);
    EXPECT_EQ(t.bytes(), hex("cc 00 00 00  02 00 00 00  00 00 00 00  fe ff ff ff"));
    // Read into a grid directly, the elements form a column.
    LongGrid h(3, 3);
    ObjMStream u(hex("02 00 00 00  00 00 00 00  fe ff ff ff"));
    h.read(u);
    EXPECT_EQ(h.rows(), 2);
    EXPECT_EQ(h.cols(), 1);
    EXPECT_EQ(h.at(1, 0), -2);
}

// A count that the data cannot back fails the stream before anything is allocated, so the rest
// of the file is not misread as if the load had succeeded.
TEST_F(ArrayStreamTest, BadCountsSetMinusTwoAndLeaveTheArrayEmpty) {
    const char* records[] = {
        "cb 00 00 00  ff ff ff ff",                          // negative
        "cb 00 00 00  00 00 00 80",                          // most negative
        "cb 00 00 00  ff ff ff 7f  00 00 00 00 00 00 f0 3f", // gigabytes
        "cb 00 00 00  02 00 00 00  00 00 00 00 00 00 f0 3f", // one element short
        "ca 00 00 00  01 00 00 00  01 00 00",                // truncated element
        "cd 00 00 00  01 00",                                // truncated count
    };
    for (const char* record : records) {
        ObjMStream s(hex(record));
        std::unique_ptr<BaseObj> back(s.readObject());
        EXPECT_EQ(s.status, -2) << record;
        if (auto* doubles = dynamic_cast<DoubleArray*>(back.get())) {
            EXPECT_TRUE(doubles->empty()) << record;
        }
        EXPECT_EQ(s.readObject(), nullptr);
    }
}

TEST_F(ArrayStreamTest, ReadOnAFailedStreamEmptiesTheArray) {
    ObjMStream s(hex("02 00 00 00  01 00 02 00"));
    s.status = ObjStream::ReadFailed;
    ShortArray a(5);
    a.read(s);
    EXPECT_TRUE(a.empty());
    // Writing on a failed stream writes nothing.
    ObjMStream w;
    w.status = ObjStream::WriteUnregistered;
    a.write(w);
    EXPECT_TRUE(w.bytes().empty());
}

TEST_F(ArrayStreamTest, FileStreamRoundTrip) {
    auto path = (std::filesystem::temp_directory_path() / "kalvor_arraystream_test.bin").string();
    const int32_t colours[] = {0x00FF0000, 0x0000FF00};
    LongArray a(2, colours);
    {
        ObjFStream f(path.c_str(), std::ios::out | std::ios::trunc);
        f.writeObject(&a);
    }
    ObjFStream f(path.c_str(), std::ios::in, true);
    std::unique_ptr<BaseObj> back(f.readObject());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(*static_cast<LongArray*>(back.get()) == a);
}

// The raw form is the elements alone: colour-set files are a 16-element LongArray's raw form.
TEST(ArrayRawForm, ElementsOnlyAsManyAsTheArrayHolds) {
    const int16_t v[] = {1, -1};
    ShortArray a(2, v);
    std::stringstream io(std::ios::in | std::ios::out | std::ios::binary);
    EXPECT_TRUE(a.writeRaw(io));
    EXPECT_EQ(io.str(), hex("01 00 ff ff"));
    ShortArray b(2);
    EXPECT_TRUE(b.readRaw(io));
    EXPECT_TRUE(b == a);
    ShortArray c(3);
    std::stringstream shortInput(hex("01 00 ff ff"));
    EXPECT_FALSE(c.readRaw(shortInput));
    ShortArray empty;
    std::stringstream nothing;
    EXPECT_TRUE(empty.readRaw(nothing));
    EXPECT_TRUE(empty.writeRaw(nothing));
}

} // namespace
