// The Chebyshev-filtered Arnoldi solver and its building blocks: the basis
// sizes, the Gerschgorin bounds of small matrices worked by hand, the filter
// against T_m(l) = cos(m acos l) / cosh(m acosh l) on a diagonal operator,
// the ends of the Laplacian spectrum against 2 - 2 cos(k pi / (n + 1)),
// both partners of doubly degenerate states, and the cutoff checks.
#include "sq3_test_helpers.hpp"

#include "common/run_state.hpp"
#include "numerical_library/eigensolver_cheby_arpack/chearn_arpack.hpp"
#include "numerical_library/eigensolver_cheby_arpack/chebyshev_filter.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using cplx = std::complex<double>;
using test_support::run_captured;
namespace ca = sq3::chearn_arpack;
namespace ge = sq3::gerschgorin;

double laplacian_value(int k, int n) {
    return 2 - 2 * std::cos(k * std::numbers::pi / (n + 1));
}

class Chearn : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_parallel::use_one_blas_thread();
        sq3::sparse_matrix::allocatesparse(0, 1);
        sq3::sparse_matrix_real::allocatesparse_real(0, 1);
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // `blocks` copies of tridiag(-1, 2, -1) of order m on the diagonal, as
    // matrix id of both tables; with blocks = 2 every value is double.
    static void laplacian(int m, int id, int blocks = 1) {
        sq3::out::capture quiet;
        const int n = m * blocks;
        sq3::sparse_matrix_rout::setup_sparse_matrix(n, n, id);
        sq3::sparse_matrix_rout_real::setup_sparse_matrix_real(n, n, id);
        for (int i = 1; i <= n; ++i) {
            sq3::sparse_matrix_rout::add_element_sparse(i, i, 2.0, true, id);
            sq3::sparse_matrix_rout_real::add_element_sparse_real(i, i, 2.0, true, true, id);
            if (i % m != 0) {
                sq3::sparse_matrix_rout::add_element_sparse(i, i + 1, -1.0, true, id);
                sq3::sparse_matrix_rout_real::add_element_sparse_real(i, i + 1, -1.0, true, true, id);
            }
        }
    }

    struct run {
        int nconv = -1;
        std::vector<double> values;
        sq3::farray<cplx, 2> vectors;
        test_support::captured out;
    };
    static run complex_solve(int id, int n, int nev, double cutoff, bool upper) {
        run r;
        r.values.assign(static_cast<std::size_t>(nev), 0.0);
        r.vectors.allocate({n, nev}, cplx(0));
        const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
        r.out = run_captured([&] {
            ca::ch_arpack(n, nev, 1e-10, 300, 20, cutoff, upper, true, ones, id, r.nconv, r.values,
                          r.vectors);
        });
        return r;
    }
};

TEST_F(Chearn, BasisSizes) {
    struct row {
        int nev, n;
        bool complexL;
        int ncv;
    };
    for (const row r :
         {row{4, 100, true, 20}, row{4, 100, false, 30}, row{20, 100, true, 50}, row{20, 100, false, 50},
          row{4, 12, true, 12}, row{4, 12, false, 12}, row{9, 1000, true, 22}})
        EXPECT_EQ(ca::chearn_ncv(r.nev, r.n, r.complexL), r.ncv) << r.nev << " " << r.n;
}

