/*
 * Tests the readers of the old binary format on in-memory streams (ObjMStream): little-endian
 * words, shorts, bytes, chars and floats, float arrays led by a 16-bit count, text records led by
 * a length byte, tags, and the header-lines record built from these. Each reader takes the stream
 * and reports through its status. Data that ends early makes a read give 0, sets ReadFailed, and
 * every later read then gives 0 too. A failed array or text read leaves the stream failed and its
 * target in a fixed state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/objstream.h"
#include "foundation/oldformat.h"
#include "foundation/stringcol.h"
#include "foundation/tests/bytes.h"
#include "foundation/typedarrays.h"

namespace {

// Gives the float's four bytes in host order, the form readOldFloat reads back.
std::string floatBytes(float f) {
    std::string out(4, '\0');
    std::memcpy(out.data(), &f, 4);
    return out;
}

TEST(OldFormat, PrimitivesReadLittleEndianValues) {
    // 0xF3 0x03 is 0x03F3 = 1011, and 0xFE 0xFF is -2 as a signed short; 0x81 comes back unsigned
    // as 129.
    ObjMStream s(bytes({0xF3, 0x03, 0xFE, 0xFF, 0x81, 0x07}) + floatBytes(1.5f) + floatBytes(0.1f));
    EXPECT_EQ(readOldWord(s), 1011);
    EXPECT_EQ(readOldShort(s), -2);
    EXPECT_EQ(readOldByte(s), 0x81);
    EXPECT_EQ(readOldChar(s), 7);
    EXPECT_EQ(readOldFloat(s), 1.5);
    // The float widened to double, not the double 0.1, since only single precision is stored.
    EXPECT_EQ(readOldFloat(s), static_cast<double>(0.1f));
    EXPECT_EQ(s.status, 0);
    // The end of the data: the value counts as 0 and the stream fails.
    EXPECT_EQ(readOldWord(s), 0);
    EXPECT_EQ(s.status, ObjStream::ReadFailed);
}

TEST(OldFormat, ValuesCutShortCountAsZero) {
    ObjMStream s(bytes({0x34}));
    EXPECT_EQ(readOldWord(s), 0);
    EXPECT_EQ(s.status, ObjStream::ReadFailed);
    // Nothing more is read once the status is bad.
    EXPECT_EQ(readOldFloat(s), 0.0);
    EXPECT_EQ(readOldByte(s), 0);
}

TEST(OldFormat, FloatArrays) {
    DoubleArray array(2);
    array[0] = 7;
    {
        // A zero count empties the array, which held two values before.
        ObjMStream s(bytes({0, 0}));
        EXPECT_EQ(readOldFloatArray(array, s), 0);
        EXPECT_EQ(array.count(), 0);
        EXPECT_EQ(s.status, 0);
    }
    {
        ObjMStream s(bytes({3, 0}) + floatBytes(1.25f) + floatBytes(-2.0f) + floatBytes(0.3f));
        EXPECT_EQ(readOldFloatArray(array, s), 3);
        ASSERT_EQ(array.count(), 3);
        EXPECT_EQ(array[0], 1.25);
        EXPECT_EQ(array[1], -2.0);
        EXPECT_EQ(array[2], static_cast<double>(0.3f));
        EXPECT_EQ(s.status, 0);
    }
    // Counts whose floats are not all there: status -2, the array as it was.
    for (const std::string& data :
         {bytes({3, 0}) + floatBytes(1) + floatBytes(2), bytes({0xFF, 0xFF}), bytes({3})}) {
        // Each case is short: a count of 3 with two floats, a count of 0xFFFF with none, and half
        // a count. The three values from the block above stay.
        ObjMStream s(data);
        EXPECT_EQ(readOldFloatArray(array, s), 0);
        EXPECT_EQ(s.status, ObjStream::ReadFailed);
        EXPECT_EQ(array.count(), 3);
    }
}

TEST(OldFormat, TextRecords) {
    const std::string text255(255, 't');
    // capacity is the length byte plus one for the terminator, and a zero byte ends the text
    // early. A failed read still empties the Str.
    const struct {
        const char* name;
        std::string data;
        bool result;
        std::string text;
        int capacity; // -1: not checked
        int16_t status;
    } cases[] = {
        {"ab", bytes({2, 'a', 'b', 'z'}), true, "ab", 3, 0},
        {"empty", bytes({0, 'z'}), true, "", -1, 0},
        {"255 characters", std::string(1, '\xFF') + text255, true, text255, 256, 0},
        {"zero inside", bytes({3, 'a', 0, 'b'}), true, "a", 4, 0},
        {"characters cut short", bytes({5, 'a', 'b'}), false, "", -1, ObjStream::ReadFailed},
        {"no length byte", "", false, "", -1, ObjStream::ReadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ObjMStream s(c.data);
        Str str("previous");
        EXPECT_EQ(str.readOld(s), c.result);
        EXPECT_EQ(std::string(str.text()), c.text);
        if (c.capacity >= 0) {
            EXPECT_EQ(str.capacity(), c.capacity);
        }
        EXPECT_EQ(s.status, c.status);

        ObjMStream again(c.data);
        // The 'x' filler shows whether readOldText writes a terminator; 256 bytes fit the longest
        // record, 255 characters plus one.
        char buffer[256];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(std::string(readOldText(buffer, again)), c.text);
        EXPECT_EQ(again.status, c.status);
    }
}

TEST(OldFormat, Tags) {
    // 1011 is the HeaderLines tag and 1010 is not. A wrong tag fails the stream only when the
    // third argument is true, and the tag's bytes are used up either way.
    ObjMStream s(bytes({0xF3, 0x03, 0xF2, 0x03, 0xF2, 0x03}));
    EXPECT_TRUE(readOldTag(s, OldTag::HeaderLines, true));
    EXPECT_FALSE(readOldTag(s, OldTag::HeaderLines, false));
    EXPECT_EQ(s.status, 0);
    EXPECT_FALSE(readOldTag(s, OldTag::HeaderLines, true));
    EXPECT_EQ(s.status, ObjStream::ReadFailed);
}

// Tag 1011, count 2, the words 2 and 5, the text ab, an empty text and a final byte.
const std::string headerRecord = bytes({0xF3, 0x03, 2, 0, 2, 0, 5, 0, 2, 'a', 'b', 0, 0x55});

TEST(OldFormat, HeaderLines) {
    Stringcol lines;
    ObjMStream s(headerRecord + "rest");
    EXPECT_TRUE(readOldHeaderLines(lines, s));
    ASSERT_EQ(lines.count(), 2);
    EXPECT_STREQ(lines.textAt(0), "ab");
    EXPECT_STREQ(lines.textAt(1), "");
    EXPECT_EQ(lines.delta(), 5);
    EXPECT_EQ(s.status, 0);
    // The trailing 0x55 is part of the record, so only "rest" remains.
    EXPECT_EQ(s.bytesLeft(), 4);

    // Another tag: false, nothing changed, status still 0.
    Stringcol other;
    std::string wrongTag = headerRecord;
    wrongTag[0] = static_cast<char>(0xF2);
    ObjMStream w(wrongTag);
    EXPECT_FALSE(readOldHeaderLines(other, w));
    EXPECT_EQ(other.count(), 0);
    // A wrong tag leaves the Stringcol untouched, its delta still 10.
    EXPECT_EQ(other.delta(), 10);
    EXPECT_EQ(w.status, 0);
}

TEST(OldFormat, HeaderLinesCutShortOrCorrupt) {
    // Every prefix of the record fails, possibly after appending some of its two lines.
    for (std::size_t n = 0; n < headerRecord.size(); ++n) {
        SCOPED_TRACE(n);
        Stringcol lines;
        ObjMStream s(headerRecord.substr(0, n));
        EXPECT_FALSE(readOldHeaderLines(lines, s));
        EXPECT_EQ(s.status, ObjStream::ReadFailed);
        EXPECT_LE(lines.count(), 2);
    }
    // A count of lines that cannot be in the data: refused before reading any.
    Stringcol lines;
    // 0xFFFF lines cannot fit in the one short text that follows.
    ObjMStream s(bytes({0xF3, 0x03, 0xFF, 0xFF, 0, 0, 0, 0, 1, 'a'}));
    EXPECT_FALSE(readOldHeaderLines(lines, s));
    EXPECT_EQ(s.status, ObjStream::ReadFailed);
    EXPECT_EQ(lines.count(), 0);
}

} // namespace
