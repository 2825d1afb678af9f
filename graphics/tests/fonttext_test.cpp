// The text editor's working copy: typing, joining and splitting lines with fonts per character.

#include <gtest/gtest.h>

#include <string>

#include "graphics/fonttext.h"
#include "graphics/graph.h"
#include "testhost.h"

namespace {

class FontTextTest : public ::testing::Test {
protected:
    FontTextTest() : host(300, 200), graph(&host) {}

    static void type(FontText& t, const std::string& s) {
        // ASSERT_EQ inside this helper only returns from the helper, so a refused character marks
        // the test failed but the calling test goes on with the remaining steps.
        for (char c : s) ASSERT_EQ(t.insertChar(c), FontText::Edit::Done);
    }
    // The fonts of every character of a line of the source (after storeBack).
    static std::string fontsOf(const GrTextLine* l) {
        std::string out;
        // Each font index is written as one digit, '0' plus the index, so a line whose characters
        // use fonts 1 and 2 reads like "1122"; the strings compared below rely on indices staying
        // below ten.
        for (int i = 0; i < l->text().length(); ++i) out += static_cast<char>('0' + l->fontAt(i));
        return out;
    }

    TestHost host;
    Graph graph;
};

// Trace: "Rate" takes font 1 and " constant" font 2; the new line keeps font 2. The correction
// then types "x" at caret 2 in font 1, removes it with Backspace, and deletes the "t". Typing "t"
// again in font 1 leaves "Rate" all in font 1, hence four 1s then nine 2s.
TEST_F(FontTextTest, TypesATwoLineTitleWithAFontChange) {
    GrText title("", 0, 0);
    FontText t(&title);
    // An empty title opens with the caret at position 0.
    EXPECT_EQ(t.caret(), 0);
    type(t, "Rate");
    t.setCurrentFont(2);
    type(t, " constant");
    ASSERT_EQ(t.enter(), FontText::Edit::Done);
    EXPECT_EQ(t.currentLine(), 1);
    type(t, "per second");
    // A typo fixed in the middle of the first line keeps the fonts of the characters behind it.
    ASSERT_EQ(t.gotoLine(0), FontText::Edit::Done);
    t.caretHome();
    ASSERT_TRUE(t.moveCaret(2, false));
    t.setCurrentFont(1);
    type(t, "x");
    ASSERT_EQ(t.deleteChar(-1), FontText::Edit::Done);
    ASSERT_EQ(t.deleteChar(+1), FontText::Edit::Done); // removes the "t" of "Rate"
    type(t, "t");

    // storeBack is given a copy of the host's font list together with the host's own list and its
    // count.
    FontList dialogFonts(host.fonts);
    t.storeBack(dialogFonts, &host.fonts, host.fonts.count());
    ASSERT_EQ(title.count(), 2);
    EXPECT_STREQ(title.line(0)->text().text(), "Rate constant");
    EXPECT_EQ(fontsOf(title.line(0)), "1111222222222");
    EXPECT_STREQ(title.line(1)->text().text(), "per second");
    EXPECT_EQ(fontsOf(title.line(1)), "2222222222");
    // The line made by Enter is owned by the text it was stored back into.
    EXPECT_EQ(title.line(1)->parent, &title);
}

// The editor opens with the caret at the end of the first line, so the comma lands after "Hello"
// and the caret stands at 6, on the first character of the joined line.
TEST_F(FontTextTest, DeleteAtTheEndJoinsTheNextLineAndKeepsIt) {
    GrText text("Hello", 0, 0);
    text.lineAt(1)->setText("World");
    text.line(1)->font = 2;
    FontText t(&text);
    type(t, ",");
    ASSERT_EQ(t.deleteChar(+1), FontText::Edit::Done);
    EXPECT_STREQ(t.lineText(), "Hello,World");
    EXPECT_EQ(t.caret(), 6);
    EXPECT_EQ(t.count(), 1);
    // The "W" pulled up from the second line keeps that line's font 2 rather than taking the font
    // of the line it joins.
    EXPECT_EQ(t.fontAt(6), 2);
    // Once more, at the end of the only line, nothing to join.
    t.caretEnd();
    EXPECT_EQ(t.deleteChar(+1), FontText::Edit::Refused);
    FontList dialogFonts(host.fonts);
    t.storeBack(dialogFonts, &host.fonts, host.fonts.count());
    ASSERT_EQ(text.count(), 1);
    EXPECT_STREQ(text.line(0)->text().text(), "Hello,World");
}

TEST_F(FontTextTest, BackspaceAtTheStartJoinsIntoThePreviousLine) {
    GrText text("first", 0, 0);
    text.lineAt(1)->setText("second");
    text.lineAt(2)->setText("third");
    FontText t(&text);
    ASSERT_EQ(t.gotoLine(1), FontText::Edit::Done);
    t.caretHome();
    type(t, "my ");
    t.caretHome();
    ASSERT_EQ(t.deleteChar(-1), FontText::Edit::Done);
    EXPECT_EQ(t.currentLine(), 0);
    EXPECT_STREQ(t.lineText(), "firstmy second");
    EXPECT_EQ(t.caret(), 0);
    EXPECT_EQ(t.gotoLine(1), FontText::Edit::Done);
    EXPECT_STREQ(t.lineText(), "third"); // the line after is untouched by the join
    t.caretHome();
    ASSERT_EQ(t.gotoLine(0), FontText::Edit::Done);
    t.caretHome();
    // At the start of the first line there is no previous line to join, so Backspace is refused.
    EXPECT_EQ(t.deleteChar(-1), FontText::Edit::Refused);
}

// A line already at MaxLineLength refuses both a new character and a join, and neither attempt
// changes the length or the line count.
TEST_F(FontTextTest, RefusesWhatDoesNotFitTheLineBuffer) {
    const std::string full(FontText::MaxLineLength, 'a');
    GrText text(full.c_str(), 0, 0);
    text.lineAt(1)->setText("b");
    FontText t(&text);
    EXPECT_EQ(t.insertChar('x'), FontText::Edit::LineFull);
    EXPECT_EQ(t.deleteChar(+1), FontText::Edit::LineFull); // the join would make 256 characters
    EXPECT_EQ(t.lineLength(), FontText::MaxLineLength);
    EXPECT_EQ(t.count(), 2);
    // Overwriting inside a full line is fine.
    t.toggleInsert();
    t.caretHome();
    // In overwrite mode the character replaces the "a" under the caret, so the length stays the
    // same.
    EXPECT_EQ(t.insertChar('z'), FontText::Edit::Done);
    EXPECT_EQ(t.lineText()[0], 'z');
}

TEST_F(FontTextTest, EnterSplitsWithTheFontsOfTheMovedCharacters) {
    GrText text("abcdef", 0, 0);
    text.line(0)->setFont(3, 4, 5);
    FontText t(&text);
    t.caretHome();
    // The split falls between "c" and "d"; the fonts checked next are those "d" and "e" had at
    // positions 3 and 4 of the source line.
    t.moveCaret(3, false);
    ASSERT_EQ(t.enter(), FontText::Edit::Done);
    EXPECT_STREQ(t.lineText(), "def");
    EXPECT_EQ(t.fontAt(0), 1);
    EXPECT_EQ(t.fontAt(1), 3);
    // Overwrite mode only moves on, and beeps on the last line.
    t.toggleInsert();
    ASSERT_EQ(t.gotoLine(0), FontText::Edit::Done);
    t.caretHome();
    // In overwrite mode Enter only moves to the next line; the line count stays 2, and on the last
    // line Enter is refused.
    ASSERT_EQ(t.enter(), FontText::Edit::Done);
    EXPECT_EQ(t.currentLine(), 1);
    EXPECT_EQ(t.count(), 2);
    EXPECT_STREQ(t.lineText(), "def");
    EXPECT_EQ(t.enter(), FontText::Edit::Refused);
    t.caretEnd();
    type(t, "g"); // overwriting at the end appends
    EXPECT_STREQ(t.lineText(), "defg");
}

// "one two three" has blanks at 3 and 7. From the end, 13, a jump back lands on 7 and then on 3.
// From 3 no earlier blank exists, so the move fails and the caret stays.
TEST_F(FontTextTest, CaretMovesByCharacterAndToBlanks) {
    GrText text("one two three", 0, 0);
    FontText t(&text);
    EXPECT_EQ(t.caret(), 13);
    EXPECT_FALSE(t.moveCaret(1, false));
    EXPECT_TRUE(t.moveCaret(-1, true));
    EXPECT_EQ(t.caret(), 7);
    EXPECT_TRUE(t.moveCaret(-1, true));
    EXPECT_EQ(t.caret(), 3);
    EXPECT_FALSE(t.moveCaret(-1, true));
    EXPECT_EQ(t.caret(), 3);
    EXPECT_EQ(t.gotoLine(5), FontText::Edit::Refused);
}

TEST_F(FontTextTest, DrawsTheCurrentLineAndPlacesTheCaretByPixel) {
    GrText text("Kinetic", 0, 0);
    text.lineAt(1)->setText("rates");
    text.line(1)->setFont(2, 0, 1);
    host.fonts.add("Times New Roman", 0, 14, host.surface.hps());
    FontText t(&text);
    const HPS hps = host.getPS();
    // placeIn sets the left edge to x 13 and the top edge, corner2.y, to y 180.
    t.placeIn(hps, 13, 180);
    EXPECT_EQ(t.x, 13);
    EXPECT_EQ(t.corner2.y, 180);
    t.drawLines(hps, host.fonts);
    const int x3 = t.positionOf(3).x;
    EXPECT_GT(x3, t.positionOf(2).x);
    EXPECT_GT(t.positionOf(7).x, x3);
    // Placing the caret at a pixel picks the character boundary there. A pixel past the end of the
    // line clamps to 7, the length of "Kinetic".
    t.placeCaretAt(x3);
    EXPECT_EQ(t.caret(), 3);
    t.placeCaretAt(10000);
    EXPECT_EQ(t.caret(), 7);
    const GrTextLine* second = t.line(1);
    // lineAtPoint returns the line whose box holds the point, and nullptr for a point outside
    // every line.
    EXPECT_EQ(t.lineAtPoint(second->center()), second);
    EXPECT_EQ(t.lineAtPoint(Point(0, 0)), nullptr);
}

} // namespace
