/*
 * Checks the text and bitmap drawing calls against pixels read back from an off-screen test
 * surface. Expected places are derived from the font's own measurements (advance from the text
 * box, line height and ascent from the metrics), so the tests hold for any font. Each text test
 * first measures with DT_QUERYEXTENT, which draws nothing and rewrites the rectangle, then draws
 * and finds the ink's bounding box. The bitmap test uses a 2 x 2 image with four distinct colours
 * so each placement, inversion and stretch shows at known pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/gpilayer.h"
#include "platform/pmgpi.h"
#include "platform/pmstyles.h"
#include "platform/tests/gpitestsurface.h"

namespace {

using namespace gpitest;

// The bounding box of every pixel that is not the background (xRight, yTop exclusive); empty
// when nothing was drawn.
RECTL inkBox(const TestSurface& s, const RECTL& area, uint32_t background) {
    // The box starts inside out, left at the area's right and bottom at its top, so the first ink
    // pixel sets all four sides; with no ink it stays inside out, which empty() reports.
    RECTL box{area.xRight, area.yTop, area.xLeft, area.yBottom};
    for (LONG y = area.yBottom; y < area.yTop; ++y)
        for (LONG x = area.xLeft; x < area.xRight; ++x) {
            if (s.at(x, y) == background) continue;
            box.xLeft = std::min(box.xLeft, x);
            box.yBottom = std::min(box.yBottom, y);
            box.xRight = std::max(box.xRight, x + 1);
            box.yTop = std::max(box.yTop, y + 1);
        }
    return box;
}

// True for zero or negative width or height, including the inside-out box above.
bool empty(const RECTL& r) {
    return r.xRight <= r.xLeft || r.yTop <= r.yBottom;
}

LONG advance(HPS hps, const char* text) {
    POINTL box[TXTBOX_COUNT]{};
    GpiQueryTextBox(hps, static_cast<LONG>(std::strlen(text)), text, TXTBOX_COUNT, box);
    // The concatenation point is where the next character would start, the pen advance rather than
    // the width of the ink.
    return box[TXTBOX_CONCAT].x;
}

struct Metrics {
    LONG ascent, lineHeight;
};
Metrics metricsOf(HPS hps) {
    FONTMETRICS fm{};
    EXPECT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    // The line height is the larger of the baseline extent and ascender plus descender; the ascent
    // alone places the mnemonic underline.
    return {fm.lMaxAscender,
            std::max<LONG>(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender)};
}

TEST(WinDrawText, AlignmentPlacesTheTextInTheRectangle) {
    TestSurface s(240, 120);
    const RECTL area{20, 10, 220, 110};
    const Metrics m = metricsOf(s.hps());
    const LONG width = advance(s.hps(), "Kinetics");
    struct Case {
        ULONG dt;
        LONG left;   // where the extent starts
        LONG bottom; // where the extent's line starts
    };
    // The area's centre is (120, 60); midY is 60 + lh / 2 - lh, so a line height of 16 gives 52,
    // and a top line starts at 110 - lh.
    const LONG midX = 120 - width / 2, midY = 60 + m.lineHeight / 2 - m.lineHeight;
    const Case cases[] = {
        {DT_LEFT | DT_TOP, 20, 110 - m.lineHeight},
        {DT_CENTER | DT_TOP, midX, 110 - m.lineHeight},
        {DT_RIGHT | DT_TOP, 220 - width, 110 - m.lineHeight},
        {DT_LEFT | DT_VCENTER, 20, midY},
        {DT_CENTER | DT_VCENTER, midX, midY},
        {DT_RIGHT | DT_VCENTER, 220 - width, midY},
        {DT_LEFT | DT_BOTTOM, 20, 10},
        {DT_CENTER | DT_BOTTOM, midX, 10},
        {DT_RIGHT | DT_BOTTOM, 220 - width, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        RECTL extent = area;
        // Querying answers the count of characters, 8, and replaces the rectangle with the text's
        // extent; a tolerance of 1 allows for rounding when halving.
        EXPECT_EQ(WinDrawText(s.hps(), -1, "Kinetics", &extent, CLR_BLACK, CLR_WHITE,
                              c.dt | DT_QUERYEXTENT),
                  8);
        EXPECT_NEAR(extent.xLeft, c.left, 1);
        EXPECT_EQ(extent.xRight - extent.xLeft, width);
        EXPECT_NEAR(extent.yBottom, c.bottom, 1);
        EXPECT_EQ(extent.yTop - extent.yBottom, m.lineHeight);

        // Glyphs may overhang the advance by a pixel sideways, but the ink must stay within the
        // line and cover more than three quarters of the advance.
        s.fill(kWhite);
        RECTL r = area;
        EXPECT_EQ(WinDrawText(s.hps(), -1, "Kinetics", &r, CLR_BLACK, CLR_WHITE, c.dt), 8);
        EXPECT_EQ(r.xLeft, area.xLeft); // drawing leaves the rectangle alone
        const RECTL ink = inkBox(s, {0, 0, 240, 120}, kWhite);
        ASSERT_FALSE(empty(ink));
        // The ink lies in the extent and fills most of its width.
        EXPECT_GE(ink.xLeft, extent.xLeft - 1);
        EXPECT_LE(ink.xRight, extent.xRight + 1);
        EXPECT_GE(ink.yBottom, extent.yBottom);
        EXPECT_LE(ink.yTop, extent.yTop);
        EXPECT_GT(ink.xRight - ink.xLeft, width * 3 / 4);
    }
}

TEST(WinDrawText, WordBreakDrawsTheWholeWordsThatFit) {
    TestSurface s(300, 60);
    // Two pixels wider than "alpha beta" yet narrower than "alpha beta g", so "gamma" cannot fit.
    const LONG fits = advance(s.hps(), "alpha beta") + 2;
    ASSERT_LT(fits, advance(s.hps(), "alpha beta g"));
    const char* text = "alpha beta gamma";
    RECTL r{10, 10, 10 + fits, 50};
    // The count includes the breaking space, 11, so text + 11 is where the next call starts and
    // "gamma" then answers 5.
    EXPECT_EQ(WinDrawText(s.hps(), -1, text, &r, CLR_BLACK, CLR_WHITE, DT_WORDBREAK),
              static_cast<LONG>(std::strlen("alpha beta ")));
    EXPECT_LE(inkBox(s, {0, 0, 300, 60}, kWhite).xRight, r.xRight);
    // The caller goes on with the rest.
    EXPECT_EQ(WinDrawText(s.hps(), -1, text + 11, &r, CLR_BLACK, CLR_WHITE, DT_WORDBREAK), 5);

    // The count is of the text as given, mnemonic marks included; cchText limits the text.
    EXPECT_EQ(WinDrawText(s.hps(), -1, "~alpha beta gamma", &r, CLR_BLACK, CLR_WHITE,
                          DT_WORDBREAK | DT_MNEMONIC | DT_QUERYEXTENT),
              12);
    r = {10, 10, 10 + fits, 50};
    // A count of 5 limits the text to "alpha", which fits, so all 5 are taken.
    EXPECT_EQ(WinDrawText(s.hps(), 5, text, &r, CLR_BLACK, CLR_WHITE, DT_WORDBREAK), 5);

    // A first word wider than the rectangle is cut, so a loop over the text ends.
    const char* longWord = "abcdefghijklmnop";
    // A rectangle three letters wide: the unbreakable word must still give at least one character,
    // or a loop that advances by the count would never end.
    r = {10, 10, 10 + advance(s.hps(), "abc"), 50};
    const LONG cut = WinDrawText(s.hps(), -1, longWord, &r, CLR_BLACK, CLR_WHITE, DT_WORDBREAK);
    EXPECT_GE(cut, 1);
    EXPECT_LE(cut, 3);
    // Without word breaks the whole text is one line.
    EXPECT_EQ(WinDrawText(s.hps(), -1, text, &r, CLR_BLACK, CLR_WHITE, DT_LEFT), 16);
}

TEST(WinDrawText, QueryExtentDrawsNothing) {
    TestSurface s(120, 40);
    s.fillPattern();
    const std::vector<uint32_t> before = s.pixels();
    RECTL r{5, 5, 115, 35};
    EXPECT_EQ(WinDrawText(s.hps(), -1, "Rate", &r, CLR_BLACK, CLR_WHITE,
                          DT_QUERYEXTENT | DT_ERASERECT | DT_CENTER | DT_VCENTER),
              4);
    EXPECT_EQ(s.pixels(), before);
    EXPECT_EQ(r.xRight - r.xLeft, advance(s.hps(), "Rate"));
    EXPECT_EQ(r.yTop - r.yBottom, metricsOf(s.hps()).lineHeight);

    RECTL none{5, 5, 115, 35};
    EXPECT_EQ(WinDrawText(s.hps(), 0, "", &none, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT), 0);
    EXPECT_EQ(none.xRight, none.xLeft);
    // Bad arguments fail without drawing.
    EXPECT_EQ(WinDrawText(s.hps(), -1, "Rate", nullptr, CLR_BLACK, CLR_WHITE, 0), 0);
    EXPECT_EQ(WinDrawText(s.hps(), 3, nullptr, &r, CLR_BLACK, CLR_WHITE, 0), 0);
    EXPECT_EQ(WinDrawText(s.hps(), -2, "Rate", &r, CLR_BLACK, CLR_WHITE, 0), 0);
    EXPECT_EQ(WinDrawText(0, -1, "Rate", &r, CLR_BLACK, CLR_WHITE, 0), 0);
    EXPECT_EQ(s.pixels(), before);
}

TEST(WinDrawText, EraseRectAndColours) {
    TestSurface s(120, 40);
    s.fillPattern();
    // (5, 2) lies outside the area, so erasing must not touch it.
    const uint32_t outside = s.at(5, 2);
    const RECTL area{10, 5, 110, 35};
    RECTL r = area;
    WinDrawText(s.hps(), -1, "Rate", &r, CLR_BLUE, CLR_RED, DT_ERASERECT | DT_CENTER);
    int blue = 0;
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 120; ++x) {
            const bool inside = x >= 10 && x < 110 && y >= 5 && y < 35;
            const uint32_t p = s.at(x, y);
            if (!inside) continue;
            // Inside the area every pixel is the red background, blue text or a blend of both, so
            // the green channel stays 0; more than 5 pure blue pixels prove text was drawn.
            EXPECT_EQ(p & 0x00FF00, 0u) << x << "," << y; // only red, blue and their blends
            blue += p == 0x0000FF;
        }
    EXPECT_GT(blue, 5);
    EXPECT_EQ(s.at(5, 2), outside);

    // DT_TEXTATTRS takes the space's colours; its state is the program's again afterwards.
    GpiSetColor(s.hps(), CLR_GREEN);
    GpiSetBackColor(s.hps(), CLR_YELLOW);
    GpiSetTextAlignment(s.hps(), TA_LEFT, TA_BASE);
    r = area;
    WinDrawText(s.hps(), -1, "Rate", &r, CLR_BLUE, CLR_RED, DT_ERASERECT | DT_TEXTATTRS);
    // (108, 6) is a corner of the area with no text, so it shows the yellow background from the
    // space rather than the red argument.
    EXPECT_EQ(s.at(108, 6), 0xFFFF00u);
    EXPECT_GT(s.count(0x00FF00), 5);
    EXPECT_EQ(s.count(0x0000FF), 0);
    // The call saves and restores the space's colour and alignment, so the program's settings
    // survive.
    EXPECT_EQ(GpiQueryColor(s.hps()), CLR_GREEN);
    LONG horiz = 0, vert = 0;
    GpiQueryTextAlignment(s.hps(), &horiz, &vert);
    EXPECT_EQ(horiz, TA_LEFT);
    EXPECT_EQ(vert, TA_BASE);

    // Halftone draws between the two colours: no pure foreground pixel.
    s.fill(kWhite);
    r = area;
    WinDrawText(s.hps(), -1, "Rate", &r, CLR_BLACK, CLR_WHITE, DT_HALFTONE);
    // Halftone text has no pure black pixel, yet some ink differs from the white background.
    EXPECT_EQ(s.count(0x000000), 0);
    EXPECT_FALSE(empty(inkBox(s, area, kWhite)));
}

TEST(WinDrawText, MnemonicUnderlinesItsCharacter) {
    TestSurface s(120, 40);
    const Metrics m = metricsOf(s.hps());
    RECTL r{10, 5, 110, 35};
    // The tilde is counted in the 5 returned although it is not drawn.
    EXPECT_EQ(WinDrawText(s.hps(), -1, "~Rate", &r, CLR_BLACK, CLR_WHITE, DT_MNEMONIC), 5);
    // The line's top is 35, its baseline 35 - ascent, and the underline two rows below; it spans
    // the width of "R" and ends before 10 + widthR + 2.
    const LONG underline = 35 - m.ascent - 2;
    const LONG widthR = advance(s.hps(), "R");
    EXPECT_EQ(s.at(10, underline), 0x000000u);
    EXPECT_EQ(s.at(10 + widthR - 1, underline), 0x000000u);
    EXPECT_EQ(s.at(10 + widthR + 2, underline), kWhite);
    // Without DT_MNEMONIC the marks are text.
    s.fill(kWhite);
    r = {10, 5, 110, 35};
    RECTL plain = r;
    WinDrawText(s.hps(), -1, "~Rate", &plain, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT);
    // Without DT_MNEMONIC the tilde is measured as text, so the extent equals the advance of the
    // whole "~Rate".
    EXPECT_EQ(plain.xRight - plain.xLeft, advance(s.hps(), "~Rate"));
}

// A 2 x 2 bitmap: red, green on top; blue, white below.
HBITMAP quad() {
    // Rows are given top first, four bytes per pixel; the checks below find red and green on the
    // upper row.
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return gpiBitmapFromRgba(rgba, 2, 2);
}

bool close(uint32_t a, uint32_t b) {
    // Each of the three 8-bit channels may differ by up to 0x30, since stretching may blend
    // colours near the cell edges.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 0x30 || d < -0x30) return false;
    }
    return true;
}

TEST(WinDrawBitmap, NormalStretchedAndInverted) {
    constexpr uint32_t kGrey = 0x404040;
    TestSurface s(60, 40, kGrey);
    const HBITMAP hbm = quad();
    ASSERT_NE(hbm, 0u);

    POINTL at{10, 10};
    EXPECT_TRUE(WinDrawBitmap(s.hps(), hbm, nullptr, &at, CLR_BLACK, CLR_WHITE, DBM_NORMAL));
    // The bitmap's lower-left pixel lands on the given point and y grows upward: blue at (10, 10),
    // red at (10, 11).
    EXPECT_EQ(s.at(10, 10), 0x0000FFu);
    EXPECT_EQ(s.at(11, 10), 0xFFFFFFu);
    EXPECT_EQ(s.at(10, 11), 0xFF0000u);
    EXPECT_EQ(s.at(11, 11), 0x00FF00u);
    EXPECT_EQ(s.at(12, 10), kGrey);
    EXPECT_EQ(s.at(10, 12), kGrey);

    at = {20, 10};
    EXPECT_TRUE(WinDrawBitmap(s.hps(), hbm, nullptr, &at, CLR_BLACK, CLR_WHITE, DBM_INVERT));
    // DBM_INVERT flips every channel: blue becomes 0xFFFF00, white black, red 0x00FFFF.
    EXPECT_EQ(s.at(20, 10), 0xFFFF00u);
    EXPECT_EQ(s.at(21, 10), 0x000000u);
    EXPECT_EQ(s.at(20, 11), 0x00FFFFu);
    EXPECT_EQ(s.at(22, 11), kGrey);

    // Only a part: the lower-right pixel.
    RECTL part{1, 0, 2, 1};
    at = {30, 10};
    // The source part {1, 0, 2, 1} is one pixel wide and high at column 1, row 0 from the bottom,
    // the white pixel.
    EXPECT_TRUE(WinDrawBitmap(s.hps(), hbm, &part, &at, CLR_BLACK, CLR_WHITE, DBM_NORMAL));
    EXPECT_EQ(s.at(30, 10), 0xFFFFFFu);
    EXPECT_EQ(s.at(31, 10), kGrey);
    EXPECT_EQ(s.at(30, 11), kGrey);

    RECTL stretch{40, 20, 56, 36};
    // For DBM_STRETCH the point argument is read as a rectangle; 2 x 2 stretched to 16 x 16 makes
    // 8 x 8 quadrants, with the right and top edges 56 and 36 outside.
    EXPECT_TRUE(WinDrawBitmap(s.hps(), hbm, nullptr, reinterpret_cast<PPOINTL>(&stretch), CLR_BLACK,
                              CLR_WHITE, DBM_STRETCH));
    EXPECT_TRUE(close(s.at(44, 24), 0x0000FF));
    EXPECT_TRUE(close(s.at(51, 24), 0xFFFFFF));
    EXPECT_TRUE(close(s.at(44, 31), 0xFF0000));
    EXPECT_TRUE(close(s.at(51, 31), 0x00FF00));
    EXPECT_EQ(s.at(56, 28), kGrey);
    EXPECT_EQ(s.at(48, 36), kGrey);
    EXPECT_EQ(s.at(39, 28), kGrey);
    EXPECT_EQ(s.at(48, 19), kGrey);

    // An empty stretch draws nothing; bad arguments fail.
    const std::vector<uint32_t> before = s.pixels();
    RECTL flat{0, 0, 30, 0};
    // A stretch of zero height succeeds and draws nothing, while a null point or bitmap fails; the
    // unchanged pixels confirm all three.
    EXPECT_TRUE(WinDrawBitmap(s.hps(), hbm, nullptr, reinterpret_cast<PPOINTL>(&flat), CLR_BLACK,
                              CLR_WHITE, DBM_STRETCH));
    EXPECT_FALSE(WinDrawBitmap(s.hps(), hbm, nullptr, nullptr, CLR_BLACK, CLR_WHITE, DBM_NORMAL));
    at = {0, 0};
    EXPECT_FALSE(WinDrawBitmap(s.hps(), 0, nullptr, &at, CLR_BLACK, CLR_WHITE, DBM_NORMAL));
    EXPECT_EQ(s.pixels(), before);
    GpiDeleteBitmap(hbm);
}

} // namespace
