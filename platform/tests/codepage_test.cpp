/*
 * Tests the cp437 conversions: single bytes to code points and back, byte strings to UTF-8 and
 * back with a replacement byte and a flag that reports loss, the glyph drawn for each byte, and
 * how displayText decides whether a text is already multi-byte UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

TEST(CodePage, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // std::string holds the zero byte like any other, so all 256 values, 0 to 255 in order, go
    // through both conversions.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // Starting false means only the conversion can have set the flag that the next check reads as
    // true.
    bool lossless = false;
    EXPECT_EQ(utf8ToCp437(cp437ToUtf8(all), '?', &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(CodePage, CharactersTheProgramUses) {
    EXPECT_EQ(cp437ToUnicode(0xEE), U'\u03B5'); // epsilon
    EXPECT_EQ(cp437ToUnicode(0xFB), U'\u221A'); // check mark
    EXPECT_EQ(cp437ToUnicode(0xF9), U'\u2219'); // bullet
    EXPECT_EQ(cp437ToUnicode(0x82), U'\u00E9');
    EXPECT_EQ(cp437ToUnicode('A'), U'A');
    EXPECT_EQ(unicodeToCp437(U'\u2713'), 0xFB);
    // A code point with no byte in the code page gives -1.
    EXPECT_EQ(unicodeToCp437(U'\u65E5'), -1);
    EXPECT_EQ(cp437ToUtf8("\xEE"), "\xCE\xB5");
    // Control codes stay control codes in conversions, and show the code page's symbols.
    EXPECT_EQ(cp437ToUtf8("\r\n"), "\r\n");
    // On control bytes the glyph function differs from the conversions: it gives the symbol drawn
    // for the byte.
    EXPECT_EQ(cp437GlyphToUnicode(0x03), U'\u2665');
    EXPECT_EQ(cp437GlyphToUnicode(0x00), U' ');
    EXPECT_EQ(cp437GlyphToUnicode(0x7F), U'\u2302');
    EXPECT_EQ(cp437GlyphToUnicode(0xEE), U'\u03B5');
}

TEST(CodePage, Utf8WithCharactersTheCodePageLacks) {
    // Starting true, so the false read below shows that the call cleared it.
    bool lossless = true;
    EXPECT_EQ(utf8ToCp437("a\xE6\x97\xA5z", '?', &lossless), "a?z");
    EXPECT_FALSE(lossless);
    // Each byte of a bad sequence gets its own replacement: two bytes in, two underscores out,
    // here and on the next line.
    EXPECT_EQ(utf8ToCp437("\xC0\xAF", '_', &lossless), "__"); // overlong: not UTF-8
    EXPECT_EQ(utf8ToCp437("\xE2\x82", '_', &lossless), "__"); // cut short
    // The literal is split because a hex escape takes every hex digit that follows it, and "e" is
    // one.
    EXPECT_EQ(utf8ToCp437("Gr\xC3\xB6\xC3\x9F"
                          "e"),
              "Gr\x94\xE1"
              "e");
}

TEST(CodePage, WhichTextsAreDrawnAsUtf8) {
    struct Case {
        const char* text;
        bool utf8;
    };
    // A lone lead byte, a rejected three-byte sequence, plain ASCII and the empty text all count
    // as not multi-byte UTF-8; the split literals keep the next character out of the hex escape.
    for (const Case& c : {Case{"plain ascii", false},
                          Case{"Gr\xC3\xB6\xC3\x9F"
                               "e.dat",
                               true},
                          Case{"\xEE"
                               "0 = 5",
                               false},
                          Case{"\xC3", false}, Case{"\xED\xA0\x80", false}, Case{"", false}})
        EXPECT_EQ(isMultiByteUtf8(c.text), c.utf8) << c.text;
    EXPECT_EQ(displayText("Gr\xC3\xB6\xC3\x9F"
                          "e"),
              "Gr\xC3\xB6\xC3\x9F"
              "e");
    // A byte string that is not valid UTF-8 is converted from the code page, while the UTF-8 text
    // above passes unchanged.
    EXPECT_EQ(displayText("\x94"), "\xC3\xB6");
}

} // namespace
