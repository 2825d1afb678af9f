#include "import/asciiloader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/xybas.h"
#include "foundation/typedarrays.h"
#include "import/importui.h"
#include "import/numberfield.h"

namespace {

constexpr int RunLength = 6;
constexpr const char* NumberStart = "+-Ee.0123456789";

bool isNumberStart(char c) {
    return c != '\0' && std::strchr(NumberStart, c) != nullptr;
}

} // namespace

AsciiLoader::AsciiLoader(int32_t typeCode) : XYLoader(typeCode) {
    ready_ = false;
}

void AsciiLoader::scanDelimiter(std::string_view line, char& delimiter, int16_t& choice,
                                int32_t& columns) {
    line = trimBlanks(line);
    columns = 1;
    delimiter = 'x';
    choice = DELIM_NONE;
    static constexpr char Candidates[] = {',', '\t', ';', ' '};
    for (int16_t i = 0; i < 4; ++i) {
        if (line.find(Candidates[i]) != std::string_view::npos) {
            delimiter = Candidates[i];
            choice = i;
            break;
        }
    }
    if (choice == DELIM_NONE) return;
    std::size_t at = line.find(delimiter);
    std::size_t last = at;
    while (at != std::string_view::npos) {
        ++columns;
        last = at;
        std::size_t from = at + 1;
        if (delimiter == ' ')
            while (from < line.size() && line[from] == ' ') ++from;
        at = line.find(delimiter, from);
    }
    // A trailing delimiter after more than two columns opens no column.
    if (columns > 2) {
        std::size_t after = last + 1;
        if (delimiter == ' ')
            while (after < line.size() && line[after] == ' ') ++after;
        if (after >= line.size()) --columns;
    }
}

void AsciiLoader::analyse() {
    options.dataLine = 0;
    options.delimiter = 'x';
    options.choice = DELIM_OTHER;
    options.columns = 0;
    open();
    TextLineReader& in = *stream();

    int32_t lineNo = 0;
    int32_t textLines = 0;
    int32_t runStart = 0;
    int32_t runLength = 0;
    std::string lastFilled; // the last non-empty line of the run
    bool found = false;
    std::string_view raw;
    while (in.next(raw)) {
        ++lineNo;
        const std::string_view line = trimBlanks(raw);
        if (line.find("---") != std::string_view::npos) continue;
        if (!line.empty() && !isNumberStart(line.front())) {
            ++textLines;
            runLength = 0;
            continue;
        }
        if (runLength == 0) {
            runStart = lineNo;
            lastFilled.clear();
        }
        ++runLength;
        if (!line.empty()) lastFilled.assign(line);
        // The search ends on the 6th number line of a run, or on the last line of the file: a
        // short file still has its columns found.
        if (runLength == RunLength || in.atEnd()) {
            found = true;
            break;
        }
    }
    if (found) {
        scanDelimiter(lastFilled, options.delimiter, options.choice, options.columns);
        options.dataLine = runStart;
        options.labelsLine = runStart - 1;
    } else {
        options.dataLine = lineNo + 1;
        options.labelsLine = textLines;
    }
    if (options.dataLine == 1) options.labelsLine = 0;
    options.keepHeader = options.dataLine > 3;
    close();
}

bool AsciiLoader::configure() {
    freeAll();
    if (!ready_ || !allFilesSame()) ready_ = optionsDialog();
    return ready_;
}

bool AsciiLoader::optionsDialog() {
    return importUi().asciiOptions(*this);
}

void AsciiLoader::skipToData() {
    TextLineReader& in = *stream();
    in.rewind();
    std::string_view line;
    for (int32_t n = 1; n < options.dataLine && in.next(line); ++n)
        if (options.keepHeader) header_.addStr(new Str(Str::fromText(line)));
    for (int32_t n = 0; n < options.pointsDropped && in.next(line); ++n) {
    }
}

bool AsciiLoader::readDataLines() {
    TextLineReader& in = *stream();
    const int columns = count();
    std::vector<ArrObj*> cols(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) cols[static_cast<std::size_t>(c)] = column(c);
    std::string_view raw;
    unsigned sinceNote = 0;
    while (in.next(raw)) {
        if (cancelled()) return false;
        std::string_view line = trimBlanks(raw);
        // A line without any field is no row.
        if (line.empty()) continue;
        for (ArrObj* col : cols) {
            if (line.empty())
                col->addMissing();
            else
                col->addValue(line);
        }
        if (++sinceNote == 4096) {
            sinceNote = 0;
            notePosition();
        }
    }
    notePosition();
    return !cancelled();
}

bool AsciiLoader::readFile() {
    beginRead();
    open();
    header_.freeAll();
    freeAll();
    if (!stream()->isOpen()) {
        close();
        return false;
    }
    const int32_t columns = std::max(options.columns, 0);
    for (int32_t c = 1; c <= columns; ++c) insert(new ArrObj(c, options.delimiter));

    if (options.labelsLine > 0) {
        std::string_view line;
        bool reached = true;
        for (int32_t n = 1; n <= options.labelsLine && reached; ++n) reached = stream()->next(line);
        if (reached) {
            line = trimBlanks(line);
            for (int c = 0; c < count() && !line.empty(); ++c) column(c)->takeLabel(line);
        }
    }
    skipToData();
    const bool complete = readDataLines();
    close();
    if (!complete) {
        freeAll();
        return false;
    }
    return finishRead();
}

