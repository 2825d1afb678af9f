/*
 * Checks DoubleMatrix's solvers against known answers. Hilbert matrices of order 3 and 4 have
 * exact integer inverses and exact determinants, so LU inversion, Gauss-Jordan elimination, solve
 * and determinant are each held to a bound scaled by the condition number. Further tests compare
 * the methods with each other, show that a failed elimination leaves its operands as they were,
 * and record the shape predicates and the elementwise and matrix products. Storage is row-major,
 * as the products and minors show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/doublematrix.h"

namespace {

// Copies the elements in storage order so that EXPECT_EQ can compare whole matrices bit for bit.
std::vector<double> elements(const DoubleMatrix& m) {
    return {m.begin(), m.end()};
}

// Entry (r, c) is 1 / (r + c + 1): 1 at the top left, and 1/5 at (2, 2) when n is 3.
DoubleMatrix hilbert(int n) {
    DoubleMatrix h(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) h.at(r, c) = 1.0 / (r + c + 1);
    return h;
}

DoubleMatrix identity(int n) {
    DoubleMatrix m(n, n);
    for (int i = 0; i < n; ++i) m.at(i, i) = 1.0;
    return m;
}

// Walks a's elements, so b must hold at least as many.
double largestDifference(const DoubleMatrix& a, const DoubleMatrix& b) {
    double worst = 0.0;
    for (int i = 0; i < a.count(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

double largestMagnitude(const DoubleMatrix& a) {
    double m = 0.0;
    for (double v : a) m = std::max(m, std::fabs(v));
    return m;
}

struct HilbertCase {
    int n;
    DoubleMatrix inverse; // exact, integers
    double determinant;   // exact: 1 / 2160, 1 / 6048000
    double condition;     // 2-norm condition number, rounded up
};

std::vector<HilbertCase> hilbertCases() {
    return {
        {3, DoubleMatrix(3, 3, {9, -36, 30, -36, 192, -180, 30, -180, 180}), 1.0 / 2160, 525},
        {4,
         DoubleMatrix(4, 4,
                      {16, -120, 240, -140, -120, 1200, -2700, 1680, 240, -2700, 6480, -4200, -140,
                       1680, -4200, 2800}),
         1.0 / 6048000, 15514},
    };
}

// Relative errors allowed: a modest multiple of the condition number times the rounding unit.
double tolerance(double condition) {
    // For n = 3: 64 * 525 * 2.22e-16 is about 7.5e-12. The test then scales this by the largest
    // inverse entry, 192, giving about 1.4e-9.
    return 64 * condition * std::numeric_limits<double>::epsilon();
}

TEST(DoubleMatrixHilbert, InverseByLuAndGaussJordanAndDeterminant) {
    for (auto& c : hilbertCases()) {
        SCOPED_TRACE(c.n);
        // An absolute bound is scaled by the largest entry of the exact inverse, since rounding
        // errors grow with the size of the values.
        double allowed = tolerance(c.condition) * largestMagnitude(c.inverse);

        DoubleMatrix a = hilbert(c.n);
        bool ok = false;
        // inverse() leaves the LU factors in a, which is why every later step builds a fresh
        // Hilbert matrix.
        DoubleMatrix byLu = a.inverse(&ok);
        EXPECT_TRUE(ok);
        EXPECT_LE(largestDifference(byLu, c.inverse), allowed);

        DoubleMatrix byGj = hilbert(c.n);
        DoubleMatrix rhs(c.n, 1);
        rhs.at(0) = 1.0;
        // gaussJordan turns the matrix into its inverse and the right-hand side into the solution;
        // the right-hand side is the first unit vector.
        ASSERT_TRUE(byGj.gaussJordan(rhs));
        EXPECT_LE(largestDifference(byGj, c.inverse), allowed);
        // The solution for the first unit vector is the inverse's first column.
        EXPECT_LE(largestDifference(rhs, DoubleMatrix(c.inverse.column(0).transpose())), allowed);

        // Both methods agree with each other as closely as with the exact inverse.
        EXPECT_LE(largestDifference(byLu, byGj), 2 * allowed);

        // A fresh matrix is needed: a now holds the LU factors.
        double det = hilbert(c.n).determinant();
        EXPECT_NEAR(det, c.determinant, tolerance(c.condition) * c.determinant);

        // A times its inverse is near the identity.
        DoubleMatrix product = hilbert(c.n).product(byLu);
        // The identity has entries of size 1, so the unscaled tolerance is used.
        EXPECT_LE(largestDifference(product, identity(c.n)), tolerance(c.condition));

        DoubleMatrix x;
        DoubleMatrix b(c.n, 1);
        b.at(c.n - 1) = 1.0;
        // solve fills the empty x; with the last unit vector as the right-hand side, x is the
        // inverse's last column.
        ASSERT_TRUE(hilbert(c.n).solve(b, x));
        EXPECT_LE(largestDifference(x, DoubleMatrix(c.inverse.column(c.n - 1).transpose())),
                  allowed);
    }
}

TEST(DoubleMatrixSolvers, LuAndGaussJordanAgreeOnAGeneralMatrix) {
    DoubleMatrix a(
        5, 5, {2, -1, 0, 3, 1, 4, 1, -2, 0, 5, 0, 3, 7, -1, 2, 1, 0, 2, 6, -3, -2, 4, 1, 1, 8});
    // Each method overwrites its operand, so each gets a copy and a stays intact for the products
    // below.
    DoubleMatrix lu(a), gj(a);
    bool ok = false;
    DoubleMatrix byLu = lu.inverse(&ok);
    ASSERT_TRUE(ok);
    // A right-hand side with no columns makes gaussJordan only invert the matrix.
    DoubleMatrix none(5, 0);
    ASSERT_TRUE(gj.gaussJordan(none));
    EXPECT_LE(largestDifference(byLu, gj), 1e-12);
    EXPECT_LE(largestDifference(a.product(byLu), identity(5)), 1e-12);
    EXPECT_LE(largestDifference(byLu.product(a), identity(5)), 1e-12);
}

TEST(DoubleMatrixSolvers, GaussJordanInPlaceGivesTheSameBits) {
    // 5 x 5 (bookkeeping on the stack) and 20 x 20 (on the heap).
    for (int n : {5, 20}) {
        // Each diagonal entry is n + 1.5, while the n - 1 sine terms in its row add up to at most
        // n - 1, so every row is strictly diagonally dominant and the matrix is nonsingular.
        DoubleMatrix a(n, n), b(n, 2);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) a.at(r, c) = r == c ? n + 1.5 : std::sin(r * 7.0 + c);
            b.at(r, 0) = r;
            b.at(r, 1) = 1.0 / (r + 1);
        }
        DoubleMatrix copied(a), copiedB(b);
        ASSERT_TRUE(copied.gaussJordan(copiedB));
        ASSERT_TRUE(a.gaussJordanInPlace(b));
        // The whole element vectors are compared exactly, so the in-place and copying routes must
        // do the same arithmetic.
        EXPECT_EQ(elements(a), elements(copied)) << n;
        EXPECT_EQ(elements(b), elements(copiedB)) << n;
    }
    DoubleMatrix singular(2, 2, {1, 2, 2, 4}), b(2, 1, {1, 1});
    // The second row is twice the first, so there is no second pivot.
    EXPECT_FALSE(singular.gaussJordanInPlace(b));
}

// Singular means a zero pivot: a row or column that sums to zero is no reason to refuse.
TEST(DoubleMatrixSolvers, ZeroLineSumsAreNotSingular) {
    // The first row sums to zero, yet the determinant is 3 + 2 = 5.
    EXPECT_EQ(DoubleMatrix(2, 2, {1, -1, 2, 3}).determinant(), 5.0);
    EXPECT_EQ(DoubleMatrix(2, 2, {2, 1, 1, 3}).determinant(), 5.0);
    EXPECT_EQ(DoubleMatrix(1, 1, {-4}).determinant(), -4.0);
    // Expanding along the first row gives -2 * 1 + 1 * 1 = -1. The zero in the top left forces a
    // row exchange, and the check allows for rounding here.
    EXPECT_NEAR(DoubleMatrix(3, 3, {0, 2, 1, 1, 0, 0, 3, 1, 1}).determinant(), -1.0, 1e-15);
    EXPECT_TRUE(DoubleMatrix(2, 2, {1, -1, 1, 1}).hasZeroLineSum());

    DoubleMatrix a(2, 2, {1, -1, 1, 1});
    DoubleMatrix b(2, 1, {0, 2});
    ASSERT_TRUE(a.gaussJordan(b));
    // The inverse of [[1, -1], [1, 1]] is half of [[1, 1], [-1, 1]]; applied to (0, 2), it gives
    // (1, 1).
    EXPECT_EQ(elements(a), (std::vector<double>{0.5, 0.5, -0.5, 0.5}));
    EXPECT_EQ(elements(b), (std::vector<double>{1, 1}));
}

TEST(DoubleMatrixSolvers, SingularMatricesAreReportedWithoutHarm) {
    // Proportional rows, a zero first column, a zero row, and a zero middle column.
    const std::vector<DoubleMatrix> singular = {
        DoubleMatrix(2, 2, {1, 2, 2, 4}),
        DoubleMatrix(2, 2, {0, 1, 0, 2}), // no pivot in the first column
        DoubleMatrix(3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 6}),
        DoubleMatrix(3, 3, {1, 0, 2, 3, 0, 4, 5, 0, 6}),
    };
    for (const auto& m : singular) {
        EXPECT_EQ(m.determinant(), 0.0);
        DoubleMatrix a(m);
        DoubleMatrix b(m.rows(), 1, {1, 2, 3});
        DoubleMatrix b0(b);
        EXPECT_FALSE(a.gaussJordan(b));
        EXPECT_TRUE(a == m);
        // A failed elimination leaves both the matrix and the right-hand side exactly as they
        // were.
        EXPECT_TRUE(b == b0);
        DoubleMatrix x;
        EXPECT_FALSE(m.solve(b, x));
        DoubleMatrix lu(m);
        LongGrid perm;
        EXPECT_FALSE(lu.luDecompose(perm));
        ASSERT_EQ(perm.count(), m.rows());
        // Even when the decomposition fails, perm holds one row index per row, each within range.
        for (int32_t p : perm) EXPECT_TRUE(p >= 0 && p < m.rows());
        // ok starts true, so a false result can only have come from inverse.
        bool ok = true;
        DoubleMatrix(m).inverse(&ok);
        EXPECT_FALSE(ok);
    }
}

TEST(DoubleMatrixSolvers, InverseLeavesTheLuFactors) {
    DoubleMatrix a(2, 2, {4, 7, 2, 6});
    // The determinant is 24 - 14 = 10, so the inverse is [[6, -7], [-2, 4]] / 10.
    DoubleMatrix inv = a.inverse();
    const std::vector<double> expected = {0.6, -0.7, -0.2, 0.4};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(inv[i], expected[i], 1e-15);
    // Pivot 4 stays in row 0; the multiplier 0.5 and the reduced 6 - 3.5 form the rest.
    EXPECT_EQ(elements(a), (std::vector<double>{4, 7, 0.5, 2.5}));
}

TEST(DoubleMatrixSolvers, GaussSolveKeepsTheUpperOfEqualPivots) {
    // The augmented system x + y = 3, -x + 2y = 0 has the solution x = 2, y = 1. Its pivots 1 and
    // -1 have equal size.
    DoubleMatrix a(2, 3, {1, 1, 3, -1, 2, 0});
    DoubleMatrix x;
    ASSERT_TRUE(a.gaussSolve(x));
    EXPECT_EQ(a.at(0, 0), 1.0); // not exchanged with the row below
    EXPECT_NEAR(x[0], 2.0, 1e-15);
    EXPECT_NEAR(x[1], 1.0, 1e-15);
    DoubleMatrix wrongShape(2, 2);
    // gaussSolve wants n rows and n + 1 columns, so a 2 x 2 matrix is refused; gaussJordan refuses
    // a matrix that is not square.
    EXPECT_FALSE(wrongShape.gaussSolve(x));
    DoubleMatrix b(2, 2);
    DoubleMatrix rectangle(2, 3);
    EXPECT_FALSE(rectangle.gaussJordan(b));
}

TEST(DoubleMatrixShapes, Tests) {
    struct Case {
        DoubleMatrix m;
        bool zero, diagonal, identity, tridiagonal, upper, lower, permutation;
    };
    // The expected flags record the predicates as they behave. An all-zero 2 x 2 counts as upper,
    // lower and permutation but not diagonal, and only the 3 x 3 banded case counts as
    // tridiagonal.
    const std::vector<Case> cases = {
        {DoubleMatrix(1, 1, {3}), false, true, false, false, false, false, false},
        {DoubleMatrix(1, 1, {1}), false, true, true, false, false, false, true},
        {DoubleMatrix(2, 2, {0, 0, 0, 0}), true, false, false, false, true, true, true},
        {DoubleMatrix(2, 2, {1, 0, 0, 1}), false, true, true, false, true, true, true},
        {DoubleMatrix(2, 2, {1, 2, 0, 3}), false, false, false, false, true, false, false},
        {DoubleMatrix(2, 2, {0, 0.5, 0.5, 0}), false, false, false, false, false, false, true},
        {DoubleMatrix(2, 2, {0, 2, 1, 0}), false, false, false, false, false, false, false},
        {DoubleMatrix(3, 3, {1, 2, 0, 3, 4, 5, 0, 6, 7}), false, false, false, true, false, false,
         false},
        {DoubleMatrix(3, 3, {1, 0, 1, 0, 1, 0, 0, 0, 1}), false, false, false, false, true, false,
         false},
        {DoubleMatrix(2, 3), true, false, false, false, false, false, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.m.isZero(), c.zero);
        EXPECT_EQ(c.m.isDiagonal(), c.diagonal);
        EXPECT_EQ(c.m.isIdentity(), c.identity);
        EXPECT_EQ(c.m.isTridiagonal(), c.tridiagonal);
        EXPECT_EQ(c.m.isUpperTriangular(), c.upper);
        EXPECT_EQ(c.m.isLowerTriangular(), c.lower);
        EXPECT_EQ(c.m.isPermutation(), c.permutation);
    }
    // Each row and each column sums to zero here, yet a 2 x 3 matrix gives false.
    EXPECT_FALSE(DoubleMatrix(2, 3, {1, -1, 0, 0, 0, 0}).hasZeroLineSum());
}

TEST(DoubleMatrixArithmetic, ElementwiseProductsAndMinors) {
    DoubleMatrix a(2, 2, {1, 2, 3, 4}), b(2, 2, {5, 6, 7, 8});
    EXPECT_EQ(elements(a + b), (std::vector<double>{6, 8, 10, 12}));
    EXPECT_EQ(elements(b - a), (std::vector<double>{4, 4, 4, 4}));
    // * and / act element by element; the matrix product is product().
    EXPECT_EQ(elements(a * b), (std::vector<double>{5, 12, 21, 32}));
    EXPECT_EQ(elements(b / a), (std::vector<double>{5, 3, 7.0 / 3, 2}));
    EXPECT_EQ(elements(a + 1.0), (std::vector<double>{2, 3, 4, 5}));
    EXPECT_EQ(elements(a - 1.0), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(elements(a * 2.0), (std::vector<double>{2, 4, 6, 8}));
    EXPECT_EQ(elements(a / 2.0), (std::vector<double>{0.5, 1, 1.5, 2}));
    EXPECT_EQ(elements(-a), (std::vector<double>{-1, -2, -3, -4}));
    // The operators above built new matrices; a is unchanged.
    EXPECT_EQ(elements(a), (std::vector<double>{1, 2, 3, 4}));
    DoubleMatrix c(a);
    c += b;
    c -= a;
    c *= 2.0;
    c /= b;
    // (a + b - a) * 2 = (10, 12, 14, 16), and dividing by b gives 2 everywhere.
    EXPECT_EQ(elements(c), (std::vector<double>{2, 2, 2, 2}));
    c += DoubleMatrix(1, 1, {5}); // a smaller operand touches only what it holds
    EXPECT_EQ(elements(c), (std::vector<double>{7, 2, 2, 2}));
    EXPECT_TRUE(a == DoubleMatrix(2, 2, {1, 2, 3, 4}));
    // Matrices of different shapes compare unequal.
    EXPECT_FALSE(a == DoubleMatrix(1, 1, {1}));

    EXPECT_EQ(elements(a.product(b)), (std::vector<double>{19, 22, 43, 50}));
    DoubleMatrix wide(2, 3, {1, 2, 3, 4, 5, 6});
    DoubleMatrix p = wide.product(DoubleMatrix(3, 1, {1, 0, -1}));
    EXPECT_EQ(p.rows(), 2);
    EXPECT_EQ(p.cols(), 1);
    // Each row gives its first element minus its third: 1 - 3 and 4 - 6.
    EXPECT_EQ(elements(p), (std::vector<double>{-2, -2}));
    EXPECT_TRUE(a.product(wide.transpose()).isZero()); // inner sizes differ

    DoubleMatrix row(1, 3, {1, 2, 3}), column(3, 1, {4, 5, 6});
    EXPECT_EQ(row.dot(column), 32.0);
    EXPECT_EQ(column.dot(row), 32.0);
    // 4 + 10 + 18 = 32 with either order of row and column; two rows give 0.
    EXPECT_EQ(row.dot(row), 0.0);

    DoubleMatrix m(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    DoubleMatrix minor = m.minor(1, 0);
    EXPECT_EQ(minor.rows(), 2);
    EXPECT_EQ(elements(minor), (std::vector<double>{2, 3, 8, 9}));
    // clone returns a new object that the caller owns, hence the unique_ptr.
    std::unique_ptr<BaseObj> clone(m.clone());
    EXPECT_NE(dynamic_cast<DoubleMatrix*>(clone.get()), nullptr);
    EXPECT_EQ(clone->classId(), 203);
}

} // namespace
