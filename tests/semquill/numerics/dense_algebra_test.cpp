// The dense matrix operations of the arrays: products, the Hermitian eigensolver and its input protection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "numerics/array.hpp"
#include "numerics/dense_blas.hpp"
#include "numerics/dense_eigen.hpp"
#include "stop_capture.hpp"

using semquill::Array;
using semquill::ArrayDefinition;
using semquill::complex8;

namespace {

// Builds the symmetric matrix with 2 on the diagonal and -1 beside it, over indices 1..n. Order 3
// gives the rows (2, -1, 0), (-1, 2, -1), (0, -1, 2). Its eigenvalues are known in closed form, 2
// - 2 cos(k pi / (n + 1)), which is what the tests compare with.
template <class T> void fillTridiagonal(Array<T>& a, int n) {
    a.allocate(1, n, 1, n);
    for (int k = 0; k < a.size(); ++k)
        a[k] = T(0);
    for (int i = 1; i <= n; ++i) {
        a(i, i) = T(2);
        // The last row has no right neighbour; without the condition, i = n would write to column
        // n + 1.
        if (i < n) a(i, i + 1) = a(i + 1, i) = T(-1);
    }
}

} // namespace

TEST(DenseAlgebra, TridiagonalEigenvaluesOfAnIndexInterval) {
    const int n = 10;
    for (bool rrr : {true, false}) {
        // Two eigenvectors are asked for, so z needs only two columns, while e keeps room for all
        // n eigenvalues.
        Array<double> a, e(1, n), z(1, n, 1, 2);
        fillTridiagonal(a, n);
        // A proper part of the spectrum is selected by index, 'I', and the interval 1..n counts as
        // the whole spectrum, 'A'.
        EXPECT_EQ(semquill::eigenRange(n, 2, 3), 'I');
        EXPECT_EQ(semquill::eigenRange(n, 1, n), 'A');
        // Verbosity 1 prints a heading that names the solver, so the output is captured around the
        // call and shows which of the two solvers ran.
        testing::internal::CaptureStdout();
        EXPECT_EQ(a.symDiagonalize(e, z, 2, 3, 0.0, 1, rrr), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  rrr ? "Solving dense hermitian eigenvalue problem (RRR solver)...\n"
                      : "Solving dense hermitian eigenvalue problem (standard solver)...\n");
        for (int k = 2; k <= 3; ++k) {
            // The results are stored from the start of e and z whatever the interval is:
            // eigenvalue 2 of the matrix is e(1) and eigenvalue 3 is e(2). For k = 2 the formula
            // gives 2 - 2 cos(2 pi / 11), about 0.3175.
            EXPECT_NEAR(e(k - 1), 2 - 2 * std::cos(k * std::numbers::pi / (n + 1)), 1e-13) << k;
            // Each column is an eigenvector: A z = lambda z, and A is left as it came in.
            for (int i = 1; i <= n; ++i) {
                double az = 0;
                for (int j = 1; j <= n; ++j)
                    az += a(i, j) * z(j, k - 1);
                EXPECT_NEAR(az, e(k - 1) * z(i, k - 1), 1e-12);
            }
        }
        EXPECT_EQ(a(3, 3), 2.0);
        EXPECT_EQ(a(4, 3), -1.0);
        for (auto* x : {&a, &e, &z})
            x->undefine();
    }
}

TEST(DenseAlgebra, ComplexInputIsTheHermitianMatrixOfItsUpperTriangle) {
    // Upper triangle of [[1, i], [-i, 1]] (eigenvalues 0 and 2); the lower triangle and the diagonal's
    // imaginary parts are garbage that must not count.
    for (bool rrr : {true, false}) {
        Array<complex8> a(1, 2, 1, 2), z(1, 2, 1, 2);
        Array<double> e(1, 2);
        a(1, 1) = complex8(1, 5);
        a(2, 2) = complex8(1, -3);
        a(1, 2) = complex8(0, 1);
        a(2, 1) = complex8(7, 7);
        a.symDiagonalize(e, z, 1, 2, 0.0, 0, rrr);
        EXPECT_NEAR(e(1), 0.0, 1e-14);
        EXPECT_NEAR(e(2), 2.0, 1e-14);
        // The call leaves the full Hermitian matrix in A: the garbage 7 + 7i below the diagonal
        // has become the conjugate of a(1, 2) = i, and the diagonal has kept only its real parts.
        // A caller must therefore expect its lower triangle to be overwritten.
        EXPECT_EQ(a(2, 1), complex8(0, -1));
        EXPECT_EQ(a(1, 2), complex8(0, 1));
        EXPECT_EQ(a(1, 1), complex8(1, 0));
        EXPECT_EQ(a(2, 2), complex8(1, 0));
        for (auto* x : {&a, &z})
            x->undefine();
        e.undefine();
    }
}

