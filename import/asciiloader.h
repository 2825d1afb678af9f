#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/header.h"
#include "foundation/str.h"
#include "import/arrobj.h"
#include "import/xyloader.h"

class DoubleArray;

// Delimiter choices of the delimited-text options.
enum DelimiterChoice : int16_t {
    DELIM_COMMA = 0,
    DELIM_TAB = 1,
    DELIM_SEMICOLON = 2,
    DELIM_BLANK = 3,
    DELIM_OTHER = 4,
    DELIM_NONE = 5,
};

// How the columns of a delimited file pair into datasets (column numbers from 0):
// "One X / Many Y": dataset i is column 0 against column i + 1;
// "XY Pairs": dataset i is column 2i against column 2i + 1;
// "All Y / Generate X": dataset i is column i against X start + k * X delta.
enum ColumnPairing : int16_t {
    PAIR_ONE_X_MANY_Y = 0,
    PAIR_XY_PAIRS = 1,
    PAIR_ALL_Y_GENERATE_X = 2,
};

// The options of a delimited-text file, preset by the analysis and confirmed by the user.
struct AsciiOptions {
    int32_t columns = 0;                 // columns to read
    int16_t choice = DELIM_OTHER;        // DelimiterChoice
    int16_t pairing = PAIR_ONE_X_MANY_Y; // ColumnPairing
    char delimiter = 'x';                // the letter x while none is known
    int32_t labelsLine = 0;              // line of the column labels (from 1), 0 for none
    int32_t dataLine = 0;                // first line of numbers (from 1)
    int32_t pointsDropped = 0;           // lines skipped after the header lines
    double xStart = 0.0;                 // "All Y / Generate X"
    double xDelta = 0.0;
    bool keepHeader = true; // the lines before the data go into every dataset
    Str xLabel{"X"};        // column names when the file has no labels line
    Str yLabel{"Y"};
};

// The fields of a delimited file that were not wholly a number, of one kind (only their beginning
// was read, or they held no number): how many, and the first one with its line (from 1).
struct NotWholeFields {
    int64_t fields = 0;
    int64_t firstLine = 0;
    std::string firstField;
    // One more such field, on that line.
    void note(int64_t line, std::string_view field) {
        if (fields++ == 0) {
            firstLine = line;
            firstField.assign(field);
        }
    }
};

// The fields of a delimited file that were not wholly a number: those whose beginning was read,
// and those that held no number.
struct FieldsNotWhole {
    NotWholeFields partly;
    NotWholeFields none;
};

// The lines above the data of a delimited file that hold reads (and so were passed over): how
// many, and the first few runs of consecutive ones (line numbers from 1).
struct PassedLines {
    static constexpr std::size_t RunsShown = 3;
    struct Run {
        int32_t first;
        int32_t last;
    };
    int64_t lines = 0;
    std::vector<Run> runs; // at most RunsShown
    int64_t linesInRuns = 0;
    // One more such line; lines come in ascending order.
    void note(int32_t line) {
        ++lines;
        if (!runs.empty() && runs.back().last + 1 == line) {
            runs.back().last = line;
        } else if (runs.size() < RunsShown) {
            runs.push_back({line, line});
        } else {
            return;
        }
        ++linesInRuns;
    }
};

// The loader of delimited text files (type codes 12, 14, 1024 and every code without a reader of
// its own) and the base of the AB2, Tutsim and plate-reader loaders. Analysis guesses where the
// numbers begin, the delimiter and the number of columns; the options dialog lets the user
// correct them; reading collects each column in an ArrObj; the columns are then paired into
// datasets. Lines are read whole up to XYLoader::LineBytes (a longer one refuses the file with a
// message), and an empty field leaves its row out of the datasets that use its column rather
// than shifting the column's later values.
class AsciiLoader : public XYLoader {
public:
    // Not ready until the options are confirmed.
    explicit AsciiLoader(int32_t typeCode);

