#pragma once

#include <cstdint>

#include "foundation/str.h"
#include "foundation/typedarrays.h"

class Stringcol;
class TextCanvas;

// The column widths of one block of consecutive lines of a text table: one byte per column, the
// widest field of that column over the block's lines, in characters. Fields are separated by tab
// characters; a line without a tab is one field that takes no part in the widths. At most
// MaxColumns columns are measured, and a field longer than 255 characters counts as 255.
//
// Stored alone, a block is the UCharArray record of its widths (class id 207).
class Tab : public UCharArray {
public:
    static constexpr int MaxColumns = 127;
    static constexpr uint8_t DefaultSpacing = 3;

    Tab() = default;
    // A block over all lines (first 0, last count - 1).
    explicit Tab(const Stringcol& lines);
    // A block over first to last, every line of it measured.
    Tab(const Stringcol& lines, int first, int last);
    // n widths copied from widths (0 for those widths lacks), over first to last.
    Tab(int n, const UCharArray& widths, int first, int last);
    Tab(const Tab& other) = default;

    BaseObj* clone() const override { return new Tab(*this); }

    // Recomputes the widths from the lines from to to - 1 (to below 0 or past the end: the end).
    void compute(const Stringcol& lines, int from, int to);
    // For every column of non-zero width w: max(w, minWidth) dashes, tab-separated.
    Str dashes(int minWidth) const;
    // The width of a line in pixels: its length times charWidth for a block without widths;
    // otherwise the columns' widths, each (1.2 x width + spacing) x charWidth, summed with
    // truncation at every step (the line's text is not consulted).
    int width(const Str& line, int charWidth) const;
    // Draws the block's lines from firstLine to lastLine downward from the canvas's current
    // position: the first field at the left margin (2 x spacing pixels), each further field at the
    // sum of the preceding columns' (spacing + trunc(1.2 x width)) x charWidth, all shifted left
    // by xOffset. The rightmost point reached (plus xOffset) raises *maxX.
    void draw(TextCanvas& canvas, int charWidth, int lineHeight, const Stringcol& lines,
              int firstLine, int lastLine, int xOffset, int* maxX) const;

    int firstLine() const { return first_; }
    int lastLine() const { return last_; }
    uint8_t spacing() const { return spacing_; }
    void setSpacing(uint8_t spacing) { spacing_ = spacing; }
    void setLines(int first, int last) {
        first_ = first;
        last_ = last;
    }
    // Width of column k, 0 beyond the block's columns.
    int columnWidth(int k) const { return k >= 0 && k < count() ? at(k) : 0; }

private:
    int32_t first_ = 0;
    int32_t last_ = -1;
    uint8_t spacing_ = DefaultSpacing;
};
