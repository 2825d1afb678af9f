#pragma once

#include <memory>

#include "foundation/stringcol.h"
#include "pmframe/pmdialog.h"
#include "pmframe/pmlistbox.h"

// The eight rows of line types, each drawn as a sample line.
class LinetypeList : public PmListBox {
public:
    // The row of the line type selected (solid for a type not in the list).
    LinetypeList(int itemId, int lineType);
    bool drawItem(OWNERITEM* item) override;
    // The line type of the selected row.
    int selectedLineType();

private:
    std::unique_ptr<Stringcol> rows_;
};

// The widths 1 to 8, each drawn as a sample line of its width.
class LinewidthList : public PmListBox {
public:
    // The row of the width selected (widths outside 1 to 8: the nearest row).
    LinewidthList(int itemId, int width);
    bool drawItem(OWNERITEM* item) override;
    int selectedWidth();

private:
    std::unique_ptr<Stringcol> rows_;
};

// The modal "Line types" dialog (1250): a line type and a width picked from sample lines.
class LineTool : public PmDialog {
public:
    // true on OK, and only then are the two values written.
    static bool run(int& lineType, int& lineWidth);

    LineTool(int& lineType, int& lineWidth);
    ~LineTool() override;
    bool ok(int source) override;
    LinetypeList& types() { return *types_; }
    LinewidthList& widths() { return *widths_; }

private:
    LinetypeList* types_;
    LinewidthList* widths_;
    int& lineType_;
    int& lineWidth_;
};