TEST(DenseAlgebra, EigensolverRefusesBadArguments) {
    // The matrix has order 3 in each case. The first three rows leave the range 1..3 or reverse
    // it; the next two ask for three eigenpairs with room for two. In the last row z has 6
    // elements, enough for two vectors of length 3, but its column length is 6 instead of 3.
    const struct {
        int lo, hi, eRows, zRows, zCols;
        const char* message;
    } cases[] = {
        {0, 2, 3, 3, 3, "Array::symDiagonalize: Invalid eigenvalue interval."},
        {3, 2, 3, 3, 3, "Array::symDiagonalize: Invalid eigenvalue interval."},
        {1, 4, 3, 3, 3, "Array::symDiagonalize: Invalid eigenvalue interval."},
        {1, 3, 2, 3, 3, "Array::symDiagonalize: Array for eigenvalues too small."},
        {1, 3, 3, 3, 2, "Array::symDiagonalize: Array for eigenvectors too small."},
        {1, 2, 3, 6, 1, "Array::symDiagonalize: Incorrect leading dimension of eigenvector array."},
    };
    for (const auto& c : cases) {
        const std::string printed = stopText([&] {
            Array<double> a, e(1, c.eRows), z(1, c.zRows, 1, c.zCols);
            fillTridiagonal(a, 3);
            a.symDiagonalize(e, z, c.lo, c.hi, 0.0, 0, true);
        });
        // The line breaks on both sides require the message to stand on a line of its own.
        EXPECT_TRUE(contains(printed, std::string("\n") + c.message + "\n")) << c.message << ": " << printed;
    }
    EXPECT_TRUE(contains(stopText([] {
                             // The interval 1..2 and the sizes of e and z would suit order 2, so
                             // the 2 x 3 shape is the only thing to refuse.
                             Array<double> a(1, 2, 1, 3), e(1, 3), z(1, 3, 1, 3);
                             a.symDiagonalize(e, z, 1, 2, 0.0, 0, true);
                         }),
                         "Array::symDiagonalize: Matrix is not quadratic."));
}

