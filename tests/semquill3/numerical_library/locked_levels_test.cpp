// Every copy of a degenerate level from the iterative drivers (complex
// ARPACK, Jacobi-Davidson in both twins): m identical rings of uniform
// sites interleaved on the rows of one sparse matrix (row i belongs to ring
// (i - 1) mod m and couples to row i + m), so that every level is m-fold,
// and the Jacobi preconditioner, the same number on every row, adds no
// copy that an iteration from one start vector lacks (the complex rings
// carry a phase, so that their levels of opposite wave vectors differ; the
// real ones are open chains). The values are compared with LAPACK's zheevx
// of the same matrix; the drivers' word on a count that cuts the last
// level, and the completion's helpers.
#include "sq3_test_helpers.hpp"

#include "common/run_state.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_arpack.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_davidson.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/routines_for_eigensolver/eigensolver_arpack_routines.hpp"
#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"
#include "numerical_library/routines_for_eigensolver/mod_precond_ilu_davidson.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

using cplx = std::complex<double>;
using test_support::run_captured;
namespace ea = sq3::mod_eigensolver_arpack;
namespace ed = sq3::mod_eigensolver_davidson;
namespace pc = sq3::mod_precond_ilu_davidson;
namespace ll = sq3::locked_levels;

std::size_t u(long long i) {
    return static_cast<std::size_t>(i);
}

class LockedLevels : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_parallel::use_one_blas_thread();
        sq3::sparse_matrix::allocatesparse(1, 1);
        sq3::sparse_matrix_real::allocatesparse_real(1, 1);
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // m rings of b sites, diagonal 2, coupling -exp(0.4 i) between
    // neighbours (real: -1, open rings, so that each level has m copies),
    // as matrix 1 of both tables; returns zheevx's ascending eigenvalues of
    // the same (complex) matrix.
    static std::vector<double> chains(int m, int b, bool real) {
        const int n = m * b;
        const cplx hop = real ? cplx(-1) : -std::polar(1.0, 0.4);
        std::vector<cplx> dense(u(n) * u(n), cplx(0));
        sq3::out::capture quiet;
        sq3::sparse_matrix_rout::setup_sparse_matrix(n, n, 1);
        sq3::sparse_matrix_rout_real::setup_sparse_matrix_real(n, n, 1);
        for (int i = 1; i <= n; ++i) {
            sq3::sparse_matrix_rout::add_element_sparse(i, i, 2.0, true, 1);
            sq3::sparse_matrix_rout_real::add_element_sparse_real(i, i, 2.0, true, true, 1);
            dense[u(i - 1) * u(n + 1)] = 2.0;
            if (i + m <= n) {
                sq3::sparse_matrix_rout::add_element_sparse(i, i + m, hop, true, 1);
                sq3::sparse_matrix_rout_real::add_element_sparse_real(i, i + m, hop.real(), true, true, 1);
                dense[u(i - 1) + u(n) * u(i + m - 1)] = hop;
            }
            // The ring closes from its first site to its last.
            if (!real && i <= m) {
                sq3::sparse_matrix_rout::add_element_sparse(i, i + (b - 1) * m, std::conj(hop), true, 1);
                dense[u(i - 1) + u(n) * u(i + (b - 1) * m - 1)] = std::conj(hop);
            }
        }
        std::vector<double> w(u(n));
        std::vector<cplx> z(1);
        std::vector<lapack_int> ifail(u(n));
        lapack_int found = 0;
        EXPECT_EQ(LAPACKE_zheevx(LAPACK_COL_MAJOR, 'N', 'A', 'U', n, dense.data(), n, 0, 0, 0, 0, 0, &found,
                                 w.data(), z.data(), 1, ifail.data()),
                  0);
        EXPECT_EQ(found, n);
        return w;
    }

    struct solved {
        int nconv = 0;
        bool cut = false;
        std::vector<double> values;
        std::vector<std::vector<cplx>> vectors;
        test_support::captured out;
    };

    // The nev lowest pairs by `solver`: "arpack" (complex, "SR"),
    // "arpack_real" ("SA"), "davidson" (complex) or "davidson_real", the
    // last two nearest a target below the spectrum.
    static solved solve(const std::string& solver, int n, int nev) {
        solved r;
        r.values.assign(u(nev), 0.0);
        const double target = -0.5;
        sq3::farray<cplx, 2> v({n, nev}, cplx(0));
        sq3::farray<double, 2> vr({n, nev}, 0.0);
        r.out = run_captured([&] {
            if (solver == "arpack") {
                const std::vector<double> ones(u(n), 1.0);
                ea::eigensolver_complex_arpack(
                    1, n, true, "SR", nev, 1e-10, 3000, cplx(0), 1e-10, 1, r.nconv, r.values, v, ones,
                    [](int, std::span<cplx>, std::span<const cplx>, double, int& ierr, cplx) { ierr = 1; },
                    sq3::eigensolver_arpack_routines::matvec_magnsg_arpack, &r.cut);
            } else if (solver == "arpack_real") {
                const std::vector<double> ones(u(n), 1.0);
                ea::eigensolver_real_arpack(
                    1, n, true, "SA", nev, 1e-10, 3000, 0.0, 1e-10, 1, r.nconv, r.values, vr, ones,
                    [](int, std::span<double>, std::span<const double>, double, int& ierr, double) {
                        ierr = 1;
                    },
                    sq3::eigensolver_arpack_routines::matvec_sg_arpack, &r.cut);
                // Ascending from the real driver: descending as the others.
                std::reverse(r.values.begin(), r.values.end());
                for (int j = 1; j <= nev; ++j)
                    for (int i = 1; i <= n; ++i)
                        v(i, j) = vr(i, nev + 1 - j);
            } else if (solver == "davidson") {
                pc::setup_david_precond_jac_c(cplx(target), 1);
                ed::eigensolver_davidson(1, n, nev, r.values, v, cplx(target), false, r.nconv, 3000, 1e-10,
                                         &r.cut);
            } else {
                pc::setup_david_precond_jac_r(target, 1);
                ed::eigensolver_davidson_real(1, n, nev, r.values, vr, target, false, r.nconv, 3000, 1e-10,
                                              &r.cut);
                for (int j = 1; j <= nev; ++j)
                    for (int i = 1; i <= n; ++i)
                        v(i, j) = vr(i, j);
            }
        });
        for (int j = 1; j <= nev; ++j) {
            std::vector<cplx> c(u(n));
            for (int i = 1; i <= n; ++i)
                c[u(i - 1)] = v(i, j);
            r.vectors.push_back(c);
        }
        // Every driver returns the values descending.
        std::reverse(r.values.begin(), r.values.end());
        std::reverse(r.vectors.begin(), r.vectors.end());
        return r;
    }
};

} // namespace

