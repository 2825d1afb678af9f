/*
 * Exercises the GPI text and font layer on in-memory test surfaces. It covers face matching when
 * logical fonts are made, metrics as the character box changes, and the public font list. It also
 * covers string positions and the current position, text boxes under rotation and alignment,
 * background mix, byte handling of code-page and UTF-8 strings, and drawing from several threads
 * at once. Each test owns its TestSurface and sets state on its HPS, such as char set, box, angle,
 * colours and mixes. It then checks the results through query calls or by reading pixels back.
 * Text recording is switched on only around the calls one test inspects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpilayer.h"
#include "platform/pmgpi.h"
#include "platform/tests/gpitestsurface.h"

namespace {

using namespace gpitest;

// Value-initialisation zeroes the struct, and strncpy copies at most one byte less than the field,
// so a long face name is cut but its last byte stays zero. Kerning is asked for on every font made
// here.
FATTRS attrs(const char* face) {
    FATTRS fat{};
    fat.usRecordLength = sizeof(FATTRS);
    std::strncpy(fat.szFacename, face, sizeof fat.szFacename - 1);
    fat.fsType = FATTR_TYPE_KERNING;
    return fat;
}

// The character box the program sets for a size in points: w = res * 10 * size / 72, shifted
// left by 12, which makes 12 points at 96 dpi a box of 10.
void setPointSize(HPS hps, LONG points) {
    LONG res[2];
    // Reads two capabilities starting at the horizontal font resolution; res[0] and res[1] are
    // then used as the x and y resolutions.
    DevQueryCaps(GpiQueryDevice(hps), CAPS_HORIZONTAL_FONT_RES, 2, res);
    // Integer division truncates before the shift. At 96 dpi and 12 points: 96 * 10 * 12 / 72 =
    // 160, and 160 << 12 = 10 << 16. At 24 points it is 320, giving a box of 20.
    POINTL p[2] = {{0, 0}, {res[0] * 10 * points / 72, res[1] * 10 * points / 72}};
    // Both ends are converted so the box follows the page transform; taking their difference
    // removes any offset the conversion adds.
    GpiConvert(hps, CVTC_DEVICE, CVTC_PAGE, 2, p);
    SIZEF box{(p[1].x - p[0].x) << 12, (p[1].y - p[0].y) << 12};
    GpiSetCharBox(hps, &box);
}

TEST(GpiFonts, FaceNamesMapToInstalledFamilies) {
    TestSurface s(4, 4);
    struct Case {
        const char* face;
        LONG result;
    };
    // Each case takes its own id, counting up from 1.
    LONG lcid = 1;
    // Old names, aliases and a face with a style in its name all match. An unknown or empty name
    // falls back to FONT_DEFAULT, not an error.
    for (const Case& c : {Case{"Helvetica", FONT_MATCH}, Case{"Courier", FONT_MATCH},
                          Case{"Times New Roman", FONT_MATCH}, Case{"Tms Rmn", FONT_MATCH},
                          Case{"Helv", FONT_MATCH}, Case{"System VIO", FONT_MATCH},
                          Case{"Helvetica Bold", FONT_MATCH}, Case{"DejaVu Serif", FONT_MATCH},
                          Case{"No Such Face", FONT_DEFAULT}, Case{"", FONT_DEFAULT}}) {
        const FATTRS fat = attrs(c.face);
        EXPECT_EQ(GpiCreateLogFont(s.hps(), nullptr, lcid++, &fat), c.result) << c.face;
    }
    const FATTRS fat = attrs("Courier");
    // Ids 0 and 255 and a null FATTRS are refused, and id 200 was never created, so selecting it
    // fails.
    EXPECT_EQ(GpiCreateLogFont(s.hps(), nullptr, 0, &fat), GPI_ERROR);
    EXPECT_EQ(GpiCreateLogFont(s.hps(), nullptr, 255, &fat), GPI_ERROR);
    EXPECT_EQ(GpiCreateLogFont(s.hps(), nullptr, 5, nullptr), GPI_ERROR);
    EXPECT_FALSE(GpiSetCharSet(s.hps(), 200));
}

TEST(GpiFonts, MetricsFollowTheCharacterBox) {
    TestSurface s(4, 4);
    const FATTRS courier = attrs("Courier");
    const FATTRS helvetica = attrs("Helvetica");
    ASSERT_EQ(GpiCreateLogFont(s.hps(), nullptr, 5, &courier), FONT_MATCH);
    ASSERT_EQ(GpiCreateLogFont(s.hps(), nullptr, 6, &helvetica), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(s.hps(), 5));
    // With the box at 10, Courier's em height follows it exactly, which holds only while
    // sXDeviceRes is 96.
    setPointSize(s.hps(), 12);
    SIZEF box;
    GpiQueryCharBox(s.hps(), &box);
    EXPECT_EQ(box.cx, 10 << 16);
    FONTMETRICS fm;
    ASSERT_TRUE(GpiQueryFontMetrics(s.hps(), sizeof fm, &fm));
    EXPECT_STREQ(fm.szFamilyname, "Courier");
    EXPECT_EQ(fm.lEmHeight, 10);
    EXPECT_TRUE(fm.fsType & FM_TYPE_FIXED);
    EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
    EXPECT_GT(fm.lAveCharWidth, 0);
    EXPECT_EQ(fm.sXDeviceRes, 96);

    FATTRS bold = attrs("Helvetica");
    bold.fsSelection = FATTR_SEL_BOLD;
    // A bold request on Helvetica is matched to the face "Helvetica Bold".
    ASSERT_EQ(GpiCreateLogFont(s.hps(), nullptr, 7, &bold), FONT_MATCH);
    GpiSetCharSet(s.hps(), 7);
    ASSERT_TRUE(GpiQueryFontMetrics(s.hps(), sizeof fm, &fm));
    EXPECT_STREQ(fm.szFacename, "Helvetica Bold");
    EXPECT_TRUE(fm.fsSelection & FATTR_SEL_BOLD);

    GpiSetCharSet(s.hps(), 6);
    // Twenty-four points gives a box of 20, and the proportional face reports that em height.
    setPointSize(s.hps(), 24);
    ASSERT_TRUE(GpiQueryFontMetrics(s.hps(), sizeof fm, &fm));
    EXPECT_STREQ(fm.szFamilyname, "Helvetica");
    EXPECT_EQ(fm.lEmHeight, 20);
    EXPECT_FALSE(fm.fsType & FM_TYPE_FIXED);
    EXPECT_GE(fm.lMaxAscender + fm.lMaxDescender, 20);

    // The default font keeps its own size whatever the box.
    GpiSetCharSet(s.hps(), LCID_DEFAULT);
    ASSERT_TRUE(GpiQueryFontMetrics(s.hps(), sizeof fm, &fm));
    EXPECT_EQ(fm.lEmHeight, DEFAULT_FONT_EM);
    // Once id 6 is deleted, it can no longer be selected.
    EXPECT_TRUE(GpiDeleteSetId(s.hps(), 6));
    EXPECT_FALSE(GpiSetCharSet(s.hps(), 6));
}

TEST(GpiFonts, OutlineFamiliesUnderTheOldNames) {
    TestSurface s(4, 4);
    LONG wanted = 0;
    // With a null buffer and wanted at 0, the call returns the number of matching fonts and leaves
    // wanted at 0.
    const LONG total =
        GpiQueryFonts(s.hps(), QF_PUBLIC, nullptr, &wanted, sizeof(FONTMETRICS), nullptr);
    ASSERT_GT(total, 2);
    EXPECT_EQ(wanted, 0);
    std::vector<FONTMETRICS> fonts(total);
    wanted = total;
    // Asking for all of them returns 0 left over, and wanted keeps the number filled.
    EXPECT_EQ(GpiQueryFonts(s.hps(), QF_PUBLIC, nullptr, &wanted, 228, fonts.data()), 0);
    EXPECT_EQ(wanted, total);
    std::set<std::string> families;
    for (const FONTMETRICS& fm : fonts) {
        EXPECT_TRUE(fm.fsDefn & FM_DEFN_OUTLINE);
        families.insert(fm.szFamilyname);
    }
    for (const char* name : {"Helvetica", "Courier", "Times New Roman"})
        EXPECT_TRUE(families.count(name)) << name;
    // Fonts are listed under the old family names; "DejaVu Sans" does not appear under its own
    // name.
    EXPECT_FALSE(families.count("DejaVu Sans"));
    // Asking for fewer leaves the rest counted.
    wanted = 1;
    // Asking for one returns the number not delivered, total - 1.
    EXPECT_EQ(GpiQueryFonts(s.hps(), QF_PUBLIC, nullptr, &wanted, 228, fonts.data()), total - 1);
    wanted = 5;
    // The lower-case family name still finds the one Courier entry, and wanted drops from 5 to the
    // 1 returned.
    EXPECT_EQ(GpiQueryFonts(s.hps(), QF_PUBLIC, "courier", &wanted, 228, fonts.data()), 0);
    EXPECT_EQ(wanted, 1);
}

TEST(GpiText, CharStringAdvancesTheCurrentPosition) {
    TestSurface s(200, 60);
    // Turned on so the two strings drawn below can be read from gpiTextLog; it is turned off as
    // soon as the log is copied.
    gpiRecordText(true);
    POINTL start = pt(10, 20);
    GpiMove(s.hps(), &start);
    POINTL positions[6];
    // Five characters give six positions: the start of each character and the end of the last one.
    ASSERT_TRUE(GpiQueryCharStringPos(s.hps(), 0, 5, "Hello", nullptr, positions));
    EXPECT_EQ(positions[0].x, 10);
    for (int i = 1; i < 6; ++i) {
        EXPECT_GT(positions[i].x, positions[i - 1].x);
        EXPECT_EQ(positions[i].y, 20);
    }
    ASSERT_EQ(GpiCharString(s.hps(), 5, "Hello"), GPI_OK);
    POINTL cp;
    GpiQueryCurrentPosition(s.hps(), &cp);
    // After drawing, the current position is the end position that was queried beforehand.
    EXPECT_EQ(cp.x, positions[5].x);
    EXPECT_EQ(cp.y, 20);
    // Fewer than all 12000 pixels are still white.
    EXPECT_LT(s.count(0xFFFFFF), 200 * 60); // something was drawn

    GpiCharString(s.hps(), 1, "!");
    POINTL after;
    GpiQueryCurrentPosition(s.hps(), &after);
    EXPECT_GT(after.x, cp.x);

    const std::vector<GpiTextLogEntry> log = gpiTextLog();
    gpiRecordText(false);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "Hello");
    EXPECT_EQ(log[0].at.x, 10);
    EXPECT_EQ(log[1].at.x, cp.x);
    // Drawn with the default font, whose family is DejaVu Sans.
    EXPECT_EQ(log[0].family, "DejaVu Sans");

    // Given increments replace the advances.
    const LONG increments[3] = {7, 7, 7};
    ASSERT_TRUE(GpiQueryCharStringPosAt(s.hps(), &start, 0, 3, "abc", increments, positions));
    // Each of the three increments replaces one advance, so the end is 10 + 3 * 7 = 31.
    EXPECT_EQ(positions[3].x, 10 + 21);
}

TEST(GpiText, RotatedTextBox) {
    TestSurface s(120, 120);
    const HPS hps = s.hps();
    const char* text = "Rotate";
    POINTL flat[TXTBOX_COUNT], turned[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(hps, 6, text, TXTBOX_COUNT, flat));
    // Offsets are from the start point: the box starts at x 0 and reaches below the baseline, and
    // the concatenation point stays on the baseline.
    EXPECT_EQ(flat[TXTBOX_BOTTOMLEFT].x, 0);
    EXPECT_LT(flat[TXTBOX_BOTTOMLEFT].y, 0);
    EXPECT_GT(flat[TXTBOX_TOPRIGHT].x, 20);
    EXPECT_EQ(flat[TXTBOX_TOPLEFT].y, flat[TXTBOX_TOPRIGHT].y);
    EXPECT_EQ(flat[TXTBOX_CONCAT].y, 0);

    // A gradient of (0, 100) points straight up. A 90-degree turn maps each corner (x, y) to (-y,
    // x), allowing one unit of rounding.
    GRADIENTL up{0, 100}; // 90 degrees
    GpiSetCharAngle(hps, &up);
    ASSERT_TRUE(GpiQueryTextBox(hps, 6, text, TXTBOX_COUNT, turned));
    for (int i = 0; i < TXTBOX_COUNT; ++i) {
        EXPECT_NEAR(turned[i].x, -flat[i].y, 1) << i;
        EXPECT_NEAR(turned[i].y, flat[i].x, 1) << i;
    }
    // What is drawn lies inside the box.
    POINTL at = pt(60, 20);
    GpiSetColor(hps, CLR_BLACK);
    GpiCharStringAt(hps, &at, 6, text);
    // The box of the turned corners, moved to the start point and widened by one pixel, must hold
    // every inked pixel.
    LONG minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
    for (const POINTL& p : turned)
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y),
        maxY = std::max(maxY, p.y);
    int inked = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            if (s.at(x, y) == 0xFFFFFF) continue;
            ++inked;
            EXPECT_GE(x, at.x + minX - 1);
            EXPECT_LE(x, at.x + maxX + 1);
            EXPECT_GE(y, at.y + minY - 1);
            EXPECT_LE(y, at.y + maxY + 1);
        }
    EXPECT_GT(inked, 20);
    POINTL cp;
    GpiQueryCurrentPosition(hps, &cp);
    EXPECT_EQ(cp.x, at.x);
    // The flat concatenation point has y 0, so once turned it has x near 0. The position moves
    // only along y.
    EXPECT_EQ(cp.y, at.y + turned[TXTBOX_CONCAT].y);

    // At 45 degrees the box is the flat one turned by 45 degrees.
    GRADIENTL diagonal{70, 70};
    GpiSetCharAngle(hps, &diagonal);
    ASSERT_TRUE(GpiQueryTextBox(hps, 6, text, TXTBOX_COUNT, turned));
    // At 45 degrees each corner becomes (c(x - y), c(x + y)), with c about 0.7071. For example,
    // (30, -5) becomes about (24.7, 17.7). The 1.5 tolerance allows rounding on both coordinates.
    const double c = std::sqrt(0.5);
    for (int i = 0; i < TXTBOX_COUNT; ++i) {
        EXPECT_NEAR(turned[i].x, c * (flat[i].x - flat[i].y), 1.5) << i;
        EXPECT_NEAR(turned[i].y, c * (flat[i].x + flat[i].y), 1.5) << i;
    }
}

TEST(GpiText, BackgroundMixFillsTheTextBox) {
    TestSurface s(80, 30);
    GpiSetColor(s.hps(), CLR_BLACK);
    GpiSetBackColor(s.hps(), CLR_RED);
    POINTL at = pt(5, 10), box[TXTBOX_COUNT];
    GpiCharStringAt(s.hps(), &at, 2, "ab");
    // The default back mix leaves the background untouched, so no red appears even with a red back
    // colour.
    EXPECT_EQ(s.count(0xFF0000), 0); // leave-alone by default
    ASSERT_TRUE(GpiSetBackMix(s.hps(), BM_OVERPAINT));
    GpiCharStringAt(s.hps(), &at, 2, "ab");
    GpiQueryTextBox(s.hps(), 2, "ab", TXTBOX_COUNT, box);
    // Inside the overpainted box, one row under its top-left corner, the background is red. One
    // pixel right of the box on the baseline, the surface stays white.
    EXPECT_EQ(s.at(at.x, at.y + box[TXTBOX_TOPLEFT].y - 1), 0xFF0000u);
    EXPECT_EQ(s.at(at.x + box[TXTBOX_TOPRIGHT].x + 1, at.y), 0xFFFFFFu);
    EXPECT_GT(s.count(0xFF0000), 20);
}

TEST(GpiText, AlignmentMovesTheBox) {
    TestSurface s(4, 4);
    POINTL box[TXTBOX_COUNT];
    // Centre and half put the origin in the middle of the box, so opposite corners are mirrored
    // around 0 within a unit.
    GpiSetTextAlignment(s.hps(), TA_CENTER, TA_HALF);
    ASSERT_TRUE(GpiQueryTextBox(s.hps(), 4, "Half", TXTBOX_COUNT, box));
    EXPECT_NEAR(box[TXTBOX_TOPLEFT].x, -box[TXTBOX_TOPRIGHT].x, 1);
    EXPECT_NEAR(box[TXTBOX_TOPLEFT].y, -box[TXTBOX_BOTTOMLEFT].y, 1);
    GpiSetTextAlignment(s.hps(), TA_RIGHT, TA_TOP);
    ASSERT_TRUE(GpiQueryTextBox(s.hps(), 4, "Half", TXTBOX_COUNT, box));
    EXPECT_EQ(box[TXTBOX_TOPRIGHT].x, 0);
    EXPECT_EQ(box[TXTBOX_TOPRIGHT].y, 0);
    // A horizontal alignment of 0 is refused.
    EXPECT_FALSE(GpiSetTextAlignment(s.hps(), 0, TA_BASE));
}

TEST(GpiText, CodePageAndUtf8Texts) {
    TestSurface s(4, 4);
    POINTL cp437[TXTBOX_COUNT], utf8[TXTBOX_COUNT];
    // A lone byte with the high bit set is read through the code page, while a valid two-byte
    // UTF-8 sequence is read as one character. Both give the same width here.
    ASSERT_TRUE(GpiQueryTextBox(s.hps(), 1, "\xEE", TXTBOX_COUNT, cp437));
    ASSERT_TRUE(GpiQueryTextBox(s.hps(), 2, "\xCE\xB5", TXTBOX_COUNT, utf8)); // epsilon in UTF-8
    EXPECT_EQ(cp437[TXTBOX_TOPRIGHT].x, utf8[TXTBOX_TOPRIGHT].x);
    // One position per byte: the continuation byte shares its character's start.
    POINTL start = pt(0, 0), positions[4];
    ASSERT_TRUE(GpiQueryCharStringPosAt(s.hps(), &start, 0, 3, "\xCE\xB5x", nullptr, positions));
    EXPECT_EQ(positions[1].x, positions[0].x);
    EXPECT_GT(positions[2].x, positions[1].x);
    EXPECT_GT(positions[3].x, positions[2].x);
    // A negative count fails, and so does a null string with a nonzero count.
    EXPECT_FALSE(GpiQueryTextBox(s.hps(), -1, "x", TXTBOX_COUNT, cp437));
    EXPECT_EQ(GpiCharString(s.hps(), 3, nullptr), GPI_ERROR);
}

// Cairo's scaled fonts are shared between threads that ask for the same face and size; without
// one lock over every use, a font let go by one thread while another draws with it aborts the
// process. Four threads draw (overpainting and inverting, as the rubber bands do) and measure at
// the same sizes, and make and drop fonts of many sizes between, many times.
TEST(GpiText, TextFromFourThreadsAtOnce) {
    // Each thread has its own surface and HPS, so the only thing they share is what the font layer
    // shares underneath.
    constexpr int Threads = 4;
    constexpr int Rounds = 4000;
    std::vector<int> drawn(Threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([t, &drawn] {
            TestSurface s(120, 40);
            FATTRS fat = attrs("Helvetica");
            fat.fsFontUse = FATTR_FONTUSE_OUTLINE;
            // ASSERT_NE returns only from the lambda. If font creation fails, that thread's count
            // stays 0 and the check after join reports it.
            ASSERT_NE(GpiCreateLogFont(s.hps(), nullptr, 1, &fat), GPI_ERROR);
            // Odd threads invert, even threads overpaint.
            GpiSetMix(s.hps(), t % 2 ? FM_INVERT : FM_OVERPAINT);
            for (int i = 0; i < Rounds; ++i) {
                const bool shared = i % 2 == 0;
                // Even rounds use the default font and odd rounds use the outline Helvetica at id
                // 1.
                GpiSetCharSet(s.hps(), shared ? LCID_DEFAULT : 1);
                // Sizes run from 6 to 105.75 in quarter steps. For example, i = 3 and t = 2 give
                // (21 + 2) % 400 / 4.0 + 6 = 11.75.
                const double em = 6 + (i * 7 + t) % 400 / 4.0;
                const SIZEF box{static_cast<FIXED>(em * 65536), static_cast<FIXED>(em * 65536)};
                GpiSetCharBox(s.hps(), &box);
                const POINTL at = pt(2, 10);
                POINTL corners[TXTBOX_COUNT];
                // A round counts only if both the draw and the measurement succeed. Each thread
                // writes only its own element of drawn, so the threads never write the same int.
                if (GpiCharStringAt(s.hps(), &at, 7, "Ab 1.5E") == GPI_OK &&
                    GpiQueryTextBox(s.hps(), 3, "xyz", TXTBOX_COUNT, corners))
                    ++drawn[t];
            }
        });
    }
    for (std::thread& w : workers) w.join();
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(drawn[t], Rounds) << t;
}

} // namespace