TEST(DenseAlgebra, MatrixVectorProductsOfEveryOperator) {
    // A = [[1+i, 2], [3i, 4-i]] column-major.
    Array<complex8> a(1, 2, 1, 2);
    a(1, 1) = complex8(1, 1);
    a(1, 2) = complex8(2, 0);
    a(2, 1) = complex8(0, 3);
    a(2, 2) = complex8(4, -1);
    const complex8 x[2] = {complex8(1, 0), complex8(0, 1)};
    Array<complex8> before(1, 2, 1, 2);
    before = a;
    // The expected values are written out from the elements. Without transposition, y1 = (1 + i) +
    // 2i = 1 + 3i and y2 = 3i + (4 - i) i = 1 + 7i. All numbers are small integers, so the
    // products are exact and can be compared with EXPECT_EQ.
    const struct {
        bool transpose, conjugate;
        complex8 y1, y2;
    } cases[] = {
        {false, false, a(1, 1) * x[0] + a(1, 2) * x[1], a(2, 1) * x[0] + a(2, 2) * x[1]},
        {true, false, a(1, 1) * x[0] + a(2, 1) * x[1], a(1, 2) * x[0] + a(2, 2) * x[1]},
        {false, true, std::conj(a(1, 1)) * x[0] + std::conj(a(1, 2)) * x[1],
         std::conj(a(2, 1)) * x[0] + std::conj(a(2, 2)) * x[1]},
        {true, true, std::conj(a(1, 1)) * x[0] + std::conj(a(2, 1)) * x[1],
         std::conj(a(1, 2)) * x[0] + std::conj(a(2, 2)) * x[1]},
    };
    for (const auto& c : cases) {
        complex8 y[2];
        a.linmul(2, x, y, c.transpose, c.conjugate);
        EXPECT_EQ(y[0], c.y1) << c.transpose << c.conjugate;
        EXPECT_EQ(y[1], c.y2) << c.transpose << c.conjugate;
        // The bytes are compared, not the values, so even a zero whose sign had changed would
        // count as a change to the matrix.
        EXPECT_EQ(std::memcmp(a.data(), before.data(), 4 * sizeof(complex8)), 0);
    }
    // Modes above 2 are the conjugate transpose too.
    complex8 y2[2], y5[2];
    semquill::dense_zgemv(2, 2, complex8(1, 0), a.data(), x, complex8(0, 0), y2, 2);
    semquill::dense_zgemv(2, 2, complex8(1, 0), a.data(), x, complex8(0, 0), y5, 5);
    EXPECT_EQ(y2[0], y5[0]);
    EXPECT_EQ(y2[1], y5[1]);

    // Real and int matrices, and the identity preconditioner.
    Array<int> m(0, 1, 0, 1);
    m(0, 0) = 1, m(0, 1) = 2, m(1, 0) = 3, m(1, 1) = 4;
    const int xi[2] = {1, 10};
    int yi[2];
    m.linmul(2, xi, yi, false, false);
    EXPECT_EQ(yi[0], 21);
    EXPECT_EQ(yi[1], 43);
    // Conjugation has no effect on integers, so this is the plain transposed product: 1 + 30 = 31
    // and 2 + 40 = 42.
    m.linmul(2, xi, yi, true, true);
    EXPECT_EQ(yi[0], 31);
    EXPECT_EQ(yi[1], 42);
    Array<double> d(1, 2, 1, 2);
    d(1, 1) = 1, d(1, 2) = 2, d(2, 1) = 3, d(2, 2) = 4;
    const double xd[2] = {1, 10};
    double yd[2];
    d.linmul(2, xd, yd, true, false);
    EXPECT_EQ(yd[0], 31.0);
    EXPECT_EQ(yd[1], 42.0);
    d.appsolve(2, xd, yd);
    // yd[1] held 42 from the product before, so 10 shows that appsolve() wrote the input through
    // to the output.
    EXPECT_EQ(yd[1], 10.0);

    // dense_zger_real with alpha = i changes only the imaginary parts.
    const double xr[2] = {1, 2}, yr[2] = {3, 4};
    // This overwrites a, so it has to follow the products above. Element (2, 2) gains i * 2 * 4 =
    // 8i and element (1, 2) gains i * 1 * 4 = 4i.
    semquill::dense_zger_real(2, 2, complex8(0, 1), xr, yr, a.data());
    EXPECT_EQ(a(2, 2), complex8(4, -1 + 8));
    EXPECT_EQ(a(1, 2), complex8(2, 4));

    for (auto* p : {&a, &before})
        p->undefine();
    m.undefine();
    d.undefine();
}

