#pragma once

#include "graphics/font.h"
#include "pmframe/pmlistbox.h"

class XYArrays;

// The lines of the dataset editor: one owner-drawn line per point of a working copy, its index,
// then x, x error, y and y error in columns, in "Courier" 10 when the system has it. A line's
// text (the same values, blank-separated) is also the list item's text. Multiple selection.
class DataListBox : public PmListBox {
public:
    explicit DataListBox(int itemId);

    // The column widths from the font and the line count, then PmListBox's attach on a white
    // background.
    void attach() override;
    // The copy's lines; 0 without a copy.
    int itemCount() const override;
    // "L: x xerr y yerr", the values with 4 significant digits.
    bool itemText(int index, Str& text) override;
    // Selected lines white on black, the others black on white; the item list box does not draw a
    // selection of its own.
    bool drawItem(OWNERITEM* item) override;

    // Shows the copy (null: no lines): the list refilled, the former first selected line selected
    // again (the last line when it is past the end).
    void setArrays(XYArrays* arrays);
    XYArrays* arrays() const { return arrays_; }

private:
    // The column widths from the font and the largest line index.
    void measure();

    // The index of the fixed-pitch font in fonts_, 0 (the default font) without one.
    int fixedFont_ = 0;
    XYArrays* arrays_ = nullptr;
    FontList fonts_;
    int itemHeight_ = 0;
    int indexWidth_ = 0;
    int valueWidth_ = 0;
    int charHeight_ = 10;
};
