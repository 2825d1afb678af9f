/*
 * Reads tab-delimited plate-reader exports, in which the wells of a plate are laid out on a grid
 * of PlateRows by PlateColumns. analyse looks at the first lines to choose the layout: headings or
 * not, one read per line (columnsLayout) or plates as grids, kinetic (many reads) or a single
 * plate, and whether empty wells are to be deleted. readFile then reads the data according to that
 * layout into a row-major table, turns it into one ArrObj column per well (or a single column of
 * all wells) and records which well each column holds. readDataset later gives the x of
 * dropped-well plates and tags each dataset with its well name, which plateWellOf reads back. A
 * process-wide options handler, guarded by a mutex, lets a front end show options before reading.
 */
#include "import/ascentloader.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "core/xybas.h"
#include "foundation/typedarrays.h"
#include "import/numberfield.h"
#include "import/textlinereader.h"

namespace {

std::mutex optionsHandlerMutex;
PlateOptionsHandler optionsHandler;

bool beginsWith(std::string_view text, char c) {
    return !text.empty() && text.front() == c;
}

// The text after the row heading: everything behind the first tab (nothing without one).
std::string_view withoutHeading(std::string_view line) {
    const std::size_t tab = line.find('\t');
    // An empty rest still points into the line: number conversion needs a real address.
    return line.substr(tab == std::string_view::npos ? line.size() : tab + 1);
}

// The next line that holds anything but blanks; false at the end of the file.
bool nextNonEmpty(TextLineReader& in, std::string_view& line) {
    while (in.next(line))
        if (!trimBlanks(line).empty()) return true;
    return false;
}

} // namespace

// Row letter from 'A', then the column number from 1; for example, well PlateColumns + 2 gives
// "B3". Out-of-range wells give an empty name.
std::string plateWellName(int well) {
    if (well < 0 || well >= PlateWells) return {};
    return std::string(1, static_cast<char>('A' + well / PlateColumns)) +
           std::to_string(well % PlateColumns + 1);
}

// Finds the well tag that readDataset writes into the header lines; -1 when no header line names a
// valid well.
int plateWellOf(const XYBas& dataset) {
    for (int i = 0; i < dataset.headerLines.count(); ++i) {
        const std::string_view line = dataset.headerLines.textAt(i);
        if (!line.starts_with(PlateWellTag)) continue;
        const std::string_view id = line.substr(PlateWellTag.size());
        for (int well = 0; well < PlateWells; ++well)
            if (id == plateWellName(well)) return well;
    }
    return -1;
}

// Source index s counts down the columns: s % PlateRows is its row and s / PlateRows its column.
// For example, s = PlateRows + 1 lands at PlateColumns + 1.
void columnWiseToRowOrder(PlateValues& values) {
    PlateValues rowOrder{};
    for (int s = 0; s < PlateWells; ++s)
        rowOrder[static_cast<std::size_t>((s % PlateRows) * PlateColumns + s / PlateRows)] =
            values[static_cast<std::size_t>(s)];
    values = rowOrder;
}

int countChar(std::string_view text, char c) {
    return static_cast<int>(std::count(text.begin(), text.end(), c));
}

