// The ARPACK drivers and their sparse-store callbacks: the size limits and
// their messages, eigenvalues of the 1D discrete Laplacian against the
// closed form 2 - 2 cos(k pi / (n + 1)) in regular and shift-invert mode,
// the order of the returned pairs, and the scaled products and solves on
// the matrix id the caller names.
#include "sq3_test_helpers.hpp"

#include "common/run_state.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_arpack.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/routines_for_eigensolver/eigensolver_arpack_routines.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

using cplx = std::complex<double>;
using test_support::run_captured;
namespace ea = sq3::mod_eigensolver_arpack;
namespace ar = sq3::eigensolver_arpack_routines;

double laplacian_value(int k, int n) {
    return 2 - 2 * std::cos(k * std::numbers::pi / (n + 1));
}

class Arpack : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_parallel::use_one_blas_thread();
        sq3::sparse_matrix::allocatesparse(0, 1);
        sq3::sparse_matrix_real::allocatesparse_real(0, 1);
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // tridiag(-1, diag, -1) + shift as matrix id of both tables.
    static void laplacian(int n, int id, double shift = 0) {
        sq3::out::capture quiet;
        sq3::sparse_matrix_rout::setup_sparse_matrix(n, n - 1, id);
        sq3::sparse_matrix_rout_real::setup_sparse_matrix_real(n, n - 1, id);
        for (int i = 1; i <= n; ++i) {
            sq3::sparse_matrix_rout::add_element_sparse(i, i, 2 + shift, true, id);
            sq3::sparse_matrix_rout_real::add_element_sparse_real(i, i, 2 + shift, true, true, id);
            if (i < n) {
                sq3::sparse_matrix_rout::add_element_sparse(i, i + 1, -1.0, true, id);
                sq3::sparse_matrix_rout_real::add_element_sparse_real(i, i + 1, -1.0, true, true, id);
            }
        }
    }

    struct real_run {
        int nconv = -1, products = 0, solves = 0;
        std::vector<double> values;
        sq3::farray<double, 2> vectors;
        test_support::captured out;
    };
    static real_run solve_real(int id, int n, int nev, std::string_view which, int mode = 1,
                               double sigma = 0) {
        real_run r;
        r.values.assign(static_cast<std::size_t>(std::max(nev, 1)), 0.0);
        r.vectors.allocate({n, std::max(nev, 1)}, 0.0);
        const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
        r.out = run_captured([&] {
            ea::eigensolver_real_arpack(
                id, n, true, which, nev, 1e-12, 1000, sigma, 1e-13, mode, r.nconv, r.values, r.vectors, ones,
                [&](int m, std::span<double> y, std::span<const double> x, double tol, int& ierr, double) {
                    ++r.solves;
                    for (double v : y)
                        EXPECT_EQ(v, 0.0);
                    ar::lin_equation_solver_arnoldi_r(id, m, y, x, tol, ierr, 10);
                },
                [&](int m, std::span<const double> d, std::span<const double> x, int i, std::span<double> y) {
                    ++r.products;
                    ar::matvec_sg_arpack(m, d, x, i, y);
                });
        });
        return r;
    }
    struct complex_run {
        int nconv = -1;
        std::vector<double> values;
        sq3::farray<cplx, 2> vectors;
        test_support::captured out;
    };
    static complex_run solve_complex(int id, int n, int nev, std::string_view which) {
        complex_run r;
        r.values.assign(static_cast<std::size_t>(std::max(nev, 1)), 0.0);
        r.vectors.allocate({n, std::max(nev, 1)}, cplx(0));
        const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
        r.out = run_captured([&] {
            ea::eigensolver_complex_arpack(
                id, n, true, which, nev, 1e-12, 1000, cplx(0), 1e-10, 1, r.nconv, r.values, r.vectors, ones,
                [](int, std::span<cplx>, std::span<const cplx>, double, int& ierr, cplx) { ierr = 1; },
                ar::matvec_magnsg_arpack);
        });
        return r;
    }
};

