/*
 * Implements linear algebra on a DoubleGrid that is filled in row order and read either through
 * the flat index at(i) or through at(r, c). It covers shape tests, element-wise operators, matrix
 * products, the determinant and minors, and three solvers. Every element-wise operator runs
 * through the two private combine templates, and each binary operator copies this matrix first.
 * The LU path needs luDecompose first: the factors it leaves in place and its perm then feed
 * luSolve and luInverse, and inverse chains all three. gaussJordan runs gaussJordanInPlace on
 * copies and moves the results back only on success.
 */
#include "foundation/doublematrix.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

DoubleMatrix::DoubleMatrix(int rows, int cols, std::initializer_list<double> rowMajor)
    : DoubleGrid(rows, cols) {
    // List values past count() are dropped, and elements past the list's end keep what
    // DoubleGrid(rows, cols) gave them.
    int i = 0;
    for (double v : rowMajor) {
        if (i >= count()) break;
        at(i++) = v;
    }
}

// --- Shape tests ---

bool DoubleMatrix::isZero() const {
    for (int i = 0; i < count(); ++i)
        if (at(i) != 0.0) return false;
    return true;
}

bool DoubleMatrix::isDiagonal() const {
    if (!isSquare()) return false;
    // Comparing (r == c) with (element is zero) catches both faults in one test: a zero on the
    // diagonal, or a non-zero element off it.
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols(); ++c)
            if ((r == c) == (at(r, c) == 0.0)) return false;
    return true;
}

bool DoubleMatrix::isIdentity() const {
    if (!isSquare()) return false;
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols(); ++c)
            if (at(r, c) != (r == c ? 1.0 : 0.0)) return false;
    return true;
}

bool DoubleMatrix::isTridiagonal() const {
    // A 2 x 2 or smaller matrix is never reported as tridiagonal, even though all of its elements
    // lie within one step of the diagonal.
    if (!isSquare() || rows() <= 2) return false;
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols(); ++c)
            if (std::abs(r - c) > 1 && at(r, c) != 0.0) return false;
    return true;
}

bool DoubleMatrix::isUpperTriangular() const {
    if (!isSquare() || rows() < 2) return false;
    for (int r = 1; r < rows(); ++r)
        for (int c = 0; c < r; ++c)
            if (at(r, c) != 0.0) return false;
    return true;
}

bool DoubleMatrix::isLowerTriangular() const {
    if (!isSquare() || rows() < 2) return false;
    for (int r = 0; r < rows(); ++r)
        for (int c = r + 1; c < cols(); ++c)
            if (at(r, c) != 0.0) return false;
    return true;
}

bool DoubleMatrix::isPermutation() const {
    if (!isSquare()) return false;
    int n = rows();
    // Non-zero entries are counted per row and per column, and only a count above 1 fails, so an
    // all-zero row or column passes.
    std::vector<int> inRow(n, 0), inCol(n, 0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double v = at(r, c);
            if (v == 0.0) continue;
            if (v > 1.0) return false;
            ++inRow[r];
            ++inCol[c];
        }
    for (int k = 0; k < n; ++k)
        if (inRow[k] > 1 || inCol[k] > 1) return false;
    return true;
}

bool DoubleMatrix::hasZeroLineSum() const {
    if (!isSquare()) return false;
    int n = rows();
    std::vector<double> rowSum(n, 0.0), colSum(n, 0.0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            rowSum[r] += at(r, c);
            colSum[c] += at(r, c);
        }
    for (int k = 0; k < n; ++k)
        if (colSum[k] == 0.0 || rowSum[k] == 0.0) return true;
    return false;
}

// --- Element-wise arithmetic ---

template <class Op>
DoubleMatrix& DoubleMatrix::combine(const DoubleMatrix& b, Op op) {
    // Elements are paired by flat index with no shape check, so a 2 x 3 and a 3 x 2 matrix combine
    // index by index, and elements of this matrix beyond b's count stay unchanged.
    int n = std::min(count(), b.count());
    for (int i = 0; i < n; ++i) at(i) = op(at(i), b.at(i));
    return *this;
}

template <class Op>
DoubleMatrix& DoubleMatrix::combine(double s, Op op) {
    for (int i = 0; i < count(); ++i) at(i) = op(at(i), s);
    return *this;
}

