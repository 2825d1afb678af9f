#pragma once

#include <array>
#include <cstdint>
#include <vector>

class DataCollection;

// How the data plot draws one dataset: its display flags, colour (RGB), thick-line byte, marker
// symbol (1 to 11) and marker size.
struct DatasetStyle {
    uint32_t flags = 0;
    int32_t colour = 0;
    uint8_t thick = 0;
    uint8_t symbol = 1;
    uint8_t size = 1;
    bool userColour = false; // display flag 0x08: the user chose the colour
    bool operator==(const DatasetStyle&) const = default;
};

// Three-state control values.
enum : uint8_t { StateOff = 0, StateOn = 1, StateMixed = 2 };

// What the "Plot Options" controls show for a selection of datasets.
struct PlotOptionsView {
    std::array<uint8_t, 3> draw{}; // Draw Line, Draw Symbol, Draw Error Bars
    std::array<uint8_t, 4> dirs{}; // Up, Down, Left, Right
    uint8_t thick = StateOff;
    int size = 1;
    // The row to select in the symbol list, and the colour to select in the colour list, when
    // every selected dataset has that symbol or colour; otherwise (-1, false) no row is selected.
    int symbolRow = -1;
    bool showColour = false;
    int32_t colour = 0;
    // Enabling.
    bool drawBoxes = false;
    bool thickBox = false;
    bool sizeSpin = false;
    bool symbolList = false;
    bool dirBoxes = false;
    bool groupButtons = false; // All Same and Unique
};

// What the user set in the controls, read back before a command uses the working values.
// Symbol, colour and (with several datasets) size reach the datasets only when the user changed
// them, so that datasets that differ keep their own values.
struct PlotOptionsInput {
    std::array<uint8_t, 3> draw{};
    std::array<uint8_t, 4> dirs{}; // on or undecided counts as on
    uint8_t thick = StateOff;
    int size = 1;
    bool symbolPicked = false;
    int symbolRow = 0;
    bool colourPicked = false;
    int32_t colour = 0;
};

// The working styles of the datasets of a "Plot Options" tool, with the styles at its opening for
// Undo. It covers the datasets present at the opening; later ones are left alone.
class PlotOptions {
public:
    explicit PlotOptions(const DataCollection& datasets);

    int count() const { return static_cast<int>(working_.size()); }
    const DatasetStyle& working(int i) const { return working_[static_cast<std::size_t>(i)]; }

    // The controls for the selected datasets (indexes in list order); an empty selection shows
    // what the first dataset has, all disabled.
    PlotOptionsView view(const std::vector<int>& selected) const;
    // The controls' values into the working styles of the selected datasets.
    void collect(const std::vector<int>& selected, const PlotOptionsInput& input);
    // The working styles onto the datasets.
    void apply(DataCollection& datasets) const;
    // The styles of the opening back into the working styles and onto the datasets.
    void undo(DataCollection& datasets);

    // Every selected dataset takes the first selected one's symbol, or colour.
    void allSameSymbol(const std::vector<int>& selected);
    void allSameColour(const std::vector<int>& selected);
    // The selected datasets, in list order, take the symbols 1, 2, ... 11, then 1 again.
    void uniqueSymbols(const std::vector<int>& selected);
    // The selected datasets, in list order, take consecutive colours of the table (its first used
    // entries), never the background's entry, and lose their user-colour mark. Nothing without a
    // colour other than the background.
    void uniqueColours(const std::vector<int>& selected, const std::vector<int32_t>& table,
                       int background);

private:
    bool valid(int i) const { return i >= 0 && i < count(); }

    std::vector<DatasetStyle> working_;
    std::vector<DatasetStyle> saved_;
};
