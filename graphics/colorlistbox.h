#pragma once

#include <memory>

#include "foundation/stringcol.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/popuplist.h"

class ColorTable;

// An owner-drawn list of the colours of a colour table, row i a swatch of colour index i.
class ColorListBox : public PmListBox {
public:
    // The table is not owned; the initial row is current.
    ColorListBox(int itemId, ColorTable* colors, int initialIndex);
    // The list of a pick list (item PopupList::ListId); the popup takes it as its child.
    ColorListBox(ColorTable* colors, int initialIndex);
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

// A new pick list at the pointer holding a new ColorListBox on the table with the initial row
// current; owner 0 stands for the application's main window. The table must outlive the popup;
// the caller runs it (PopupList::choose).
std::unique_ptr<PopupList> makeColorPopup(ColorTable* colors, int initialIndex, HWND owner);

// Pops the colours the owner window draws with (its presentation space's table) up at the pointer,
// the row of index current; owner 0 stands for the application's main window. A picked row
// (Enter or a double click) is stored into index and answers true; Escape answers false and
// leaves index alone.
bool chooseColor(int& index, HWND owner);
