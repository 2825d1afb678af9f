#pragma once

#include <memory>

#include "foundation/stringcol.h"
#include "platform/pmdef.h"
#include "pmframe/pmlistbox.h"

// The family names of the installed outline fonts, each once, sorted. A null hps asks through a
// presentation space of the desktop.
std::unique_ptr<SortedStringcol> outlineFamilies(HPS hps);

// A drop-down list of the outline font families; it owns the names it lists.
class FontComboBox : public PmComboBox {
public:
    // The first family current, then the given face when it is in the list.
    FontComboBox(int itemId, const char* face);
    // The text of the selected family (empty when there is none).
    Str selectedFace();

private:
    std::unique_ptr<SortedStringcol> families_;
};

// A drop-down list of the point sizes 6 to 18 by 1, then 22 to 46 by 4 (20 entries).
class FontSizeComboBox : public PmComboBox {
public:
    static constexpr int SizeCount = 20;

    // Selects the first listed size not below the given one (none above 46).
    FontSizeComboBox(int itemId, int size);
    // The selected size; the size asked for at construction (or the last one asked for with
    // selectSize) while nothing is selected.
    int selectedSize();
    // Selects the first listed size not below the given one; false (nothing changed) when there
    // is none.
    bool selectSize(int size);
    // The size of a row (0 outside the list).
    static int sizeAt(int row);
    // The first row whose size is not below the given one; -1 when none.
    static int rowForSize(int size);

private:
    Stringcol sizes_;
    int asked_;
};