TEST(DenseAlgebra, ProductsAndUpdatesOfComplexMatrices) {
    Array<complex8> A(1, 2, 1, 3), X(1, 3, 1, 2), Y(1, 2, 1, 2);
    for (int k = 0; k < 6; ++k) {
        A[k] = complex8(k, 1);
        X[k] = complex8(1, -k);
    }
    for (int k = 0; k < 4; ++k)
        Y[k] = complex8(1, 1);
    // Computes Y = 2 A X + i Y. The last two arguments are the modes of A and X, where 0 takes the
    // matrix as it is and 2 its conjugate transpose.
    Y.blas_gemm(complex8(2, 0), A, X, complex8(0, 1), 0, 0);
    for (int i = 1; i <= 2; ++i) {
        for (int j = 1; j <= 2; ++j) {
            complex8 sum(0, 0);
            for (int k = 1; k <= 3; ++k)
                sum += A(i, k) * X(k, j);
            // Y has been overwritten by now, so its former value 1 + i enters the expectation as a
            // constant.
            EXPECT_NEAR(std::abs(Y(i, j) - (2.0 * sum + complex8(0, 1) * complex8(1, 1))), 0, 1e-13);
        }
    }
    // Y = B^H X with B of 3 rows and 2 columns.
    Array<complex8> B(1, 3, 1, 2);
    // Odd elements get an imaginary part, so a missing conjugation would show: the second column
    // is 3 + i, 4, 5 + i, and its conjugated product with the first column of X is 10 - 16i.
    for (int k = 0; k < 6; ++k)
        B[k] = complex8(k, k % 2);
    Y.blas_gemm(complex8(1, 0), B, X, complex8(0, 0), 2, 0);
    complex8 sum(0, 0);
    for (int k = 1; k <= 3; ++k)
        sum += std::conj(B(k, 2)) * X(k, 1);
    EXPECT_NEAR(std::abs(Y(2, 1) - sum), 0, 1e-13);

    // The bodies work on the A, X and Y above. In the second one Y and X do not fit together
    // either, yet the message about the shared array is expected, so that check comes before the
    // one on the inner sizes.
    const struct {
        std::function<void()> body;
        const char* message;
    } cases[] = {
        {[&] { Y.blas_gemm(1.0, A, X, 0.0, 1, 0); }, "Array::blas_gemm(row_y-col_a mismatch): Incompatible"},
        {[&] { Y.blas_gemm(1.0, Y, X, 0.0, 0, 0); }, "Array::blas_gemm: Array and argument A are the same."},
        {[&] {
             // The transposed W has 2 rows, while A has 3 columns; the row count of A does match
             // that of Y, so the inner sizes are what is refused.
             Array<complex8> W(1, 2, 1, 2);
             Y.blas_gemm(1.0, A, W, 0.0, 0, 1);
         },
         "Array::blas_gemm(NT, col_a-col_x mismatch): Incompatible"},
        {[&] { Y.blas_ger(1.0, A, X, true); },
         "Array::blas_ger(size of x incorrect): Incompatible input array size."},
        {[&] {
             complex8 v[3];
             A.linmul(3, v, v + 1, false, false);
         },
         "Array::linmul(): Matrix is not square."},
        {[&] {
             // Y is square, unlike A in the case before, so the length 3 against order 2 is what
             // stops the call.
             complex8 v[3];
             Y.linmul(3, v, v + 1, false, false);
         },
         "Array::linmul(): Incorrect size input vectors. Incompatible input array size."},
        {[&] {
             complex8 v[3];
             Y.appsolve(2, v, v);
         },
         "Array::appsolve(): Argument x and b are the same."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(contains(stopText(c.body), c.message)) << c.message;
    }

    Array<complex8> x(1, 2), y(1, 2);
    x[0] = complex8(1, 0), x[1] = complex8(0, 1);
    y[0] = complex8(2, 0), y[1] = complex8(0, 3);
    // Resets Y to ones, since the products above left other values in it.
    for (int k = 0; k < 4; ++k)
        Y[k] = complex8(1, 0);
    // The last argument asks for y without conjugation. Element (2, 2) becomes 1 + i * i * 3i = 1
    // - 3i; with conjugation it would be 1 + 3i.
    Y.blas_ger(complex8(0, 1), x, y, true);
    for (int i = 1; i <= 2; ++i) {
        for (int j = 1; j <= 2; ++j)
            EXPECT_EQ(Y(i, j), complex8(1, 0) + complex8(0, 1) * x(i) * y(j)) << i << j;
    }
    for (auto* p : {&A, &X, &Y, &B, &x, &y})
        p->undefine();
}

TEST(DenseAlgebra, EigensolverReportsByVerbosity) {
    // tridiag(-1, 2, -1) of order 3: 2 - sqrt(2), 2, 2 + sqrt(2).
    const struct {
        // Level 0 prints nothing, level 2 adds the smallest and largest eigenvalue to the heading,
        // and level 3 lists them all, each followed by a tab. Level 1, the heading alone, is
        // covered by the index interval test.
        int verbosity;
        const char* printed;
    } cases[] = {
        {0, ""},
        {2, "Solving dense hermitian eigenvalue problem (RRR solver)...\n    0.585786  ...  3.41421\n"},
        {3, "Solving dense hermitian eigenvalue problem (RRR solver)...\n0.585786 \t2 \t3.41421 \t\n"},
    };
    for (const auto& c : cases) {
        Array<double> a, e(1, 3), z(1, 3, 1, 3);
        fillTridiagonal(a, 3);
        testing::internal::CaptureStdout();
        a.symDiagonalize(e, z, 1, 3, 0.0, c.verbosity, true);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.verbosity;
        for (auto* x : {&a, &e, &z})
            x->undefine();
    }
}

// The real product in its four transpose modes against the sums, and the size checks of the two modes
// with transposed arguments.
TEST(DenseAlgebra, ProductsOfRealMatrices) {
    // At and Xt hold the transposes of A and X, so all four mode pairs describe the same 3 x 4
    // product. The sizes 3, 2 and 4 all differ, so exchanged dimensions cannot pass unnoticed.
    Array<double> A(1, 3, 1, 2), X(1, 2, 1, 4), At(1, 2, 1, 3), Xt(1, 4, 1, 2);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j)
            At(j, i) = A(i, j) = 0.5 * i - j;
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 4; ++j)
            Xt(j, i) = X(i, j) = 1.0 / (i + j);
    const struct {
        const Array<double>* a;
        const Array<double>* x;
        bool ta, tx;
    } cases[] = {
        {&A, &X, false, false}, {&At, &X, true, false}, {&A, &Xt, false, true}, {&At, &Xt, true, true}};
    for (const auto& c : cases) {
        Array<double> Y(1, 3, 1, 4);
        for (int k = 0; k < Y.size(); ++k)
            Y[k] = 1;
        // Y starts as all ones and beta is -1, hence the -1 in the expected value. For element (1,
        // 1) the sum is -0.5 * 0.5 - 1.5 / 3 = -0.75, and the result is -2.5.
        Y.blas_gemm(2.0, *c.a, *c.x, -1.0, c.ta, c.tx);
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 4; ++j) {
                double sum = 0;
                for (int k = 1; k <= 2; ++k)
                    sum += A(i, k) * X(k, j);
                EXPECT_NEAR(Y(i, j), 2 * sum - 1, 1e-14) << c.ta << c.tx << " " << i << " " << j;
            }
        Y.undefine();
    }
    Array<double> Y(1, 3, 1, 4);
    // Each row expects one particular message, which also fixes the order of the checks. With Y as
    // its own factor the inner sizes 4 and 2 disagree too, but the shared array is reported. In
    // the last row the 4 columns of X against the 2 of A are reported before the inner mismatch of
    // Y and X.
    const struct {
        std::function<void()> body;
        const char* message;
    } refused[] = {
        {[&] { Y.blas_gemm(1.0, A, X, 0.0, true, false); },
         "Array::blas_gemm(row_y-col_a mismatch): Incompatible"},
        {[&] { Y.blas_gemm(1.0, At, X, 0.0, true, true); },
         "Array::blas_gemm(col_y-row_x mismatch): Incompatible"},
        {[&] { Y.blas_gemm(1.0, A, At, 0.0, false, true); },
         "Array::blas_gemm(col_y-row_x mismatch): Incompatible"},
        {[&] { Y.blas_gemm(1.0, Y, X, 0.0, false, false); },
         "Array::blas_gemm: Array and argument A are the same."},
        {[&] { A.blas_gemm(1.0, Y, X, 0.0, false, false); },
         "Array::blas_gemm(col_y-col_x mismatch): Incompatible"},
    };
    for (const auto& c : refused)
        EXPECT_TRUE(contains(stopText(c.body), c.message)) << c.message;
    for (auto* p : {&A, &X, &At, &Xt, &Y})
        p->undefine();
}