// m-fold levels (2, 3, 4, 6) and counts that take whole levels (2 m) or cut
// the third one (2 m + 1, one copy of it): each value equals zheevx's value
// of the same rank within 1e-8, so each level below the last comes with
// all m copies; the vectors are orthonormal eigenvectors; the drivers say
// whether the count cuts the last level. The drivers used to return a
// level of m copies fewer times (and the next level in their place):
// without the completion nearly every row fails. The rows are one run: each
// driver says once that its search put a copy in place of a listed state,
// and Jacobi-Davidson, whose check found that its solve missed a state,
// says once that it solves again with the correction equation shifted by
// the target.
TEST_F(LockedLevels, EveryCopyOfEachLevelAndTheWordOnACutLevel) {
    const int b = 40;
    std::string printed;
    for (const char* solver : {"arpack", "arpack_real", "davidson", "davidson_real"})
        for (const int m : {2, 3, 4, 6})
            for (const int nev : {2 * m, 2 * m + 1}) {
                const std::string what =
                    std::string(solver) + ", m = " + std::to_string(m) + ", nev = " + std::to_string(nev);
                const std::vector<double> w = chains(m, b, std::string(solver).ends_with("_real"));
                const int n = m * b;
                const solved r = solve(solver, n, nev);
                ASSERT_FALSE(r.out.stopped()) << what << "\n" << r.out.out;
                printed += r.out.out;
                ASSERT_EQ(r.nconv, nev) << what;
                for (int j = 0; j < nev; ++j)
                    EXPECT_NEAR(r.values[u(j)], w[u(j)], 1e-8) << what << ", state " << j + 1;
                EXPECT_EQ(r.cut, nev == 2 * m + 1) << what;
                double residual = 0, overlap = 0;
                for (int j = 0; j < nev; ++j) {
                    std::vector<cplx> y(u(n));
                    sq3::sparse_matrix_rout::matvec_sparse(n, r.vectors[u(j)], 1, y);
                    for (int i = 0; i < n; ++i)
                        residual =
                            std::max(residual, std::abs(y[u(i)] - r.values[u(j)] * r.vectors[u(j)][u(i)]));
                    for (int l = 0; l <= j; ++l) {
                        cplx d = 0;
                        for (int i = 0; i < n; ++i)
                            d += std::conj(r.vectors[u(l)][u(i)]) * r.vectors[u(j)][u(i)];
                        overlap = std::max(overlap, std::abs(d - (l == j ? 1.0 : 0.0)));
                    }
                }
                EXPECT_LT(residual, 1e-7) << what;
                EXPECT_LT(overlap, 1e-8) << what;
                sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
                sq3::sparse_matrix_rout_real::deallocate_sparse_matrix_real(1);
            }
    const auto lines = [&](const std::string& text) {
        std::size_t count = 0;
        for (auto at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1))
            ++count;
        return count;
    };
    for (const char* routine :
         {"eigensolver_complex_arpack", "eigensolver_real_arpack", "eigensolver_davidson"})
        EXPECT_EQ(
            lines(std::string("Warning ") + routine +
                  ": the search for further copies of the degenerate levels found a state of the level at"),
            1u)
            << routine;
    EXPECT_EQ(lines("Warning eigensolver_davidson: the check of the levels found a state of the level at"),
              1u);
    EXPECT_EQ(lines("the solve is taken again with its correction equation shifted by the target"), 1u);
}

