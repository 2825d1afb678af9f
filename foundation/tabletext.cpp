/*
 * Keeps a table's lines together with the Tab blocks that give their column widths, and drives
 * drawing and measuring block by block. Blocks are looked up by line through TabList.
 * recomputeTabs fills uncovered runs of lines, and appendTable shifts incoming blocks past the
 * existing lines. width_ is shared: widthInPixels resets and recomputes it, while draw only raises
 * it.
 */
#include "foundation/tabletext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/textcanvas.h"

TableText::TableText(int limit, int delta) : Stringcol(limit, delta) {}

TableText::TableText(const char* fileName) : Stringcol(fileName, false) {
    recomputeTabs();
}

TableText::TableText(const TableText& other)
    : Stringcol(other), blocks_(other.blocks_), width_(other.width_) {}

TableText* TableText::newFromFile(const char* fileName) {
    return new TableText(fileName);
}

void TableText::recomputeTabs() {
    if (blocks_.empty()) {
        singleBlock();
        return;
    }
    // New blocks are gathered aside and inserted after the scan, because inserting into the sorted
    // list would shift the indexes being walked. With 10 lines and blocks 2–4 and 7–7, the new
    // blocks are 0–1, 5–6 and 8–9.
    std::vector<Tab*> aside;
    int64_t next = 0;
    for (int i = 0; i < blocks_.count(); ++i) {
        const Tab* block = blocks_.tabAt(i);
        if (block->firstLine() > next)
            aside.push_back(new Tab(*this, static_cast<int>(next), block->firstLine() - 1));
        // next only grows, so overlapping blocks cannot make a run be measured twice; it is 64-bit
        // so lastLine + 1 cannot overflow.
        next = std::max<int64_t>(next, static_cast<int64_t>(block->lastLine()) + 1);
    }
    if (next < count()) aside.push_back(new Tab(*this, static_cast<int>(next), count() - 1));
    for (Tab* block : aside) {
        const int before = blocks_.count();
        blocks_.insert(block);
        // An insert refused for a duplicate first line leaves the block unowned, so it is deleted
        // here.
        if (blocks_.count() == before) delete block;
    }
}

void TableText::singleBlock() {
    blocks_.freeAll();
    blocks_.insert(new Tab(*this));
}

void TableText::appendTable(TableText* other) {
    if (!other || other == this) return;
    // The shift is this table's line count before the new lines are added, so these two steps must
    // stay in this order.
    blocks_.moveFrom(other->blocks_, count());
    for (BaseObj* line : other->items_) atInsert(count(), line);
    // The lines are this table's now.
    other->items_.clear();
    delete other;
}

void TableText::draw(TextCanvas& canvas, int charWidth, int lineHeight, int firstLine, int lastLine,
                     int xOffset) {
    // The unsigned comparison catches both negative and past-the-end values.
    if (static_cast<unsigned>(lastLine) >= static_cast<unsigned>(count())) lastLine = count() - 1;
    const int first = blocks_.indexOf(firstLine);
    const int end = blocks_.indexOf(lastLine);
    // first < 0 means there are no blocks; each block then draws only the part of the range it
    // covers.
    if (first < 0 || end < first) return;
    for (int i = first; i <= end; ++i)
        blocks_.tabAt(i)->draw(canvas, charWidth, lineHeight, *this, firstLine, lastLine, xOffset,
                               &width_);
}

int TableText::widthInPixels(int charWidth) {
    width_ = 0;
    for (int i = 0; i < count(); ++i) {
        const Str* line = strAt(i);
        if (!line) continue;
        const Tab* block = blocks_.blockOf(i);
        const int64_t w = block ? block->width(*line, charWidth)
                                : static_cast<int64_t>(line->length()) * charWidth;
        // Clamping from below by width_ makes it the running maximum, capped at INT32_MAX.
        width_ = static_cast<int32_t>(std::clamp<int64_t>(w, width_, INT32_MAX));
    }
    return width_;
}

int TableText::columnWidth(int column, int line) const {
    const Tab* block = blocks_.blockOf(line);
    return block ? block->columnWidth(column) : 0;
}

bool TableText::setColumnWidth(int column, int width) {
    if (blocks_.empty()) return false;
    Tab* block = blocks_.tabAt(0);
    if (column < 0 || column >= block->count()) return true;
    block->at(column) = static_cast<uint8_t>(std::clamp(width, 0, 255));
    return true;
}

void TableText::setSpacing(uint8_t spacing, int block) {
    if (block < 0) {
        for (int i = 0; i < blocks_.count(); ++i) blocks_.tabAt(i)->setSpacing(spacing);
    } else if (block < blocks_.count()) {
        blocks_.tabAt(block)->setSpacing(spacing);
    }
}

Str TableText::separatorLine(int minWidth) const {
    if (blocks_.empty()) return Str("");
    return blocks_.tabAt(0)->dashes(minWidth);
}