// The 2 x 2 Hermitian matrix [[1, 1 + i], [1 - i, 3]]: radii sqrt(2) on
// both rows; a diagonal matrix: its scaled entries; an empty one: the
// widest range reversed. The real routine counts an entry in its own row
// only unless the matrix is symmetric.
TEST_F(Chearn, GerschgorinBounds) {
    {
        sq3::out::capture quiet;
        sq3::sparse_matrix_rout::setup_sparse_matrix(2, 1, 0);
        sq3::sparse_matrix_rout::add_element_sparse(1, 1, 1.0, true, 0);
        sq3::sparse_matrix_rout::add_element_sparse(1, 2, cplx(1, 1), true, 0);
        sq3::sparse_matrix_rout::add_element_sparse(2, 2, 3.0, true, 0);
        sq3::sparse_matrix_rout_real::setup_sparse_matrix_real(3, 0, 0);
        for (int i = 1; i <= 3; ++i)
            sq3::sparse_matrix_rout_real::add_element_sparse_real(i, i, 1.0 * i, true, true, 0);
        sq3::sparse_matrix_rout_real::setup_sparse_matrix_real(2, 1, 1);
        sq3::sparse_matrix_rout_real::add_element_sparse_real(1, 1, 0.0, true, true, 1);
        sq3::sparse_matrix_rout_real::add_element_sparse_real(1, 2, -2.0, true, true, 1);
        sq3::sparse_matrix_rout_real::add_element_sparse_real(2, 2, 5.0, true, true, 1);
        // An empty matrix: only ija(1) = N + 2 = 2.
        auto& empty = sq3::sparse_matrix::sparsev(1);
        empty.ija = {2, 2};
        empty.sa = {cplx(0)};
    }
    double lo = 0, hi = 0;
    ge::matvec_sparse_eiglimits_herm(0, std::vector<double>{1, 1}, lo, hi);
    EXPECT_NEAR(lo, 1 - std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(hi, 3 + std::sqrt(2.0), 1e-15);
    ge::matvec_sparse_eiglimits(0, true, false, std::vector<double>{1, 2, 0.5}, lo, hi);
    EXPECT_EQ(lo, 0.75);
    EXPECT_EQ(hi, 8.0);
    ge::matvec_sparse_eiglimits(1, true, false, std::vector<double>{1, 1}, lo, hi);
    EXPECT_EQ(lo, -2.0);
    EXPECT_EQ(hi, 7.0);
    ge::matvec_sparse_eiglimits(1, false, false, std::vector<double>{1, 1}, lo, hi);
    EXPECT_EQ(lo, -2.0);
    EXPECT_EQ(hi, 5.0); // the entry counts in row 1 only
    ge::matvec_sparse_eiglimits(1, true, true, std::vector<double>{1, 1}, lo, hi);
    EXPECT_EQ(lo, 0.0);
    ge::matvec_sparse_eiglimits_herm(1, {}, lo, hi);
    EXPECT_EQ(lo, std::numeric_limits<double>::max());
    EXPECT_EQ(hi, -std::numeric_limits<double>::max());
}

// On a diagonal operator the filter gives T_m(l_i) x_i with l_i the image
// of the entry in [-1, 1]; degree 0 is the identity, the interval's ends
// may come in either order.
TEST_F(Chearn, FilterIsTheChebyshevPolynomial) {
    const std::vector<double> diag{-1.0, 0.0, 0.5, 1.0, 2.5, 4.0};
    const int n = static_cast<int>(diag.size());
    const sq3::mod_ctcheby::cheby_operator<cplx> op = [&](int m, std::span<const double>,
                                                          std::span<const cplx> x, int, std::span<cplx> y) {
        for (int i = 0; i < m; ++i)
            y[static_cast<std::size_t>(i)] =
                diag[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(i)];
    };
    const std::vector<cplx> x{{1, 1}, {2, 0}, {0, 1}, {1, 0}, {0.5, -1}, {1, 2}};
    const double a = 0.0, b = 2.0;
    sq3::mod_ctcheby::ctcheby_allocate(n);
    for (const int m : {0, 1, 2, 3, 7, 20}) {
        for (const bool swapped : {false, true}) {
            std::vector<cplx> y(x.size());
            sq3::mod_ctcheby::ctcheby_mul(n, x, y, m, swapped ? b : a, swapped ? a : b, {}, 0, op);
            for (int i = 0; i < n; ++i) {
                const double l = (2 * diag[static_cast<std::size_t>(i)] - (a + b)) / (b - a);
                const double t = std::abs(l) <= 1
                                     ? std::cos(m * std::acos(l))
                                     : (l < 0 && m % 2 ? -1 : 1) * std::cosh(m * std::acosh(std::abs(l)));
                const cplx want = t * x[static_cast<std::size_t>(i)];
                EXPECT_NEAR(std::abs(y[static_cast<std::size_t>(i)] - want), 0.0,
                            1e-9 * std::max(1.0, std::abs(want)))
                    << "degree " << m << " entry " << i;
            }
        }
    }
    sq3::mod_ctcheby::ctcheby_deallocate();
}

// Both ends of the Laplacian spectrum, ascending either way, complex and
// real; the cutoff separates the wanted states from the rest.
TEST_F(Chearn, EndsOfTheLaplacianSpectrum) {
    const int n = 80, nev = 4;
    laplacian(n, 0);
    const double low_cut = (laplacian_value(nev, n) + laplacian_value(nev + 6, n)) / 2;
    const double high_cut = (laplacian_value(n - nev, n) + laplacian_value(n - nev - 6, n)) / 2;
    const auto lo = complex_solve(0, n, nev, low_cut, false);
    ASSERT_FALSE(lo.out.stopped()) << lo.out.message << lo.out.out;
    const auto hi = complex_solve(0, n, nev, high_cut, true);
    ASSERT_FALSE(hi.out.stopped()) << hi.out.message << hi.out.out;
    EXPECT_EQ(lo.nconv, nev);
    EXPECT_TRUE(test_support::has_line(lo.out.out,
                                       " ch_arpack:            4  of            4  eigenvalues converged"))
        << lo.out.out;
    std::vector<double> rv(nev);
    sq3::farray<double, 2> rvec({n, nev}, 0.0);
    int rconv = -1;
    const std::vector<double> ones(n, 1.0);
    const auto real = run_captured(
        [&] { ca::rs_arpack(n, nev, 1e-10, 300, 20, low_cut, false, ones, 0, rconv, rv, rvec); });
    ASSERT_FALSE(real.stopped()) << real.message << real.out;
    EXPECT_TRUE(test_support::contains(real.out, " rs_arpack: "));
    for (int k = 1; k <= nev; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        EXPECT_NEAR(lo.values[i], laplacian_value(k, n), 1e-10) << k;
        EXPECT_NEAR(rv[i], laplacian_value(k, n), 1e-10) << k;
        EXPECT_NEAR(hi.values[i], laplacian_value(n - nev + k, n), 1e-10) << k;
    }
}

// Two equal blocks make every value double: a Krylov space of one start
// vector holds one vector of each pair, and the further runs on its
// complement find the partners.
TEST_F(Chearn, DegeneratePartnersAreFound) {
    const int m = 40, n = 2 * m, nev = 6;
    laplacian(m, 0, 2);
    const double cut = (laplacian_value(m - 3, m) + laplacian_value(m - 6, m)) / 2;
    const auto r = complex_solve(0, n, nev, cut, true);
    ASSERT_FALSE(r.out.stopped()) << r.out.message << r.out.out;
    for (int k = 1; k <= nev; ++k)
        EXPECT_NEAR(r.values[static_cast<std::size_t>(k - 1)], laplacian_value(m - 3 + (k + 1) / 2, m), 1e-10)
            << k;
    // The vectors are orthonormal eigenvectors.
    for (int k = 1; k <= nev; ++k)
        for (int l = 1; l <= nev; ++l) {
            cplx s = 0;
            for (int i = 1; i <= n; ++i)
                s += std::conj(r.vectors(i, k)) * r.vectors(i, l);
            EXPECT_NEAR(std::abs(s - (k == l ? 1.0 : 0.0)), 0.0, 1e-9) << k << " " << l;
        }
}

// A cutoff on a Gerschgorin bound or beyond it stops before ARPACK runs,
// with the bounds; a cutoff that leaves a wanted value on the damped side
// stops at its Rayleigh quotient.
TEST_F(Chearn, CutoffChecks) {
    const int n = 30;
    laplacian(n, 0);
    struct row {
        double cutoff;
        bool upper;
        std::string message;
        std::string line;
    };
    const row rows[] = {
        {4.0, false, "", " Error ch_arpack: Cutoff too high!  cutoff > ev_high"},
        {0.0, false, "", " Error ch_arpack: Cutoff too low!  cutoff < ev_low"},
        {laplacian_value(2, n) + 1e-3, false, "ch_arpack: Cutoff was too low !!", ""},
        {laplacian_value(n - 1, n) - 1e-3, true, "ch_arpack: Cutoff was too high !!", ""},
    };
    for (const auto& c : rows) {
        const auto r = complex_solve(0, n, 4, c.cutoff, c.upper);
        EXPECT_TRUE(r.out.stopped()) << c.cutoff;
        EXPECT_EQ(r.out.message, c.message) << c.cutoff;
        if (!c.line.empty()) {
            EXPECT_TRUE(test_support::has_line(r.out.out, c.line)) << r.out.out;
            EXPECT_TRUE(test_support::contains(r.out.out, " ev_high = ")) << r.out.out;
            EXPECT_FALSE(test_support::contains(r.out.out, "arnoldi iterations used")) << r.out.out;
        }
    }
}

} // namespace