// A spectrum symmetric about the target: m identical open chains of b sites
// (b even) whose sites take +a and -a in turn, coupled by -1, interleaved
// as above, give each chain the values +-sqrt(a^2 + 4 cos^2(k pi / (b +
// 1))), so the m copies of -E0 and the m copies of +E0 lie equally near the
// target 0. A count below 2 m takes some of those 2 m pairs and leaves the
// rest, which lie as near the target as its last value: the drivers say that
// the count cuts that level; a count of 2 m takes them all and cuts nothing.
// Jacobi-Davidson's search for the copies it missed looks on both sides of
// the target and took whichever side's pair rounding placed nearer: a pair
// of the other side, as near, ended the search as if nothing were missing,
// or took the place of a copy that the count holds, so that whether the
// count cut its level was left to the processor's rounding.
TEST_F(LockedLevels, CountsInsideALevelPairedAcrossTheTargetCutIt) {
    const double a = 0.3;
    struct row {
        int m, b, nev;
    };
    for (const char* solver : {"davidson", "davidson_real"})
        for (const row c : {row{3, 40, 2}, row{3, 40, 3}, row{3, 40, 5}, row{3, 40, 6}, row{5, 30, 4},
                            row{5, 30, 7}, row{5, 30, 10}}) {
            const std::string what = std::string(solver) + ", m = " + std::to_string(c.m) +
                                     ", b = " + std::to_string(c.b) + ", nev = " + std::to_string(c.nev);
            const int n = c.m * c.b;
            {
                sq3::out::capture quiet;
                sq3::sparse_matrix_rout::setup_sparse_matrix(n, n, 1);
                sq3::sparse_matrix_rout_real::setup_sparse_matrix_real(n, n, 1);
                for (int i = 1; i <= n; ++i) {
                    const double site = ((i - 1) / c.m) % 2 == 0 ? a : -a;
                    sq3::sparse_matrix_rout::add_element_sparse(i, i, site, true, 1);
                    sq3::sparse_matrix_rout_real::add_element_sparse_real(i, i, site, true, true, 1);
                    if (i + c.m <= n) {
                        sq3::sparse_matrix_rout::add_element_sparse(i, i + c.m, -1.0, true, 1);
                        sq3::sparse_matrix_rout_real::add_element_sparse_real(i, i + c.m, -1.0, true, true,
                                                                              1);
                    }
                }
            }
            const double e0 = std::hypot(a, 2 * std::cos((c.b / 2) * std::numbers::pi / (c.b + 1)));
            solved r;
            r.values.assign(u(c.nev), 0.0);
            sq3::farray<cplx, 2> v({n, c.nev}, cplx(0));
            sq3::farray<double, 2> vr({n, c.nev}, 0.0);
            r.out = run_captured([&] {
                if (std::string(solver) == "davidson") {
                    pc::setup_david_precond_jac_c(cplx(0), 1);
                    ed::eigensolver_davidson(1, n, c.nev, r.values, v, cplx(0), false, r.nconv, 3000, 1e-10,
                                             &r.cut);
                } else {
                    pc::setup_david_precond_jac_r(0.0, 1);
                    ed::eigensolver_davidson_real(1, n, c.nev, r.values, vr, 0.0, false, r.nconv, 3000, 1e-10,
                                                  &r.cut);
                }
            });
            ASSERT_FALSE(r.out.stopped()) << what << "\n" << r.out.out;
            ASSERT_EQ(r.nconv, c.nev) << what;
            int below = 0;
            for (const double e : r.values) {
                EXPECT_NEAR(std::abs(e), e0, 1e-8) << what;
                below += e < 0 ? 1 : 0;
            }
            // No level comes more often than it has copies.
            EXPECT_LE(below, c.m) << what;
            EXPECT_LE(c.nev - below, c.m) << what;
            EXPECT_EQ(r.cut, c.nev < 2 * c.m) << what << "\n" << r.out.out;
            sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
            sq3::sparse_matrix_rout_real::deallocate_sparse_matrix_real(1);
        }
}

