/*
 * Checks the GPI drawing layer pixel by pixel on cairo surfaces. It covers colour tables and RGB
 * mode, boxes, lines, dash patterns, markers and paths, the mix modes, clipping by regions and
 * excluded rectangles, saved state, targets (image surfaces, windows through a provider, memory
 * bitmaps), and two threads drawing on one surface. Most tests draw through a gpitest::TestSurface
 * and read results with at, count and pixels. In the untouched parts the tests read kWhite, and y
 * counts upward from the bottom row.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/gpilayer.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"
#include "platform/tests/gpitestsurface.h"

namespace {

using namespace gpitest;

TEST(GpiColors, FreshSpaceReportsTheDefaultTable) {
    TestSurface s(8, 8);
    // The array is filled with -1 first, so a query that wrote nothing would show up.
    LONG data[3] = {-1, -1, -1};
    ASSERT_TRUE(GpiQueryColorData(s.hps(), 3, data));
    EXPECT_EQ(data[QCD_LCT_FORMAT], LCOLF_DEFAULT);
    EXPECT_EQ(data[QCD_LCT_LOINDEX], 0);
    EXPECT_EQ(data[QCD_LCT_HIINDEX], 15);
    LONG table[16] = {};
    ASSERT_EQ(GpiQueryLogColorTable(s.hps(), 0, 0, 16, table), 16);
    const LONG expected[16] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF,
                               0xFFFF00, 0x000000, 0x808080, 0x000080, 0x800000, 0x800080,
                               0x008000, 0x008080, 0x808000, 0xCCCCCC};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(table[i], expected[i]) << "index " << i;
    EXPECT_EQ(GpiQueryRGBColor(s.hps(), 0, CLR_WHITE), 0xFFFFFF);
    EXPECT_EQ(GpiQueryRGBColor(s.hps(), 0, CLR_BLACK), 0);
    EXPECT_EQ(GpiQueryRGBColor(s.hps(), 0, CLR_DARKBLUE), 0x000080);
    // Index 16 lies just past the 16-entry default table: the RGB query gives -1, GpiSetColor
    // refuses it, and the current colour stays CLR_DEFAULT.
    EXPECT_EQ(GpiQueryRGBColor(s.hps(), 0, 16), -1);
    EXPECT_FALSE(GpiSetColor(s.hps(), 16));
    EXPECT_EQ(GpiQueryColor(s.hps()), CLR_DEFAULT);
}

// A consecutive-RGB table over indexes 0 to 2 replaces those entries only, so index 1 draws its
// own value. In LCOLF_RGB mode GpiSetColor takes the RGB value itself, and GpiQueryLogColorTable
// returns QLCT_RGB instead of a count.
TEST(GpiColors, InstalledTablesAndRgbMode) {
    TestSurface s(8, 8, kBlack);
    const LONG mine[3] = {0x112233, 0x445566, 0x778899};
    ASSERT_TRUE(GpiCreateLogColorTable(s.hps(), LCOL_RESET, LCOLF_CONSECRGB, 0, 3, mine));
    LONG data[3];
    GpiQueryColorData(s.hps(), 3, data);
    EXPECT_EQ(data[QCD_LCT_FORMAT], LCOLF_CONSECRGB);
    EXPECT_EQ(data[QCD_LCT_HIINDEX], 15); // the rest of the default table stays behind it
    ASSERT_TRUE(GpiSetColor(s.hps(), 1));
    POINTL a = pt(0, 0), b = pt(7, 7);
    GpiMove(s.hps(), &a);
    GpiBox(s.hps(), DRO_FILL, &b, 0, 0);
    EXPECT_EQ(s.at(3, 3), 0x445566u);

    ASSERT_TRUE(GpiCreateLogColorTable(s.hps(), LCOL_RESET, LCOLF_RGB, 0, 0, nullptr));
    EXPECT_EQ(GpiQueryLogColorTable(s.hps(), 0, 0, 16, data), QLCT_RGB);
    ASSERT_TRUE(GpiSetColor(s.hps(), 0xABCDEF));
    GpiBox(s.hps(), DRO_FILL, &b, 0, 0);
    EXPECT_EQ(s.at(3, 3), 0xABCDEFu);
    // gpiFillRect leaves out the right and top edges: RECTL{0, 0, 2, 2} covers x and y 0 to 1,
    // four pixels.
    EXPECT_TRUE(gpiFillRect(s.hps(), RECTL{0, 0, 2, 2}, 0x010203));
    EXPECT_EQ(s.at(1, 1), 0x010203u);
    EXPECT_EQ(s.at(2, 2), 0xABCDEFu); // upper-right edge excluded

    EXPECT_TRUE(GpiErase(s.hps()));
    EXPECT_EQ(s.count(kWhite), 64); // the background, not RGB 0

    ASSERT_TRUE(GpiCreateLogColorTable(s.hps(), LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr));
    GpiQueryColorData(s.hps(), 3, data);
    EXPECT_EQ(data[QCD_LCT_FORMAT], LCOLF_DEFAULT);
    // A negative start index or a count of 1 << 30 makes the call fail, with the current table
    // left in place.
    EXPECT_FALSE(GpiCreateLogColorTable(s.hps(), 0, LCOLF_CONSECRGB, -1, 1, mine));
    EXPECT_FALSE(GpiCreateLogColorTable(s.hps(), 0, LCOLF_CONSECRGB, 0, 1 << 30, mine));
}

// An owner draws its items with the system colours as it draws with colour indexes, in either
// mode: the window text colour is the window text colour.
TEST(GpiColors, SystemColoursStandForThemselvesInEitherMode) {
    // SYSCLR_* values are accepted by GpiSetColor, GpiQueryRGBColor and gpiFillRect both in index
    // mode and in RGB mode. In either mode they give the colour WinQuerySysColor reports. The box
    // in the loop paints over the whole surface, so each pass checks fresh pixels.
    TestSurface s(8, 8, kWhite);
    const LONG text = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0);
    const LONG field = WinQuerySysColor(HWND_DESKTOP, SYSCLR_ENTRYFIELD, 0);
    ASSERT_NE(text, field);
    POINTL a = pt(0, 0), b = pt(7, 7);
    for (LONG format : {LCOLF_DEFAULT, LCOLF_RGB}) {
        SCOPED_TRACE(format == LCOLF_RGB ? "RGB mode" : "index mode");
        ASSERT_TRUE(GpiCreateLogColorTable(s.hps(), LCOL_RESET, format, 0, 0, nullptr));
        EXPECT_EQ(GpiQueryRGBColor(s.hps(), 0, SYSCLR_ENTRYFIELD), field);
        ASSERT_TRUE(GpiSetColor(s.hps(), SYSCLR_WINDOWTEXT));
        GpiMove(s.hps(), &a);
        GpiBox(s.hps(), DRO_FILL, &b, 0, 0);
        EXPECT_EQ(s.at(3, 3), static_cast<uint32_t>(text));
        EXPECT_TRUE(gpiFillRect(s.hps(), RECTL{0, 0, 2, 2}, SYSCLR_ENTRYFIELD));
        EXPECT_EQ(s.at(1, 1), static_cast<uint32_t>(field));
        EXPECT_FALSE(GpiSetColor(s.hps(), -32)) << "no system colour";
    }
}

TEST(GpiBoxes, CornersIncludedNoMore) {
    TestSurface s(40, 30);
    GpiSetColor(s.hps(), CLR_BLACK);
    // GpiBox uses the current position as one corner and its argument as the other, in any order,
    // and includes both corners. Here x runs 10 to 20 (11 pixels) and y runs 10 to 15 (6 pixels).
    // The outline has two rows of 11 and two columns of 4 between them, 30 pixels, and the current
    // position is left at the starting corner.
    POINTL a = pt(20, 15), b = pt(10, 10); // corners given in either order
    GpiMove(s.hps(), &a);
    ASSERT_EQ(GpiBox(s.hps(), DRO_OUTLINE, &b, 0, 0), GPI_OK);
    for (POINTL c : {pt(10, 10), pt(20, 10), pt(10, 15), pt(20, 15), pt(15, 10), pt(20, 12)})
        EXPECT_EQ(s.at(c.x, c.y), kBlack) << c.x << "," << c.y;
    for (POINTL c : {pt(9, 10), pt(21, 15), pt(10, 16), pt(10, 9), pt(11, 11), pt(19, 14)})
        EXPECT_EQ(s.at(c.x, c.y), kWhite) << c.x << "," << c.y;
    EXPECT_EQ(s.count(kBlack), 2 * 11 + 2 * 4);
    POINTL cp;
    GpiQueryCurrentPosition(s.hps(), &cp);
    EXPECT_EQ(cp.x, 20);
    EXPECT_EQ(cp.y, 15);

    // Inverted, every pixel of the outline flips once, the corners too.
    s.fill(kWhite);
    GpiSetMix(s.hps(), FM_INVERT);
    GpiBox(s.hps(), DRO_OUTLINE, &b, 0, 0);
    // Under FM_INVERT the count stays 30: a corner shared by a row and a column is not flipped
    // back.
    EXPECT_EQ(s.count(kBlack), 2 * 11 + 2 * 4);
    GpiSetMix(s.hps(), FM_OVERPAINT);

    s.fill(kWhite);
    GpiBox(s.hps(), DRO_FILL, &b, 0, 0);
    EXPECT_EQ(s.count(kBlack), 11 * 6);
    s.fill(kWhite);
    POINTL farCorner = pt(-1000000000, 1000000000);
    // The far corner is cut to the surface: x 0 to 20 and y 15 to 29 give 21 × 15 = 315 pixels.
    GpiBox(s.hps(), DRO_FILL, &farCorner, 0, 0); // from (20, 15) far up and to the left
    EXPECT_EQ(s.count(kBlack), 21 * 15);
    s.fill(kWhite);
    GpiSetLineWidth(s.hps(), LINEWIDTH_THICK);
    GpiBox(s.hps(), DRO_OUTLINE, &b, 0, 0);
    // The thick outline grows inward. The 11 × 6 box minus its 7 × 2 untouched middle leaves 52
    // pixels.
    EXPECT_EQ(s.count(kBlack), 11 * 6 - 7 * 2); // two pixels deep, inside the box
}

TEST(GpiLines, DashPatternsRestartWithEachPrimitive) {
    TestSurface s(60, 10);
    GpiSetColor(s.hps(), CLR_BLACK);
    // In the rows below, each GpiLine restarts the dot pattern. The first line marks x = 0, 3, 6,
    // 9, and the second starts afresh at 10 with 10, 13, 16, 19, which puts two marks side by side
    // at 9 and 10.
    GpiSetLineType(s.hps(), LINETYPE_DOT); // one on, two off
    POINTL a = pt(0, 5), b = pt(10, 5), c = pt(20, 5);
    GpiMove(s.hps(), &a);
    GpiLine(s.hps(), &b);
    GpiLine(s.hps(), &c);
    std::string row;
    for (int x = 0; x <= 21; ++x) row += s.at(x, 5) == kBlack ? '#' : '.';
    // The second line starts its pattern afresh at x = 10.
    EXPECT_EQ(row, "#..#..#..##..#..#..#..");

    s.fill(kWhite);
    GpiSetLineType(s.hps(), LINETYPE_ALTERNATE);
    POINTL d = pt(0, 2), e = pt(9, 2);
    GpiMove(s.hps(), &d);
    GpiLine(s.hps(), &e);
    row.clear();
    for (int x = 0; x <= 10; ++x) row += s.at(x, 2) == kBlack ? '#' : '.';
    // Every other pixel from x = 0 to 9: 9 is an off step and 10 lies past the line's end.
    EXPECT_EQ(row, "#.#.#.#.#..");

    s.fill(kWhite);
    GpiSetLineType(s.hps(), LINETYPE_SOLID);
    GpiMove(s.hps(), &d);
    GpiLine(s.hps(), &e);
    EXPECT_EQ(s.count(kBlack), 10); // both ends included
}

TEST(GpiLines, OnePixelPerStepAndPatternsAcrossVertices) {
    TestSurface s(30, 20);
    GpiSetColor(s.hps(), CLR_BLACK);
    POINTL a = pt(2, 2), b = pt(12, 7);
    GpiMove(s.hps(), &a);
    GpiLine(s.hps(), &b);
    // The line is wider than it is tall, so it takes one step per column: x 2 to 12 gives 11
    // pixels, one in each column, with both ends set.
    EXPECT_EQ(s.count(kBlack), 11);
    for (int x = 2; x <= 12; ++x) {
        int inColumn = 0;
        for (int y = 0; y < 20; ++y) inColumn += s.at(x, y) == kBlack;
        EXPECT_EQ(inColumn, 1) << x;
    }
    EXPECT_EQ(s.at(2, 2), kBlack);
    EXPECT_EQ(s.at(12, 7), kBlack);

    // A polyline is one primitive: its pattern runs on through the vertices, and the vertices
    // are set once.
    s.fill(kWhite);
    GpiSetLineType(s.hps(), LINETYPE_DOT);
    const POINTL poly[] = {pt(5, 10), pt(10, 10)};
    POINTL from = pt(0, 10);
    GpiMove(s.hps(), &from);
    GpiPolyLine(s.hps(), 2, poly);
    std::string row;
    for (int x = 0; x <= 10; ++x) row += s.at(x, 10) == kBlack ? '#' : '.';
    // The pattern carries on through the vertex at x = 5, giving 0, 3, 6, 9; restarting there
    // would have put marks at 5 and 8.
    EXPECT_EQ(row, "#..#..#..#.");
    s.fill(kWhite);
    GpiSetMix(s.hps(), FM_INVERT);
    GpiSetLineType(s.hps(), LINETYPE_SOLID);
    const POINTL corner[] = {pt(10, 10), pt(10, 15)};
    GpiMove(s.hps(), &from);
    GpiPolyLine(s.hps(), 2, corner);
    // Under inversion the shared vertex (10, 10) is set once: 11 pixels along the row plus 5 above
    // it, not 17 with the vertex flipped back.
    EXPECT_EQ(s.count(kBlack), 11 + 5);

    // Far ends: only the visible steps are walked, each in its place.
    s.fill(kWhite);
    GpiSetMix(s.hps(), FM_OVERPAINT);
    POINTL west = pt(-2000000000, 3), east = pt(2000000000, 4);
    GpiMove(s.hps(), &west);
    GpiLine(s.hps(), &east);
    // Only the 30 visible columns are walked, one pixel each, and the slope keeps them on rows 3
    // and 4.
    EXPECT_EQ(s.count(kBlack), 30);
    EXPECT_TRUE(s.at(0, 3) == kBlack || s.at(0, 4) == kBlack);
}

TEST(GpiMix, InvertTwiceRestoresEveryPixel) {
    TestSurface s(120, 90);
    s.fillPattern();
    const std::vector<uint32_t> before = s.pixels();
    const HPS hps = s.hps();
    // Covers boxes (one of them degenerate), dashed and thick polylines, two marker shapes, a
    // stroked geometric path, rotated text and a painted region, all under FM_INVERT. Running it
    // twice restores the surface only if each run flips exactly the same pixels.
    auto drawAll = [&] {
        GpiSetMix(hps, FM_INVERT);
        GpiSetLineType(hps, LINETYPE_SHORTDASH);
        POINTL a = pt(5, 5), b = pt(60, 40);
        GpiMove(hps, &a);
        GpiBox(hps, DRO_OUTLINE, &b, 0, 0);
        GpiBox(hps, DRO_OUTLINEFILL, &a, 0, 0); // degenerate box
        POINTL h = pt(30, 30), h2 = pt(42, 42);
        GpiMove(hps, &h);
        GpiBox(hps, DRO_OUTLINEFILL, &h2, 0, 0); // overlaps the frame
        GpiSetLineType(hps, LINETYPE_DOUBLEDOT);
        const POINTL poly[] = {pt(100, 10), pt(20, 80), pt(110, 85), pt(3, 3)};
        GpiMove(hps, &a);
        GpiPolyLine(hps, 4, poly);
        GpiSetLineType(hps, LINETYPE_SOLID);
        GpiSetLineWidth(hps, LINEWIDTH_THICK);
        GpiPolyLine(hps, 4, poly);
        GpiSetMarker(hps, MARKSYM_SOLIDDIAMOND);
        GpiPolyMarker(hps, 4, poly);
        GpiSetMarker(hps, MARKSYM_SMALLCIRCLE);
        GpiPolyMarker(hps, 4, poly);
        GpiSetLineWidthGeom(hps, 4);
        GpiBeginPath(hps, 1);
        GpiMove(hps, &a);
        GpiLine(hps, &b);
        GpiLine(hps, &h);
        GpiCloseFigure(hps);
        GpiEndPath(hps);
        GpiStrokePath(hps, 1, 0);
        GRADIENTL angle{70, 70};
        GpiSetCharAngle(hps, &angle);
        POINTL t = pt(40, 20);
        GpiCharStringAt(hps, &t, 11, "Inverted \xEE!");
        const RECTL rects[] = {{70, 10, 90, 30}, {80, 20, 110, 50}};
        HRGN region = GpiCreateRegion(hps, 2, rects);
        GpiPaintRegion(hps, region);
        GpiDestroyRegion(hps, region);
    };
    drawAll();
    EXPECT_NE(s.pixels(), before);
    // psReset is needed because drawAll ends with a thick, geometric pen, a rotated text angle and
    // a different current position. Without it, the second run's first box would be drawn with
    // that thick pen and cover other pixels.
    psReset(hps);
    drawAll();
    EXPECT_EQ(s.pixels(), before);
}

TEST(GpiMix, XorAndLeaveAlone) {
    TestSurface s(10, 10, 0x0F0F0F);
    GpiCreateLogColorTable(s.hps(), LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(s.hps(), 0xFF0000);
    GpiSetMix(s.hps(), FM_XOR);
    POINTL a = pt(0, 0), b = pt(4, 4);
    GpiMove(s.hps(), &a);
    GpiBox(s.hps(), DRO_FILL, &b, 0, 0);
    // XOR of 0x0F0F0F with 0xFF0000 gives 0xF00F0F inside the box. The box covers 0 to 4, so (5,
    // 5) keeps the background.
    EXPECT_EQ(s.at(2, 2), 0xF00F0Fu);
    EXPECT_EQ(s.at(5, 5), 0x0F0F0Fu);
    GpiSetMix(s.hps(), FM_LEAVEALONE);
    GpiBox(s.hps(), DRO_FILL, &b, 0, 0);
    EXPECT_EQ(s.at(2, 2), 0xF00F0Fu);
    // FM_LEAVEALONE draws nothing; an unknown mix value is refused.
    EXPECT_FALSE(GpiSetMix(s.hps(), 99));
}

TEST(GpiClip, RegionsAndExcludedRectangles) {
    TestSurface s(50, 40);
    const HPS hps = s.hps();
    const RECTL rects[] = {{0, 0, 10, 10}, {20, 20, 30, 25}};
    HRGN region = GpiCreateRegion(hps, 2, rects);
    ASSERT_NE(region, NULLHANDLE);
    // old starts nonzero so the test shows it is written with the previous clip region, here none.
    HRGN old = 1;
    EXPECT_EQ(GpiSetClipRegion(hps, region, &old), RGN_COMPLEX);
    EXPECT_EQ(old, NULLHANDLE);
    EXPECT_FALSE(GpiDestroyRegion(hps, region)); // in use as the clip region
    GpiSetColor(hps, CLR_BLACK);
    POINTL a = pt(0, 0), b = pt(49, 39);
    GpiMove(hps, &a);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
    // The region's rectangles exclude their right and top edges: 10 × 10 = 100 plus 10 × 5 = 50
    // pixels are drawn.
    EXPECT_EQ(s.count(kBlack), 100 + 50);
    EXPECT_EQ(s.at(9, 9), kBlack);
    EXPECT_EQ(s.at(10, 9), kWhite);
    EXPECT_EQ(s.at(29, 24), kBlack);
    EXPECT_EQ(s.at(29, 25), kWhite);
    s.fill(kWhite);
    POINTL left = pt(0, 22), right = pt(49, 22);
    GpiMove(hps, &left);
    GpiLine(hps, &right);
    EXPECT_EQ(s.count(kBlack), 10); // only across the second rectangle
    EXPECT_EQ(s.at(20, 22), kBlack);
    EXPECT_EQ(s.at(30, 22), kWhite);
    s.fill(kWhite);
    GpiMove(hps, &a);
    GpiBox(hps, DRO_FILL, &b, 0, 0);

    // An excluded rectangle lasts until the clip region changes.
    const RECTL key{0, 0, 5, 5};
    // The 5 × 5 excluded square comes out of the current clip, leaving 100 - 25 + 50 = 125 pixels.
    EXPECT_EQ(GpiExcludeClipRectangle(hps, &key), RGN_COMPLEX);
    s.fill(kWhite);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
    EXPECT_EQ(s.count(kBlack), 100 - 25 + 50);
    EXPECT_EQ(s.at(4, 4), kWhite);

    // Save and restore bring the clip back with them.
    const LONG level = GpiSavePS(hps);
    const RECTL strip{0, 0, 50, 1};
    GpiIntersectClipRectangle(hps, &strip);
    s.fill(kWhite);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
    // Row 0 of the clip is x 0 to 9 minus the excluded 0 to 4, so the intersected strip leaves 5
    // pixels.
    EXPECT_EQ(s.count(kBlack), 5);
    GpiRestorePS(hps, level);
    s.fill(kWhite);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
    EXPECT_EQ(s.count(kBlack), 125);

    // With no clip region the whole 50 × 40 surface is drawn, and old returns the region that was
    // in use.
    EXPECT_EQ(GpiSetClipRegion(hps, NULLHANDLE, &old), RGN_RECT);
    EXPECT_EQ(old, region);
    s.fill(kWhite);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
    EXPECT_EQ(s.count(kBlack), 50 * 40);
    RECTL box;
    // The exclusion was made on the region object itself, so the region still has the hole after
    // it stops being the clip. Once released it can be destroyed, but only once.
    EXPECT_EQ(GpiQueryRegionBox(hps, region, &box), RGN_COMPLEX); // came back with the exclusion
    EXPECT_EQ(box.xRight, 30);
    EXPECT_TRUE(GpiDestroyRegion(hps, region));
    EXPECT_FALSE(GpiDestroyRegion(hps, region));
}

TEST(GpiClip, ExcludedRectangleWithoutClipRegion) {
    TestSurface s(30, 20);
    const RECTL hole{5, 5, 10, 10};
    EXPECT_EQ(GpiExcludeClipRectangle(s.hps(), &hole), RGN_COMPLEX);
    GpiSetColor(s.hps(), CLR_BLACK);
    POINTL a = pt(0, 0), b = pt(29, 19);
    GpiMove(s.hps(), &a);
    GpiBox(s.hps(), DRO_FILL, &b, 0, 0);
    // Without a clip region the excluded square is cut from the whole surface: 600 - 25 pixels.
    // The clip box is still the full surface, with right and top edges exclusive.
    EXPECT_EQ(s.count(kBlack), 30 * 20 - 25);
    EXPECT_EQ(s.at(7, 7), kWhite);
    RECTL box;
    EXPECT_EQ(GpiQueryClipBox(s.hps(), &box), RGN_COMPLEX);
    EXPECT_EQ(box.xLeft, 0);
    EXPECT_EQ(box.xRight, 30);
    EXPECT_EQ(box.yTop, 20);
    // psReset drops the exclusion together with the colour, so the colour is set again before the
    // last box.
    psReset(s.hps()); // the exclusion ends with the space's state
    GpiSetColor(s.hps(), CLR_BLACK);
    GpiBox(s.hps(), DRO_FILL, &b, 0, 0);
    EXPECT_EQ(s.count(kBlack), 30 * 20);
}

TEST(GpiClip, CombineRegions) {
    TestSurface s(4, 4);
    const RECTL r1{0, 0, 10, 10}, r2{5, 5, 15, 15};
    HRGN a = GpiCreateRegion(s.hps(), 1, &r1), b = GpiCreateRegion(s.hps(), 1, &r2);
    HRGN out = GpiCreateRegion(s.hps(), 0, nullptr);
    // The two squares overlap in {5, 5, 10, 10}, a single rectangle, so (7, 7) is inside it and
    // (2, 2) is not.
    EXPECT_EQ(GpiCombineRegion(s.hps(), out, a, b, CRGN_AND), RGN_RECT);
    POINTL in = pt(7, 7), outside = pt(2, 2);
    EXPECT_EQ(GpiPtInRegion(s.hps(), out, &in), PRGN_INSIDE);
    EXPECT_EQ(GpiPtInRegion(s.hps(), out, &outside), PRGN_OUTSIDE);
    // a minus b is an L shape, so the result is complex and (7, 7) drops out of it.
    EXPECT_EQ(GpiCombineRegion(s.hps(), out, a, b, CRGN_DIFF), RGN_COMPLEX);
    EXPECT_EQ(GpiPtInRegion(s.hps(), out, &in), PRGN_OUTSIDE);
    EXPECT_EQ(GpiCombineRegion(s.hps(), out, a, b, CRGN_XOR), RGN_COMPLEX);
    // CRGN_COPY uses only the first source, so 0 is accepted as the second. An unknown handle in
    // CRGN_OR gives RGN_ERROR.
    EXPECT_EQ(GpiCombineRegion(s.hps(), out, a, 0, CRGN_COPY), RGN_RECT);
    EXPECT_EQ(GpiCombineRegion(s.hps(), out, a, 12345, CRGN_OR), RGN_ERROR);
    for (HRGN r : {a, b, out}) EXPECT_TRUE(GpiDestroyRegion(s.hps(), r));
}

TEST(GpiState, SaveAndRestoreKeepTheAttributes) {
    TestSurface s(4, 4);
    const HPS hps = s.hps();
    GpiSetMix(hps, FM_INVERT);
    GpiSetColor(hps, CLR_RED);
    GpiSetLineType(hps, LINETYPE_DOT);
    GpiSetTextAlignment(hps, TA_CENTER, TA_HALF);
    GRADIENTL angle{0, 100};
    GpiSetCharAngle(hps, &angle);
    // GpiSavePS returns the new depth of the saved-state stack, 1 and then 2.
    EXPECT_EQ(GpiSavePS(hps), 1);
    GpiSetMix(hps, FM_OVERPAINT);
    GpiSetColor(hps, CLR_BLUE);
    GpiSetLineType(hps, LINETYPE_SOLID);
    GpiSetTextAlignment(hps, TA_LEFT, TA_BASE);
    GRADIENTL flat{1, 0};
    GpiSetCharAngle(hps, &flat);
    EXPECT_EQ(GpiSavePS(hps), 2);
    GpiSetColor(hps, CLR_GREEN);
    // -1 pops one level and brings back blue. Restoring to level 1 also drops level 2, so the
    // stack is empty afterwards and both later restores fail.
    EXPECT_TRUE(GpiRestorePS(hps, -1));
    EXPECT_EQ(GpiQueryColor(hps), CLR_BLUE);
    EXPECT_TRUE(GpiRestorePS(hps, 1));
    EXPECT_EQ(GpiQueryMix(hps), FM_INVERT);
    EXPECT_EQ(GpiQueryColor(hps), CLR_RED);
    EXPECT_EQ(GpiQueryLineType(hps), LINETYPE_DOT);
    LONG h = 0, v = 0;
    GpiQueryTextAlignment(hps, &h, &v);
    EXPECT_EQ(h, TA_CENTER);
    EXPECT_EQ(v, TA_HALF);
    GRADIENTL back{};
    GpiQueryCharAngle(hps, &back);
    EXPECT_EQ(back.y, 100);
    EXPECT_FALSE(GpiRestorePS(hps, 1)); // nothing saved any more
    EXPECT_FALSE(GpiRestorePS(hps, -1));
}

TEST(GpiState, StaleHandlesFailCleanly) {
    HPS stale;
    {
        TestSurface s(4, 4);
        // The surface's destructor ends the space, so afterwards every call through the stale
        // handle fails by its return value, and psIsValid reports it gone.
        stale = s.hps();
    }
    POINTL p = pt(1, 1);
    EXPECT_FALSE(GpiMove(stale, &p));
    EXPECT_EQ(GpiLine(stale, &p), GPI_ERROR);
    EXPECT_FALSE(GpiSetColor(stale, CLR_RED));
    EXPECT_FALSE(psIsValid(stale));
    EXPECT_EQ(GpiCharString(stale, 1, "x"), GPI_ERROR);
}

TEST(GpiMarkers, CentredInTheirBox) {
    TestSurface s(40, 40);
    GpiSetColor(s.hps(), CLR_BLACK);
    GpiSetMarker(s.hps(), MARKSYM_SOLIDSQUARE);
    POINTL p = pt(20, 20);
    GpiMarker(s.hps(), &p);
    // The solid square fills the whole marker box around (20, 20), covering 16 to 24 on each axis.
    EXPECT_EQ(s.count(kBlack), DEFAULT_MARKER_BOX * DEFAULT_MARKER_BOX);
    EXPECT_EQ(s.at(16, 16), kBlack);
    EXPECT_EQ(s.at(24, 24), kBlack);
    EXPECT_EQ(s.at(25, 24), kWhite);
    s.fill(kWhite);
    SIZEF box;
    GpiQueryMarkerBox(s.hps(), &box);
    box.cx *= 2, box.cy *= 2;
    GpiSetMarkerBox(s.hps(), &box);
    GpiSetMarker(s.hps(), MARKSYM_PLUS);
    GpiMarker(s.hps(), &p);
    EXPECT_EQ(s.at(12, 20), kBlack);
    EXPECT_EQ(s.at(28, 20), kBlack);
    EXPECT_EQ(s.at(20, 11), kWhite);
    // With the box doubled, the plus runs from 12 to 28 across (17 pixels) and 16 more up and down
    // without the centre. It does not reach y = 11.
    EXPECT_EQ(s.count(kBlack), 17 + 16);
}

TEST(GpiPaths, GeometricWidthOnlyWhenStroked) {
    TestSurface s(40, 40);
    GpiSetColor(s.hps(), CLR_BLACK);
    GpiSetLineWidthGeom(s.hps(), 4);
    POINTL a = pt(5, 20), b = pt(34, 20);
    GpiMove(s.hps(), &a);
    GpiLine(s.hps(), &b);
    // Outside a path the geometric width is ignored: x 5 to 34 gives 30 pixels.
    EXPECT_EQ(s.count(kBlack), 30); // a cosmetic line, one pixel wide
    s.fill(kWhite);
    ASSERT_TRUE(GpiBeginPath(s.hps(), 1));
    GpiMove(s.hps(), &a);
    GpiLine(s.hps(), &b);
    EXPECT_EQ(s.count(kBlack), 0); // building, not drawing
    ASSERT_TRUE(GpiEndPath(s.hps()));
    EXPECT_EQ(GpiStrokePath(s.hps(), 1, 0), GPI_OK);
    // The stroke has flat ends with no caps, so its length is 34 - 5 = 29, four pixels wide.
    // Stroking uses the path up, so a second stroke fails.
    EXPECT_EQ(s.count(kBlack), 29 * 4);                 // flat ends, four pixels wide
    EXPECT_EQ(GpiStrokePath(s.hps(), 1, 0), GPI_ERROR); // the path is gone

    // A closed figure outlined with the cosmetic pen: each pixel once, under inversion too.
    s.fill(kWhite);
    GpiSetMix(s.hps(), FM_INVERT);
    POINTL c = pt(5, 5), d = pt(15, 12);
    GpiBeginPath(s.hps(), 1);
    GpiMove(s.hps(), &c);
    GpiBox(s.hps(), DRO_OUTLINE, &d, 0, 0);
    GpiEndPath(s.hps());
    EXPECT_EQ(GpiOutlinePath(s.hps(), 1, 0), GPI_OK);
    // The 11 × 8 outline has 2 × 11 + 2 × 6 = 34 pixels, each flipped once, corners too.
    EXPECT_EQ(s.count(kBlack), 2 * 11 + 2 * 6);
    // Filled: the area with its boundary.
    s.fill(kWhite);
    GpiSetMix(s.hps(), FM_OVERPAINT);
    GpiBeginPath(s.hps(), 1);
    GpiMove(s.hps(), &c);
    GpiBox(s.hps(), DRO_OUTLINE, &d, 0, 0);
    GpiEndPath(s.hps());
    EXPECT_EQ(GpiFillPath(s.hps(), 1, FPATH_ALTERNATE), GPI_OK);
    // Filling includes the boundary: x 5 to 15 and y 5 to 12 give 11 × 8 pixels.
    EXPECT_EQ(s.count(kBlack), 11 * 8);
}

TEST(GpiTargets, OnlyImageSurfaces) {
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
    PsTarget target;
    target.surface = recording;
    // A recording surface is not an image surface, so no space is created on it.
    EXPECT_EQ(psCreateOnSurface(target), NULLHANDLE);
    cairo_surface_destroy(recording);
    // A target without a surface still gives a working space: text can be measured and drawing
    // calls return GPI_OK. Destroying it succeeds only once.
    const HPS nowhere = psCreateOnSurface(PsTarget{}); // draws nothing, measures all the same
    ASSERT_NE(nowhere, NULLHANDLE);
    POINTL box[TXTBOX_COUNT];
    EXPECT_TRUE(GpiQueryTextBox(nowhere, 1, "x", TXTBOX_COUNT, box));
    POINTL p = pt(3, 3);
    EXPECT_EQ(GpiLine(nowhere, &p), GPI_OK);
    EXPECT_TRUE(psDestroy(nowhere));
    EXPECT_FALSE(psDestroy(nowhere));
}

TEST(GpiTargets, WindowOriginAndVisibleParts) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 100);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    PsTarget target;
    target.surface = surface;
    target.surfaceHeight = 100;
    // The clip is in window coordinates, so only window pixels 0 to 19 across and 0 to 9 up are
    // drawn. On the surface that is x 30 to 49 and y 40 to 49, 200 pixels.
    target.origin = {30, 40}; // the window's lower-left corner on the surface
    target.clip = {{0, 0, 20, 10}};
    const HPS hps = psCreateOnSurface(target);
    GpiSetColor(hps, CLR_BLACK);
    POINTL a = pt(-5, -5), b = pt(50, 50);
    GpiMove(hps, &a);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
    cairo_surface_flush(surface);
    // Image surface rows run top down, so window y is turned into row 99 - y; the mask drops the
    // byte above the 24 colour bits.
    auto pixel = [&](int x, int y) {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                           (99 - y) * cairo_image_surface_get_stride(surface))[x] &
               0xFFFFFF;
    };
    int black = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) black += pixel(x, y) == 0;
    EXPECT_EQ(black, 200);
    EXPECT_EQ(pixel(30, 40), 0u);
    EXPECT_EQ(pixel(49, 49), 0u);
    auto countBlack = [&] {
        cairo_surface_flush(surface);
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) n += pixel(x, y) == 0;
        return n;
    };
    // Inverting touches the visible part only, and a second time puts it back.
    GpiSetMix(hps, FM_INVERT);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
    EXPECT_EQ(countBlack(), 0);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
    EXPECT_EQ(countBlack(), 200);
    POINTL across = pt(-10, 3), away = pt(40, 3);
    GpiMove(hps, &across);
    GpiLine(hps, &away); // a one-pixel line, set pixel by pixel
    // The line at window y = 3 crosses the 20 visible columns and turns them white again: 200 - 20
    // = 180.
    EXPECT_EQ(countBlack(), 180);
    EXPECT_EQ(pixel(30, 43), 0xFFFFFFu);
    GpiSetMix(hps, FM_OVERPAINT);

    // A window context follows the window through the provider.
    gpiSetWindowTargetProvider([surface](HWND hwnd, PsTarget& t) {
        if (hwnd != 7) return false;
        t.surface = surface;
        t.surfaceHeight = 100;
        t.origin = {0, 0};
        t.clipAll = true;
        return true;
    });
    const HDC dc = gpiOpenWindowDC(7);
    SIZEL size{0, 0};
    const HPS micro = GpiCreatePS(0, dc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    ASSERT_NE(micro, NULLHANDLE);
    GpiSetColor(micro, CLR_RED);
    POINTL origin = pt(0, 0), corner = pt(1, 1);
    GpiMove(micro, &origin);
    GpiBox(micro, DRO_FILL, &corner, 0, 0);
    cairo_surface_flush(surface);
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(gpiWindowOfDC(dc), 7u);
    LONG res[2] = {};
    EXPECT_TRUE(DevQueryCaps(GpiQueryDevice(micro), CAPS_HORIZONTAL_FONT_RES, 2, res));
    EXPECT_EQ(res[0], 96);
    EXPECT_EQ(res[1], 96);
    // The screen size shows up in CAPS_WIDTH and CAPS_HEIGHT even for a space that does not belong
    // to a window. It is set back to 1024 by 768 afterwards, so later tests see the size they
    // started with.
    gpiSetScreenSize(800, 600);
    LONG screen[2] = {};
    EXPECT_TRUE(DevQueryCaps(GpiQueryDevice(hps), CAPS_WIDTH, 2, screen));
    EXPECT_EQ(screen[0], 800);
    EXPECT_EQ(screen[1], 600);
    gpiSetScreenSize(1024, 768);
    // Narrowed for a paint, then following the window again.
    PsTarget narrow = target;
    narrow.surface = surface;
    narrow.origin = {0, 0};
    narrow.clip = {{5, 5, 6, 6}};
    narrow.clipAll = false;
    // The narrowed clip covers only (5, 5), so the blue box misses (0, 0). psRefreshTarget asks
    // the provider again and the full target comes back.
    ASSERT_TRUE(psRetarget(micro, narrow));
    GpiSetColor(micro, CLR_BLUE);
    GpiBox(micro, DRO_FILL, &corner, 0, 0);
    cairo_surface_flush(surface);
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
    ASSERT_TRUE(psRefreshTarget(micro));
    GpiBox(micro, DRO_FILL, &corner, 0, 0);
    cairo_surface_flush(surface);
    EXPECT_EQ(pixel(0, 0), 0x0000FFu);
    // Only a window context can refresh its target; a space made from a plain PsTarget cannot.
    EXPECT_FALSE(psRefreshTarget(hps)); // not a window context

    // The space is destroyed before its DC is closed, and the provider is removed before the
    // surface it holds is destroyed.
    GpiDestroyPS(micro);
    DevCloseDC(dc);
    gpiSetWindowTargetProvider(nullptr);
    psDestroy(hps);
    cairo_surface_destroy(surface);
}

TEST(GpiBitmaps, MemorySpacesAndDrawing) {
    const HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
    SIZEL size{0, 0};
    const HPS hps = GpiCreatePS(0, dc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 header{sizeof(BITMAPINFOHEADER2), 6, 4, 1, 24};
    // Bottom-up rows of 6 pixels (18 bytes padded to 20): the bottom row blue, the rest red.
    std::vector<BYTE> data(20 * 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) data[y * 20 + x * 3 + (y == 0 ? 0 : 2)] = 0xFF;
    const HBITMAP hbm = GpiCreateBitmap(hps, &header, CBM_INIT, data.data(), nullptr);
    ASSERT_NE(hbm, NULLHANDLE);
    // GpiSetBitmap returns the bitmap selected before, none here. A selected bitmap cannot be
    // deleted.
    EXPECT_EQ(GpiSetBitmap(hps, hbm), NULLHANDLE);
    EXPECT_FALSE(GpiDeleteBitmap(hbm)); // selected
    GpiSetColor(hps, CLR_GREEN);
    POINTL a = pt(5, 3);
    GpiMove(hps, &a);
    GpiBox(hps, DRO_FILL, &a, 0, 0); // the top-right pixel

    TestSurface s(20, 20);
    const RECTL dst{2, 2, 2, 2};
    // An empty destination rectangle draws the bitmap unscaled with its lower-left corner at (2,
    // 2). The green top-right pixel lands at (2 + 5, 2 + 3), and x = 8 lies past the six columns.
    // With the last argument true, each colour comes out inverted.
    ASSERT_TRUE(gpiDrawBitmap(s.hps(), hbm, nullptr, dst, false));
    EXPECT_EQ(s.at(2, 2), 0x0000FFu);
    EXPECT_EQ(s.at(2, 3), 0xFF0000u);
    EXPECT_EQ(s.at(7, 5), 0x00FF00u);
    EXPECT_EQ(s.at(8, 5), 0xFFFFFFu);
    ASSERT_TRUE(gpiDrawBitmap(s.hps(), hbm, nullptr, dst, true));
    EXPECT_EQ(s.at(2, 2), 0xFFFF00u);
    EXPECT_EQ(s.at(7, 5), 0xFF00FFu);

    EXPECT_EQ(GpiSetBitmap(hps, NULLHANDLE), hbm);
    EXPECT_TRUE(GpiDeleteBitmap(hbm));
    GpiDestroyPS(hps);
    DevCloseDC(dc);

    const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255};
    // The 2 × 2 RGBA pixels are scaled to the requested 8 × 6. A zero width and a missing PNG file
    // both give no bitmap.
    const HBITMAP scaled = gpiBitmapFromRgba(rgba, 2, 2, 8, 6);
    BITMAPINFOHEADER2 info{};
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(scaled, &info));
    EXPECT_EQ(info.cx, 8u);
    EXPECT_EQ(info.cy, 6u);
    EXPECT_TRUE(GpiDeleteBitmap(scaled));
    EXPECT_EQ(gpiBitmapFromRgba(rgba, 0, 2), NULLHANDLE);
    EXPECT_EQ(gpiBitmapFromPng("/nonexistent/file.png"), NULLHANDLE);

    // Resources come through the loader the resource code installs; without one nothing loads.
    gpiSetBitmapLoader(nullptr);
    EXPECT_EQ(GpiLoadBitmap(NULLHANDLE, 0, 1306, 16, 16), NULLHANDLE);
    // The loader answers only id 1306 and builds the bitmap at the size GpiLoadBitmap asks for.
    // Any other id gets no bitmap, and the loader is removed at the end.
    gpiSetBitmapLoader([&](HMODULE, ULONG id, LONG cx, LONG cy) {
        return id == 1306 ? gpiBitmapFromRgba(rgba, 2, 2, cx, cy) : NULLHANDLE;
    });
    const HBITMAP loaded = GpiLoadBitmap(NULLHANDLE, 0, 1306, 16, 12);
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(loaded, &info));
    EXPECT_EQ(info.cx, 16u);
    EXPECT_EQ(info.cy, 12u);
    EXPECT_EQ(GpiLoadBitmap(NULLHANDLE, 0, 1307, 16, 12), NULLHANDLE);
    EXPECT_TRUE(GpiDeleteBitmap(loaded));
    gpiSetBitmapLoader(nullptr);
}

TEST(GpiThreads, TwoSpacesOnOneSurfaceFromTwoThreads) {
    // A worker draws through its own space on a surface another thread draws on too; the
    // surface lock keeps each drawing call whole.
    TestSurface s(64, 32);
    s.fillPattern();
    const std::vector<uint32_t> before = s.pixels();
    PsTarget right;
    right.surface = s.surface();
    right.surfaceHeight = s.height();
    right.origin = {32, 0};
    right.clip = {{0, 0, 32, 32}};
    // The worker draws only on the right half, through origin 32 and a 32 × 32 clip. The main
    // space is cut to the left half, so the two threads never set the same pixel.
    const HPS worker = psCreateOnSurface(right);
    auto scribble = [](HPS hps) {
        GpiSetMix(hps, FM_INVERT);
        for (int i = 0; i < 400; ++i) { // every drawing twice over
            // i / 2 gives the same values for each pair of iterations, so every primitive is drawn
            // twice under FM_INVERT. A call lost or torn while the other thread draws would leave
            // pixels flipped an odd number of times.
            POINTL a = pt(i / 2 % 7, i / 2 % 5), b = pt(31 - i / 2 % 3, 31 - i / 2 % 11);
            GpiMove(hps, &a);
            GpiBox(hps, i / 2 % 2 ? DRO_OUTLINE : DRO_FILL, &b, 0, 0);
            GpiLine(hps, &a);
            GpiCharStringAt(hps, &a, 3, "abc");
        }
    };
    const RECTL leftHalf{0, 0, 32, 32};
    GpiIntersectClipRectangle(s.hps(), &leftHalf);
    std::thread other(scribble, worker);
    scribble(s.hps());
    other.join();
    EXPECT_EQ(s.pixels(), before); // every pixel inverted an even number of times
    psDestroy(worker);
}

} // namespace
