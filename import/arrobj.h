#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/baseobj.h"
#include "foundation/str.h"

class DoubleArray;

// Cuts the next field off a delimited line: the field is the text up to the first delimiter (a
// delimiter in the first position gives an empty field); the line keeps the text after the
// delimiter without leading and trailing blanks. Without a delimiter the field is the whole line
// and the line becomes empty.
std::string_view cutField(std::string_view& line, char delimiter);

// The values of one column of a delimited file being read, one entry per data row. A row whose
// field is empty or missing (the line ended first) is recorded as missing, so that the columns of
// a file stay aligned row by row and x and y of a point always come from the same line. Not
// persistent.
class ArrObj : public BaseObj {
public:
    // Column numbers count from 1.
    ArrObj(int32_t column, char delimiter);

    int32_t classId() const override { return 0; }
    BaseObj* clone() const override { return nullptr; }

    // Cuts the next field off the line and appends its value for the current row; an empty field
    // marks the row missing. True when a value was appended.
    bool addValue(std::string_view& line);
    // Marks the current row missing (the line held no field for this column).
    void addMissing();
    // Appends every value of the array as rows of their own.
    void addValues(const DoubleArray& values);
    // Cuts the next field off the line and makes it the column's name; a delimiter in the first
    // position does not cut (the whole line becomes the name).
    void takeLabel(std::string_view& line);
    // Ends the reading. With checkSpacing, a column without missing rows whose values are evenly
    // spaced (BaseArray::isRegular) keeps only its first value and step.
    void finish(bool checkSpacing);

    // False without finished values (still reading, or evenly spaced); otherwise target gets a
    // copy of the values that were present.
    bool takeValues(DoubleArray& target) const;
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
    // The rows read; values of missing rows are 0 and listed in missingRows (ascending).
    int rows() const { return static_cast<int>(values_.size()); }
    const std::vector<double>& rowValues() const { return values_; }
    const std::vector<int32_t>& missingRows() const { return missing_; }

private:
    std::vector<double> values_;
    std::vector<int32_t> missing_;
    double first_ = 0.0;
    double step_ = 0.0;
    std::unique_ptr<Str> name_;
    int32_t column_;
    char delimiter_;
    bool finished_ = false;
    bool evenlySpaced_ = false;
};