// The real driver takes at most n / 2 pairs, the complex one n / 3; one
// more stops the run with the limit to which nev should be reset.
TEST_F(Arpack, SizeLimits) {
    laplacian(7, 0);
    EXPECT_FALSE(solve_real(0, 7, 3, "SA").out.stopped());
    const auto real = solve_real(0, 7, 4, "SA");
    EXPECT_EQ(real.out.status, 1);
    EXPECT_NE(real.out.out.find("ERROR eigensolver_real_arpack: Too many eigenvalues requested: "),
              std::string::npos);
    EXPECT_TRUE(test_support::has_line(real.out.out, " Reset max_eigval to:            3")) << real.out.out;

    laplacian(10, 1);
    EXPECT_FALSE(solve_complex(1, 10, 3, "SR").out.stopped());
    const auto cx = solve_complex(1, 10, 4, "SR");
    EXPECT_EQ(cx.out.status, 1);
    EXPECT_NE(cx.out.out.find("Check: Cannot handle more than 33% of the eigenvalues (max_eigval > ndim/3)."),
              std::string::npos);
    // ARPACK itself refuses nev = 0.
    const auto none = solve_real(0, 7, 0, "SA");
    EXPECT_EQ(none.out.status, 1);
    EXPECT_NE(none.out.out.find("ARNOLDI: ERROR in dsaupd, initialize_and_info = "), std::string::npos);
}

// Regular mode: the real driver returns the lowest (highest) values in
// ascending order, the complex one in descending order for either end,
// with eigenvectors A v = lambda v column by column.
TEST_F(Arpack, LaplacianSpectrumAndOrder) {
    const int n = 60, nev = 4;
    laplacian(n, 0);
    const auto lo = solve_real(0, n, nev, "SA");
    ASSERT_FALSE(lo.out.stopped()) << lo.out.out;
    EXPECT_EQ(lo.nconv, nev);
    EXPECT_EQ(lo.solves, 0);
    const auto hi = solve_real(0, n, nev, "LA");
    const auto cx = solve_complex(0, n, nev, "SR");
    ASSERT_FALSE(cx.out.stopped()) << cx.out.out;
    EXPECT_EQ(cx.nconv, nev);
    for (int k = 1; k <= nev; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        EXPECT_NEAR(lo.values[i], laplacian_value(k, n), 1e-10);
        EXPECT_NEAR(hi.values[i], laplacian_value(n - nev + k, n), 1e-10);
        EXPECT_NEAR(cx.values[i], laplacian_value(nev + 1 - k, n), 1e-10);
        // Residual of the pair through the sparse product.
        std::vector<cplx> v(static_cast<std::size_t>(n)), av(v.size());
        for (int r = 1; r <= n; ++r)
            v[static_cast<std::size_t>(r - 1)] = cx.vectors(r, k);
        sq3::sparse_matrix_rout::matvec_sparse(n, v, 0, av);
        double res = 0;
        for (std::size_t r = 0; r < v.size(); ++r)
            res = std::max(res, std::abs(av[r] - cx.values[i] * v[r]));
        EXPECT_LT(res, 1e-8);
    }
}

// Shift-invert: the solves run on the shifted matrix of the caller's id
// (here 0, while matrix 1 holds something else), the product is never
// asked for, and the values come back as eigenvalues of the unshifted A.
TEST_F(Arpack, ShiftInvertSolvesWithTheCallersMatrix) {
    const int n = 40, nev = 3;
    const double sigma = -0.5;
    laplacian(n, 0, -sigma); // A - sigma I
    laplacian(n, 1, 7.0);
    const auto r = solve_real(0, n, nev, "LA", 3, sigma);
    ASSERT_FALSE(r.out.stopped()) << r.out.out;
    EXPECT_EQ(r.products, 0);
    EXPECT_GT(r.solves, 0);
    EXPECT_NE(r.out.out.find("residual = "), std::string::npos);
    for (int k = 1; k <= nev; ++k)
        EXPECT_NEAR(r.values[static_cast<std::size_t>(k - 1)], laplacian_value(k, n), 1e-9);
}

