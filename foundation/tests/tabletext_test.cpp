/*
 * Tests TableText, a collection of tab-separated lines whose blocks, Tab objects in a TabList,
 * hold column widths for runs of lines: recomputeTabs and singleBlock measure them, setColumnWidth
 * and setSpacing change them, and draw lays fields out from them through a TextCanvas.
 * RecordingCanvas captures each drawText with the position it was drawn at, so the tests check the
 * layout arithmetic as exact pixel positions. Further tests check that only the lines are stored,
 * reading from a file, and the number texts appendTabNumber and appendTabInt append.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/tabletext.h"
#include "foundation/textcanvas.h"

namespace {

// A canvas that records what is drawn where; each character advances the position by charWidth.
class RecordingCanvas : public TextCanvas {
public:
    // One drawText call: where it started and what it drew; the defaulted == lets whole vectors of
    // calls be compared.
    struct Drawn {
        LONG x;
        LONG y;
        std::string text;
        bool operator==(const Drawn&) const = default;
    };

    RecordingCanvas(int charWidth, POINTL start) : charWidth_(charWidth), position_(start) {}

    POINTL currentPosition() const override { return position_; }
    void moveTo(POINTL point) override { position_ = point; }
    // Advances x by length times charWidth, as a fixed-pitch font would, so the x of each next
    // field shows where draw moved it; y changes only through moveTo.
    void drawText(const char* text, int32_t length) override {
        drawn.push_back({position_.x, position_.y, std::string(text, static_cast<size_t>(length))});
        position_.x += length * charWidth_;
    }

    std::vector<Drawn> drawn;

private:
    int charWidth_;
    POINTL position_;
};

// Returns a raw new table: callers wrap it in a unique_ptr or pass it to appendTable, and the
// tests never delete one passed there.
TableText* tableOf(std::initializer_list<const char*> lines) {
    auto* table = new TableText();
    for (const char* line : lines) table->add(line);
    return table;
}

std::vector<int> widthsOf(const Tab& block) {
    return std::vector<int>(block.begin(), block.end());
}

// Each column's width is its longest field: "alpha" and "Value" or "1.500" give 5 and 5.
// separatorLine(n) draws each column as at least n dashes, so 0 gives 5 dashes and 8 gives 8.
TEST(TableText, ColumnWidthsAndSeparators) {
    std::unique_ptr<TableText> table(tableOf({"Name\tValue", "alpha\t1.500"}));
    table->recomputeTabs();
    ASSERT_EQ(table->blocks().count(), 1);
    EXPECT_EQ(widthsOf(*table->blocks().tabAt(0)), (std::vector<int>{5, 5}));
    EXPECT_STREQ(table->separatorLine(0).text(), "-----\t-----");
    EXPECT_STREQ(table->separatorLine(8).text(), "--------\t--------");

    // Three fields, the last empty; a column of width 0 is skipped without a tab.
    std::unique_ptr<TableText> trailing(tableOf({"a\tb\t"}));
    trailing->singleBlock();
    EXPECT_EQ(widthsOf(*trailing->blocks().tabAt(0)), (std::vector<int>{1, 1, 0}));
    // Widths 1, 1, 0 with n = 2 give two columns of two dashes; the width-0 column adds neither
    // dashes nor a tab.
    EXPECT_STREQ(trailing->separatorLine(2).text(), "--\t--");

    // No tab anywhere: a block without widths.
    std::unique_ptr<TableText> plain(tableOf({"title", "more text"}));
    plain->recomputeTabs();
    EXPECT_EQ(plain->blocks().tabAt(0)->count(), 0);
    EXPECT_STREQ(plain->separatorLine(0).text(), "");
    TableText empty;
    EXPECT_STREQ(empty.separatorLine(3).text(), "");
}

TEST(TableText, OverlongFieldsAndTooManyFieldsStayInBounds) {
    std::string many;
    for (int i = 0; i < 200; ++i) many += i ? "\tf" : "f";
    std::unique_ptr<TableText> table(
        tableOf({(std::string(300, 'x') + "\tb").c_str(), many.c_str()}));
    table->singleBlock();
    const Tab& block = *table->blocks().tabAt(0);
    // Widths stop at 255 per column and the count stops at Tab::MaxColumns, though the second line
    // has 200 fields.
    ASSERT_EQ(block.count(), Tab::MaxColumns);
    EXPECT_EQ(block.at(0), 255);
    EXPECT_EQ(block.at(1), 1);
    EXPECT_EQ(block.at(126), 1);

    // Fields beyond the measured columns are drawn, taking only the spacing.
    RecordingCanvas canvas(10, {0, 100});
    table->draw(canvas, 10, 20, 1, 1, 0);
    ASSERT_EQ(canvas.drawn.size(), 200u);
    // Column 0 is 255 wide: (3 + trunc(1.2 x 255)) x 10; columns 1 to 126 are 1 wide.
    EXPECT_EQ(canvas.drawn[199].x, (3 + 306) * 10 + 126 * (3 + 1) * 10 + 72 * 3 * 10);

    // Widths are clamped into 0 to 255: 300 is stored as 255 and -4 as 0; both calls succeed
    // because a block exists.
    EXPECT_TRUE(table->setColumnWidth(0, 300));
    EXPECT_EQ(table->columnWidth(0, 0), 255);
    EXPECT_TRUE(table->setColumnWidth(1, -4));
    EXPECT_EQ(table->columnWidth(1, 0), 0);
}

TEST(TableText, DrawsFieldsInAlignedColumns) {
    std::unique_ptr<TableText> table(tableOf({"Name\tValue", "alpha\t1.500"}));
    table->recomputeTabs();
    RecordingCanvas canvas(10, {0, 100});
    table->draw(canvas, 10, 20, 0, 1, 0);
    using D = RecordingCanvas::Drawn;
    // First field at 2 x spacing; the next at (spacing + trunc(1.2 x 5)) x charWidth.
    EXPECT_EQ(canvas.drawn,
              (std::vector<D>{
                  {6, 100, "Name"}, {90, 100, "Value"}, {6, 80, "alpha"}, {90, 80, "1.500"}}));
    // 140 is where "Value" and "1.500" end: 90 + 5 x 10.
    EXPECT_EQ(table->width(), 140);
    // Two lines down from 100 leaves the position at 100 - 2 x 20 = 60.
    EXPECT_EQ(canvas.currentPosition().y, 60);

    RecordingCanvas shifted(10, {0, 100});
    // The last argument moves every x left by 5 pixels: 6 becomes 1 and 90 becomes 85.
    table->draw(shifted, 10, 20, 1, 1, 5);
    EXPECT_EQ(shifted.drawn, (std::vector<D>{{1, 100, "alpha"}, {85, 100, "1.500"}}));

    // Without tabs each line is drawn whole at the margin.
    std::unique_ptr<TableText> plain(tableOf({"one", "two"}));
    plain->recomputeTabs();
    RecordingCanvas whole(8, {0, 50});
    plain->draw(whole, 8, 10, 0, -1, 4);
    EXPECT_EQ(whole.drawn, (std::vector<D>{{2, 50, "one"}, {2, 40, "two"}}));

    // Lines past the end are clipped to the table.
    RecordingCanvas beyond(8, {0, 50});
    plain->draw(beyond, 8, 10, 1, 99, 0);
    EXPECT_EQ(beyond.drawn, (std::vector<D>{{6, 50, "two"}}));
}

TEST(TableText, WidthInPixels) {
    std::unique_ptr<TableText> table(tableOf({"Name\tValue", "alpha\t1.500"}));
    table->recomputeTabs();
    // trunc(0 + (1.2 x 5 + 3) x 10) = 90, then 180.
    EXPECT_EQ(table->blocks().tabAt(0)->width(Str("ignored"), 10), 180);
    EXPECT_EQ(table->widthInPixels(10), 180);
    // A line no block covers counts as its length times the character width: 31 x 10 = 310 beats
    // 180.
    table->add("a line that no block covers yet");
    EXPECT_EQ(table->widthInPixels(10), 310);
}

TEST(TableText, RecomputeTabsAddsBlocksForNewLines) {
    auto table = std::unique_ptr<TableText>(new TableText());
    for (int i = 0; i < 10; ++i) table->add(("row" + std::to_string(i) + "\t1.0").c_str());
    table->singleBlock();
    for (const char* line : {"note", "longer key\tx", "end"}) table->add(line);
    table->recomputeTabs();
    ASSERT_EQ(table->blocks().count(), 2);
    EXPECT_EQ(table->blocks().tabAt(1)->firstLine(), 10);
    EXPECT_EQ(table->blocks().tabAt(1)->lastLine(), 12);
    EXPECT_EQ(table->columnWidth(0, 11), 10);
    EXPECT_EQ(table->columnWidth(0, 3), 4);

    RecordingCanvas canvas(10, {0, 1000});
    table->draw(canvas, 10, 20, 0, -1, 0);
    std::vector<LONG> baselines;
    for (const auto& d : canvas.drawn)
        if (baselines.empty() || baselines.back() != d.y) baselines.push_back(d.y);
    ASSERT_EQ(baselines.size(), 13u);
    // Thirteen distinct baselines, the last at 1000 - 12 x 20 = 760.
    EXPECT_EQ(baselines.back(), 1000 - 12 * 20);
}

TEST(TableText, AppendTableShiftsBlocks) {
    std::unique_ptr<TableText> table(tableOf({"0", "1", "2", "3", "4", "5"}));
    TableText* other = tableOf({"a\tb", "c\td", "e", "f", "g"});
    other->singleBlock();
    table->appendTable(other);
    ASSERT_EQ(table->count(), 11);
    EXPECT_STREQ(table->textAt(6), "a\tb");
    ASSERT_EQ(table->blocks().count(), 1);
    EXPECT_EQ(table->blocks().tabAt(0)->firstLine(), 6);
    EXPECT_EQ(table->blocks().tabAt(0)->lastLine(), 10);
    // The lines without a block now get one for 0 to 5, placed first so blocks stay in line order.
    table->recomputeTabs();
    ASSERT_EQ(table->blocks().count(), 2);
    EXPECT_EQ(table->blocks().tabAt(0)->firstLine(), 0);
    EXPECT_EQ(table->blocks().tabAt(0)->lastLine(), 5);
}

TEST(TableText, BlockLookupsAndSettings) {
    std::unique_ptr<TableText> table(tableOf({"a\tbb", "c\td", "eee\tf\tg", "h"}));
    // Before any block exists setColumnWidth fails and every width reads 0.
    EXPECT_FALSE(table->setColumnWidth(0, 4));
    EXPECT_EQ(table->columnWidth(0, 0), 0);
    table->singleBlock();
    TableText* second = tableOf({"x\ty"});
    second->singleBlock();
    table->appendTable(second);

    const TabList& blocks = table->blocks();
    EXPECT_EQ(blocks.blockOf(2), blocks.tabAt(0));
    EXPECT_EQ(blocks.blockOf(4), blocks.tabAt(1));
    EXPECT_EQ(blocks.blockOf(5), nullptr);
    EXPECT_EQ(blocks.indexOf(5), 1); // not covered: the last block
    EXPECT_EQ(blocks.blockBefore(4), blocks.tabAt(0));
    EXPECT_EQ(blocks.blockBefore(0), nullptr);
    EXPECT_EQ(blocks.blockAfter(0), blocks.tabAt(1));
    EXPECT_EQ(blocks.blockAfter(4), nullptr);
    EXPECT_EQ(blocks.blockAfter(9), nullptr);

    EXPECT_EQ(table->columnWidth(2, 0), 1);
    EXPECT_EQ(table->columnWidth(3, 0), 0);
    EXPECT_TRUE(table->setColumnWidth(3, 9)); // beyond the columns: no change
    EXPECT_EQ(table->columnWidth(3, 0), 0);
    EXPECT_TRUE(table->setColumnWidth(1, 7));
    EXPECT_EQ(table->columnWidth(1, 3), 7);

    // Block -1 sets every block's spacing, index 1 only that block, and index 2, past the last
    // block, nothing.
    table->setSpacing(5, -1);
    EXPECT_EQ(blocks.tabAt(0)->spacing(), 5);
    EXPECT_EQ(blocks.tabAt(1)->spacing(), 5);
    table->setSpacing(2, 1);
    EXPECT_EQ(blocks.tabAt(0)->spacing(), 5);
    EXPECT_EQ(blocks.tabAt(1)->spacing(), 2);
    table->setSpacing(9, 2);
    EXPECT_EQ(blocks.tabAt(1)->spacing(), 2);

    UCharArray widths(2);
    widths[0] = 4;
    widths[1] = 6;
    // Four columns from a two-entry array: the columns without an entry get width 0.
    Tab given(4, widths, 3, 8);
    EXPECT_EQ(widthsOf(given), (std::vector<int>{4, 6, 0, 0}));
    EXPECT_EQ(given.spacing(), 3);

    // The copy owns new blocks with the same settings.
    TableText copy(*table);
    ASSERT_EQ(copy.blocks().count(), 2);
    EXPECT_NE(copy.blocks().tabAt(1), blocks.tabAt(1));
    EXPECT_EQ(copy.blocks().tabAt(1)->spacing(), 2);
}

// Writing a TableText gives the same bytes as a Stringcol with the same lines, so blocks are not
// stored and reading back gives a plain Stringcol; the registry is cleared at both ends since this
// test has no fixture.
TEST(TableText, StoredAsItsLinesOnly) {
    freeClassRegistry();
    registerClass(Str::ClassId, Str::newFromStream);
    registerClass(Stringcol::ClassId, Stringcol::newFromStream);
    std::unique_ptr<TableText> table(tableOf({"a\tb", "c"}));
    table->recomputeTabs();
    Stringcol lines;
    lines.add("a\tb");
    lines.add("c");
    ObjMStream tableStream;
    tableStream.writeObject(table.get());
    ObjMStream linesStream;
    linesStream.writeObject(&lines);
    EXPECT_EQ(tableStream.bytes(), linesStream.bytes());
    std::unique_ptr<BaseObj> back(tableStream.readObject());
    EXPECT_EQ(dynamic_cast<TableText*>(back.get()), nullptr);
    ASSERT_NE(dynamic_cast<Stringcol*>(back.get()), nullptr);
    EXPECT_EQ(static_cast<Stringcol*>(back.get())->count(), 2);

    // A block stored alone is the array record of its widths.
    registerClass(UCharArray::ClassId, UCharArray::newFromStream);
    ObjMStream blockStream;
    blockStream.writeObject(table->blocks().tabAt(0));
    EXPECT_EQ(blockStream.bytes(), std::string("\xCF\0\0\0\x02\0\0\0\x01\x01", 10));
    freeClassRegistry();
}

TEST(TableText, ReadFromFile) {
    const auto file = std::filesystem::temp_directory_path() / "kv_tabletext_read.txt";
    std::ofstream(file, std::ios::binary) << "a\tbb\r\nccc\td\r\n";
    std::unique_ptr<TableText> table(TableText::newFromFile(file.c_str()));
    // Removed right after loading, so a failing assertion below cannot leave the file behind.
    std::filesystem::remove(file);
    ASSERT_EQ(table->count(), 3);
    EXPECT_STREQ(table->textAt(1), "ccc\td");
    ASSERT_EQ(table->blocks().count(), 1);
    // The trailing CR LF adds an empty third line; widths come from "ccc" and "bb".
    EXPECT_EQ(widthsOf(*table->blocks().tabAt(0)), (std::vector<int>{3, 2}));
}

TEST(NumberCells, TextsOfResultTables) {
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {10000, "10000.000"}, {10000.5, "1.000E4"}, {0.01, "0.010"},
        {0.005, "5.000E-3"},  {0, "0.0"},           {-1.5, "-1.500"},
        {1.5, "1.500"},       {-0.25, "-0.250"},    {12345.678, "1.235E4"},
        {-20000, "-2.000E4"}, {0.001, "10.000E-4"}, {2.5e-300, "2.500E-300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Str line("x");
        char buffer[32];
        // Appends a tab and the text to line and also leaves the text alone in buffer.
        appendTabNumber(buffer, line, c.x);
        EXPECT_EQ(std::string(line.text()), std::string("x\t") + c.text);
        EXPECT_STREQ(buffer, c.text);
    }
    Str nan("");
    appendTabNumber(nan, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan.text()[0], '\t');
    EXPECT_GT(nan.length(), 1);

    Str line("n");
    char buffer[16];
    appendTabInt(buffer, line, -12);
    EXPECT_STREQ(line.text(), "n\t-12");
    // The overload without a buffer still appends, and the smallest int is written in full.
    appendTabInt(line, std::numeric_limits<int>::min());
    EXPECT_STREQ(line.text(), "n\t-12\t-2147483648");
}

} // namespace
