#pragma once

#include <cstdint>
#include <vector>

#include "foundation/bitlist.h"
#include "foundation/point.h"
#include "foundation/str.h"
#include "foundation/tabletext.h"
#include "graphics/graphic.h"
#include "platform/pmdef.h"

class DColBase;
class Equation;

// The key of a data plot: a table in the upper-right corner of the graph listing the datasets
// shown, each with a sample of its line and marker in its colour, its name and, as chosen, the
// parameter values, confidence limits and chi-square of its current model. It rebuilds its rows
// at every layout (reading the datasets under the data mutex), can be dragged and sent home, and
// when opaque keeps the datasets drawn after it off its rectangle. Hidden at first, layer 20; it
// is never stored.
class GrKey : public Graphic {
public:
    // Contents: take the included datasets from the collection's selection at the next build.
    static constexpr uint16_t FromSelection = 0x8000;
    // Style bits.
    static constexpr uint16_t Header = 0x20;
    static constexpr uint16_t Frame = 0x40;
    static constexpr uint16_t Opaque = 0x80;
    // The line sample's length in pixels.
    static constexpr int SampleLength = 40;

    // Over the datasets (not owned) guarded by the mutex (0: none).
    GrKey(DColBase* datasets, HMTX mutex);

    bool draw(HPS hps) override;
    const char* typeName() const override { return "Key"; }
    // measure, then the key's rectangle: tableWidth + 10 by (rows + 1) row heights, its upper-right
    // corner 20 pixels left of and below the graph's, moved by the user's drag offset.
    void calcBounds() override;
    // Adds the offset to the drag offset, then moves.
    void dragBy(const Point& offset) override;
    // The key's own pop-up menu (Hide, Home, Settings); 0 without a window.
    HWND popupMenu() override;

    // The current model of the collection's first experiment dataset; null when there is none.
    Equation* firstModel() const;
    // The rows rebuilt from the datasets under the mutex (see buildKeyTable).
    void buildTable();
    // buildTable, then the font's character width, the table's width in pixels (the first column
    // wide enough for the line sample) and the row height (vertical font resolution / lines per
    // inch) in a presentation space of the window.
    void measure();
    // Visible and movable are switched together; hiding also unselects. The new state flags.
    uint32_t toggle();
    // Shows a hidden key: true; false when it was shown already.
    bool show();
    // Back to the home position when the user moved it: true; false otherwise.
    bool home();
    // An opaque key excludes its rectangle, 5 pixels wider and 2 higher on each side, from the
    // space's clip region.
    void clipOut(HPS hps);
    // The rectangle clipOut excludes; false when the key is not opaque or not shown.
    bool clipRect(RECTL& out) const;

    DColBase* datasets;
    TableText rows;
    Bitlist included;
    uint16_t contents = FromSelection | 0x03;
    uint32_t parameterMask = 0;
    uint16_t style = 0;
    Str face{"Courier"};
    uint8_t size = 12;
    uint8_t linesPerInch = 8;
    int32_t charWidth = 0;
    int32_t tableWidth = 0;
    int32_t rowHeight = 0;
    Point dragOffset;
    HMTX mutex;

private:
    // How a row's dataset is drawn, taken under the mutex with the rows.
    struct RowStyle {
        int32_t rgb = 0;
        uint32_t flags = 0;
        bool thick = false;
        int symbol = 1;
    };
    std::vector<RowStyle> rowStyles_;
    int fontIndex_ = 0;
};
