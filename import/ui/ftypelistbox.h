#pragma once

#include "pmframe/pmlistbox.h"

class FTypeList;

// The lines of the file-type table in a list box: "*" for a type the file selector offers, the
// loader name and the extension (FTypeObj::listText). The list is not owned.
class FTypeListBox : public PmListBox {
public:
    FTypeListBox(int itemId, FTypeList* list);

    // The entry's list text; false (no text) for an index outside the list.
    bool itemText(int index, Str& text) override;
};