// The copies a count cuts: the count's last value has a copy after it among
// the values, or (the count takes every value) the solver found one beyond;
// the copies among the count are those within the gap of the last.
TEST_F(LockedLevels, CopiesOfTheLevelACountCuts) {
    const std::vector<double> v{-0.8, -0.8, -0.8017, -0.8017, -0.8017, -0.8066};
    struct row {
        int count;
        bool beyond;
        int kept;
    };
    for (const row c :
         {row{1, false, 1}, row{2, false, 0}, row{3, false, 1}, row{4, false, 2}, row{5, false, 0},
          row{6, false, 0}, row{6, true, 1}, row{0, true, 0}, row{7, true, 0}}) {
        EXPECT_EQ(ll::copies_cut(v, c.count, c.beyond, 1e-7), c.kept) << c.count << " " << c.beyond;
    }
    const auto r = run_captured([] { ll::warn_cut("calculate_kp_eigenvalues", 7, -0.8017034954, 3); });
    EXPECT_TRUE(test_support::has_line(
        r.out,
        " Warning calculate_kp_eigenvalues: the 7 states asked for cut the degenerate level at "
        "-8.017034954E-01 eV (3 of its copies among them): sums over the states depend on the solver."))
        << r.out;
    // One routine gives every solve's word: the warning once, where the count cuts.
    const auto word = run_captured([&] {
        EXPECT_TRUE(ll::warn_if_cut("sg_1D", v, 4, false, 1e-7));
        EXPECT_FALSE(ll::warn_if_cut("sg_1D", v, 5, false, 1e-7));
    });
    EXPECT_EQ(test_support::count_of(word.out,
                                     " Warning sg_1D: the 4 states asked for cut the degenerate level at"),
              1u)
        << word.out;
    EXPECT_EQ(test_support::count_of(word.out, "cut the degenerate level"), 1u) << word.out;
}

