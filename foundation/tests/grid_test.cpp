/*
 * Runs the same typed tests over DoubleGrid and LongGrid, then checks the assignVector rules of
 * each. Grids are read back in row order through their iterators with elements, and counting fills
 * them with 1, 2, 3, ... so that the place of each value shows after a reshape, append, transpose
 * or apply.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/doublegrid.h"
#include "foundation/longgrid.h"

namespace {

template <class G>
std::vector<typename G::value_type> elements(const G& g) {
    return {g.begin(), g.end()};
}

// r x c grid filled row by row with 1, 2, 3, ...
template <class G>
G counting(int r, int c) {
    // count() covers every element, so index i is row i / c, column i % c.
    G g(r, c);
    for (int i = 0; i < g.count(); ++i) g[i] = static_cast<typename G::value_type>(i + 1);
    return g;
}

template <class G>
class EveryGrid : public ::testing::Test {};
using GridTypes = ::testing::Types<DoubleGrid, LongGrid>;
TYPED_TEST_SUITE(EveryGrid, GridTypes);

TYPED_TEST(EveryGrid, ShapesAndResizing) {
    using T = typename TypeParam::value_type;
    // A default grid is 1 by 1 holding 0.
    TypeParam unit;
    EXPECT_EQ(unit.rows(), 1);
    EXPECT_EQ(unit.cols(), 1);
    EXPECT_EQ(elements(unit), std::vector<T>{0});

    auto g = counting<TypeParam>(2, 3); // 1 2 3 / 4 5 6
    const T* block = g.data();
    // Resizing to the same shape keeps the same block.
    g.resize(2, 3);
    EXPECT_EQ(g.data(), block);
    // resize keeps each value at its row and column where it still fits: from 2 by 3, row 0 keeps
    // 1 2, row 1 keeps 4 5, and the new row 2 is zeros.
    g.resize(3, 2);
    EXPECT_EQ(elements(g), (std::vector<T>{1, 2, 4, 5, 0, 0}));
    EXPECT_EQ(g.at(2, 1), 0);

    // setShape zeroes every element, unlike resize.
    g.setShape(3, 2);
    EXPECT_EQ(elements(g), std::vector<T>(6, 0));
    // A negative row count leaves no rows.
    g.setShape(-1, 4);
    EXPECT_EQ(g.rows(), 0);
    EXPECT_TRUE(g.empty());

    TypeParam copy = counting<TypeParam>(2, 2);
    // Assignment replaces the 5 by 5 shape with the source's 2 by 2.
    TypeParam other(5, 5);
    other = copy;
    EXPECT_EQ(other.rows(), 2);
    EXPECT_EQ(elements(other), elements(copy));
}

TYPED_TEST(EveryGrid, AppendingRowsAndColumns) {
    using T = typename TypeParam::value_type;
    using Array = typename TypeParam::ArrayType;
    auto g = counting<TypeParam>(2, 2); // 1 2 / 3 4
    const T shortRow[] = {9};
    // A row shorter than the grid is not appended.
    g.appendRow(Array(1, shortRow));
    EXPECT_EQ(g.rows(), 2);
    const T longRow[] = {7, 8, 9};
    // A longer row is cut to the 2 columns, dropping the 9.
    g.appendRow(Array(3, longRow));
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(elements(g), (std::vector<T>{1, 2, 3, 4, 7, 8}));

    auto h = counting<TypeParam>(2, 2);
    // A column longer than the grid adds rows: the new third row is 0 0 9.
    h.appendColumn(Array(3, longRow));
    EXPECT_EQ(h.rows(), 3);
    EXPECT_EQ(h.cols(), 3);
    EXPECT_EQ(elements(h), (std::vector<T>{1, 2, 7, 3, 4, 8, 0, 0, 9}));
    // An empty column adds nothing.
    h.appendColumn(Array());
    EXPECT_EQ(h.cols(), 3);
    // A column shorter than the grid fills the rows it reaches and leaves zeros below.
    h.appendColumn(Array(1, shortRow));
    EXPECT_EQ(h.cols(), 4);
    EXPECT_EQ(elements(h), (std::vector<T>{1, 2, 7, 9, 3, 4, 8, 0, 0, 0, 9, 0}));
}

TYPED_TEST(EveryGrid, RowsColumnsTransposeAndApply) {
    using T = typename TypeParam::value_type;
    auto g = counting<TypeParam>(3, 2); // 1 2 / 3 4 / 5 6
    // row(1) comes back as 2 by 1, and column(1) below as 1 by 3.
    auto r = g.row(1);
    EXPECT_EQ(r.rows(), 2);
    EXPECT_EQ(r.cols(), 1);
    EXPECT_EQ(elements(r), (std::vector<T>{3, 4}));
    // A row past the end gives zeros of the row's length.
    auto none = g.row(5);
    EXPECT_EQ(none.rows(), 2);
    EXPECT_EQ(elements(none), (std::vector<T>{0, 0}));
    auto c = g.column(1);
    EXPECT_EQ(c.rows(), 1);
    EXPECT_EQ(c.cols(), 3);
    EXPECT_EQ(elements(c), (std::vector<T>{2, 4, 6}));
    EXPECT_EQ(elements(g.column(2)), (std::vector<T>{0, 0, 0}));
    auto t = g.transpose();
    EXPECT_EQ(t.rows(), 2);
    EXPECT_EQ(elements(t), (std::vector<T>{1, 3, 5, 2, 4, 6}));
    // apply returns a new grid of the same shape.
    auto twice = g.apply([](const T& v) { return static_cast<T>(2 * v); });
    EXPECT_EQ(twice.rows(), 3);
    EXPECT_EQ(elements(twice), (std::vector<T>{2, 4, 6, 8, 10, 12}));
    std::unique_ptr<BaseObj> clone(g.clone());
    ASSERT_NE(dynamic_cast<TypeParam*>(clone.get()), nullptr);
    EXPECT_EQ(static_cast<TypeParam*>(clone.get())->rows(), 3);
}

TEST(DoubleGridTest, AssignVectorOnlyToARowOrColumn) {
    const double v[] = {1, 2, 3, 4};
    DoubleArray four(4, v);
    DoubleGrid square(2, 2);
    // A 2 by 2 grid ignores the vector; a grid of one row or one column takes its length, as the 1
    // by 1 and 3 by 1 cases below show.
    square.assignVector(four);
    EXPECT_EQ(elements(square), std::vector<double>(4, 0));
    DoubleGrid unit;
    unit.assignVector(four);
    EXPECT_EQ(unit.rows(), 1);
    EXPECT_EQ(unit.cols(), 4);
    DoubleGrid column(3, 1);
    column.assignVector(four);
    EXPECT_EQ(column.rows(), 4);
    EXPECT_EQ(column.cols(), 1);
    EXPECT_EQ(elements(column), (std::vector<double>{1, 2, 3, 4}));

    DoubleArray out;
    auto g = counting<DoubleGrid>(2, 3);
    g.getRow(out, 1);
    EXPECT_EQ(elements(out), (std::vector<double>{4, 5, 6}));
    g.getColumn(out, 2);
    EXPECT_EQ(elements(out), (std::vector<double>{3, 6}));
    // A column past the end gives zeros of the column's length, here 2.
    g.getColumn(out, 7);
    EXPECT_EQ(elements(out), (std::vector<double>{0, 0}));
}

TEST(LongGridTest, AssignVectorNeedsTheSameCount) {
    const int32_t v[] = {7, 8, 9};
    LongGrid column(2, 1);
    // LongGrid takes the vector only when the counts match: 3 values into 2 rows leave zeros.
    column.assignVector(LongArray(3, v));
    EXPECT_EQ(elements(column), (std::vector<int32_t>{0, 0}));
    LongGrid row(1, 3);
    row.assignVector(LongArray(3, v));
    EXPECT_EQ(row.cols(), 3);
    EXPECT_EQ(elements(row), (std::vector<int32_t>{7, 8, 9}));
}

} // namespace
