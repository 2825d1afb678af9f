#pragma once

#include "foundation/doublegrid.h"
#include "foundation/longgrid.h"

#include <initializer_list>

// A DoubleGrid with the linear algebra of the fitting engine. Stored (class id 203) as its plain
// array, like every grid. A zero test compares with 0.0 (negative zero is zero). A matrix is
// singular for the solvers when elimination meets a zero pivot.
class DoubleMatrix : public DoubleGrid {
public:
    using DoubleGrid::DoubleGrid;
    DoubleMatrix() = default;
    // The shape and elements of a grid.
    explicit DoubleMatrix(const DoubleGrid& grid) : DoubleGrid(grid) {}
    // rows x cols, filled row by row from the list (missing elements 0).
    DoubleMatrix(int rows, int cols, std::initializer_list<double> rowMajor);

    BaseObj* clone() const override { return new DoubleMatrix(*this); }

    // The grid operations that build a new grid, answering matrices.
    DoubleMatrix transpose() const { return DoubleMatrix(DoubleGrid::transpose()); }
    DoubleMatrix row(int r) const { return DoubleMatrix(DoubleGrid::row(r)); }
    DoubleMatrix column(int c) const { return DoubleMatrix(DoubleGrid::column(c)); }
    template <class Function>
    DoubleMatrix apply(Function function) const {
        return DoubleMatrix(DoubleGrid::apply(function));
    }

    // --- Shape tests ---
    bool isSquare() const { return rows() == cols(); }
    // Every element zero.
    bool isZero() const;
    // Square, zeros off the diagonal and no zero on it.
    bool isDiagonal() const;
    // Square, exactly 1.0 on the diagonal and zeros elsewhere.
    bool isIdentity() const;
    // Square with more than 2 rows, and zero wherever |r - c| > 1.
    bool isTridiagonal() const;
    // Square with at least 2 rows, zeros below (upper) or above (lower) the diagonal.
    bool isUpperTriangular() const;
    bool isLowerTriangular() const;
    // Square, and every non-zero element is not above 1.0 and alone in its row and its column (a
    // matrix of zeros passes).
    bool isPermutation() const;
    // Square, and the plain sum of some row or some column is exactly 0.
    bool hasZeroLineSum() const;

    // --- Element-wise arithmetic (over the elements both operands hold) ---
    DoubleMatrix operator+(const DoubleMatrix& b) const;
    DoubleMatrix operator-(const DoubleMatrix& b) const;
    // Element-wise product; the matrix product is product().
    DoubleMatrix operator*(const DoubleMatrix& b) const;
    DoubleMatrix operator/(const DoubleMatrix& b) const;
    DoubleMatrix operator+(double s) const;
    DoubleMatrix operator-(double s) const;
    DoubleMatrix operator*(double s) const;
    DoubleMatrix operator/(double s) const;
    DoubleMatrix& operator+=(const DoubleMatrix& b);
    DoubleMatrix& operator-=(const DoubleMatrix& b);
    DoubleMatrix& operator*=(const DoubleMatrix& b);
    DoubleMatrix& operator/=(const DoubleMatrix& b);
    DoubleMatrix& operator+=(double s);
    DoubleMatrix& operator-=(double s);
    DoubleMatrix& operator*=(double s);
    DoubleMatrix& operator/=(double s);
    DoubleMatrix operator-() const;
    // Every element of this matrix equals the element at the same index of b (no shape test; false
    // when b holds fewer elements).
    bool operator==(const DoubleMatrix& b) const;

    // --- Products ---
    // The matrix product, rows x b.cols(); zeros when cols() differs from b.rows().
    DoubleMatrix product(const DoubleMatrix& b) const;
    // For a 1 x n and an n x 1 matrix, in either order, the sum of the n products; else 0.0.
    double dot(const DoubleMatrix& b) const;

    // --- Determinant and minors ---
    // A one-column matrix answers its first element; a square one the product of the pivots of
    // Gaussian elimination with partial pivoting (0.0 when a pivot is zero); other shapes 0.0.
    double determinant() const;
    // out becomes this matrix without the given row and column.
    void minorInto(DoubleMatrix& out, int row, int col) const;
    DoubleMatrix minor(int row, int col) const;

    // --- Solvers ---
    // The inverse by LU decomposition. This matrix is left holding its LU factors, its rows in
    // pivot order. A singular matrix gives non-finite elements; ok (when given) tells.
    DoubleMatrix inverse(bool* ok = nullptr);
    // x (n x 1) solves this (n x n) times x = b by Gaussian elimination on a copy; false for a
    // singular matrix.
    bool solve(const DoubleMatrix& b, DoubleMatrix& x) const;
    // On an augmented n x (n + 1) matrix: elimination with partial pivoting in place, solution
    // into x (n x 1). False for another shape, or when a pivot is zero (x is then left as it was).
    bool gaussSolve(DoubleMatrix& x);
    // LU decomposition with row pivoting, in place; perm receives the n x 1 row order. A column
    // without a non-zero pivot is left as it is and the answer is false (singular).
    bool luDecompose(LongGrid& perm);
    // x (n x 1) from the LU factors, the permutation and a right-hand side b (n x 1).
    void luSolve(DoubleMatrix& x, const LongGrid& perm, const DoubleMatrix& b) const;
    // out (n x n) becomes the inverse, column by column from luSolve.
    void luInverse(DoubleMatrix& out, const LongGrid& perm) const;
    // Gauss-Jordan elimination with full pivoting: this square matrix becomes its inverse and b
    // (n x m) the solution of this times x = b. False, touching neither, for a non-square matrix,
    // a b without n rows, or a zero pivot (singular).
    bool gaussJordan(DoubleMatrix& b);
    // The same on the operands themselves, without copies: after a false answer for a zero pivot
    // both hold partial results (for a caller whose operands are scratch).
    bool gaussJordanInPlace(DoubleMatrix& b);

private:
    template <class Op>
    DoubleMatrix& combine(const DoubleMatrix& b, Op op);
    template <class Op>
    DoubleMatrix& combine(double s, Op op);
    void swapRows(int r1, int r2, int fromCol, int toCol);
};
