/*
 * Checks that writeFileHeader emits a fixed ten-byte header and sets the stream to version 10.
 * Checks that readFileHeader reads the version back wherever the stream stood, leaves the stream
 * just behind the header, and copes with missing, odd or cut-short headers so that the object
 * after them can still be read. A last test covers fileExists and fileLength for missing files,
 * directories, null and a FIFO.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "foundation/classregistry.h"
#include "foundation/fileheader.h"
#include "foundation/filetests.h"
#include "foundation/objstream.h"
#include "foundation/str.h"
#include "foundation/tests/childprocess.h"

namespace {

// The explicit length keeps the trailing NUL byte in the string.
const std::string goldenHeader("Kalvor\x31\x2E\x30\x00", 10);

class FileHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only Str is registered, so readObject can build the Str records these tests write and
        // read; TearDown clears the registry again.
        freeClassRegistry();
        registerClass(Str::ClassId, Str::newFromStream);
    }
    void TearDown() override {
        freeClassRegistry();
        std::filesystem::remove(path_);
    }
    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() / "kalvor_header_test.expm";
};

TEST_F(FileHeaderTest, WrittenHeaderIsTheTenGoldenBytes) {
    ObjMStream s;
    writeFileHeader(s);
    EXPECT_EQ(s.bytes(), goldenHeader);
    // Writing the header also sets the stream's own version to the current one.
    EXPECT_EQ(s.version, 10);
    EXPECT_EQ(currentFileVersion(), 10);
}

TEST_F(FileHeaderTest, FileRoundTripLeavesTheInputBehindTheHeader) {
    {
        ObjFStream out(path_.c_str(), std::ios::in | std::ios::out | std::ios::trunc);
        writeFileHeader(out);
        Str name("run");
        out.writeObject(&name);
        EXPECT_EQ(out.status, 0);
    }
    ObjFStream in(path_.c_str(), std::ios::in);
    in.stream().seekg(7); // anywhere: the reader starts from the beginning
    EXPECT_EQ(readFileHeader(in), 10);
    EXPECT_EQ(in.version, 10);
    // The stream is left just behind the ten header bytes, where readObject finds the record.
    EXPECT_EQ(in.stream().tellg(), 10);
    std::unique_ptr<BaseObj> obj(in.readObject());
    ASSERT_TRUE(obj);
    EXPECT_STREQ(static_cast<Str*>(obj.get())->text(), "run");
}

TEST_F(FileHeaderTest, VersionAndFallbackCases) {
    // The explicit length keeps the embedded NUL bytes.
    const std::string strRecord("\x15\0\0\0\x03\0\0\0ab\0", 11);
    struct Case {
        const char* name;
        std::string data;
        int version;
        // A negative position means the position is not checked for that case.
        int position;
        int status;
    };
    const Case cases[] = {
        {"current header", goldenHeader + strRecord, 10, 10, 0},
        {"no header", strRecord, 0, 0, 0},
        {"float version", std::string("Kalvor1.3\0", 10), 12, 10, 0},
        {"four-character version", "Kalvor2.05", 20, 10, 0},
        {"no number", std::string("Kalvorab\0\0", 10), 0, 10, 0},
        {"huge number", "Kalvor9e99", INT_MAX, 10, 0},
        {"shorter than the name", "Kal", 0, 0, 0},
        {"empty", "", 0, 0, 0},
        {"header cut short", "Kalvor1.", 0, -1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjMStream s(c.data);
        // A version other than any expected one, so each case shows that readFileHeader overwrites
        // it, with 0 too.
        s.version = 5;
        EXPECT_EQ(readFileHeader(s), c.version);
        EXPECT_EQ(s.version, c.version);
        EXPECT_EQ(s.status, c.status);
        if (c.position >= 0) {
            EXPECT_EQ(s.stream().tellg(), c.position);
        }
    }
    // A file without header still yields its object.
    ObjMStream s(strRecord);
    readFileHeader(s);
    std::unique_ptr<BaseObj> obj(s.readObject());
    ASSERT_TRUE(obj);
    EXPECT_STREQ(static_cast<Str*>(obj.get())->text(), "ab");
}

TEST_F(FileHeaderTest, FileTests) {
    EXPECT_FALSE(fileExists(path_.c_str()));
    EXPECT_EQ(fileLength(path_.c_str()), -1);
    { std::ofstream create(path_); }
    EXPECT_TRUE(fileExists(path_.c_str()));
    EXPECT_EQ(fileLength(path_.c_str()), 0);
    std::ofstream(path_) << "12345";
    EXPECT_EQ(fileLength(path_.c_str()), 5);
    const auto dir = path_.parent_path();
    // A directory counts as no file: false and a length of -1, the same answers as for a missing
    // path.
    EXPECT_FALSE(fileExists(dir.c_str()));
    EXPECT_EQ(fileLength(dir.c_str()), -1);
    // A null path gives the same answers as a missing file.
    EXPECT_FALSE(fileExists(nullptr));
    EXPECT_EQ(fileLength(nullptr), -1);

    // A FIFO nobody writes is no file to read, and is not opened: an open for reading would wait
    // for a writer for ever (the child is ended then).
    std::filesystem::remove(path_);
    ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
    // The child exits 1 only if both calls report no file; if the child is ended within the 60
    // seconds, the signal is reported.
    const childprocess::Ending ending = childprocess::runWithin(
        60, [&] { return !fileExists(path_.c_str()) && fileLength(path_.c_str()) == -1 ? 1 : 0; });
    EXPECT_EQ(ending.status, 1) << "ended by signal " << ending.signal;
}

} // namespace