DoubleMatrix& DoubleMatrix::operator+=(const DoubleMatrix& b) {
    return combine(b, std::plus<>());
}
DoubleMatrix& DoubleMatrix::operator-=(const DoubleMatrix& b) {
    return combine(b, std::minus<>());
}
DoubleMatrix& DoubleMatrix::operator*=(const DoubleMatrix& b) {
    return combine(b, std::multiplies<>());
}
DoubleMatrix& DoubleMatrix::operator/=(const DoubleMatrix& b) {
    return combine(b, std::divides<>());
}
DoubleMatrix& DoubleMatrix::operator+=(double s) {
    return combine(s, std::plus<>());
}
DoubleMatrix& DoubleMatrix::operator-=(double s) {
    return combine(s, std::minus<>());
}
DoubleMatrix& DoubleMatrix::operator*=(double s) {
    return combine(s, std::multiplies<>());
}
DoubleMatrix& DoubleMatrix::operator/=(double s) {
    return combine(s, std::divides<>());
}

DoubleMatrix DoubleMatrix::operator+(const DoubleMatrix& b) const {
    // The result keeps this operand's shape, because it is a copy of this matrix updated by the
    // compound operator.
    return DoubleMatrix(*this) += b;
}
DoubleMatrix DoubleMatrix::operator-(const DoubleMatrix& b) const {
    return DoubleMatrix(*this) -= b;
}
DoubleMatrix DoubleMatrix::operator*(const DoubleMatrix& b) const {
    return DoubleMatrix(*this) *= b;
}
DoubleMatrix DoubleMatrix::operator/(const DoubleMatrix& b) const {
    return DoubleMatrix(*this) /= b;
}
DoubleMatrix DoubleMatrix::operator+(double s) const {
    return DoubleMatrix(*this) += s;
}
DoubleMatrix DoubleMatrix::operator-(double s) const {
    return DoubleMatrix(*this) -= s;
}
DoubleMatrix DoubleMatrix::operator*(double s) const {
    return DoubleMatrix(*this) *= s;
}
DoubleMatrix DoubleMatrix::operator/(double s) const {
    return DoubleMatrix(*this) /= s;
}

DoubleMatrix DoubleMatrix::operator-() const {
    DoubleMatrix out(*this);
    for (int i = 0; i < out.count(); ++i) out.at(i) = -out.at(i);
    return out;
}

bool DoubleMatrix::operator==(const DoubleMatrix& b) const {
    // The count comes from this matrix's shape only, so b may have any shape as long as it holds
    // at least as many elements.
    int n = rows() * cols();
    if (n > count() || n > b.count()) return false;
    for (int i = 0; i < n; ++i)
        if (at(i) != b.at(i)) return false;
    return true;
}

// --- Products ---

DoubleMatrix DoubleMatrix::product(const DoubleMatrix& b) const {
    // out is shaped before the checks, so a mismatch still returns a rows() x b.cols() matrix,
    // left as DoubleGrid made it.
    DoubleMatrix out(rows(), b.cols());
    if (cols() != b.rows() || count() != rows() * cols() || b.count() != b.rows() * b.cols())
        return out;
    for (int i = 0; i < rows(); ++i)
        for (int j = 0; j < b.cols(); ++j) {
            double sum = 0.0;
            for (int k = 0; k < cols(); ++k) sum += at(i, k) * b.at(k, j);
            out.at(i, j) = sum;
        }
    return out;
}

double DoubleMatrix::dot(const DoubleMatrix& b) const {
    // Both layouts store their n elements consecutively, so the flat-index loop pairs them
    // correctly.
    bool rowThenColumn = rows() == 1 && b.cols() == 1 && cols() == b.rows();
    bool columnThenRow = cols() == 1 && b.rows() == 1 && rows() == b.cols();
    if (!rowThenColumn && !columnThenRow) return 0.0;
    int n = std::min(count(), b.count());
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += at(i) * b.at(i);
    return sum;
}

// --- Determinant and minors ---

double DoubleMatrix::determinant() const {
    if (cols() == 1) return count() > 0 ? at(0) : 0.0;
    if (!isSquare() || count() != rows() * cols()) return 0.0;
    // Elimination with partial pivoting: the determinant is the product of the pivots, its sign
    // changed by every row exchange. A zero pivot means a singular matrix.
    DoubleMatrix a(*this);
    int n = rows();
    double det = 1.0;
    // For [[0, 2], [3, 4]], row 1 becomes the pivot (|3| > |0|) and the swap makes det -1. Pivot 3
    // makes det -3, factor 0/3 leaves [0, 2] below, and pivot 2 gives -6, which equals 0*4 - 2*3.
    for (int i = 0; i < n; ++i) {
        int p = i;
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(a.at(j, i)) > std::fabs(a.at(p, i))) p = j;
        if (a.at(p, i) == 0.0) return 0.0;
        if (p != i) {
            // Columns left of i are no longer read, so only columns i to n-1 are exchanged.
            a.swapRows(i, p, i, n);
            det = -det;
        }
        det *= a.at(i, i);
        for (int k = i + 1; k < n; ++k) {
            double f = a.at(k, i) / a.at(i, i);
            for (int j = i; j < n; ++j) a.at(k, j) -= f * a.at(i, j);
        }
    }
    return det;
}