// Rank-one updates with and without conjugation of the second vector.
TEST(DenseAlgebra, RankOneUpdateConjugatesUnlessPlain) {
    Array<complex8> x(1, 2), y(1, 3);
    x[0] = complex8(1, 2), x[1] = complex8(0, -1);
    y[0] = complex8(3, 1), y[1] = complex8(0, 2), y[2] = complex8(-1, 0);
    const complex8 alpha(0.5, -1);
    for (bool plain : {true, false}) {
        // A fresh matrix is made for each variant, because the update adds to what is already
        // there.
        Array<complex8> M(1, 2, 1, 3);
        for (int k = 0; k < M.size(); ++k)
            M[k] = complex8(k, 0);
        M.blas_ger(alpha, x, y, plain);
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 3; ++j) {
                const complex8 yj = plain ? y(j) : std::conj(y(j));
                // M[k] = k in column-major order makes the old element (i, j) equal to (i - 1) + 2
                // (j - 1). At (1, 1) alpha * x(1) is 2.5, so the update adds 7.5 + 2.5i in the
                // plain case and 7.5 - 2.5i with conjugation.
                EXPECT_NEAR(std::abs(M(i, j) - (complex8((i - 1) + 2 * (j - 1), 0) + alpha * x(i) * yj)), 0,
                            1e-15)
                    << plain << " " << i << " " << j;
            }
        M.undefine();
    }
    x.undefine();
    y.undefine();
}