// The gaps and the far value hold in any unit of the values: in joules
// (1 eV = 1.602e-19 J) they are those in eV times the factor, where they
// used to floor at 1 (1e19 times the spectrum). Jacobi-Davidson's gap
// follows its residual, scaled by the norm of its pencil's pair: tol
// sqrt(1 + v^2). it_jam's gap comes from the residuals of the states and
// the one past them and the distance to the nearest other level, below or
// beyond the last state, and is at least 1e-8 of its operator's scale.
TEST_F(LockedLevels, GapsAndFarValuesAreThoseOfTheValuesScale) {
    const double joule = 1.602176634e-19;
    const std::vector<double> ev{-0.8, -0.8, -0.95}, j{-0.8 * joule, -0.8 * joule, -0.95 * joule};
    EXPECT_DOUBLE_EQ(ll::value_scale(ev), 0.95);
    EXPECT_NEAR(ll::copy_gap(1e-7, ll::value_scale(j)), 0.95e-7 * joule, 1e-12 * joule);
    EXPECT_NEAR(ll::copy_gap(0.0, ll::value_scale(ev)), 0.95e-8, 1e-20);
    EXPECT_NEAR(ll::copy_gap(1e-7, 12.0), 1.2e-6, 1e-18);
    EXPECT_NEAR(ll::davidson_gap(1e-5, 0.75), 1.25e-5, 1e-16);
    // Above [low, high] by their width and their scale, below by the same.
    EXPECT_NEAR(ll::far_value(0.7, 0.9, true), 2.0, 1e-12);
    EXPECT_NEAR(ll::far_value(0.7 * joule, 0.9 * joule, true), 2.0 * joule, 1e-12 * joule);
    EXPECT_NEAR(ll::far_value(-0.9, -0.7, false), -2.0, 1e-12);
    EXPECT_NEAR(ll::far_value(0.0, 0.0, true), 1.0, 1e-15);
    // Residuals 3e-4 and 4e-4 (r = 5e-4), the next level 0.1 away: 2.5e-6.
    const std::vector<double> pair{0.8, 0.9, 0.9 + 1e-8};
    EXPECT_NEAR(ll::residual_gap(pair, 2, 3e-4, 4e-4), 2.5e-6, 1e-12);
    // No other level farther than r: r itself.
    EXPECT_NEAR(ll::residual_gap(std::vector<double>{0.9, 0.9 + 1e-8}, 1, 3e-4, 4e-4), 5e-4, 1e-12);
    EXPECT_EQ(ll::residual_gap(pair, 2, 0.0, 0.0), 0.0);
    // Residuals 3e-4 and 4e-4 again: the gap takes the nearest of the other
    // levels, wherever it lies among the values, and it_jam's gap is at
    // least 1e-8 of the largest magnitude of its operator's bounds [low,
    // high], also for values near 0 eV, whose own scale vanishes.
    struct row {
        const char* what;
        std::vector<double> values;
        int count;
        double r_last, r_next, low, high, want;
    };
    const row rows[] = {
        {"two levels beyond the last state", {0.9, 0.9 + 1e-8, 1.0, 1.3}, 1, 3e-4, 4e-4, 0, 2, 2.5e-6},
        {"the nearer level beyond", {0.6, 0.9, 0.9 + 1e-8, 1.0}, 2, 3e-4, 4e-4, 0, 2, 2.5e-6},
        {"the nearer level below", {0.8, 0.9, 0.9 + 1e-8, 1.2, 1.5}, 2, 3e-4, 4e-4, 0, 2, 2.5e-6},
        {"a pair near 0 eV", {3e-5, 3e-5 + 1e-13, 0.2}, 1, 1e-7, 1e-7, -0.5, 4.0, 4e-8},
        {"exact states at 0 eV", {0.0, 0.0, 1.0}, 1, 0.0, 0.0, 0.0, 3.0, 3e-8},
    };
    for (const row& c : rows)
        EXPECT_NEAR(ll::it_jam_gap(c.values, c.count, c.r_last, c.r_next, c.low, c.high), c.want,
                    1e-6 * c.want)
            << c.what;
}

