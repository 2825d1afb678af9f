// Code page 437 conversions.

#include <gtest/gtest.h>

#include "platform/wincodepage.h"

namespace {

TEST(WmCodePage, RoundTripsTheCharactersTheProgramUses) {
    EXPECT_EQ(kvwin::cp437ToUtf8("\xEE"), "\xCE\xB5");     // epsilon
    EXPECT_EQ(kvwin::cp437ToUtf8("\xFB"), "\xE2\x88\x9A"); // the check mark (square root)
    EXPECT_EQ(kvwin::cp437ToUtf8("25 \xF8"
                                 "C"),
              "25 \xC2\xB0"
              "C");
    // Every one of the 256 bytes must come back unchanged, so no two bytes share a character.
    for (int c = 0; c < 256; ++c) {
        std::string one(1, static_cast<char>(c));
        EXPECT_EQ(kvwin::utf8ToCp437(kvwin::cp437ToUtf8(one)), one) << c;
    }
}

TEST(WmCodePage, UnknownCharactersAndBadBytesBecomeQuestionMarks) {
    // A character with no byte answers -1; in a string the three-byte euro becomes a single '?'.
    EXPECT_EQ(kvwin::unicodeToCp437(U'\u20AC'), -1); // the euro sign is missing
    EXPECT_EQ(kvwin::utf8ToCp437("a\xE2\x82\xAC"
                                 "b"),
              "a?b");
    EXPECT_EQ(kvwin::utf8ToCp437("\xC3"), "?") << "a cut sequence";
    // The stray byte becomes one '?' and decoding goes on with the next byte.
    EXPECT_EQ(kvwin::utf8ToCp437("\xFF\x41"), "?A");
}

} // namespace
