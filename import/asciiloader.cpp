#include "import/asciiloader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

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

// Whether the (trimmed) line underlines the (trimmed) text line above it, as the program's own
// export writes under its names: as long as it, with dashes, and every other character the one
// above it where that is no character of a number (the delimiters between the names). Under names
// of one or two letters such a line holds no "---", yet it is no row of reads either.
bool underlines(std::string_view line, std::string_view above) {
    if (line.size() != above.size() || line.find('-') == std::string_view::npos) return false;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] != '-' && (line[i] != above[i] || isNumberStart(line[i]))) return false;
    return true;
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
    columns = countColumns(line, delimiter);
}

int32_t AsciiLoader::countColumns(std::string_view line, char delimiter) {
    line = trimBlanks(line);
    int32_t columns = 1;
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
    return columns;
}

void AsciiLoader::analyse() {
    options.dataLine = 0;
    options.delimiter = 'x';
    options.choice = DELIM_OTHER;
    options.columns = 0;
    columnsLine_ = 0;
    openStart();
    TextLineReader& in = *stream();

    int32_t lineNo = 0;
    int32_t textLines = 0;
    int32_t runStart = 0;
    int32_t runLength = 0;
    int32_t lastText = 0;     // the number of the last text line
    std::string lastTextLine; // and its text (trimmed)
    int32_t labelsAbove = 0;  // the labels line of the run: the last text line before it
    std::string lastFilled;   // the last non-empty line of the run
    int32_t lastFilledLine = 0;
    bool found = false;
    std::string_view raw;
    while (in.next(raw)) {
        ++lineNo;
        const std::string_view line = trimBlanks(raw);
        if (line.find("---") != std::string_view::npos) continue;
        if (lastText == lineNo - 1 && underlines(line, lastTextLine)) continue;
        if (!line.empty() && !isNumberStart(line.front())) {
            ++textLines;
            lastText = lineNo;
            lastTextLine.assign(line);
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
        if (!line.empty()) {
            lastFilled.assign(line);
            lastFilledLine = lineNo;
        }
        // The search ends on the 6th number line of a run, or on the last line of the file: a
        // short file still has its columns found.
        if (runLength == RunLength || in.atEnd()) {
            found = true;
            break;
        }
    }
    if (found) {
        scanDelimiter(lastFilled, options.delimiter, options.choice, options.columns);
        columnsLine_ = lastFilledLine;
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
    for (int32_t n = 1; n < options.dataLine && in.next(line); ++n) {
        if (options.keepHeader) header_.addStr(new Str(Str::fromText(line)));
        // Where the data begin is the analysis' guess (or the user's choice): reads above it are
        // not read, but they are not passed over unseen either.
        if (n != options.labelsLine && holdsRead(line)) passedOver_.note(n);
    }
    for (int32_t n = 0; n < options.pointsDropped && in.next(line); ++n) {
    }
}

namespace {

// Whether the field is wholly a number (white space around it aside), written with a decimal
// point or a decimal comma.
bool wholeNumber(std::string_view field) {
    std::size_t used = 0;
    double value = fieldValue(field, used);
    return (used > 0 && onlySpaceAfter(field, used)) || decimalCommaValue(field, value);
}

} // namespace

bool AsciiLoader::holdsRead(std::string_view line) const {
    line = trimBlanks(line);
    bool xNumber = false;
    for (int c = 0; c < count() && !line.empty(); ++c) {
        const bool number = wholeNumber(cutField(line, options.delimiter));
        if (isXColumn(c))
            xNumber = number;
        else if (number && (xNumber || options.pairing == PAIR_ALL_Y_GENERATE_X))
            return true;
    }
    return false;
}

namespace {

// Whether a number that std::from_chars reads can never hold the delimiter, so that a field may
// be read straight from the line: the number ends where the field ends.
bool readsDirectly(char delimiter) {
    return delimiter == ',' || delimiter == '\t' || delimiter == ';' || delimiter == ' ';
}

// Reads the field at p as a number when it plainly is one (digits, optionally after a minus, and
// no hexadecimal prefix) and the number fills the field exactly; then stores its value, moves p
// behind the delimiter and the blanks after it, and answers true. Otherwise p stays and the
// field is left to the general cutting (which gives the same value).
bool readPlainField(const char*& p, const char* end, char delimiter, double& value) {
    const char* digits = *p == '-' ? p + 1 : p;
    if (digits == end || *digits < '0' || *digits > '9') return false;
    if (digits[0] == '0' && digits + 1 < end && (digits[1] == 'x' || digits[1] == 'X'))
        return false;
    const char* stop = nullptr;
    if (!readShortDecimal(p, end, value, stop)) {
        const auto [general, ec] = std::from_chars(p, end, value);
        if (ec != std::errc()) return false;
        stop = general;
    }
    if (stop == end) {
        p = end;
        return true;
    }
    if (*stop != delimiter) return false;
    p = stop + 1;
    while (p < end && *p == ' ') ++p;
    return true;
}

// Notes a field that held no number (none, at the reader's line, in a line that ends at end),
// unless it lies in a line of dashes (as analysis passes over), which holds no read to tell of:
// each field of such a line has dashes at or after it. Out of line, and kept apart from the loop
// over the fields, which then keeps its registers for the quick path.
[[gnu::cold, gnu::noinline]] void noteNoNumber(NotWholeFields& noNumber, std::string_view none,
                                               const char* end, const TextLineReader& in) {
    const std::string_view fromField(none.data(), static_cast<std::size_t>(end - none.data()));
    if (fromField.find("---") == std::string_view::npos) noNumber.note(in.linesRead(), none);
}

// The values of one trimmed, non-empty line into the columns, as ArrObj::addValue cuts them. The
// fields that were not wholly a number (read in part, or holding none) are noted with the
// reader's line (only fields that the quick path does not take can be such).
void readRow(std::string_view line, ArrObj* const* cols, std::size_t columns, char delimiter,
             bool direct, FieldsNotWhole& notWhole, const TextLineReader& in) {
    const char* p = line.data();
    const char* const end = p + line.size();
    for (std::size_t c = 0; c < columns; ++c) {
        ArrObj& col = *cols[c];
        if (p == end) {
            col.addMissing();
            continue;
        }
        double value = 0.0;
        if (direct && readPlainField(p, end, delimiter, value)) {
            col.appendValue(value);
            continue;
        }
        std::string_view rest(p, static_cast<std::size_t>(end - p));
        std::string_view partial;
        std::string_view none;
        col.addValue(rest, partial, none);
        if (!partial.empty()) [[unlikely]]
            notWhole.partly.note(in.linesRead(), partial);
        if (!none.empty()) [[unlikely]]
            noteNoNumber(notWhole.none, none, end, in);
        p = rest.empty() ? end : rest.data();
    }
}

} // namespace

bool AsciiLoader::readDataLines() {
    TextLineReader& in = *stream();
    const std::size_t columns = static_cast<std::size_t>(count());
    std::vector<ArrObj*> cols(columns);
    for (std::size_t c = 0; c < columns; ++c) cols[c] = column(static_cast<int>(c));
    const char delimiter = options.delimiter;
    const bool direct = readsDirectly(delimiter);
    const int64_t start = in.position();

    std::string_view raw;
    unsigned sinceNote = 0;
    int64_t notes = 0;
    while (in.next(raw)) {
        if (cancelled()) return false;
        std::string_view line = trimBlanks(raw);
        // A line without any field is no row.
        if (line.empty()) continue;
        readRow(line, cols.data(), columns, delimiter, direct, notWhole_, in);
        if (++sinceNote == 4096) {
            sinceNote = 0;
            notePosition();
            // Once the first lines show how long a line is, the columns get room for the lines
            // left, so that a large file's columns do not grow step by step. Nothing is written
            // into the room until a value comes, so a guess too large costs no memory.
            if (++notes == 1) reserveForLinesLeft(cols, in.position() - start, 4096);
        }
    }
    notePosition();
    return !cancelled();
}

void AsciiLoader::reserveForLinesLeft(const std::vector<ArrObj*>& cols, int64_t bytesRead,
                                      int64_t linesRead) {
    if (bytesRead <= 0 || linesRead <= 0) return;
    const int64_t left = std::max<int64_t>(int64_t{fileSize()} - stream()->position(), 0);
    // A tenth more than the lines at the length seen so far, and never more than the values
    // that the bytes left could hold.
    const int64_t guess = left * linesRead / bytesRead + left * linesRead / bytesRead / 10 + 16;
    const int64_t most = left / 2 + 1;
    const int64_t lines = std::min({guess, most, int64_t{std::numeric_limits<int32_t>::max()}});
    for (ArrObj* col : cols) col->reserveValues(static_cast<int32_t>(lines));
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
    if (datasetsOf(columns) > MaxDatasets) {
        // Columns beyond the bound may have been counted on the part of a line that analysis
        // saw: a line too long to read is then the reason the file is refused.
        if (!refuseLongLineUpTo(columnsLine_)) refuseTooManyDatasets(columns, datasetsOf(columns));
        close();
        return false;
    }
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
    notWhole_ = FieldsNotWhole();
    passedOver_ = PassedLines();
    skipToData();
    bool complete = readDataLines();
    if (refuseLongLine()) complete = false;
    // The values of a file that gives no dataset reach no one: nothing to say of them.
    if (complete && !cancelled() && datasetsOf(count()) > 0) reportReadsNotTaken();
    close();
    if (!complete) {
        freeAll();
        return false;
    }
    return finishRead();
}

namespace {

// A field as a message shows it: its first characters, never cutting a UTF-8 character, and each
// control character (a NUL among them, which would end the message) written as \xNN.
std::string shownField(const std::string& raw) {
    constexpr std::size_t Shown = 40;
    std::size_t cut = raw.size();
    if (cut > Shown) {
        cut = Shown;
        while (cut > 0 && (static_cast<unsigned char>(raw[cut]) & 0xC0) == 0x80) --cut;
    }
    std::string field;
    for (std::size_t i = 0; i < cut; ++i) {
        const auto byte = static_cast<unsigned char>(raw[i]);
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr char Hex[] = "0123456789ABCDEF";
            field += "\\x";
            field += Hex[byte >> 4];
            field += Hex[byte & 15];
        } else {
            field += raw[i];
        }
    }
    if (cut < raw.size()) field += "...";
    return field;
}

// " N more field(s) was/were read the same way." after the first of the fields.
std::string moreFields(const NotWholeFields& fields) {
    if (fields.fields < 2) return "";
    return " " + std::to_string(fields.fields - 1) + " more " +
           (fields.fields == 2 ? "field was" : "fields were") + " read the same way.";
}

// "1 to 3", "6", "1, 6 to 8 and 4 more lines": the lines passed over.
std::string lineList(const PassedLines& passed) {
    std::string text;
    const std::size_t runs = passed.runs.size();
    const int64_t more = passed.lines - passed.linesInRuns;
    for (std::size_t i = 0; i < runs; ++i) {
        if (i > 0) text += i + 1 == runs && more == 0 ? " and " : ", ";
        const PassedLines::Run& run = passed.runs[i];
        text += std::to_string(run.first);
        if (run.last > run.first) text += " to " + std::to_string(run.last);
    }
    if (more > 0)
        text += " and " + std::to_string(more) + (more == 1 ? " more line" : " more lines");
    return text;
}

} // namespace

void AsciiLoader::reportReadsNotTaken() const {
    std::string text;
    if (passedOver_.lines > 0) {
        const bool one = passedOver_.lines == 1;
        text += (one ? "Line " : "Lines ") + lineList(passedOver_) + (one ? " holds" : " hold") +
                " numbers above the data, which begin at line " + std::to_string(options.dataLine) +
                (one ? "; it was" : "; they were") + " not read as data.";
    }
    if (notWhole_.none.fields > 0) {
        if (!text.empty()) text += " ";
        text += "Line " + std::to_string(notWhole_.none.firstLine) + ": the field \"" +
                shownField(notWhole_.none.firstField) +
                "\" is not a number; it was read as a missing value." + moreFields(notWhole_.none);
    }
    if (notWhole_.partly.fields > 0) {
        char value[32];
        const auto written =
            std::to_chars(value, value + sizeof value, fieldValue(notWhole_.partly.firstField)).ptr;
        if (!text.empty()) text += " ";
        text += "Line " + std::to_string(notWhole_.partly.firstLine) + ": the field \"" +
                shownField(notWhole_.partly.firstField) +
                "\" is not a number; only its beginning was read: " + std::string(value, written) +
                "." + moreFields(notWhole_.partly);
    }
    if (!text.empty()) showFileError(text);
}

bool AsciiLoader::refuseLongLineUpTo(int32_t lines) {
    TextLineReader& in = *stream();
    in.rewind();
    std::string_view line;
    for (int32_t n = 0; n < lines && in.next(line); ++n) {
    }
    return refuseLongLine();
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

int64_t AsciiLoader::datasetsOf(int64_t columns) const {
    switch (options.pairing) {
    case PAIR_XY_PAIRS:
        return columns / 2;
    case PAIR_ALL_Y_GENERATE_X:
        return columns;
    default:
        return std::max<int64_t>(columns - 1, 0);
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
        if (!xs->finished() || !ys.finished() || ys.handedOver() || xs->handedOver()) {
            // Nothing read, or the values already went to a dataset.
        } else if (xs->evenlySpaced() && !ys.hasGaps()) {
            dataset.x0 = first;
            dataset.dx = step;
            ys.handOver(dataset.yArray);
            xUsable = step != 0.0;
        } else if (!xs->evenlySpaced() && !xs->hasGaps() && !ys.hasGaps() &&
                   xs->rows() == ys.rows()) {
            // Every row has both values: the columns are taken as they are. The last dataset
            // that pairs with an X column takes its values over; the others get copies.
            if (lastUserOf(xColumn, index))
                column(xColumn)->handOver(dataset.xArray);
            else
                xs->takeValues(dataset.xArray);
            ys.handOver(dataset.yArray);
            dataset.x0 = 0.0;
            dataset.dx = 0.0;
            xUsable = dataset.xArray.count() > 0;
        } else {
            // Pair row by row; a row missing in either column is no point.
            const int32_t rows = std::min(xs->rows(), ys.rows());
            DoubleArray& xOut = dataset.xArray;
            DoubleArray& yOut = dataset.yArray;
            // Room that cannot be had ends the read: the points would go nowhere.
            if (!xOut.resizeUnset(rows) || !yOut.resizeUnset(rows)) throw std::bad_alloc();
            int32_t points = 0;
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
                xOut[points] = x;
                yOut[points] = y;
                ++points;
            }
            if (!xOut.resizeUnset(points) || !yOut.resizeUnset(points)) throw std::bad_alloc();
            dataset.x0 = 0.0;
            dataset.dx = 0.0;
            xUsable = points > 0;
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

bool AsciiLoader::lastUserOf(int xColumn, int index) const {
    int x = 0;
    int y = 0;
    columnsOf(index + 1, x, y);
    return x != xColumn || y >= count();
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