// How a completion ends, with runs on the complement scripted: each is a
// pair (its value), no room for a run, or a failed run. A level of two
// copies found once (0, 1, 1 of the count 3) takes the further copy 0 from
// a loose and a full run and then ends on a value past the last level; a
// run that fails ends it as failed, before or after a copy entered, and a
// complement too small for a run ends it as whole. With the cut asked for,
// a copy of the last level from the complement makes the count cut it. The
// completion tells how many rounds put a pair in place of a listed state,
// and the first of them: state k, its value and the value that took its
// place; the warning of it is said once in a run for each routine.
TEST_F(LockedLevels, CompletionTellsAFailedRunFromNoFurtherCopy) {
    using ll::completion;
    using ll::run;
    struct step {
        run r;
        double value;
    };
    struct row {
        const char* what;
        std::vector<step> runs;
        bool check_cut;
        completion ended;
        std::vector<double> values;
        int replaced = 0;             // rounds that put a pair in place of a listed state
        double listed = 0, found = 0; // the first of them
    };
    const double next = 2.0, missing = 0.0;
    const std::vector<row> rows{
        {"copy found, then a value past the last level",
         {{run::pair, missing}, {run::pair, missing}, {run::pair, next}},
         false,
         completion::whole,
         {0, 0, 1},
         1,
         1.0,
         missing},
        {"no room", {{run::no_room, 0}}, false, completion::whole, {0, 1, 1}},
        {"loose run fails", {{run::failed, 0}}, false, completion::failed, {0, 1, 1}},
        {"full run fails", {{run::pair, missing}, {run::failed, 0}}, false, completion::failed, {0, 1, 1}},
        {"fails after a copy entered",
         {{run::pair, missing}, {run::pair, missing}, {run::failed, 0}},
         false,
         completion::failed,
         {0, 0, 1},
         1,
         1.0,
         missing},
        {"copy of the last level", {{run::pair, 1.0}, {run::pair, 1.0}}, true, completion::cut, {0, 1, 1}},
        {"copy of the last level, cut not asked",
         {{run::pair, 1.0}, {run::pair, 1.0}},
         false,
         completion::whole,
         {0, 1, 1}},
        // Each round enters a pair that ranks; after 2 k = 6 rounds the
        // completion stops and says so.
        {"rounds used up while copies enter",
         {{run::pair, 0.5},
          {run::pair, 0.5},
          {run::pair, 0.4},
          {run::pair, 0.4},
          {run::pair, 0.3},
          {run::pair, 0.3},
          {run::pair, 0.2},
          {run::pair, 0.2},
          {run::pair, 0.1},
          {run::pair, 0.1},
          {run::pair, 0.05},
          {run::pair, 0.05}},
         false,
         completion::bounded,
         {0, 0.05, 0.1},
         6,
         1.0,
         0.5},
    };
    for (const row& c : rows) {
        const int n = 6, k = 3;
        std::vector<double> values{0.0, 1.0, 1.0};
        std::vector<double> vectors(u(n * k), 0.0);
        for (int j = 0; j < k; ++j)
            vectors[u(j * n + j)] = 1.0;
        std::size_t taken = 0;
        const auto solve = [&](const double*, int, bool, const double*, double& v, std::vector<double>& z) {
            if (taken >= c.runs.size()) return run::failed;
            const step s = c.runs[taken++];
            v = s.value;
            z.assign(u(n), 0.0);
            z[u(3 + taken % 3)] = 1.0;
            return s.r;
        };
        ll::replacement replaced;
        const completion ended = ll::complete(
            n, k, values, vectors, 1e-8, 1e-4, [](double e) { return e; }, solve, c.check_cut, &replaced);
        EXPECT_EQ(ended, c.ended) << c.what;
        EXPECT_EQ(replaced.count, c.replaced) << c.what;
        if (c.replaced > 0) {
            EXPECT_EQ(replaced.state, k) << c.what;
            EXPECT_EQ(replaced.listed, c.listed) << c.what;
            EXPECT_EQ(replaced.found, c.found) << c.what;
        }
        EXPECT_EQ(taken, c.runs.size()) << c.what;
        std::sort(values.begin(), values.end());
        EXPECT_EQ(values, c.values) << c.what;
    }
    const auto r = run_captured([] {
        ll::warn_failed("eigensolver_real_arpack");
        ll::warn_bounded("eigensolver_davidson", 6);
    });
    EXPECT_TRUE(test_support::has_line(r.out,
                                       " Warning eigensolver_real_arpack: a run that looks for further "
                                       "copies of the degenerate levels failed; the states may lack "
                                       "copies of a level."))
        << r.out;
    EXPECT_TRUE(test_support::has_line(r.out,
                                       " Warning eigensolver_davidson: the search for further copies of "
                                       "the degenerate levels ended after 6 rounds, each of which found a "
                                       "copy; further copies were not looked for: the states may lack "
                                       "copies of a level."))
        << r.out;
    // Once in a run for each routine: a second replacement of the run says
    // nothing, another routine says its own, a new run says it again.
    const ll::replacement first{2, 8, -0.806575900, -0.801703500}, none{};
    const std::string said =
        " Warning eigensolver_davidson: the search for further copies of the degenerate "
        "levels found a state of the level at -8.017035000E-01 that the solve had missed; "
        "it takes the place of state 8 of the 8, at -8.065759000E-01 (the values of the "
        "solver's operator; said once in the run).";
    for (int again = 1; again <= 2; ++again) {
        const auto w = run_captured([&] {
            EXPECT_FALSE(ll::warn_replaced("eigensolver_davidson", 8, none));
            EXPECT_TRUE(ll::warn_replaced("eigensolver_davidson", 8, first));
            EXPECT_FALSE(ll::warn_replaced("eigensolver_davidson", 8, first));
            EXPECT_TRUE(ll::warn_replaced("ch_arpack", 8, first));
        });
        EXPECT_TRUE(test_support::has_line(w.out, said)) << w.out;
        std::size_t lines = 0;
        for (auto at = w.out.find("the search for further copies"); at != std::string::npos;
             at = w.out.find("the search for further copies", at + 1))
            ++lines;
        EXPECT_EQ(lines, 2u) << w.out;
        sq3::run_state::reset_all();
    }
}