void DoubleMatrix::minorInto(DoubleMatrix& out, int row, int col) const {
    out.setShape(rows() - 1, cols() - 1);
    if (out.count() != out.rows() * out.cols()) return;
    // A row or col outside the matrix removes nothing, and the outRow and outCol bounds then cut
    // the copy short. For row -1 on a 3 x 3 matrix, rows 0 and 1 are kept and row 2 is dropped.
    for (int r = 0, outRow = 0; r < rows() && outRow < out.rows(); ++r) {
        if (r == row) continue;
        for (int c = 0, outCol = 0; c < cols() && outCol < out.cols(); ++c) {
            if (c == col) continue;
            out.at(outRow, outCol++) = at(r, c);
        }
        ++outRow;
    }
}

DoubleMatrix DoubleMatrix::minor(int row, int col) const {
    DoubleMatrix out;
    minorInto(out, row, col);
    return out;
}

// --- Solvers ---

void DoubleMatrix::swapRows(int r1, int r2, int fromCol, int toCol) {
    for (int c = fromCol; c < toCol; ++c) std::swap(at(r1, c), at(r2, c));
}

bool DoubleMatrix::gaussSolve(DoubleMatrix& x) {
    int n = rows();
    if (cols() != n + 1 || count() != n * (n + 1)) return false;
    for (int i = 0; i < n; ++i) {
        int p = i;
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(at(j, i)) > std::fabs(at(p, i))) p = j;
        if (at(p, i) == 0.0) return false;
        // Columns left of i are already eliminated in both rows, so the swap starts at column i;
        // when p == i it changes nothing.
        swapRows(i, p, i, n + 1);
        for (int k = i + 1; k < n; ++k)
            for (int j = n; j >= i; --j) at(k, j) -= at(i, j) * at(k, i) / at(i, i);
    }
    // x is reshaped only after every pivot has proved non-zero, so a false answer leaves it alone.
    x.setShape(n, 1);
    for (int j = n - 1; j >= 0; --j) {
        double t = 0.0;
        for (int k = j + 1; k < n; ++k) t += at(j, k) * x.at(k);
        x.at(j) = (at(j, n) - t) / at(j, j);
    }
    return true;
}

bool DoubleMatrix::solve(const DoubleMatrix& b, DoubleMatrix& x) const {
    if (!isSquare()) return false;
    DoubleMatrix augmented(*this);
    // gaussSolve's own shape test rejects the augmented matrix unless it ends up n x (n + 1).
    augmented.appendColumn(b);
    return augmented.gaussSolve(x);
}

bool DoubleMatrix::luDecompose(LongGrid& perm) {
    int n = rows();
    perm.setShape(n, 1);
    // Shapes that cannot be factored answer at once; only a 1 x 1 matrix with a non-zero element
    // counts as regular.
    if (!isSquare() || n < 2 || count() != n * n) return n == 1 && cols() == 1 && at(0) != 0.0;
    for (int i = 0; i < n; ++i) perm[i] = i;
    bool regular = true;
    for (int i = 0; i < n - 1; ++i) {
        int p = i;
        double largest = 0.0;
        for (int j = i; j < n; ++j)
            if (std::fabs(at(j, i)) > largest) {
                largest = std::fabs(at(j, i));
                p = j;
            }
        if (largest == 0.0) {
            // Nothing to eliminate with: the column is zero at and below the diagonal.
            regular = false;
            continue;
        }
        // perm records which original row now sits at i. Whole rows are swapped so that the
        // multipliers already stored left of the diagonal move with their rows.
        std::swap(perm[i], perm[p]);
        swapRows(i, p, 0, n);
        for (int j = i + 1; j < n; ++j) {
            // Each multiplier is stored where the zero it produces would go, so the unit lower
            // factor and the upper factor share this matrix.
            at(j, i) /= at(i, i);
            for (int k = i + 1; k < n; ++k) at(j, k) -= at(j, i) * at(i, k);
        }
    }
    // The loop never pivots the last column, so its diagonal element is checked here.
    return regular && at(n - 1, n - 1) != 0.0;
}

void DoubleMatrix::luSolve(DoubleMatrix& x, const LongGrid& perm, const DoubleMatrix& b) const {
    int n = rows();
    x.setShape(n, 1);
    if (!isSquare() || count() != n * n || perm.count() < n) return;
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) {
        int32_t from = perm[i];
        // Forward substitution with the unit lower factor reads b in the row order held in perm;
        // an index outside b counts as 0.
        double sum = (from >= 0 && from < b.count()) ? b.at(from) : 0.0;
        for (int j = 0; j < i; ++j) sum -= at(i, j) * y[j];
        y[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = y[i];
        for (int j = i + 1; j < n; ++j) sum -= at(i, j) * x.at(j);
        // Back substitution with the upper factor; a zero diagonal element yields infinities or
        // NaN rather than an error.
        x.at(i) = sum / at(i, i);
    }
}

