#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/objstream.h"

// The grid design shared by DoubleGrid and LongGrid: a row-major table of rows x cols elements kept
// in the element array it derives from (element (r, c) is array element r * cols + c). Self is the
// grid class, which the operations building new grids return.
//
// A grid has no stream record of its own: it is stored, and read back, as its plain element array.
template <class Array, class Self>
class BasicGrid : public Array {
public:
    using T = typename Array::value_type;
    // The element array the grid is stored as.
    using ArrayType = Array;

    // 1 x 1, holding 0.
    BasicGrid() : Array(1) {}
    // rows x cols zeros (an empty 0 x 0 grid for a negative or oversized shape).
    BasicGrid(int rows, int cols) { setShape(rows, cols); }

    int rows() const { return rows_; }
    int cols() const { return cols_; }

    using Array::at;
    // Element (r, c), unchecked.
    T& at(int r, int c) { return Array::at(r * cols_ + c); }
    const T& at(int r, int c) const { return Array::at(r * cols_ + c); }

    // Sized to rows x cols and every element 0, even when the shape does not change.
    // A negative or oversized shape gives an empty 0 x 0 grid.
    void setShape(int rows, int cols) {
        int n = elementCount(rows, cols);
        if (n < 0) rows = cols = n = 0;
        Array::setSize(n);
        Array::fill(T(0));
        rows_ = rows;
        cols_ = cols;
    }

    // Changes the shape keeping the elements that still fit (each at its row and column); new
    // elements are 0. The same shape changes nothing.
    void resize(int rows, int cols) {
        if (rows == rows_ && cols == cols_) return;
        if (elementCount(rows, cols) < 0) rows = cols = 0;
        Self grown(rows, cols);
        int keepRows = std::min(rows, rows_), keepCols = std::min(cols, cols_);
        if (grown.count() == elementCount(rows, cols))
            for (int r = 0; r < keepRows; ++r)
                for (int c = 0; c < keepCols; ++c) grown.at(r, c) = at(r, c);
        Array::operator=(static_cast<const Array&>(grown));
        rows_ = rows;
        cols_ = cols;
    }

    // Adds a row at the bottom holding the array's first cols elements; an array shorter than
    // cols is refused.
    void appendRow(const Array& values) {
        if (values.count() < cols_) return;
        ++rows_;
        Array::resize(elementCount(rows_, cols_));
        for (int c = 0; c < cols_ && Array::count() == rows_ * cols_; ++c)
            at(rows_ - 1, c) = values[c];
    }

    // Adds a column at the right holding the array's elements; the grid grows to the array's
    // length when that is greater, and rows beyond the array's end get 0. An empty array is
    // refused.
    void appendColumn(const Array& values) {
        if (values.count() <= 0) return;
        resize(std::max(values.count(), rows_), cols_ + 1);
        if (Array::count() != rows_ * cols_) return;
        int n = std::min(rows_, values.count());
        for (int r = 0; r < n; ++r) at(r, cols_ - 1) = values[r];
    }

    // A new grid of the same shape holding function(element) for every element.
    template <class Function>
    Self apply(Function function) const {
        Self out(rows_, cols_);
        for (int i = 0; i < out.count() && i < Array::count(); ++i) out[i] = function(Array::at(i));
        return out;
    }

    // Row r as a new cols x 1 grid (zeros for r at or past rows).
    Self row(int r) const {
        Self out(cols_, 1);
        if (r >= 0 && r < rows_ && out.count() == cols_)
            for (int c = 0; c < cols_; ++c) out[c] = at(r, c);
        return out;
    }

    // Column c as a new 1 x rows grid (zeros for c at or past cols).
    Self column(int c) const {
        Self out(1, rows_);
        if (c >= 0 && c < cols_ && out.count() == rows_)
            for (int r = 0; r < rows_; ++r) out[r] = at(r, c);
        return out;
    }

    // A new cols x rows grid with element (c, r) = element (r, c).
    Self transpose() const {
        Self out(cols_, rows_);
        if (out.count() == Array::count())
            for (int r = 0; r < rows_; ++r)
                for (int c = 0; c < cols_; ++c) out.at(c, r) = at(r, c);
        return out;
    }

    // Reads the plain array record; the elements then form one column, so that the shape always
    // matches the element count.
    ObjStream& read(ObjStream& s) override {
        Array::read(s);
        rows_ = Array::count();
        cols_ = 1;
        return s;
    }

protected:
    // rows x cols, or -1 (which no allocation accepts) for a negative or oversized shape.
    static int elementCount(int rows, int cols) {
        if (rows < 0 || cols < 0) return -1;
        int64_t n = static_cast<int64_t>(rows) * cols;
        return n > std::numeric_limits<int>::max() ? -1 : static_cast<int>(n);
    }
    void setShapeFields(int rows, int cols) {
        rows_ = rows;
        cols_ = cols;
    }

private:
    int32_t rows_ = 1;
    int32_t cols_ = 1;
};