// The states that later passes changed, compared from the wanted end: a
// copy that entered shifts the states after it, the first changed state is
// named with its value before and after; values within the gap, and
// states past the count, are no change.
TEST_F(LockedLevels, LaterPassesNameTheFirstStateTheyChanged) {
    struct row {
        const char* what;
        std::vector<double> before, after;
        int count;
        int changed, state;
        double listed, found;
    };
    const row rows[] = {
        {"a copy entered second", {-0.8, -0.8017, -0.8066}, {-0.8, -0.8, -0.8017}, 3, 2, 2, -0.8017, -0.8},
        {"nothing entered", {-0.8, -0.8, -0.8017}, {-0.8, -0.8 + 1e-12, -0.8017}, 3, 0, 0, 0, 0},
        {"past the count", {1, 2, 3, 4}, {1, 2, 3, 3}, 3, 0, 0, 0, 0},
        {"the first pass shorter", {1, 3}, {1, 1, 3}, 3, 1, 2, 3, 1},
    };
    for (const row& c : rows) {
        const ll::replacement r = ll::changed_states(c.before, c.after, c.count, 1e-9);
        EXPECT_EQ(r.count, c.changed) << c.what;
        EXPECT_EQ(r.state, c.state) << c.what;
        if (c.changed == 0) continue;
        EXPECT_EQ(r.listed, c.listed) << c.what;
        EXPECT_EQ(r.found, c.found) << c.what;
    }
}

// A completion around a target (the score a distance from 0.5): values 0.5,
// 1.0 and 1.0, the last level at 0.5 from the target. A pair of the
// complement at 0.0, as near on the other side, ranks with the last level:
// with the cut asked for the count cuts it, as it does for a copy at 1.0; a
// loose value within the margin of that distance is converged first. A pair
// nearer by more than the gap, on either side, takes the place of a copy of
// the last level. These used to turn on rounding: a pair of the other side
// ranked only where its distance came out below the last level's, and then
// took the place of a copy the count held.
TEST_F(LockedLevels, PairsAsNearTheTargetOnItsOtherSideRankWithTheLastLevel) {
    using ll::completion;
    using ll::run;
    struct row {
        const char* what;
        std::vector<double> runs; // the values of the runs, loose and full in turn
        bool check_cut;
        completion ended;
        std::vector<double> values;
    };
    const double eps = 1e-12;
    const std::vector<row> rows{
        {"the other side, as near", {0.0, 0.0}, true, completion::cut, {0.5, 1.0, 1.0}},
        {"the other side, as near but for rounding", {eps, -eps}, true, completion::cut, {0.5, 1.0, 1.0}},
        {"the other side, farther but for rounding", {-eps, eps}, true, completion::cut, {0.5, 1.0, 1.0}},
        {"the other side, cut not asked", {0.0, 0.0}, false, completion::whole, {0.5, 1.0, 1.0}},
        {"a loose value within the margin", {5e-5, 0.0}, true, completion::cut, {0.5, 1.0, 1.0}},
        {"a copy of the last level", {1.0, 1.0}, true, completion::cut, {0.5, 1.0, 1.0}},
        {"nearer on the other side, then a farther pair",
         {0.1, 0.1, 2.0},
         true,
         completion::whole,
         {0.1, 0.5, 1.0}},
        {"nearer on the same side, then a farther pair",
         {0.9, 0.9, -0.6},
         true,
         completion::whole,
         {0.5, 0.9, 1.0}},
        {"farther on the other side", {-0.1}, true, completion::whole, {0.5, 1.0, 1.0}},
    };
    for (const row& c : rows) {
        const int n = 6, k = 3;
        std::vector<double> values{0.5, 1.0, 1.0};
        std::vector<double> vectors(u(n * k), 0.0);
        for (int j = 0; j < k; ++j)
            vectors[u(j * n + j)] = 1.0;
        std::size_t taken = 0;
        const auto solve = [&](const double*, int, bool, const double*, double& v, std::vector<double>& z) {
            if (taken >= c.runs.size()) return run::failed;
            v = c.runs[taken++];
            z.assign(u(n), 0.0);
            z[u(3 + taken % 3)] = 1.0;
            return run::pair;
        };
        const completion ended = ll::complete(
            n, k, values, vectors, 1e-8, 1e-4, [](double e) { return std::abs(e - 0.5); }, solve,
            c.check_cut);
        EXPECT_EQ(ended, c.ended) << c.what;
        EXPECT_EQ(taken, c.runs.size()) << c.what;
        std::sort(values.begin(), values.end());
        EXPECT_EQ(values, c.values) << c.what;
    }
}