// The longest stretch of consecutive c; for example, "a\t\t\tb\t" gives 3 for tab.
int longestRun(std::string_view text, char c) {
    int longest = 0, run = 0;
    for (char ch : text) {
        run = ch == c ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Answers the handler it replaces, so that a caller can put it back.
PlateOptionsHandler setPlateOptionsHandler(PlateOptionsHandler handler) {
    std::lock_guard lock(optionsHandlerMutex);
    return std::exchange(optionsHandler, std::move(handler));
}

AscentLdr::AscentLdr() : AsciiLoader(TypeCode) {
    options.pairing = PAIR_ALL_Y_GENERATE_X;
    options.delimiter = '\t';
    options.choice = DELIM_TAB;
    options.xStart = 0.0;
    options.xDelta = 30.0;
    options.xLabel.assign("seconds");
    options.yLabel.assign("fluorescence");
    options.keepHeader = false;
    options.labelsLine = 0;
    options.dataLine = 0;
    options.columns = 1;
}

void AscentLdr::analyse() {
    openStart();
    TextLineReader& in = *stream();
    if (!in.isOpen()) {
        close();
        return;
    }
    std::string_view view;
    int lines = 0;
    std::string line1, line2;
    if (in.next(view)) {
        line1.assign(view);
        ++lines;
    }
    if (lines == 1 && in.next(view)) {
        line2.assign(view);
        ++lines;
    }
    // An empty or missing first line also counts as tabs only, because its length equals its tab
    // count of zero.
    const bool line1TabsOnly = static_cast<int>(line1.size()) == countChar(line1, '\t');

    // A heading "A1" in the second column marks one read per line with headings. The reads are
    // kinetic when the second line starts with 'M'.
    if (line1.size() >= 3 && line1.compare(1, 2, "A1") == 0) {
        layout.headings = true;
        layout.columnsLayout = true;
        layout.kinetic = beginsWith(line2, 'M');
    } else if (beginsWith(line1, '\t') && beginsWith(line2, 'A')) {
        layout.headings = true;
        layout.columnsLayout = false;
        std::string last = line2;
        while (!beginsWith(last, 'M') && in.next(view)) last.assign(view);
        layout.kinetic = beginsWith(last, 'M');
    } else {
        layout.headings = false;
        std::string last = lines == 2 ? line2 : line1;
        // Without headings, up to 14 lines are read. A 15th line means more than one plate in grid
        // form; otherwise the file is one read per line, kinetic when its last line has more than
        // 14 tabs.
        while (lines < 14 && in.next(view)) {
            ++lines;
            last.assign(view);
        }
        if (lines >= 14 && in.next(view)) {
            layout.columnsLayout = false;
            layout.kinetic = true;
        } else {
            layout.columnsLayout = true;
            layout.kinetic = countChar(last, '\t') > 14;
        }
    }

    // Empty wells show as runs of tabs or as zeros in the 4th line.
    in.rewind();
    std::string fourth;
    for (int n = 1; n <= 4 && in.next(view); ++n)
        if (n == 4) fourth.assign(view);
    int zeroTabs = 0;
    for (std::size_t at = fourth.find("0\t"); at != std::string::npos;
         at = fourth.find("0\t", at + 1))
        ++zeroTabs;
    layout.deleteZeros = longestRun(fourth, '\t') >= 4 || zeroTabs >= 3;

    // The heading line, or a first line of tabs only, is not data.
    if (layout.headings || line1TabsOnly) setLinesSkipped(1);
    options.columns = layout.kinetic ? PlateWells : 1;
    close();
}

bool AscentLdr::optionsDialog() {
    PlateOptionsHandler handler;
    {
        std::lock_guard lock(optionsHandlerMutex);
        // Copied under the lock and called outside it, so that the handler may itself call
        // setPlateOptionsHandler without deadlocking on the non-recursive mutex. Without a handler
        // the read goes ahead.
        handler = optionsHandler;
    }
    return handler ? handler(*this) : true;
}

bool AscentLdr::readPlate(TextLineReader& in, PlateValues& values) const {
    // Wells of a short line or missing lines stay 0; fields beyond PlateColumns are ignored.
    values.fill(0.0);
    bool complete = true;
    for (int row = 0; row < PlateRows; ++row) {
        std::string_view line;
        if (!nextNonEmpty(in, line)) {
            // The file ended inside the plate: the rows read are kept, but the plate is reported
            // incomplete.
            complete = false;
            break;
        }
        if (layout.headings) line = withoutHeading(line);
        for (int column = 0; column < PlateColumns; ++column) {
            const std::size_t tab = line.find('\t');
            const std::string_view field = line.substr(0, tab);
            values[static_cast<std::size_t>(row * PlateColumns + column)] = fieldValue(field);
            if (tab == std::string_view::npos) break;
            line.remove_prefix(tab + 1);
        }
    }
    if (!layout.rowWise) columnWiseToRowOrder(values);
    return complete;
}

bool AscentLdr::readFile() {
    beginRead();
    open();
    header_.freeAll();
    freeAll();
    columnWells_.clear();
    keptWells_.clear();
    wellsDropped_ = false;
    TextLineReader& in = *stream();
    if (!in.isOpen()) {
        close();
        return false;
    }
    // Kept within 1..PlateWells so that both the table's row width and the per-read copy stay
    // within the buffers, which hold PlateWells values.
    const int columns = std::clamp(options.columns, 1, PlateWells);
    // The reads row by row (columns values each); turned into columns once at the end.
    std::vector<double> table;
    int rows = 0;
    int64_t dataStart = 0;
    auto append = [&](const double* values) {
        table.insert(table.end(), values, values + columns);
        if (++rows == 1) {
            // Room for as many reads as the file holds if they are all as long as the first;
            // never more than its bytes could hold at 2 bytes a value.
            const int64_t perRead = std::max<int64_t>(in.position() - dataStart, 1);
            const int64_t left = std::max<int64_t>(fileSize() - dataStart, 0);
            // For example, a first read of 600 bytes with 60000 bytes left and 96 columns gives
            // min(100 + 16, 312 + 1) = 116 reads reserved.
            const int64_t estimate =
                std::min<int64_t>(left / perRead + 16, left / (2 * columns) + 1);
            table.reserve(static_cast<std::size_t>(estimate * columns));
        } else if (rows % 256 == 0) {
            notePosition();
        }
    };

    std::string_view line;
    for (int32_t n = 0; n < linesSkipped() && in.next(line); ++n) {
    }
    dataStart = in.position();
    if (layout.columnsLayout) {
        // One read per line; every line is a read (empty lines between reads are passed over).
        DoubleArray read(PlateWells);
        while (!cancelled() && nextNonEmpty(in, line)) {
            if (layout.headings) line = withoutHeading(line);
            // The first line that is not a row of numbers ends the data.
            if (!parseValues(read, line, '\t')) break;
            append(read.data());
        }
    } else if (layout.kinetic) {
        PlateValues plate;
        // An incomplete last plate is not appended.
        while (!cancelled() && readPlate(in, plate)) {
            append(plate.data());
            // The heading line of the next plate.
            if (layout.headings) nextNonEmpty(in, line);
        }
    } else {
        PlateValues plate;
        readPlate(in, plate);
        // Only a single plate has its zero runs deleted; keptWells_ then lists the wells kept, in
        // ascending order.
        if (layout.deleteZeros) deleteZeroRuns(plate);
        // The one column holds the wells as its rows.
        if (!wellsDropped_) {
            table.assign(plate.begin(), plate.end());
        } else {
            for (int w : keptWells_) table.push_back(plate[static_cast<std::size_t>(w)]);
        }
        rows = static_cast<int>(table.size()) / columns;
    }
    notePosition();
    // The reader is closed in either case; a cancelled read or a refused long line loads nothing.
    const bool stopped = cancelled() || refuseLongLine();
    close();
    if (stopped) return false;

    for (int w = 0; w < columns; ++w) {
        auto* column = new ArrObj(w + 1, '\t');
        DoubleArray values(rows);
        for (int r = 0; r < rows; ++r)
            values[r] = table[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(w)];
        column->addValues(values);
        insert(column);
        // Column w holds well w, except the one column of a single plate image (every well).
        const bool wholePlate = !layout.columnsLayout && !layout.kinetic;
        columnWells_.push_back(wholePlate ? -1 : w);
    }
    // Must come first: isAllZero answers false for a column that is not finished, so no zero
    // column would be deleted before finishRead.
    finishRead();
    if (layout.deleteZeros && (layout.kinetic || layout.columnsLayout)) deleteZeroColumns();
    options.columns = count();
    return true;
}

void AscentLdr::deleteZeroColumns() {
    // Walks backwards so that removing column c does not shift the columns still to be checked;
    // columnWells_ is erased in step to stay aligned with the columns.
    for (int c = count() - 1; c >= 0; --c) {
        if (column(c)->isAllZero()) {
            atFree(c);
            columnWells_.erase(columnWells_.begin() + c);
        }
    }
}

void AscentLdr::deleteZeroRuns(PlateValues& values) {
    // Every well of a run of two or more exact zeros goes; a lone zero is a reading.
    std::vector<bool> drop(PlateWells, false);
    int runStart = -1;
    // w == PlateWells acts as a non-zero end marker that closes a run reaching the last well. For
    // example, 5, 0, 0, 7, 0 drops wells 1 and 2 and keeps the lone final zero.
    for (int w = 0; w <= PlateWells; ++w) {
        const bool zero = w < PlateWells && values[static_cast<std::size_t>(w)] == 0.0;
        if (zero && runStart < 0) runStart = w;
        if (!zero && runStart >= 0) {
            if (w - runStart >= 2) std::fill(drop.begin() + runStart, drop.begin() + w, true);
            runStart = -1;
        }
    }
    wellsDropped_ = std::any_of(drop.begin(), drop.end(), [](bool d) { return d; });
    if (!wellsDropped_) return;
    for (int w = 0; w < PlateWells; ++w)
        if (!drop[static_cast<std::size_t>(w)]) keptWells_.push_back(w);
}

bool AscentLdr::readDataset(XYBas& dataset, int index) {
    const bool ok = AsciiLoader::readDataset(dataset, index);
    if (!ok) return false;
    if (wellsDropped_) {
        // The wells that remain keep the x of their place on the plate.
        DoubleArray x(static_cast<int>(keptWells_.size()));
        // Each well keeps its place on the plate; for example, kept wells 0 and 3 with start 0 and
        // step 30 get x 0 and 90.
        for (int i = 0; i < x.count(); ++i)
            x[i] = options.xStart + keptWells_[static_cast<std::size_t>(i)] * options.xDelta;
        dataset.xArray = x;
        dataset.x0 = 0.0;
        dataset.dx = 0.0;
    }
    if (index >= 0 && static_cast<std::size_t>(index) < columnWells_.size()) {
        const int well = columnWells_[static_cast<std::size_t>(index)];
        // A column holding every well (-1) gets no well tag.
        if (well >= 0)
            dataset.headerLines.add((std::string(PlateWellTag) + plateWellName(well)).c_str());
    }
    return true;
}
