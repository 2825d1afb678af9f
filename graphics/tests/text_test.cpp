// Graphic texts: measured blocks at any angle, line stacking, fonts per character.

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/graph.h"
#include "graphics/grtext.h"
#include "testhost.h"

namespace {

class TextTest : public ::testing::Test {
protected:
    TextTest() : host(300, 300), graph(&host) {}

    // A two-line text laid out at the angle.
    GrRect block(float angle, GrText& text) {
        // lineAt(1) extends the one-line text to two lines, as lineAt(2) gives three in the anchor
        // test; the bounds are recalculated for the new angle and line before the rectangle is
        // copied out.
        text.angle = angle;
        text.lineAt(1)->setText("Second line");
        text.calcBounds();
        return GrRect(text);
    }

    TestHost host;
    Graph graph;
};

TEST_F(TextTest, BoxOfRotatedTwoLineText) {
    GrText t0("Kinetics", 0, 0), t45("Kinetics", 0, 0), t90("Kinetics", 0, 0),
        t180("Kinetics", 0, 0), t270("Kinetics", 0, 0);
    // Each angle gets its own text because block changes the text it is given.
    const GrRect b0 = block(0, t0), b45 = block(45, t45), b90 = block(90, t90),
                 b180 = block(180, t180), b270 = block(270, t270);
    // Upright: as wide as the longer line, as high as both lines and the gap.
    const GrTextLine* first = t0.line(0);
    const GrTextLine* second = t0.line(1);
    EXPECT_EQ(b0.width(), std::max(first->width(), second->width()));
    // The 6 is the expected gap between the two lines, the same gap the stacking test adds to the
    // half heights.
    EXPECT_NEAR(b0.height(), first->height() + second->height() + 6, 1);
    EXPECT_GT(b0.width(), b0.height());
    // A quarter turn exchanges width and height; a half turn keeps them.
    EXPECT_NEAR(b90.width(), b0.height(), 2);
    EXPECT_NEAR(b90.height(), b0.width(), 2);
    EXPECT_NEAR(b180.width(), b0.width(), 2);
    EXPECT_NEAR(b180.height(), b0.height(), 2);
    EXPECT_NEAR(b270.width(), b90.width(), 2);
    EXPECT_NEAR(b270.height(), b90.height(), 2);
    // At 45 degrees each line's box is the rotated one: its sides are about (w + h) / sqrt 2.
    const GrTextLine* tilted = t45.line(1);
    const double expected = (second->width() + second->height()) / std::sqrt(2.0);
    EXPECT_NEAR(tilted->width(), expected, 3);
    EXPECT_NEAR(tilted->height(), expected, 3);
    EXPECT_GT(b45.width(), b90.width());
    EXPECT_GT(b45.height(), b0.height());
}

TEST_F(TextTest, LinesStackAcrossTheReadingDirection) {
    GrText upright("Top", 0, 0), turned("Top", 0, 0);
    block(0, upright);
    block(90, turned);
    const Point a = upright.line(0)->center(), b = upright.line(1)->center();
    // Centres of stacked lines lie half of each line's height plus the 6-unit gap apart.
    const int gap = 6 + upright.line(0)->height() / 2 + upright.line(1)->height() / 2;
    EXPECT_EQ(a.y - b.y, gap); // downward at 0 degrees
    const Point c = turned.line(0)->center(), d = turned.line(1)->center();
    EXPECT_GT(d.x, c.x); // to the right at 90 degrees
}

TEST_F(TextTest, EmptyLineIsAsHighAsX) {
    GrText empty("", 0, 0), x("X", 0, 0);
    // An empty text is expected to measure as high as one holding X, so it still has a nonzero
    // box.
    empty.calcBounds();
    x.calcBounds();
    EXPECT_EQ(empty.height(), x.height());
    EXPECT_GT(empty.height(), 0);
}

TEST_F(TextTest, AnchorModesAndDescriptions) {
    GrText t("One", 0, 0x10000);
    // The test expects mode 1 for this construction upright, 0 once turned to 180 degrees, and 2
    // after setAlignment(2) at 0 degrees.
    EXPECT_EQ(t.anchorMode(), 1);
    t.angle = 180;
    EXPECT_EQ(t.anchorMode(), 0);
    t.setAlignment(2);
    t.angle = 0;
    EXPECT_EQ(t.anchorMode(), 2);
    t.lineAt(2);
    EXPECT_EQ(t.count(), 3);
    Str out;
    t.describe(out);
    // With more than one line the description is the first line followed by three dots.
    EXPECT_STREQ(out.text(), "One...");
    GrText none;
    EXPECT_EQ(none.edgeFont(true), 1);
}

TEST_F(TextTest, CharacterFonts) {
    GrTextLine line("abcde");
    // Font 4 covers indices 2 to 3, both included, as the expected table shows; positions outside
    // the line and characters added by appendText get font 1.
    line.setFont(4, 2, 3);
    const int expected[] = {1, 1, 4, 4, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(line.fontAt(i), expected[i]);
    EXPECT_EQ(line.fontAt(99), 1);
    line.appendText("fg");
    EXPECT_EQ(line.fontAt(6), 1);
    GrTextLine other("xy");
    other.font = 7;
    line.append(other);
    EXPECT_EQ(line.fontAt(7), 7);
    EXPECT_STREQ(line.text().text(), "abcdefgxy");
    line.setFont(2, 0, 8);
    // A font set over indices 0 to 8 covers all nine characters, so the per-character table goes
    // and the line font becomes 2.
    EXPECT_EQ(line.charFonts, nullptr);
    EXPECT_EQ(line.font, 2);
}

TEST_F(TextTest, DraggedTextKeepsItsOffset) {
    GrText t("Moved", 0, 0);
    t.calcBounds();
    const Point before = t.corner1();
    t.dragBy(Point(10, -4));
    t.dragBy(Point(5, 0));
    t.calcBounds();
    // Drags add up: (10, -4) then (5, 0) move the corner by (15, -4), and the offset survives a
    // new calcBounds.
    EXPECT_EQ(t.corner1(), before.plus(Point(15, -4)));
}

TEST(Fonts, ListRules) {
    FontList fonts;
    // A fresh list already holds one entry; the first added font gets lcid 1, an identical request
    // returns the same index, and size 0 lands on the same entry as size 12.
    EXPECT_EQ(fonts.count(), 1);
    const int a = fonts.add("Helvetica", 0, 10, NULLHANDLE);
    EXPECT_EQ(fonts.fontAt(a)->lcid, 1);
    EXPECT_EQ(fonts.add("Helvetica", 0, 10, NULLHANDLE), a);
    EXPECT_EQ(fonts.add("Helvetica", 0, 0, NULLHANDLE), fonts.add("Helvetica", 0, 12, NULLHANDLE));
    const int b = fonts.add("Helvetica", 0x40, 10, NULLHANDLE);
    EXPECT_NE(fonts.fontAt(b)->lcid, fonts.fontAt(a)->lcid);
    for (int i = 0; i < 300; ++i) fonts.add("Helvetica", 0, i % 250 + 1, NULLHANDLE);
    // Three hundred requests over 250 sizes must leave the list at no more than 260 entries.
    EXPECT_LE(fonts.count(), 260);
    EXPECT_FALSE(fonts.release(999, NULLHANDLE));
}

TEST(Fonts, CharBoxAndAngle) {
    gpitest::TestSurface s(20, 20);
    Font f("Helvetica", 12, 0);
    f.lcid = 0;
    ASSERT_TRUE(f.setCharBox(s.hps()));
    SIZEF box{};
    GpiQueryCharBox(s.hps(), &box);
    // Character boxes are FIXED values with 16 fraction bits, so 10 << 16 is 10 units.
    EXPECT_EQ(box.cx, 10 << 16);
    ASSERT_TRUE(setPointSize(s.hps(), 120, 0));
    GpiQueryCharBox(s.hps(), &box);
    EXPECT_EQ(box.cy, 16 << 16);
    setCharAngle(s.hps(), 45);
    GRADIENTL g{};
    GpiQueryCharAngle(s.hps(), &g);
    // A 45-degree angle is stored as the gradient (70, 70), equal x and y steps.
    EXPECT_EQ(g.x, 70);
    EXPECT_EQ(g.y, 70);
}

} // namespace