// The products apply D A D from the stored upper triangle: for n = 2 and
// D = diag(2, 1), x = (1, 1): A = 1 gives (4, 1), A = [[0, 1], [1, 0]]
// gives (2, 2), real and complex alike.
TEST_F(Arpack, ScaledProducts) {
    const std::vector<double> d{2, 1};
    struct row {
        bool identity;
        double y1, y2;
    };
    for (const row c : {row{true, 4, 1}, row{false, 2, 2}}) {
        const auto built = run_captured([&] {
            sq3::sparse_matrix_rout::setup_sparse_matrix(2, 1, 1);
            sq3::sparse_matrix_rout_real::setup_sparse_matrix_real(2, 1, 1);
            const double diag = c.identity ? 1 : 0;
            // Rows in increasing order: (1, 1), (1, 2), (2, 2).
            sq3::sparse_matrix_rout::add_element_sparse(1, 1, diag, true, 1);
            sq3::sparse_matrix_rout_real::add_element_sparse_real(1, 1, diag, true, true, 1);
            if (!c.identity) {
                sq3::sparse_matrix_rout::add_element_sparse(1, 2, 1.0, true, 1);
                sq3::sparse_matrix_rout_real::add_element_sparse_real(1, 2, 1.0, true, true, 1);
            }
            sq3::sparse_matrix_rout::add_element_sparse(2, 2, diag, true, 1);
            sq3::sparse_matrix_rout_real::add_element_sparse_real(2, 2, diag, true, true, 1);
        });
        ASSERT_FALSE(built.stopped()) << built.out << built.message;
        std::vector<double> xr{1, 1}, yr(2);
        ar::matvec_sg_arpack(2, d, xr, 1, yr);
        EXPECT_EQ(yr, (std::vector<double>{c.y1, c.y2}));
        std::vector<cplx> xc{1, 1}, yc(2);
        ar::matvec_magnsg_arpack(2, d, xc, 1, yc);
        EXPECT_EQ(yc, (std::vector<cplx>{c.y1, c.y2}));
        sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
        sq3::sparse_matrix_rout_real::deallocate_sparse_matrix_real(1);
    }
}

} // namespace

// Two copies of tridiag(-1, 2, -1) of order 40 on the odd and the even
// rows, coupled two rows apart with a phase: every level is twofold, as the
// Kramers pairs of the k.p operators. An iteration from one start vector
// holds a single copy of each, so the complex driver used to return the
// lowest levels once each where their copies belong; now each of the
// levels nearer than the last comes with its copy, at both ends, and the
// vectors are orthonormal eigenvectors.
TEST_F(Arpack, ComplexDriverReturnsEveryCopyOfADegenerateLevel) {
    const int n = 80, half = n / 2, nev = 6;
    {
        sq3::out::capture quiet;
        sq3::sparse_matrix_rout::setup_sparse_matrix(n, n - 2, 1);
        for (int i = 1; i <= n; ++i) {
            sq3::sparse_matrix_rout::add_element_sparse(i, i, 2.0, true, 1);
            if (i + 2 <= n)
                sq3::sparse_matrix_rout::add_element_sparse(i, i + 2, -std::polar(1.0, 0.4), true, 1);
        }
    }
    for (const char* which : {"SR", "LR"}) {
        complex_run r;
        r.values.assign(nev, 0.0);
        r.vectors.allocate({n, nev}, cplx(0));
        const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
        r.out = run_captured([&] {
            ea::eigensolver_complex_arpack(
                1, n, true, which, nev, 1e-8, 1000, cplx(0), 1e-10, 1, r.nconv, r.values, r.vectors, ones,
                [](int, std::span<cplx>, std::span<const cplx>, double, int& ierr, cplx) { ierr = 1; },
                ar::matvec_magnsg_arpack);
        });
        ASSERT_FALSE(r.out.stopped()) << r.out.out;
        ASSERT_EQ(r.nconv, nev) << which;
        // Descending: the highest three levels for LR, the lowest three for SR.
        for (int j = 0; j < nev; ++j) {
            const int level = std::string(which) == "LR" ? half - j / 2 : 3 - j / 2;
            EXPECT_NEAR(r.values[static_cast<std::size_t>(j)], laplacian_value(level, half), 1e-9)
                << which << " " << j;
        }
        double overlap = 0, residual = 0;
        for (int j = 1; j <= nev; ++j) {
            for (int i = 1; i <= n; ++i) {
                cplx y = 2.0 * r.vectors(i, j) - r.values[static_cast<std::size_t>(j - 1)] * r.vectors(i, j);
                if (i + 2 <= n) y -= std::polar(1.0, 0.4) * r.vectors(i + 2, j);
                if (i - 2 >= 1) y -= std::polar(1.0, -0.4) * r.vectors(i - 2, j);
                residual = std::max(residual, std::abs(y));
            }
            for (int l = 1; l < j; ++l) {
                cplx d = 0;
                for (int i = 1; i <= n; ++i)
                    d += std::conj(r.vectors(i, l)) * r.vectors(i, j);
                overlap = std::max(overlap, std::abs(d));
            }
        }
        EXPECT_LT(residual, 1e-6) << which;
        EXPECT_LT(overlap, 1e-8) << which;
    }
}