bool AsciiLoader::finishRead() {
    const bool nameByLabels =
        options.labelsLine == 0 && !options.xLabel.isEmpty() && !options.yLabel.isEmpty();
    for (int c = 0; c < count(); ++c) {
        ArrObj* col = column(c);
        if (nameByLabels)
            col->setName(isXColumn(c) ? options.xLabel.text() : options.yLabel.text());
        col->finish(isXColumn(c));
    }
    return count() > 0;
}

void AsciiLoader::columnsOf(int i, int& xColumn, int& yColumn) const {
    switch (options.pairing) {
    case PAIR_XY_PAIRS:
        xColumn = 2 * i;
        yColumn = 2 * i + 1;
        break;
    case PAIR_ALL_Y_GENERATE_X:
        xColumn = -1;
        yColumn = i;
        break;
    default:
        xColumn = 0;
        yColumn = i + 1;
        break;
    }
}

bool AsciiLoader::isXColumn(int c) const {
    switch (options.pairing) {
    case PAIR_XY_PAIRS:
        return c % 2 == 0;
    case PAIR_ALL_Y_GENERATE_X:
        return false;
    default:
        return c == 0;
    }
}

ArrObj* AsciiLoader::column(int c) const {
    if (c < 0 || c >= count()) return nullptr;
    return static_cast<ArrObj*>(at(c));
}

bool AsciiLoader::hasDataset(int index) {
    if (index < 0 || index > (1 << 29)) return false;
    int xColumn = 0;
    int yColumn = 0;
    columnsOf(index, xColumn, yColumn);
    return yColumn < count();
}

bool AsciiLoader::readDataset(XYBas& dataset, int index) {
    if (!hasDataset(index)) return false;
    int xColumn = 0;
    int yColumn = 0;
    columnsOf(index, xColumn, yColumn);
    const ArrObj& ys = *column(yColumn);
    const ArrObj* xs = column(xColumn);
    if (!ys.finished()) return false;

    bool xUsable = false;
    dataset.xArray.setSize(0);
    if (!xs) {
        dataset.x0 = options.xStart;
        dataset.dx = options.xDelta;
        dataset.xUnit = options.xLabel;
        xUsable = options.xDelta != 0.0;
        ys.takeValues(dataset.yArray);
    } else {
        dataset.xUnit = xs->name();
        double first = 0.0;
        double step = 0.0;
        xs->firstAndStep(first, step);
        if (xs->evenlySpaced() && ys.missingRows().empty()) {
            dataset.x0 = first;
            dataset.dx = step;
            ys.takeValues(dataset.yArray);
            xUsable = step != 0.0;
        } else {
            // Pair row by row; a row missing in either column is no point.
            const auto& yv = ys.rowValues();
            const auto& ym = ys.missingRows();
            const auto& xv = xs->rowValues();
            const auto& xm = xs->missingRows();
            const int rows = xs->evenlySpaced() ? ys.rows() : std::min(xs->rows(), ys.rows());
            std::vector<double> xOut;
            std::vector<double> yOut;
            xOut.reserve(static_cast<std::size_t>(rows));
            yOut.reserve(static_cast<std::size_t>(rows));
            auto xGap = xm.begin();
            auto yGap = ym.begin();
            for (int r = 0; r < rows; ++r) {
                bool skip = false;
                if (xGap != xm.end() && *xGap == r) {
                    ++xGap;
                    skip = true;
                }
                if (yGap != ym.end() && *yGap == r) {
                    ++yGap;
                    skip = true;
                }
                if (skip) continue;
                const auto at = static_cast<std::size_t>(r);
                xOut.push_back(xs->evenlySpaced() ? first + r * step : xv[at]);
                yOut.push_back(yv[at]);
            }
            dataset.xArray.assign(xOut.data(), static_cast<int>(xOut.size()));
            dataset.yArray.assign(yOut.data(), static_cast<int>(yOut.size()));
            dataset.x0 = 0.0;
            dataset.dx = 0.0;
            xUsable = !xOut.empty();
        }
    }
    dataset.yUnit = ys.name();
    const bool yUsable = dataset.yArray.count() > 0;
    if (options.keepHeader) dataset.appendHeader(header_);
    if (xUsable && yUsable) {
        dataset.updateRange();
        dataset.changed = 1;
    }
    return xUsable && yUsable;
}

bool parseValues(DoubleArray& values, std::string_view line, char delimiter) {
    line = trimBlanks(line);
    for (int i = 0; i < values.count(); ++i) {
        if (line.empty()) return false;
        const std::string_view field = trimBlanks(cutField(line, delimiter));
        std::size_t used = 0;
        values[i] = fieldValue(field, used);
        if (used < field.size()) return false;
    }
    return true;
}
