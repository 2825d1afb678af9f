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
    int32_t lastText = 0;    // the number of the last text line
    int32_t labelsAbove = 0; // the labels line of the run: the last text line before it
    std::string lastFilled;  // the last non-empty line of the run
    bool found = false;
    std::string_view raw;
    while (in.next(raw)) {
        ++lineNo;
        const std::string_view line = trimBlanks(raw);
        if (line.find("---") != std::string_view::npos) continue;
        if (!line.empty() && !isNumberStart(line.front())) {
            ++textLines;
            lastText = lineNo;
            runLength = 0;
            continue;
        }
        if (runLength == 0) {
            runStart = lineNo;
            // Dash lines between the labels and the numbers (as the program's own export writes
            // under its labels) are passed over: the labels are the text line above them.
            labelsAbove = lastText;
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
        options.labelsLine = labelsAbove;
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
    // Size the columns once for the lines left, so that a large file is not copied again and
    // again as its columns grow; not when the file's columns could not fill that room.
    const int64_t linesLeft = countLineEnds(fileName().text(), in.position()) + 1;
    const int64_t budget = (int64_t{std::max(fileSize(), 0)} * 4 + 65536) / 8;
    if (columns > 0 && linesLeft <= budget / columns)
        for (ArrObj* col : cols) col->reserveValues(static_cast<int32_t>(linesLeft));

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

namespace {

// Whether row r lies in one of the runs; the cursor moves along the ascending runs as r grows.
bool inRun(const std::vector<ArrObj::MissingRun>& runs, std::size_t& cursor, int32_t r) {
    while (cursor < runs.size() && runs[cursor].first + runs[cursor].length <= r) ++cursor;
    return cursor < runs.size() && runs[cursor].first <= r;
}

} // namespace

bool AsciiLoader::readDataset(XYBas& dataset, int index) {
    if (!hasDataset(index)) return false;
    int xColumn = 0;
    int yColumn = 0;
    columnsOf(index, xColumn, yColumn);
    ArrObj& ys = *column(yColumn);
    const ArrObj* xs = column(xColumn);

    bool xUsable = false;
    dataset.xArray.setSize(0);
    dataset.yArray.setSize(0);
    if (!xs) {
        dataset.x0 = options.xStart;
        dataset.dx = options.xDelta;
        dataset.xUnit = options.xLabel;
        xUsable = options.xDelta != 0.0;
        ys.handOver(dataset.yArray);
    } else {
        dataset.xUnit = xs->name();
        double first = 0.0;
        double step = 0.0;
        xs->firstAndStep(first, step);
        if (!xs->finished() || !ys.finished() || ys.handedOver()) {
            // Nothing read, or the values already went to a dataset.
        } else if (xs->evenlySpaced() && !ys.hasGaps()) {
            dataset.x0 = first;
            dataset.dx = step;
            ys.handOver(dataset.yArray);
            xUsable = step != 0.0;
        } else if (!xs->evenlySpaced() && !xs->hasGaps() && !ys.hasGaps() &&
                   xs->rows() == ys.rows()) {
            // Every row has both values: the columns are taken as they are.
            dataset.xArray.assign(xs->values(), xs->valueCount());
            ys.handOver(dataset.yArray);
            dataset.x0 = 0.0;
            dataset.dx = 0.0;
            xUsable = dataset.xArray.count() > 0;
        } else {
            // Pair row by row; a row missing in either column is no point.
            const int32_t rows = std::min(xs->rows(), ys.rows());
            std::vector<double> xOut;
            std::vector<double> yOut;
            std::size_t xRun = 0;
            std::size_t yRun = 0;
            int32_t xi = 0;
            int32_t yi = 0;
            for (int32_t r = 0; r < rows; ++r) {
                const bool xMissing = inRun(xs->missingRuns(), xRun, r);
                const bool yMissing = inRun(ys.missingRuns(), yRun, r);
                double x = 0.0;
                if (xs->evenlySpaced())
                    x = first + r * step;
                else if (!xMissing && xi < xs->valueCount())
                    x = xs->values()[xi++];
                double y = 0.0;
                if (!yMissing && yi < ys.valueCount()) y = ys.values()[yi++];
                if (xMissing || yMissing) continue;
                xOut.push_back(x);
                yOut.push_back(y);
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
