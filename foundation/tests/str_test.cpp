/*
 * Tests for Str, a growable string that saves to and loads from object streams and also serves as
 * a path and line reader. The stream tests register only Str's factory, so readObject can rebuild
 * it from a record. A record holds four header bytes, a four-byte little-endian capacity, and then
 * exactly that many buffer bytes. The other tests pin down Str's capacity arithmetic, which the
 * stream tests rely on when they compare capacities. They also cover editing, searching, number
 * parsing, value copies, path splitting and line input.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/str.h"
#include "foundation/tests/bytes.h"

namespace {

class StrStreamTest : public ::testing::Test {
protected:
    // Clearing the registry first stops registrations left by earlier tests from changing which
    // factory readObject uses.
    void SetUp() override {
        freeClassRegistry();
        registerClass(Str::ClassId, Str::newFromStream);
    }
    // Frees the registry again, so later tests in other suites see no Str registration.
    void TearDown() override { freeClassRegistry(); }

    // Reads one object from the bytes; the stream's status goes to status.
    std::unique_ptr<Str> readBack(const std::string& data, int16_t& status) {
        ObjMStream s(data);
        std::unique_ptr<BaseObj> obj(s.readObject());
        status = s.status;
        // dynamic_cast gives null when readObject built nothing or built something other than a
        // Str, and each caller's ASSERT_TRUE catches that.
        return std::unique_ptr<Str>(dynamic_cast<Str*>(obj.release()));
    }
};

TEST_F(StrStreamTest, GoldenRecordsWriteAndReadBack) {
    struct Case {
        const char* name;
        Str str;
        std::string expected;
    };
    Str abIn24;
    abIn24.assign("ab");
    // Each expected record is the capacity followed by the whole buffer. Str("ab") has capacity 3,
    // so it writes 3, then 'a', 'b', 0. assign keeps the default capacity of 24, so "ab in 24"
    // writes 24 and pads with 22 zeros.
    const Case cases[] = {
        {"default", Str(), bytes({0x15, 0, 0, 0, 0x18, 0, 0, 0}) + std::string(24, '\0')},
        {"null text", Str(nullptr), bytes({0x15, 0, 0, 0, 1, 0, 0, 0, 0})},
        {"ab", Str("ab"), bytes({0x15, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0})},
        {"ab in 24", abIn24,
         bytes({0x15, 0, 0, 0, 0x18, 0, 0, 0, 'a', 'b'}) + std::string(22, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjMStream s;
        s.writeObject(&c.str);
        EXPECT_EQ(s.bytes(), c.expected);
        // status starts at 1, so a read that never sets it cannot pass the check for 0.
        int16_t status = 1;
        auto back = readBack(c.expected, status);
        ASSERT_TRUE(back);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(back->capacity(), c.str.capacity());
        EXPECT_STREQ(back->text(), c.str.text());
    }
}

TEST_F(StrStreamTest, BytesBehindTheTextAreWrittenAsZeros) {
    Str s("abcdef");
    // truncate keeps capacity 7. The write still emits all 7 bytes, but every byte after the two
    // kept characters is written as zero rather than the old "cdef".
    s.truncate(2);
    ObjMStream out;
    s.write(out);
    EXPECT_EQ(out.bytes(), bytes({7, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0}));
}

TEST_F(StrStreamTest, BadSizesFailWithoutAllocating) {
    const std::string header = bytes({0x15, 0, 0, 0});
    struct Case {
        const char* name;
        std::string data;
    };
    // The size fields here are -1, about two gigabytes, a capacity of 4 with only two buffer
    // bytes, and a size cut off after two bytes. Each must fail with status -2 and leave a
    // capacity-1 empty Str instead of allocating the claimed size.
    const Case cases[] = {
        {"negative", header + bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a', 0})},
        {"gigabytes", header + bytes({0, 0, 0, 0x7F, 'a', 0})},
        {"short buffer", header + bytes({4, 0, 0, 0, 'a', 'b'})},
        {"short size", header + bytes({4, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t status = 0;
        auto back = readBack(c.data, status);
        EXPECT_EQ(status, -2);
        ASSERT_TRUE(back); // the factory hands out what it built
        EXPECT_EQ(back->capacity(), 1);
        EXPECT_STREQ(back->text(), "");
    }
}

TEST_F(StrStreamTest, LargeRecordRoundTripsThroughAFile) {
    const auto path = std::filesystem::temp_directory_path() / "kalvor_str_test.bin";
    Str big = Str::ofCapacity(100000);
    big.fill('x', 70000);
    {
        // in|out|trunc creates the file if needed and empties it if not.
        ObjFStream out(path.c_str(), std::ios::in | std::ios::out | std::ios::trunc);
        out.writeObject(&big);
        out.writeObject(&big);
    }
    ObjFStream in(path.c_str(), std::ios::in);
    // Reading two records one after the other only works if each read consumes exactly its
    // capacity's worth of bytes.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<BaseObj> obj(in.readObject());
        auto* back = dynamic_cast<Str*>(obj.get());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->capacity(), 100000);
        EXPECT_EQ(back->length(), 70000);
    }
    EXPECT_EQ(in.status, 0);
    std::filesystem::remove(path);
}

TEST_F(StrStreamTest, BufferWithoutZeroStillGivesATerminatedText) {
    int16_t status = 1;
    auto back = readBack(bytes({0x15, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}), status);
    ASSERT_TRUE(back);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(back->text(), "abc");
    // A three-byte buffer with no terminating zero gains one extra byte, which gives capacity 4
    // with "abc" still terminated.
    EXPECT_EQ(back->capacity(), 4);
}

TEST_F(StrStreamTest, ZeroCapacityRecordReadsAsEmpty) {
    int16_t status = 1;
    auto back = readBack(bytes({0x15, 0, 0, 0, 0, 0, 0, 0}), status);
    ASSERT_TRUE(back);
    EXPECT_EQ(status, 0);
    // A record of capacity 0 still yields a one-byte buffer, so text() is never without its
    // terminator.
    EXPECT_EQ(back->capacity(), 1);
    EXPECT_STREQ(back->text(), "");
}

// A record read into a Str that has a buffer already (as the fields of a newly made object have)
// comes out as one read into a new Str: the record's capacity and text, written back unchanged,
// and growing from the capacity read. A record cut short leaves the Str as it was.
TEST_F(StrStreamTest, ReadingIntoAStrWithABufferGivesTheRecordsCapacity) {
    const std::string records[] = {
        bytes({3, 0, 0, 0, 'a', 'b', 0}),
        bytes({24, 0, 0, 0, 'a', 'b'}) + std::string(22, '\0'),
        bytes({3, 0, 0, 0, 'a', 'b', 'c'}), // without its terminating zero
        bytes({0, 0, 0, 0}),
        bytes({0x2C, 1, 0, 0}) + std::string(299, 'x') + std::string(1, '\0'), // 300 bytes
    };
    Str withoutBuffer("gone");
    // The moved-from Str has capacity 0, the third kind of starting point.
    const Str took(std::move(withoutBuffer)); // leaves withoutBuffer without one
    const Str starts[] = {Str(), Str("a"), withoutBuffer};
    for (const std::string& record : records) {
        for (const Str& start : starts) {
            SCOPED_TRACE(::testing::Message() << "record of " << record.size()
                                              << " bytes into capacity " << start.capacity());
            ObjMStream fresh(record);
            // The Str built by the factory from an identical stream is the reference every
            // in-place read is compared against.
            std::unique_ptr<BaseObj> expected(Str::newFromStream(fresh));
            const auto& wanted = static_cast<const Str&>(*expected);
            Str into(start);
            ObjMStream s(record);
            into.read(s);
            ASSERT_EQ(s.status, 0);
            EXPECT_EQ(into.capacity(), wanted.capacity());
            EXPECT_STREQ(into.text(), wanted.text());
            ObjMStream out;
            into.write(out);
            ObjMStream wantedOut;
            wanted.write(wantedOut);
            EXPECT_EQ(out.bytes(), wantedOut.bytes());
            // Appending to a copy of the reference checks that the in-place read leaves the same
            // growth state, not just the same text.
            Str grown(wanted);
            grown.append("yz");
            into.append("yz");
            EXPECT_EQ(into.capacity(), grown.capacity());
            EXPECT_STREQ(into.text(), grown.text());
        }
    }

    Str kept("kept");
    ObjMStream cut(bytes({3, 0, 0, 0, 'a', 'b'}));
    kept.read(cut);
    EXPECT_EQ(cut.status, -2);
    EXPECT_STREQ(kept.text(), "kept");
    // "kept" keeps capacity 5 because the cut record is rejected before the buffer changes.
    EXPECT_EQ(kept.capacity(), 5);
}

TEST(StrCapacity, ConstructorsFollowTheCapacityRules) {
    struct Case {
        const char* name;
        Str str;
        int capacity;
        const char* text;
    };
    // A negative second argument adds that much room to the text length: "ab" with -5 gives 2+5=7,
    // and null with -5 gives 0+5=5. A positive one below the text's needs is raised to length+1,
    // so "abc" with 2 gives 4. The float formats as "5.00  ", six characters, hence capacity 7.
    const Case cases[] = {
        {"default", Str(), 24, ""},
        {"text", Str("abc"), 4, "abc"},
        {"null", Str(nullptr), 1, ""},
        {"extra room", Str("ab", -5), 7, "ab"},
        {"extra room, null", Str(nullptr, -5), 5, ""},
        {"length below text", Str("abc", 2), 4, "abc"},
        {"length above text", Str("abc", 10), 10, "abc"},
        {"length 0, null", Str(nullptr, 0), 1, ""},
        {"copy", Str(Str("abc", 10)), 10, "abc"},
        {"copy with length", Str(Str("abc", 10), -2), 5, "abc"},
        {"of capacity 0", Str::ofCapacity(0), 1, ""},
        {"number", Str(5.0f), 7, "5.00  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.str.capacity(), c.capacity);
        EXPECT_STREQ(c.str.text(), c.text);
    }
}

TEST(StrCapacity, GrowingOperationsAskForExactlyWhatTheyNeed) {
    // Growth goes to the new length plus the terminator plus one spare byte. "abcde" gives 5+2=7,
    // and appending "f" gives 6+2=8.
    Str s("abc");
    s.append("de");
    EXPECT_STREQ(s.text(), "abcde");
    EXPECT_EQ(s.capacity(), 7);
    s.append("f"); // the new length plus one spare byte
    EXPECT_EQ(s.capacity(), 8);
    s.truncate(5);
    // After truncate(5), "abcdef" needs 7 bytes and 8 exist, so nothing reallocates.
    s.append("f"); // fits: no growth
    EXPECT_EQ(s.capacity(), 8);
    s.appendChar('g');
    EXPECT_STREQ(s.text(), "abcdefg");
    EXPECT_EQ(s.capacity(), 9);
    s.prepend("xy");
    EXPECT_STREQ(s.text(), "xyabcdefg");
    EXPECT_EQ(s.capacity(), 11);

    Str a(nullptr);
    Str b; // capacity 24
    a = b;
    // Assignment calls reserve with the source's capacity, and reserve(n) yields n+1. So 24
    // becomes 25, and self-assignment turns 25 into 26.
    EXPECT_EQ(a.capacity(), 25); // reserve(other's capacity)
    a = a;                       // the same rule on itself
    EXPECT_EQ(a.capacity(), 26);
    EXPECT_STREQ(a.text(), "");

    Str c("abcdef");
    // setCapacity counts the terminator: 3 bytes keep "ab". A negative request is clamped to the
    // minimum of 1, which leaves "".
    EXPECT_EQ(c.setCapacity(3), 3);
    EXPECT_STREQ(c.text(), "ab");
    EXPECT_EQ(c.setCapacity(-4), 1);
    EXPECT_STREQ(c.text(), "");
    EXPECT_EQ(c.reserve(9), 10);
    EXPECT_EQ(c.reserve(3), 10); // never shrinks
    c.assign("abc");
    // shrink cuts the capacity to length+1. set then applies the growth rule again (3+2=5), while
    // assign(nullptr) empties the text and keeps the capacity.
    c.shrink();
    EXPECT_EQ(c.capacity(), 4);
    c.set("abc");
    EXPECT_EQ(c.capacity(), 5);
    c.fill('z', 6);
    EXPECT_STREQ(c.text(), "zzzzzz");
    EXPECT_EQ(c.capacity(), 7);
    c.assign(nullptr);
    EXPECT_STREQ(c.text(), "");
    EXPECT_EQ(c.capacity(), 7);
}

TEST(StrCapacity, AssigningFromItsOwnTextIsSafe) {
    Str s("abcdef");
    // Each of these reads from the Str's own buffer while changing it. The test expects the source
    // text to be taken before the buffer is rewritten.
    s = s.text() + 2;
    EXPECT_STREQ(s.text(), "cdef");
    s.append(s.text());
    EXPECT_STREQ(s.text(), "cdefcdef");
    s.writeAt(6, s.text(), 4);
    EXPECT_STREQ(s.text(), "cdefcdcdef");
}

TEST(StrEdit, RemoveReplaceAndFields) {
    Str s("abcdef");
    // The count is clamped to the end of the text. A start at or past the end, or a negative
    // start, leaves the text unchanged.
    s.remove(1, 100);
    EXPECT_STREQ(s.text(), "a");
    Str t("abcdef");
    t.remove(6, 1);
    t.remove(-1, 2);
    EXPECT_STREQ(t.text(), "abcdef");
    t.remove(1, 2);
    EXPECT_STREQ(t.text(), "adef");

    Str r("a,b,c");
    // replaceChar puts the whole replacement string in place of each matching character. replaceAt
    // overwrites from the given index and does nothing when that index is past the end.
    r.replaceChar(',', ", ");
    EXPECT_STREQ(r.text(), "a, b, c");
    r.replaceAt(0, "xyz");
    EXPECT_STREQ(r.text(), "xyz, b, c");
    r.replaceAt(99, "q");
    EXPECT_STREQ(r.text(), "xyz, b, c");

    Str f("[");
    // appendField cuts the text to the width or pads it with spaces. A width of 0 appends nothing.
    // prependField pads "ab" to four characters in front.
    f.appendField("abcdef", 3);
    f.appendField("x", 3);
    f.appendField("ignored", 0);
    f.prependField("ab", 4);
    EXPECT_STREQ(f.text(), "ab  [abcx  ");
    f.toUpper();
    EXPECT_STREQ(f.text(), "AB  [ABCX  ");
}

TEST(StrSearch, FindAndConvert) {
    Str s("abcabc");
    EXPECT_EQ(s.find("ca"), 2);
    EXPECT_EQ(s.find("x"), -1);
    // find returns the index of the first match or -1. A null needle, a start at the length, or a
    // negative start also give -1.
    EXPECT_EQ(s.find(nullptr), -1);
    EXPECT_EQ(s.findChar('c'), 2);
    EXPECT_EQ(s.findFrom("abc", 1), 3);
    EXPECT_EQ(s.findFrom("abc", 6), -1);
    EXPECT_EQ(s.findFrom("abc", -1), -1);
    EXPECT_EQ(s.findCharFrom('a', 1), 3);

    struct Case {
        const char* text;
        bool floatOk;
        float floatValue;
        bool intOk;
        int intValue;
    };
    // A failed parse returns false and leaves the 7 in place. A parse succeeds on the leading
    // number and ignores trailing text, and an empty string parses as 0. toInt truncates toward
    // zero and clamps overflow to INT_MAX or INT_MIN, while toFloat overflows to -INFINITY.
    const Case cases[] = {
        {"E5", true, 0.0f, true, 0},
        {"x1", false, 7.0f, false, 7},
        {"-3.9", true, -3.9f, true, -3},
        {"12abc", true, 12.0f, true, 12},
        {"", true, 0.0f, true, 0},
        {".5e1", true, 5.0f, true, 5},
        {"99999999999", true, 1e11f, true, INT_MAX},
        {"-1e300", true, -INFINITY, true, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float f = 7.0f;
        int i = 7;
        EXPECT_EQ(Str(c.text).toFloat(f), c.floatOk);
        EXPECT_EQ(f, c.floatValue);
        EXPECT_EQ(Str(c.text).toInt(i), c.intOk);
        EXPECT_EQ(i, c.intValue);
    }
}

TEST(StrCopies, ValueCopiesAndConcatenation) {
    Str s("abcdef");
    Str sub = s.substr(2, 3);
    EXPECT_STREQ(sub.text(), "cde");
    // Value copies follow the growth rule: "cde" gets 3+2=5, and "abcd" from operator+ gets 6.
    EXPECT_EQ(sub.capacity(), 5);
    EXPECT_STREQ(s.substr(4, 10).text(), "ef");
    EXPECT_STREQ(s.substr(9, 2).text(), "");
    EXPECT_STREQ(Str("  a b  ").trimmed().text(), "a b");
    EXPECT_STREQ(Str("   ").trimmed().text(), "");
    EXPECT_STREQ(Str("ab").padRight(4).text(), "ab  ");
    EXPECT_STREQ(Str("abcde").padRight(4).text(), "abcde");
    EXPECT_STREQ(Str("ab").rightJustified(4).text(), "  ab");
    EXPECT_STREQ(Str("ab").zeroPadded(4).text(), "ab00");
    EXPECT_STREQ(Str("abcd").zeroPadded(4).text(), "");
    // The width left over after "ab" is split 2 before and 3 after. A width that is not larger
    // than the text returns it unchanged.
    EXPECT_STREQ(Str("ab").centred(7).text(), "  ab   ");
    EXPECT_STREQ(Str("ab").centred(3).text(), "ab");
    EXPECT_STREQ(Str("a-b-c").removeFirst("-").text(), "ab-c");
    EXPECT_STREQ(Str("a-b-c").removeAll("-").text(), "abc");
    // An empty pattern removes nothing.
    EXPECT_STREQ(Str("a-b").removeAll("").text(), "a-b");
    EXPECT_STREQ(s.upper().text(), "ABCDEF");

    Str joined = Str("ab") + "cd";
    EXPECT_STREQ(joined.text(), "abcd");
    EXPECT_EQ(joined.capacity(), 6);
    EXPECT_STREQ(("x" + Str("y")).text(), "xy");
    EXPECT_STREQ((Str("x") + Str("y")).text(), "xy");
}

TEST(StrCopies, MovedFromStrIsEmptyAndUsable) {
    Str a("abc");
    Str b(std::move(a));
    EXPECT_STREQ(b.text(), "abc");
    EXPECT_EQ(b.capacity(), 4);
    EXPECT_STREQ(a.text(), ""); // NOLINT(bugprone-use-after-move)
    Str c(a);
    // Copying the moved-from Str keeps capacity 0. Writing it then emits only the four zero bytes
    // of the capacity field, and append still allocates a buffer.
    EXPECT_EQ(c.capacity(), 0);
    ObjMStream s;
    c.write(s);
    EXPECT_EQ(s.bytes(), std::string(4, '\0'));
    c.append("x");
    EXPECT_STREQ(c.text(), "x");
}

TEST(StrPaths, PartsAcceptBothSeparatorsAndDrivePrefixes) {
    struct Case {
        const char* path;
        const char* name;
        const char* nameExt;
        const char* directory;
        const char* withoutExt;
        const char* ext;
    };
    // Either separator splits the parts, and a drive prefix such as "C:" is dropped from every
    // part. drive() always comes back empty here. extension(true) keeps the dot, so "file." has
    // the extension ".".
    const Case cases[] = {
        {"C:\\DATA\\RUN1.TD", "RUN1", "RUN1.TD", "\\DATA\\", "\\DATA\\RUN1", ".TD"},
        {"/home/kv/run.asc", "run", "run.asc", "/home/kv/", "/home/kv/run", ".asc"},
        {"/home/kv.d/run", "run", "run", "/home/kv.d/", "/home/kv.d/run", ""},
        {"c:run.a.b", "run.a", "run.a.b", "", "run.a", ".b"},
        {"file.", "file", "file.", "", "file", "."},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Str p(c.path);
        EXPECT_STREQ(p.fileName().text(), c.name);
        EXPECT_STREQ(p.fileNameExt().text(), c.nameExt);
        EXPECT_STREQ(p.drive().text(), "");
        EXPECT_STREQ(p.directory().text(), c.directory);
        EXPECT_STREQ(p.withoutExtension().text(), c.withoutExt);
        EXPECT_STREQ(p.extension(true).text(), c.ext);
    }
    EXPECT_STREQ(Str("a.txt").extension(false).text(), "txt");
    EXPECT_STREQ(Str("a").extension(false).text(), "");
}

TEST(StrPaths, SeparatorsAndDots) {
    // A trailing separator is added only when missing and only to a non-empty path. The separator
    // added here is '/', even though the method name says backslash.
    EXPECT_STREQ(Str("/tmp").withBackslash().text(), "/tmp/");
    EXPECT_STREQ(Str("C:\\DATA\\").withBackslash().text(), "C:\\DATA\\");
    EXPECT_STREQ(Str("").withBackslash().text(), "");
    EXPECT_STREQ(Str("/tmp/").withoutBackslash().text(), "/tmp");
    EXPECT_STREQ(Str("C:\\DATA\\").withoutBackslash().text(), "C:\\DATA");
    EXPECT_TRUE(Str("a\\").endsWithBackslash());
    EXPECT_FALSE(Str("").endsWithBackslash());
    EXPECT_STREQ(Str("run").withDot().text(), "run.");
    EXPECT_STREQ(Str("run.").withDot().text(), "run.");
    // fullPath resolves "..", drops a trailing separator except on the root, turns backslashes
    // into '/' after dropping the drive, and makes a relative name absolute.
    EXPECT_STREQ(Str::fullPath("/a/b/../c/").text(), "/a/c");
    EXPECT_STREQ(Str::fullPath("/").text(), "/");
    EXPECT_STREQ(Str::fullPath("C:\\a\\b").text(), "/a/b");
    EXPECT_EQ(Str::fullPath("x").text()[0], '/');
    EXPECT_EQ(Str::currentDirectory().text()[0], '/');
}

TEST(StrLines, ReadLineKeepsTheLastLineWithoutLineEnd) {
    std::istringstream in("ab");
    Str s;
    EXPECT_TRUE(s.readLine(in));
    EXPECT_STREQ(s.text(), "ab");
    // Once the input is used up, readLine returns false and leaves the text empty.
    EXPECT_FALSE(s.readLine(in));
    EXPECT_STREQ(s.text(), "");
}

TEST(StrLines, ReadLineTakesEmptyAndCrLfLines) {
    // "\r\n" and "\n" both end a line, and empty lines come back as empty texts.
    std::istringstream in("one\r\n\r\n\ntwo\n");
    Str s;
    const char* expected[] = {"one", "", "", "two"};
    for (const char* line : expected) {
        EXPECT_TRUE(s.readLine(in));
        EXPECT_STREQ(s.text(), line);
    }
    EXPECT_FALSE(s.readLine(in));
}

TEST(StrLines, LongLineComesBackInPieces) {
    std::istringstream in("abcdefgh\nz\n");
    // Capacity 4 holds three characters. The character that arrives when the buffer is full is
    // dropped, and the rest of the line is read as the next line, with capacity unchanged.
    Str s = Str::ofCapacity(4);
    EXPECT_TRUE(s.readLine(in));
    EXPECT_STREQ(s.text(), "abc");
    EXPECT_TRUE(s.readLine(in)); // 'd' was dropped
    EXPECT_STREQ(s.text(), "efg");
    EXPECT_TRUE(s.readLine(in)); // 'h' was dropped
    EXPECT_STREQ(s.text(), "");
    EXPECT_TRUE(s.readLine(in));
    EXPECT_STREQ(s.text(), "z");
    EXPECT_EQ(s.capacity(), 4);
}

TEST(StrLines, ReadFromLeavesTheLineEnd) {
    std::istringstream in(std::string(300, 'x') + "\nab\r\n");
    Str s;
    // readFrom stops after 255 characters and leaves the remaining 45 in the stream. For "ab\r\n"
    // the text is "ab" and the '\n' is still in the stream.
    s.readFrom(in);
    EXPECT_EQ(s.length(), 255);
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, std::string(45, 'x'));
    s.readFrom(in);
    EXPECT_STREQ(s.text(), "ab");
    EXPECT_EQ(in.get(), '\n');
    std::ostringstream out;
    // printLine ends its output with a newline, and print does not.
    s.printLine(out);
    s.print(out);
    EXPECT_EQ(out.str(), "ab\nab");
}

} // namespace