void DoubleMatrix::luInverse(DoubleMatrix& out, const LongGrid& perm) const {
    int n = rows();
    out.setShape(n, n);
    // Solving against each unit vector e_k gives column k of the inverse.
    DoubleMatrix e(n, 1), x;
    for (int k = 0; k < n; ++k) {
        e.fill(0.0);
        e.at(k) = 1.0;
        luSolve(x, perm, e);
        for (int r = 0; r < n && r < x.count(); ++r) out.at(r, k) = x.at(r);
    }
}

DoubleMatrix DoubleMatrix::inverse(bool* ok) {
    LongGrid perm;
    bool regular = luDecompose(perm);
    DoubleMatrix out;
    luInverse(out, perm);
    if (ok) *ok = regular;
    return out;
}

bool DoubleMatrix::gaussJordan(DoubleMatrix& b) {
    const int n = rows();
    if (!isSquare() || count() != n * n || b.rows() != n || b.count() != n * b.cols()) return false;
    // Worked on copies, so that a singular matrix leaves both operands as they were.
    DoubleMatrix a(*this), x(b);
    if (!a.gaussJordanInPlace(x)) return false;
    *this = std::move(a);
    b = std::move(x);
    return true;
}

bool DoubleMatrix::gaussJordanInPlace(DoubleMatrix& x) {
    DoubleMatrix& a = *this;
    int n = rows();
    int m = x.cols();
    if (!isSquare() || count() != n * n || x.rows() != n || x.count() != n * m) return false;
    // The bookkeeping of small systems (a fit's) on the stack.
    constexpr int onStack = 16;
    // Sixteen-element arrays serve n up to 16 without allocation; larger systems switch all three
    // pointers to heap vectors.
    int usedStack[onStack] = {}, rowStack[onStack] = {}, colStack[onStack] = {};
    std::vector<int> usedHeap, rowHeap, colHeap;
    int* used = usedStack;
    int* pivotRow = rowStack;
    int* pivotCol = colStack;
    if (n > onStack) {
        usedHeap.assign(n, 0);
        rowHeap.assign(n, 0);
        colHeap.assign(n, 0);
        used = usedHeap.data();
        pivotRow = rowHeap.data();
        pivotCol = colHeap.data();
    }
    for (int i = 0; i < n; ++i) {
        double largest = 0.0;
        int row = -1, col = -1;
        for (int j = 0; j < n; ++j) {
            if (used[j] == 1) continue;
            for (int k = 0; k < n; ++k)
                if (used[k] == 0 && std::fabs(a.at(j, k)) >= largest) {
                    largest = std::fabs(a.at(j, k));
                    row = j;
                    col = k;
                }
        }
        if (row < 0 || largest == 0.0) return false;
        ++used[col];
        if (row != col) {
            // Moving the pivot row to row col puts the pivot on the diagonal, and the same swap in
            // x keeps the equations paired.
            a.swapRows(row, col, 0, n);
            x.swapRows(row, col, 0, m);
        }
        pivotRow[i] = row;
        pivotCol[i] = col;
        double inversePivot = 1.0 / a.at(col, col);
        // Setting the pivot cell to 1 before scaling leaves 1/pivot there afterwards, so the
        // inverse forms in the storage of the column just eliminated.
        a.at(col, col) = 1.0;
        for (int c = 0; c < n; ++c) a.at(col, c) *= inversePivot;
        for (int c = 0; c < m; ++c) x.at(col, c) *= inversePivot;
        for (int r = 0; r < n; ++r) {
            if (r == col) continue;
            double factor = a.at(r, col);
            // Zeroed before the row update so that it ends as -factor / pivot, the inverse's entry
            // at that place.
            a.at(r, col) = 0.0;
            for (int c = 0; c < n; ++c) a.at(r, c) -= factor * a.at(col, c);
            for (int c = 0; c < m; ++c) x.at(r, c) -= factor * x.at(col, c);
        }
    }
    // The row swaps act as column swaps on the inverse, so undoing them in reverse order restores
    // the original column order.
    for (int i = n - 1; i >= 0; --i)
        if (pivotRow[i] != pivotCol[i])
            for (int r = 0; r < n; ++r) std::swap(a.at(r, pivotRow[i]), a.at(r, pivotCol[i]));
    return true;
}
