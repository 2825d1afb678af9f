#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/baseobj.h"
#include "foundation/str.h"
#include "foundation/typedarrays.h"

// Cuts the next field off a delimited line: the field is the text up to the first delimiter (a
// delimiter in the first position gives an empty field); the line keeps the text after the
// delimiter without leading and trailing blanks. Without a delimiter the field is the whole line
// and the line becomes empty.
std::string_view cutField(std::string_view& line, char delimiter);

// The values of one column of a delimited file being read. Every data row of the file either
// gives the column a value or is recorded as missing for it (an empty field, or the line ended
// first), so that the columns stay aligned row by row and x and y of a point always come from the
// same line. Missing rows are kept as runs, so that a file of short lines costs no memory per
// absent field. Not persistent.
class ArrObj : public BaseObj {
public:
    // A run of consecutive missing rows.
    struct MissingRun {
        int32_t first;
        int32_t length;
    };

    // Column numbers count from 1.
    ArrObj(int32_t column, char delimiter);

    int32_t classId() const override { return 0; }
    BaseObj* clone() const override { return nullptr; }

    // Cuts the next field off the line and appends its value as the next row; an empty field
    // makes the row missing. A field written with a decimal comma (decimalCommaValue) gives that
    // number; a field that holds no number at all ("n/a", "-", "#N/A", white space) gives a
    // missing value (not a number), never a 0 that a read could be taken for; any other field
    // gives fieldValue's. True when a value was appended.
    bool addValue(std::string_view& line) {
        std::string_view notWhole;
        std::string_view noNumber;
        return addValue(line, notWhole, noNumber);
    }
    // The same; when the value is only the beginning of the field (a number followed by other
    // characters than blanks, as in "12abc" or "1.234,5"), notWhole becomes the field, and when
    // the field holds no number (white space aside), noNumber does, so that the reader can say
    // so; otherwise both are left as they are.
    bool addValue(std::string_view& line, std::string_view& notWhole, std::string_view& noNumber);
    // Appends a value already read as the next row. Memory that runs out for the column throws
    // std::bad_alloc (so do finish, which gives the room left over back, and takeValues).
    void appendValue(double value) {
        if (count_ < store_.count()) {
            // The room ahead is asked for early, so that writing fresh memory does not wait for
            // it line by line.
            __builtin_prefetch(store_.data() + count_ + 64, 1);
            store_[count_++] = value;
            ++rows_;
        } else {
            append(value);
        }
    }
    // The next row is missing (the line held no field for this column).
    void addMissing();
    // Room for this many more values (a guess; the column grows beyond it when needed, and the
    // room left over is given back when it is finished).
    void reserveValues(int32_t more);
    // Appends every value of the array as rows of their own.
    void addValues(const DoubleArray& values);
    // Cuts the next field off the line and makes it the column's name; a delimiter in the first
    // position does not cut (the whole line becomes the name).
    void takeLabel(std::string_view& line);
    // Ends the reading. With checkSpacing, a column without missing rows whose values are evenly
    // spaced (BaseArray::isRegular) keeps only its first value and step.
    void finish(bool checkSpacing);

    // False without finished values (still reading, evenly spaced, or handed over); otherwise
    // target gets a copy of the values that were present.
    bool takeValues(DoubleArray& target) const;
    // As takeValues, but the values move into target and the column keeps none.
    bool handOver(DoubleArray& target);
    // The first value and step of an evenly spaced column (0 otherwise).
    void firstAndStep(double& first, double& step) const {
        first = first_;
        step = step_;
    }
    // The column's name; empty without one.
    Str name() const { return name_ ? *name_ : Str(""); }
    // Null removes the name.
    void setName(const char* text);
    bool hasName() const { return name_ != nullptr; }
    // False while reading and for an evenly spaced column; true when the finished column has no
    // values or only zeros.
    bool isAllZero() const;

    int32_t column() const { return column_; }
    bool finished() const { return finished_; }
    bool evenlySpaced() const { return evenlySpaced_; }
    bool handedOver() const { return handedOver_; }
    // Rows read (with and without a value), and the values present, in row order.
    int32_t rows() const { return rows_; }
    int32_t valueCount() const { return count_; }
    const double* values() const { return store_.data(); }
    // The runs of missing rows, ascending.
    const std::vector<MissingRun>& missingRuns() const { return missing_; }
    bool hasGaps() const { return !missing_.empty(); }

private:
    void append(double value);

    // The values being read: the first count_ elements are read, the rest is room not yet
    // written. The finished values are this block cut to count_, so they are built only once.
    DoubleArray store_;
    int32_t count_ = 0;
    int32_t rows_ = 0;
    std::vector<MissingRun> missing_;
    double first_ = 0.0;
    double step_ = 0.0;
    std::unique_ptr<Str> name_;
    int32_t column_;
    char delimiter_;
    bool finished_ = false;
    bool evenlySpaced_ = false;
    bool handedOver_ = false;
};
