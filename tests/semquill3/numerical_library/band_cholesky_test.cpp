#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/templates/band_cholesky.hpp"
#include "numerical_library/templates/cg_templates.hpp"

#include "max_norm.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" void openblas_set_num_threads(int);

namespace {

using namespace sq3;

// A symmetric matrix the way the box-integration problems store it: a
// diagonal and a list of pairs, each pair standing for both triangles.
struct pair_matrix {
    std::vector<double> diag;
    std::vector<int> rows, columns;
    std::vector<double> values;

    void add(int r, int c, double v) {
        rows.push_back(r);
        columns.push_back(c);
        values.push_back(v);
    }
    // y = A x, an entry on the diagonal counting twice.
    std::vector<double> times(const std::vector<double>& x) const {
        std::vector<double> y(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            y[i] = diag[i] * x[i];
        for (std::size_t e = 0; e < values.size(); ++e) {
            const int r = rows[e] - 1, c = columns[e] - 1;
            y[static_cast<std::size_t>(r)] += values[e] * x[static_cast<std::size_t>(c)];
            y[static_cast<std::size_t>(c)] += values[e] * x[static_cast<std::size_t>(r)];
        }
        return y;
    }
};

// The box-integration matrix of div(sigma grad u) on an nx x ny grid (node
// i + (j - 1) nx) with unit Dirichlet-like diagonal shift at x = 0: sigma
// changes by `contrast` across the middle of x, as a carrier density does
// across a junction.
pair_matrix junction(int nx, int ny, double contrast) {
    pair_matrix a;
    a.diag.assign(static_cast<std::size_t>(nx * ny), 0.0);
    auto id = [nx](int i, int j) { return i + (j - 1) * nx; };
    auto sigma = [&](int i) { return std::pow(contrast, -static_cast<double>(i) / nx); };
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i) {
            const int k = id(i, j);
            if (i < nx) {
                const double s = sigma(i);
                a.add(k, id(i + 1, j), -s);
                a.diag[static_cast<std::size_t>(k - 1)] += s;
                a.diag[static_cast<std::size_t>(id(i + 1, j) - 1)] += s;
            }
            if (j < ny) {
                const double s = sigma(i);
                a.add(k, id(i, j + 1), -s);
                a.diag[static_cast<std::size_t>(k - 1)] += s;
                a.diag[static_cast<std::size_t>(id(i, j + 1) - 1)] += s;
            }
        }
    for (int j = 1; j <= ny; ++j)
        a.diag[static_cast<std::size_t>(id(1, j) - 1)] += 1.0;
    return a;
}

using test_support::relative_difference;

// A tridiagonal matrix is a band of width 1 whatever order its entries come
// in: the solve with its factor is exact, with pairs given twice summed and a
// pair on the diagonal counted as the products count it.
TEST(BandCholesky, ExactOnATridiagonalMatrixInAnyEntryOrder) {
    const int n = 40;
    struct layout {
        const char* name;
        bool reversed, lower, split, diagonal_entries;
    };
    for (const layout l : {layout{"upper, in order", false, false, false, false},
                           layout{"lower, reversed", true, true, false, false},
                           layout{"pairs split in two", false, false, true, false},
                           layout{"part of the diagonal as entries", true, false, false, true}}) {
        pair_matrix a;
        a.diag.assign(n, 0.0);
        for (int i = 1; i <= n; ++i)
            a.diag[static_cast<std::size_t>(i - 1)] = 2.0 + 0.1 * i;
        std::vector<int> order;
        for (int i = 1; i < n; ++i)
            order.push_back(i);
        if (l.reversed) std::reverse(order.begin(), order.end());
        for (int i : order) {
            const double v = -1.0 + 0.01 * i;
            const int r = l.lower ? i + 1 : i, c = l.lower ? i : i + 1;
            if (l.split) {
                a.add(r, c, 0.25 * v);
                a.add(c, r, 0.75 * v);
            } else {
                a.add(r, c, v);
            }
            if (l.diagonal_entries) {
                a.diag[static_cast<std::size_t>(i - 1)] -= 1.0;
                a.add(i, i, 0.5);
            }
        }
        std::vector<double> x(n);
        for (int i = 0; i < n; ++i)
            x[static_cast<std::size_t>(i)] = std::sin(0.3 * i) + 2.0;
        const std::vector<double> b = a.times(x);
        band_cholesky f;
        ASSERT_TRUE(f.factor(a.diag, {}, a.rows, a.columns, a.values)) << l.name;
        EXPECT_EQ(f.width(), 1) << l.name;
        std::vector<double> y(n);
        f.solve(y, b);
        EXPECT_LT(relative_difference(y, x), 1e-12) << l.name;
    }
}

// The extra diagonal (Poisson's Jacobian adds the derivative of the space
// charge) enters the factor: with the full diagonal split into two parts
// the solve is the same.
TEST(BandCholesky, ExtraDiagonalIsPartOfTheMatrix) {
    pair_matrix a = junction(30, 1, 1.0);
    std::vector<double> extra(a.diag.size());
    for (std::size_t i = 0; i < extra.size(); ++i) {
        extra[i] = 0.5 + 0.01 * static_cast<double>(i);
        a.diag[i] += extra[i];
    }
    std::vector<double> x(a.diag.size(), 1.0), y1(x.size()), y2(x.size());
    const std::vector<double> b = a.times(x);
    band_cholesky whole, split;
    ASSERT_TRUE(whole.factor(a.diag, {}, a.rows, a.columns, a.values));
    std::vector<double> base(a.diag);
    for (std::size_t i = 0; i < base.size(); ++i)
        base[i] -= extra[i];
    ASSERT_TRUE(split.factor(base, extra, a.rows, a.columns, a.values));
    whole.solve(y1, b);
    split.solve(y2, b);
    EXPECT_LT(relative_difference(y1, x), 1e-12);
    EXPECT_LT(relative_difference(y2, x), 1e-12);
}

// 2D junctions whose couplings span ten decades. On a strip of 5 nodes
// across, the reordered band is 5 wide and factored: the conjugate
// gradients end within two steps at the band Cholesky solution of the
// matrix in its own order, where the diagonal preconditioner does not reach
// 1e-12 in 300. A grid 40 nodes across is left to the caller's
// preconditioner.
TEST(BandCholesky, NarrowJunctionEndsTheGradientsAtOnce) {
    const int nx = 1001, ny = 5, n = nx * ny;
    const pair_matrix a = junction(nx, ny, 1e10);
    const cg_templates::matvec_procedure product = [&](double s1, std::span<const double> x, double s2,
                                                       std::span<double> y) {
        const std::vector<double> t = a.times(std::vector<double>(x.begin(), x.end()));
        for (std::size_t i = 0; i < t.size(); ++i)
            y[i] = s1 * t[i] + (s2 == 0.0 ? 0.0 : s2 * y[i]);
    };
    std::vector<double> b(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        b[static_cast<std::size_t>(k)] =
            std::cos(0.01 * k) * std::pow(1e10, -static_cast<double>(k % nx) / nx);
    const auto run = [&](const cg_templates::psolve_procedure& pre, int& iter, int& info) {
        std::vector<double> x(static_cast<std::size_t>(n), 0.0);
        double resid = 1e-12;
        iter = 300;
        cg_templates::cg(n, x, iter, resid, info, b, product, pre);
        return x;
    };
    int jacobi_iter = 0, jacobi_info = 0;
    run(
        [&](std::span<double> z, std::span<const double> r) {
            for (std::size_t i = 0; i < z.size(); ++i)
                z[i] = r[i] / a.diag[i];
        },
        jacobi_iter, jacobi_info);
    EXPECT_EQ(jacobi_info, 1) << "the diagonal preconditioner took " << jacobi_iter;

    band_cholesky f;
    ASSERT_TRUE(f.factor(a.diag, {}, a.rows, a.columns, a.values));
    EXPECT_LE(f.width(), 2 * ny);
    int iter = 0, info = 0;
    const std::vector<double> x =
        run([&](std::span<double> z, std::span<const double> r) { f.solve(z, r); }, iter, info);
    EXPECT_EQ(info, 0);
    EXPECT_LE(iter, 2);

    // Band Cholesky (upper, kd = nx) of the same matrix in its own order.
    const int kd = nx;
    std::vector<double> band(static_cast<std::size_t>((kd + 1) * n), 0.0);
    auto at = [&](int r, int col) -> double& {
        return band[static_cast<std::size_t>(kd + r - col + (col - 1) * (kd + 1))];
    };
    for (int k = 1; k <= n; ++k)
        at(k, k) = a.diag[static_cast<std::size_t>(k - 1)];
    for (std::size_t e = 0; e < a.values.size(); ++e)
        at(std::min(a.rows[e], a.columns[e]), std::max(a.rows[e], a.columns[e])) = a.values[e];
    std::vector<double> direct = b;
    openblas_set_num_threads(1);
    ASSERT_EQ(LAPACKE_dpbsv(LAPACK_COL_MAJOR, 'U', n, kd, 1, band.data(), kd + 1, direct.data(), n), 0);
    // A residual of 1e-12 leaves an error of up to that times the
    // conditioning, which the ten decades of the couplings raise.
    EXPECT_LT(relative_difference(x, direct), 1e-6) << "iterations " << iter;

    const pair_matrix wide = junction(200, 40, 1e10);
    for (int again = 0; again < 2; ++again) {
        EXPECT_FALSE(f.factor(wide.diag, {}, wide.rows, wide.columns, wide.values)) << again;
        EXPECT_EQ(f.width(), 0);
    }
    // The narrow matrix after the wide one is factored again.
    ASSERT_TRUE(f.factor(a.diag, {}, a.rows, a.columns, a.values));
    std::vector<double> y(static_cast<std::size_t>(n));
    f.solve(y, b);
    EXPECT_LT(relative_difference(y, direct), 1e-6);
}

// A matrix that is not positive definite gives no factor.
TEST(BandCholesky, IndefiniteMatrixGivesNoFactor) {
    pair_matrix a;
    a.diag = {1.0, 1.0, 1.0};
    a.add(1, 2, -2.0);
    a.add(2, 3, -0.5);
    band_cholesky f;
    EXPECT_FALSE(f.factor(a.diag, {}, a.rows, a.columns, a.values));
    EXPECT_EQ(f.width(), 0);
}

// Whether a band fits is known from the pattern alone: fits() orders the
// nodes and makes no factor, of a matrix that has one or not; the factor of
// a pattern that fits is made afterwards in that order, and a pattern too
// wide is refused either way.
TEST(BandCholesky, FitsFromThePatternWithoutAFactor) {
    const pair_matrix narrow = junction(301, 5, 1e10), wide = junction(200, 40, 1e10);
    const int n = static_cast<int>(narrow.diag.size());
    band_cholesky f;
    EXPECT_TRUE(f.fits(n, narrow.rows, narrow.columns));
    EXPECT_EQ(f.width(), 0) << "no factor made";
    EXPECT_FALSE(f.fits(static_cast<int>(wide.diag.size()), wide.rows, wide.columns));
    EXPECT_FALSE(f.factor(wide.diag, {}, wide.rows, wide.columns, wide.values));
    // An indefinite matrix of the narrow pattern fits, but has no factor.
    pair_matrix indefinite = narrow;
    indefinite.diag[static_cast<std::size_t>(n / 2)] = -1.0;
    EXPECT_TRUE(f.fits(n, indefinite.rows, indefinite.columns));
    EXPECT_FALSE(f.factor(indefinite.diag, {}, indefinite.rows, indefinite.columns, indefinite.values));
    EXPECT_EQ(f.width(), 0);
    ASSERT_TRUE(f.factor(narrow.diag, {}, narrow.rows, narrow.columns, narrow.values));
    EXPECT_GT(f.width(), 0);
    EXPECT_LE(f.width(), 2 * 5);
    std::vector<double> x(static_cast<std::size_t>(n)), y(x.size());
    for (int k = 0; k < n; ++k)
        x[static_cast<std::size_t>(k)] = 1.0 + std::sin(0.05 * k);
    f.solve(y, narrow.times(x));
    EXPECT_LT(relative_difference(y, x), 1e-6);

    // Another pattern of as many nodes is ordered anew: 320 x 5 fits, 40 x 40 does not.
    const pair_matrix strip = junction(320, 5, 1e10), square = junction(40, 40, 1e10);
    ASSERT_EQ(strip.diag.size(), square.diag.size());
    const int m = static_cast<int>(strip.diag.size());
    EXPECT_TRUE(f.fits(m, strip.rows, strip.columns));
    EXPECT_FALSE(f.fits(m, square.rows, square.columns));
    EXPECT_TRUE(f.fits(m, strip.rows, strip.columns));
}

} // namespace
