// The line tool's rows and the sample lines drawn in every width.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/linesample.h"
#include "graphics/linetool.h"
#include "platform/pmgpi.h"
#include "platform/pmlist.h"
#include "platform/tests/gpitestsurface.h"

namespace {

// The dark pixels of column x.
int darkInColumn(const gpitest::TestSurface& s, int x) {
    int n = 0;
    for (int y = 0; y < s.height(); ++y) n += s.at(x, y) == 0 ? 1 : 0;
    return n;
}

TEST(LineSampleTest, RowsStandForTheLineTypes) {
    EXPECT_EQ(lineTypeOfRow(0), LINETYPE_SOLID);
    EXPECT_EQ(lineTypeOfRow(1), LINETYPE_SHORTDASH);
    EXPECT_EQ(lineTypeOfRow(7), LINETYPE_ALTERNATE);
    EXPECT_EQ(lineTypeOfRow(8), LINETYPE_SOLID);
    EXPECT_EQ(lineTypeOfRow(-1), LINETYPE_SOLID);
    for (int row = 0; row < LineTypeRows; ++row) EXPECT_EQ(rowOfLineType(lineTypeOfRow(row)), row);
    EXPECT_EQ(rowOfLineType(0), 0); // not in the table: solid
    EXPECT_EQ(rowOfLineType(8), 0);
}

TEST(LineSampleTest, DrawsEachWidthAcrossTheLine) {
    for (int width : {0, 1, 2, 3, 6}) {
        gpitest::TestSurface s(60, 30);
        GpiSetColor(s.hps(), CLR_BLACK);
        drawLineSample(s.hps(), gpitest::pt(10, 15), gpitest::pt(50, 15), width);
        EXPECT_EQ(darkInColumn(s, 30), width) << width;
        POINTL at{};
        GpiQueryCurrentPosition(s.hps(), &at);
        if (width == 0) {
            EXPECT_EQ(at.x, 10);
        }
    }
}

// The rows of the dark pixels of column x.
std::vector<int> darkRows(const gpitest::TestSurface& s, int x) {
    std::vector<int> rows;
    for (int y = 0; y < s.height(); ++y)
        if (s.at(x, y) == 0) rows.push_back(y);
    return rows;
}

TEST(LineSampleTest, ListRowsDrawTheirSampleLevelAtEveryHeight) {
    LinetypeList types(1, LINETYPE_SOLID);
    LinewidthList widths(2, 1);
    for (LONG height : {17, 18, 21}) {
        for (int list = 0; list < 2; ++list) {
            SCOPED_TRACE(std::to_string(height) + (list ? " widths" : " types"));
            gpitest::TestSurface s(90, 40);
            OWNERITEM item{};
            item.hps = s.hps();
            item.rclItem = RECTL{0, 5, 90, 5 + height};
            item.idItem = 0; // solid, width 1
            ASSERT_TRUE(list ? widths.drawItem(&item) : types.drawItem(&item));
            // The same rows near both ends of the sample, inside the row.
            const std::vector<int> near = darkRows(s, 20), far = darkRows(s, 70);
            ASSERT_FALSE(near.empty());
            EXPECT_EQ(near, far);
            EXPECT_GE(near.front(), 5);
            EXPECT_LT(near.back(), 5 + height);
        }
    }
}

} // namespace
