#pragma once

#include <cstdint>

#include "foundation/stringcol.h"
#include "foundation/tablist.h"

class TextCanvas;

// A result table: lines whose fields are separated by tab characters, drawn in aligned columns.
// The column widths belong to blocks of consecutive lines (Tab), so that a table made of several
// sub-tables keeps each part's own columns. New lines are appended at the end.
//
// Its class id, read and write are Stringcol's: a table is stored as its lines only and read
// back as a plain Stringcol; blocks and width are never stored.
class TableText : public Stringcol {
public:
    // An empty table whose lines' collection has that limit and growth step.
    TableText(int limit = 10, int delta = 10);
    // The lines of the text file (limit 20, step 20), then recomputeTabs.
    explicit TableText(const char* fileName);
    // Lines and blocks cloned, the width copied.
    TableText(const TableText& other);

    BaseObj* clone() const override { return new TableText(*this); }
    // A new table read from the text file.
    static TableText* newFromFile(const char* fileName);

    // Makes every line belong to a block: without blocks, one block over all lines; otherwise a
    // new block over every run of lines that lies before, between or behind the existing blocks.
    // Existing blocks keep their widths.
    void recomputeTabs();
    // Drops all blocks and makes one block over all lines.
    void singleBlock();
    // Moves other's blocks (shifted behind this table's lines) and lines here and deletes other.
    void appendTable(TableText* other);
    // Draws lines firstLine to lastLine (lastLine past the end, or negative: to the last line)
    // downward from the canvas's current position, block by block; the rightmost point reached
    // raises width.
    void draw(TextCanvas& canvas, int charWidth, int lineHeight, int firstLine, int lastLine,
              int xOffset);
    // The widest line in pixels (also kept as width): each line's block width, or its length
    // times charWidth for a line that no block covers.
    int widthInPixels(int charWidth);
    // The width in characters of the column in the block covering the line; 0 when no block
    // covers it or the block has fewer columns.
    int columnWidth(int column, int line) const;
    // Sets the width of the column in the first block (widths above 255 are taken as 255, below
    // 0 as 0). False only when there are no blocks; a column beyond the block's changes nothing.
    bool setColumnWidth(int column, int width);
    // Sets the spacing of one block, or of every block when block < 0; other indexes do nothing.
    void setSpacing(uint8_t spacing, int block);
    // The first block's dash line; empty when there are no blocks.
    Str separatorLine(int minWidth) const;

    const TabList& blocks() const { return blocks_; }
    int width() const { return width_; }

private:
    TabList blocks_;
    int32_t width_ = 0;
};

// Number cells of result tables. appendTabNumber appends a tab and the text of x: when |x| lies
// in [0.01, 10000] the fixed form with three decimals (1.5 -> "1.500"), otherwise, 0 and NaN
// included, the mantissa-exponent form with three decimals ("1.235E4", "5.000E-3", "0.0").
// The buffer forms also leave the text in buffer (room for 32 characters).
void appendTabNumber(Str& line, double x);
void appendTabNumber(char* buffer, Str& line, double x);
// Appends a tab and the decimal text of n.
void appendTabInt(Str& line, int n);
void appendTabInt(char* buffer, Str& line, int n);
