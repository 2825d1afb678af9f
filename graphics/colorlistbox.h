#pragma once

#include <memory>

#include "foundation/stringcol.h"
#include "pmframe/pmlistbox.h"

class ColorTable;

// An owner-drawn list of the colours of a colour table, row i a swatch of colour index i.
class ColorListBox : public PmListBox {
public:
    // The table is not owned; the initial row is current.
    ColorListBox(int itemId, ColorTable* colors, int initialIndex);
    // Owner drawing, then the list box's attach.
    void attach() override;
    // A selected row is framed in black; the swatch is filled with the row's colour index.
    bool drawItem(OWNERITEM* item) override;
    // The table's colour at the selected row; -1 when no row is selected.
    int32_t selectedColor();
    // Selects the row of the colour when the table holds it; false (nothing changed) otherwise.
    bool selectColor(int32_t rgb);

private:
    ColorTable* colors_;
    std::unique_ptr<Stringcol> rows_;
};
