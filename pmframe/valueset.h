#pragma once

#include "foundation/str.h"
#include "platform/pmlist.h"
#include "pmframe/pmcontrol.h"

// A value-set control filled from virtual item operations. Items are numbered 1..rows x columns
// row by row: item i is at row (i - 1) / columns + 1, column (i - 1) mod columns + 1.
class ValueSet : public PmControl {
public:
    // kind: VIA_BITMAP, VIA_ICON, VIA_TEXT, VIA_RGB or VIA_COLORINDEX.
    ValueSet(int itemId, short rows, short columns, int kind);

    // PmWinBase::attach; with a grid, the control subclasses its window and sets every item.
    void attach() override;
    // Text value sets: the selected item's text; false for other kinds.
    bool getText(Str& text) override;

    // The items, by index from 1; none (null or 0) here.
    virtual const char* itemText(int index);
    virtual HBITMAP itemBitmap(int index);
    virtual HPOINTER itemIcon(int index);
    virtual LONG itemColorIndex(int index);
    virtual LONG itemRGB(int index);

    // The item's value by kind (a text raises the longest text length); 0 for another kind.
    MPARAM itemValue(int index);
    // VM_SETITEM of one item; nothing beyond the grid.
    void setItem(int index);
    // Row and column of an item; false beyond the grid.
    bool position(int index, int& row, int& column) const;
    // The (row, column) parameter of an item; 0 beyond the grid.
    MPARAM positionParam(int index) const;
    // The selected item's row and column; false when nothing is selected.
    bool selectedPosition(int& row, int& column) const;
    // column + columns x (row - 1) of the selected item; 0 when none.
    int selectedIndex() const;
    // The selected item's value; 0 for text value sets and when nothing is selected.
    MRESULT selectedItem() const;
    // The value at a position; 0 for text value sets and outside the grid.
    MRESULT itemAt(short row, short column) const;
    void selectItem(int index);

    short rows() const { return rows_; }
    short columns() const { return columns_; }
    int kind() const { return kind_; }
    int longestText() const { return longest_; }

private:
    short rows_;
    short columns_;
    int kind_;
    int longest_ = 24;
};
