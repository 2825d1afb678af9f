#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"

namespace {

// A persistent record of two fields, for exercising the stream without other library classes.
struct Pair : BaseObj {
    int32_t a = 0;
    int16_t b = 0;
    int32_t classId() const override { return 901; }
    BaseObj* clone() const override { return new Pair(*this); }
    ObjStream& read(ObjStream& s) override {
        s.get(a);
        s.get(b);
        return s;
    }
    ObjStream& write(ObjStream& s) const override {
        s.put(a);
        s.put(b);
        return s;
    }
};

struct Transient : BaseObj {
    BaseObj* clone() const override { return new Transient(*this); }
};

struct Unregistered : Pair {
    int32_t classId() const override { return 902; }
};

class ObjStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        freeClassRegistry();
        registerClass(901, streamFactory<Pair>);
    }
    void TearDown() override { freeClassRegistry(); }
};

TEST_F(ObjStreamTest, NullAndTransientObjectsWriteIdZero) {
    ObjMStream s;
    s.writeObject(nullptr);
    Transient t;
    s.writeObject(&t);
    EXPECT_EQ(s.bytes(), std::string(8, '\0'));
    EXPECT_EQ(s.readObject(), nullptr);
    EXPECT_EQ(s.readObject(), nullptr);
    EXPECT_EQ(s.status, 0);
    // End of data exactly at an object boundary: no object, still good.
    EXPECT_EQ(s.readObject(), nullptr);
    EXPECT_EQ(s.status, 0);
}

TEST_F(ObjStreamTest, TaggedObjectRoundTripsByteForByte) {
    Pair p;
    p.a = 0x01020304;
    p.b = -2;
    ObjMStream s;
    s.writeObject(&p);
    EXPECT_EQ(s.bytes(), std::string("\x85\x03\x00\x00\x04\x03\x02\x01\xfe\xff", 10));
    std::unique_ptr<BaseObj> back(s.readObject());
    auto* q = dynamic_cast<Pair*>(back.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->a, p.a);
    EXPECT_EQ(q->b, p.b);
}

TEST_F(ObjStreamTest, UnregisteredWriteSetsMinusOneAndStopsWriting) {
    ObjMStream s;
    Unregistered u;
    s.writeObject(&u);
    EXPECT_EQ(s.status, -1);
    Pair p;
    s.writeObject(&p);
    EXPECT_TRUE(s.bytes().empty());
}

TEST_F(ObjStreamTest, UnknownIdSetsMinusTwoAndStopsReading) {
    ObjMStream s(std::string("\x63\x00\x00\x00\x85\x03\x00\x00", 8));
    EXPECT_EQ(s.readObject(), nullptr);
    EXPECT_EQ(s.status, -2);
    EXPECT_EQ(s.readObject(), nullptr);
}

TEST_F(ObjStreamTest, EmptyRegistryReadsNoObjectWithStatusGood) {
    freeClassRegistry();
    ObjMStream s(std::string("\x63\x00\x00\x00", 4));
    EXPECT_EQ(s.readObject(), nullptr);
    EXPECT_EQ(s.status, 0);
}

TEST_F(ObjStreamTest, FirstRegistrationWins) {
    registerClass(901, [](ObjStream&) -> BaseObj* { return nullptr; });
    ObjMStream s(std::string("\x85\x03\x00\x00\x01\x00\x00\x00\x02\x00", 10));
    std::unique_ptr<BaseObj> back(s.readObject());
    EXPECT_NE(back, nullptr);
}

TEST_F(ObjStreamTest, TruncatedRecordSetsMinusTwo) {
    for (std::size_t len : {1u, 3u, 5u, 9u}) {
        ObjMStream s(std::string("\x85\x03\x00\x00\x04\x03\x02\x01\xfe\xff", len));
        std::unique_ptr<BaseObj> back(s.readObject());
        EXPECT_EQ(s.status, -2) << "length " << len;
    }
}

TEST_F(ObjStreamTest, ExpectBytesRefusesSizesBeyondTheData) {
    ObjMStream s(std::string(16, 'x'));
    EXPECT_TRUE(s.expectBytes(16));
    EXPECT_FALSE(s.expectBytes(-1));
    EXPECT_EQ(s.status, -2);
    ObjMStream t(std::string(16, 'x'));
    EXPECT_FALSE(t.expectBytes(17));
    EXPECT_EQ(t.status, -2);
}

TEST_F(ObjStreamTest, FileStreamModes) {
    auto dir = std::filesystem::temp_directory_path() / "kalvor_objstream_test";
    std::filesystem::create_directories(dir);
    auto path = (dir / "f.bin").string();
    std::filesystem::remove(path);
    {
        // Read and write without truncation creates a missing file.
        ObjFStream f(path.c_str(), std::ios::in | std::ios::out);
        ASSERT_TRUE(f.isOpen());
        Pair p;
        p.a = 7;
        f.writeObject(&p);
    }
    EXPECT_EQ(std::filesystem::file_size(path), 10u);
    {
        // ... and keeps an existing one.
        ObjFStream f(path.c_str(), std::ios::in | std::ios::out);
        std::unique_ptr<BaseObj> back(f.readObject());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(static_cast<Pair*>(back.get())->a, 7);
    }
    { ObjFStream f(path.c_str(), std::ios::in | std::ios::out | std::ios::trunc); }
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    { ObjFStream f(path.c_str(), std::ios::in, true); }
    EXPECT_FALSE(std::filesystem::exists(path));
    ObjFStream missing((dir / "none.bin").string().c_str(), std::ios::in);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.readObject(), nullptr);
}

} // namespace
