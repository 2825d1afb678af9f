#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "import/asciiloader.h"

class TextLineReader;
class XYBas;

// Plate geometry: 8 rows (A to H, A at the top) by 12 columns; well index = row x 12 + column.
inline constexpr int PlateRows = 8;
inline constexpr int PlateColumns = 12;
inline constexpr int PlateWells = PlateRows * PlateColumns;

// The 96 wells of one read in row order.
using PlateValues = std::array<double, PlateWells>;

// The identifier of a well index ("A1" to "H12"); empty outside the plate.
std::string plateWellName(int well);
// The well a plate dataset was read from (its index), found in its "Well: " header line; -1 for
// a dataset that carries none. Deleting all-zero wells renumbers the datasets, so a plate view
// must bind wells to datasets by this and never by position.
int plateWellOf(const XYBas& dataset);
// The header line that carries a well.
inline constexpr std::string_view PlateWellTag = "Well: ";

// Reorders the values of a plate listed column by column (A1, B1, ... H1, A2, ...) into row order:
// the value at file position s belongs to well (s mod 8) x 12 + s div 8.
void columnWiseToRowOrder(PlateValues& values);
// The number of times c occurs in text, and its longest run.
int countChar(std::string_view text, char c);
int longestRun(std::string_view text, char c);

// The layout of a plate reader file.
struct PlateLayout {
    bool columnsLayout = false; // "Data in Columns" (one read per line), else "Plate Images"
    bool headings = true;       // row and column headings
    bool deleteZeros = true;    // drop all-zero wells (single plate image: runs of zero wells)
    bool rowWise = true;        // plate images list the wells row by row
    bool kinetic = false;       // a series of reads, else a single read
};

// The loader of the tab-separated export of a 96-well plate reader (type code 17, "Ascent"): one
// read or a kinetic series, as plate images (8 lines of 12 values per read) or in columns (96
// values on a line per read), with or without headings. X is generated (by default time in
// "seconds" from 0 in steps of 30); a kinetic file gives one dataset per well (each carrying its
// well, see plateWellOf), a single read one dataset of the 96 wells.
class AscentLdr : public AsciiLoader {
public:
    static constexpr int32_t TypeCode = 17;

    AscentLdr();

    // Guesses the layout from the first lines of the file.
    void analyse() override;
    // Reads every read of the file into one column per well (kinetic) or one column of wells.
    // True whenever the file could be opened.
    bool readFile() override;
    // The plate options (through the installed handler, see setPlateOptionsHandler); true on OK.
    bool optionsDialog() override;
    // The delimited-text dataset, plus the well it came from; the x of a single read whose zero
    // wells were taken out stays that of each well.
    bool readDataset(XYBas& dataset, int index) override;

    // Reads one plate image from in: 8 non-empty lines of 12 tab-separated values (empty fields
    // and missing ones give 0.0), the row heading dropped with headings, reordered into row
    // order when the file lists the wells column-wise. False when the file ends first; the rows
    // read are kept and the rest is 0.0.
    bool readPlate(TextLineReader& in, PlateValues& values) const;

    PlateLayout layout;
    // Lines skipped before the data (0 or 1; kept in the data-line option).
    int32_t linesSkipped() const { return options.dataLine; }
    void setLinesSkipped(int32_t n) { options.dataLine = n; }
    // The well of each column left after reading (index, or -1 for the column of a single plate
    // image, which holds every well).
    const std::vector<int>& columnWells() const { return columnWells_; }

    static XYLoader* make() { return new AscentLdr(); }
    static XYLoader* makeFor(int32_t) { return new AscentLdr(); }

private:
    void appendRead(const PlateValues& values);
    void deleteZeroColumns();
    void deleteZeroRuns(PlateValues& values);

    std::vector<int> columnWells_;
    // The wells kept in the one column of a single plate image, when runs of zero wells were
    // taken out of it.
    std::vector<int> keptWells_;
    bool wellsDropped_ = false;
};

// The plate options dialog: answers OK (true, possibly with the loader's layout and options
// changed) or Cancel. The window layer installs the "Load Microplate Arrays" dialog; tests install
// their answers. Without a handler the analysed options are accepted.
using PlateOptionsHandler = std::function<bool(AscentLdr& loader)>;
// Installs handler (an empty one restores the default) and answers the previous one.
PlateOptionsHandler setPlateOptionsHandler(PlateOptionsHandler handler);