    // Presets the options from the file: the first run of 6 number lines (or the run the file
    // ends in) is the data; the line before it holds the labels.
    void analyse() override;
    // Deletes the columns; unless the loader is ready and reads all files alike, asks the user
    // (optionsDialog). Answers whether the file may be read.
    bool configure() override;
    // Whether dataset index's Y column exists.
    bool hasDataset(int index) override;
    // Fills the dataset from its columns; true when both its x and its y are usable.
    bool readDataset(XYBas& dataset, int index) override;
    // Reads the file into the columns; false when the file cannot be read, has no columns, has
    // more than XYLoader::MaxDatasets datasets (refused with a message before any is made) or the
    // reading was cancelled.
    bool readFile() override;
    // The options dialog (through the import's window interface); true on OK.
    virtual bool optionsDialog();
    // A step before reading; nothing here.
    virtual void beginRead() {}
    // Names and finishes the columns; true when there is at least one.
    virtual bool finishRead();

    // The delimiter of a (trimmed) data line: the first of comma, tab, semicolon and blank that
    // occurs, with its choice, and the number of columns it separates (a trailing delimiter after
    // more than two columns does not count). Without any: choice DELIM_NONE, one column.
    static void scanDelimiter(std::string_view line, char& delimiter, int16_t& choice,
                              int32_t& columns);
    // The number of columns that the delimiter separates in the (trimmed) line, counted as
    // scanDelimiter counts them; 1 when it does not occur.
    static int32_t countColumns(std::string_view line, char delimiter);
    // The X and Y column numbers (from 0) of dataset i; X is -1 when it is generated.
    void columnsOf(int i, int& xColumn, int& yColumn) const;
    // The number of datasets the pairing makes of that many columns.
    int64_t datasetsOf(int64_t columns) const;
    // Whether column c (from 0) is an X column of the pairing.
    bool isXColumn(int c) const;
    // Column c (from 0), or null.
    ArrObj* column(int c) const;
    // Whether dataset index is the last that pairs with X column xColumn (the datasets are read
    // in order).
    bool lastUserOf(int xColumn, int index) const;

    AsciiOptions options;
    // The kept header lines of the current file.
    const Header& header() const { return header_; }
    static XYLoader* make(int32_t typeCode) { return new AsciiLoader(typeCode); }

protected:
    // Reads lines into the header: the lines before the data line (kept when keepHeader is on),
    // then the dropped points. Leaves the stream at the first line to read as data. The lines
    // before the data line that would give a dataset a point (other than the labels line) are
    // noted as passed over.
    void skipToData();
    // Whether the line, read as a data line, would give a dataset a point: for some dataset, the
    // fields of its X and Y columns (its Y column where X is generated), cut as data fields are,
    // are wholly numbers.
    bool holdsRead(std::string_view line) const;
    // Reads the first lines of the file; when one of them is longer than XYLoader::LineBytes,
    // shows the reader error that says so and answers true.
    bool refuseLongLineUpTo(int32_t lines);
    // Reads every data line into the columns; false when cancelled.
    bool readDataLines();
    // Gives the columns room for the lines left of the file, guessed from the length of the lines
    // read so far.
    void reserveForLinesLeft(const std::vector<ArrObj*>& cols, int64_t bytesRead,
                             int64_t linesRead);

    // When lines above the data holding reads were passed over, or fields of the data lines were
    // not wholly a number (only their beginning was read, or they held none): shows one reader
    // error that says which lines were passed over, and names the first field of each kind with
    // its line and how many there were.
    void reportReadsNotTaken() const;

    Header header_;
    // The fields of the file read that were not wholly a number.
    FieldsNotWhole notWhole_;
    // The lines above the data of the file read that held reads.
    PassedLines passedOver_;
    // The line whose fields analysis counted as the columns (from 1), 0 when it found none.
    int32_t columnsLine_ = 0;
};

// Fills the n elements of values from the first n fields of the line (cut as data fields are);
// false, stopping there, at the first field with characters after its number, or when the line
// has fewer than n fields.
bool parseValues(DoubleArray& values, std::string_view line, char delimiter);