// The loose look of Jacobi-Davidson's completion around the target 0.5,
// the farthest wanted value 2 from it: a run at the target converges on a
// heavy level on one side first, and a run a quarter of that distance into
// the other side (at 1.0 or at 0.0) finds the pair nearest that target. The
// nearer of the two pairs to the target comes back with its own vector and
// the target of its run, from which the full run converges it; a failed
// first or second run ends the look as failed, and without a distance the
// first run alone is taken.
TEST_F(LockedLevels, LooseLookTakesTheNearerPairOfBothSidesOfTheTarget) {
    using ll::run;
    struct row {
        const char* what;
        double first;                   // the value of the run at the target
        std::vector<double> complement; // the pairs a run off the target finds, the nearest to its target
        double far;
        run ended;
        double value, target;        // the pair taken and its run's target
        std::vector<double> targets; // of the runs made
    };
    const double t = 0.5;
    const std::vector<row> rows{
        {"heavy level below, a nearer pair above", -0.5, {-0.5, 1.4}, 2.0, run::pair, 1.4, 1.0, {t, 1.0}},
        {"heavy level above, a nearer pair below", 1.6, {1.6, -0.45}, 2.0, run::pair, -0.45, 0.0, {t, 0.0}},
        {"the pair of the other side farther", 1.4, {1.4, -0.6}, 2.0, run::pair, 1.4, t, {t, 0.0}},
        {"no distance", 1.4, {1.4, -0.45}, 0.0, run::pair, 1.4, t, {t}},
        {"the first run fails", NAN, {}, 2.0, run::failed, 0.0, t, {t}},
        {"the second run fails", -0.5, {}, 2.0, run::failed, -0.5, t, {t, 1.0}},
    };
    for (const row& c : rows) {
        std::vector<double> targets;
        const auto look = [&](double target, double& v, std::vector<double>& z) {
            targets.push_back(target);
            if (targets.size() == 1) {
                if (std::isnan(c.first)) return run::failed;
                v = c.first;
            } else {
                if (c.complement.empty()) return run::failed;
                v = c.complement[0];
                for (const double p : c.complement)
                    if (std::abs(p - target) < std::abs(v - target)) v = p;
            }
            // Each pair's vector holds its value.
            z.assign(3, v);
            return run::pair;
        };
        double value = 0.0, target = -1.0;
        std::vector<double> vector;
        EXPECT_EQ(ll::nearest_of_both_sides(t, c.far, look, value, vector, target), c.ended) << c.what;
        EXPECT_EQ(targets, c.targets) << c.what;
        if (c.ended != run::pair) continue;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(target, c.target) << c.what;
        EXPECT_EQ(vector, std::vector<double>(3, c.value)) << c.what;
    }
}

// A pair of the complement whose vector lies in the span of the locked
// ones (nothing of it is left after the projection) is no state: the
// completion ends without storing it, and the count keeps its pairs. A
// column that keeps a norm is made orthonormal to the locked ones.
TEST_F(LockedLevels, RemainderWithoutNormIsNoState) {
    const int n = 6, k = 3;
    std::vector<double> values{0.0, 1.0, 1.0}, vectors(u(n * k), 0.0);
    for (int j = 0; j < k; ++j)
        vectors[u(j * n + j)] = 1.0;
    const std::vector<double> kept = vectors;
    const auto solve = [&](const double*, int, bool, const double*, double& v, std::vector<double>& z) {
        // A ranking value whose vector is a combination of the locked ones.
        v = 0.5;
        z.assign(u(n), 0.0);
        z[0] = 0.6;
        z[1] = 0.8;
        return ll::run::pair;
    };
    EXPECT_EQ(ll::complete(
                  n, k, values, vectors, 1e-8, 1e-4, [](double e) { return e; }, solve),
              ll::completion::whole);
    EXPECT_EQ(values, (std::vector<double>{0.0, 1.0, 1.0}));
    EXPECT_EQ(vectors, kept);
    std::vector<double> z{0.6, 0.8, 0.0, 0.0, 0.0, 0.0, 0.3, 0.0, 0.0, 0.4, 0.0, 0.0};
    EXPECT_EQ(ll::orthonormalize(n, kept.data(), k, z.data(), 2), 1);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(z[u(i)], 0.0) << i;
    EXPECT_NEAR(z[u(n + 3)], 1.0, 1e-15);
}