// The constructors from a definition and over five ranges, and the reshapes that add two ranges.
TEST(DenseAlgebra, ConstructorsAndTwoRangeReshape) {
    // The ranges 0..3, -1..1 and 1..2 hold 4 * 3 * 2 = 24 elements.
    const ArrayDefinition points(0, 3, -1, 1, 1, 2);
    Array<double> a(points);
    EXPECT_TRUE(a.ownsStorage());
    EXPECT_EQ(a.dimensions(), 3);
    EXPECT_EQ(a.size(), 24);
    EXPECT_EQ(a.lower(2), -1);
    EXPECT_EQ(a.baseOffset(), points.baseOffset());
    Array<complex8> five(1, 2, 0, 1, 1, 3, 1, 2, -2, 2);
    EXPECT_EQ(five.dimensions(), 5);
    EXPECT_EQ(five.size(), 2 * 2 * 3 * 2 * 5);
    five(2, 1, 3, 2) = complex8(1, 1); // the first four indices at the last index 0
    // The strides are 1, 2, 4, 12 and 24, and the base offset already accounts for the lower
    // bounds, so the indices enter unshifted. The four terms add up to 40. Counted from 0 the
    // element is 1 + 2 + 8 + 12 + 2 * 24 = 71, so the base offset contributes 31.
    EXPECT_EQ(five[five.baseOffset() + 2 + 1 * 2 + 3 * 4 + 2 * 12], complex8(1, 1));

    // The 96 elements are exactly the 24 of the definition times the two added ranges of length 2;
    // c has no storage yet and gets it from allocate().
    Array<double> b(1, 96), c;
    b.reshape(points, 1, 2, 1, 2);
    EXPECT_EQ(b.dimensions(), 5);
    EXPECT_EQ(b.upper(5), 2);
    c.allocate(points, 1, 2, 0, 1);
    EXPECT_EQ(c.size(), 96);
    EXPECT_EQ(c.lower(5), 0);
    Array<double> d(1, 4);
    EXPECT_TRUE(contains(stopText([&] { d.reshape(ArrayDefinition(), 1, 2, 1, 2); }),
                         "\n\nArray::reshape(ArrayDef,2): Undefined ArrayDefinition !!\n"));
    EXPECT_TRUE(contains(
        stopText([&] { d.reshape(ArrayDefinition(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 1, 2, 1, 2); }),
        "Array::reshape(ArrayDef,2): The dimension of the resulting Array may not exceed 7!!"));
    EXPECT_TRUE(contains(stopText([&] { d.allocate(ArrayDefinition(), 1, 2, 1, 2); }),
                         "Array::allocate(ArrayDef,2): Undefined ArrayDefinition !!"));
    for (auto* p : {&a, &b, &c, &d})
        p->undefine();
    five.undefine();
}
