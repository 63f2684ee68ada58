// The block conjugate-gradient eigensolver and its callbacks: eigenvalues
// of the 1D discrete Laplacian against 2 - 2 cos(k pi / (n + 1)) through
// the negated product on the caller's sparse id, the limits of the outer
// iteration and their status, the start vectors, the spread of the two
// smoothing preconditioners and the inner product; the lowest value of the
// rest of a ring's spectrum beyond the states found, against the ring's
// closed form; the states that the sweeps cannot reach from their start,
// taken in from the rest of the spectrum, and the lines that say so.
#include "sq3_test_helpers.hpp"

#include "common/run_state.hpp"
#include "numerical_library/eigensolver_cheby_arpack/chebyshev_filter.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_hermitian.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/routines_for_eigensolver/eigensolver_iter_routines.hpp"
#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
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
namespace eh = sq3::mod_eigensolver_hermitian;
namespace it = sq3::eigensolver_iter_routines;

double laplacian_value(int k, int n) {
    return 2 - 2 * std::cos(k * std::numbers::pi / (n + 1));
}

class ItJam : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_parallel::use_one_blas_thread();
        sq3::sparse_matrix::allocatesparse(0, 1);
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // tridiag(1, -2 + shift, 1) as matrix id: minus the Laplacian, so the
    // negated product's lowest values are the Laplacian's.
    static void minus_laplacian(int n, int id, double shift = 0) {
        sq3::out::capture quiet;
        sq3::sparse_matrix_rout::setup_sparse_matrix(n, n - 1, id);
        for (int i = 1; i <= n; ++i) {
            sq3::sparse_matrix_rout::add_element_sparse(i, i, -2 + shift, true, id);
            if (i < n) sq3::sparse_matrix_rout::add_element_sparse(i, i + 1, 1.0, true, id);
        }
    }

    // The ring of n sites with diagonal -2 - shift and couplings 1, the
    // closing one at (1, n) `closing`, as matrix id: the negated product's
    // values are shift + 2 - 2 cos(2 pi m / n) with closing 1 (a single
    // ground state, pairs above), shift + 2 - 2 cos((2 m + 1) pi / n) with
    // closing -1 (pairs only).
    static void minus_ring(int n, int id, double shift, double closing) {
        sq3::out::capture quiet;
        sq3::sparse_matrix_rout::setup_sparse_matrix(n, n, id);
        for (int i = 1; i <= n; ++i) {
            sq3::sparse_matrix_rout::add_element_sparse(i, i, -2 - shift, true, id);
            if (i < n) sq3::sparse_matrix_rout::add_element_sparse(i, i + 1, 1.0, true, id);
            if (i == 1) sq3::sparse_matrix_rout::add_element_sparse(1, n, closing, true, id);
        }
    }

    struct run {
        std::vector<double> ev;
        sq3::farray<cplx, 2> psi;
        int itere_max = 0, itsub_max = 0, notconv = -1, itsub_flag = -1;
        double eps_itere = 0, eps_itsub = 0;
        test_support::captured out;
    };
    // One complex solve on matrix id with the stride-1 preconditioner.
    static run solve(int id, int n, int nev, int itere_max, int itsub_max = 10, int init_flag = 0,
                     const sq3::farray<cplx, 2>* start = nullptr) {
        run r;
        r.ev.assign(static_cast<std::size_t>(nev), 0.0);
        if (start)
            r.psi = *start;
        else
            r.psi.allocate({n, nev}, cplx(0));
        r.itere_max = itere_max;
        r.itsub_max = itsub_max;
        r.eps_itere = 1e-12;
        r.eps_itsub = 1e-12;
        const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
        r.out = run_captured([&] {
            eh::eigensolver_hermitian(
                n, nev, r.ev, r.psi, init_flag, r.itere_max, r.itsub_max, r.eps_itere, r.eps_itsub, r.notconv,
                r.itsub_flag, 1, ones,
                [id](int m, std::span<const double> d, std::span<const cplx> x, std::span<cplx> y) {
                    it::matrix_vector_eigencg(id, m, d, x, y);
                },
                it::magsg_precond_eigencg, it::inner_product_eigencg);
        });
        return r;
    }
};

// The lowest states of -A for the matrix of the caller's id (matrix 1 holds
// another one), ascending, with A psi = -ev psi column by column; the
// outer count comes back in itere_max. The real twin gives the same values.
TEST_F(ItJam, LaplacianStatesOnTheCallersMatrix) {
    const int n = 40, nev = 4;
    minus_laplacian(n, 0);
    minus_laplacian(n, 1, 5.0);
    const auto r = solve(0, n, nev, 500);
    ASSERT_FALSE(r.out.stopped()) << r.out.message << r.out.out;
    EXPECT_EQ(r.notconv, 0);
    EXPECT_LT(r.itere_max, 500);
    EXPECT_EQ(r.itsub_flag, 1);
    EXPECT_TRUE(test_support::contains(r.out.out, " Convergence reached in "));
    for (int k = 1; k <= nev; ++k) {
        EXPECT_NEAR(r.ev[static_cast<std::size_t>(k - 1)], laplacian_value(k, n), 1e-9) << k;
        std::vector<cplx> v(static_cast<std::size_t>(n)), av(v.size());
        for (int i = 1; i <= n; ++i)
            v[static_cast<std::size_t>(i - 1)] = r.psi(i, k);
        sq3::sparse_matrix_rout::matvec_sparse(n, v, 0, av);
        double res = 0;
        for (std::size_t i = 0; i < v.size(); ++i)
            res = std::max(res, std::abs(av[i] + r.ev[static_cast<std::size_t>(k - 1)] * v[i]));
        EXPECT_LT(res, 1e-4) << k;
    }

    // Real twin on the same operator.
    std::vector<double> ev(nev);
    sq3::farray<double, 2> psi({n, nev}, 0.0);
    int outer = 500, inner = 10, notconv = -1, flag = -1;
    double e1 = 1e-12, e2 = 1e-12;
    const std::vector<double> ones(n, 1.0);
    const auto real = run_captured([&] {
        eh::eigensolver_realsym(
            n, nev, ev, psi, 0, outer, inner, e1, e2, notconv, flag, 0, ones,
            [](int m, std::span<const double>, std::span<const double> x, std::span<double> y) {
                for (int i = 1; i <= m; ++i) {
                    double s = 2 * x[static_cast<std::size_t>(i - 1)];
                    if (i > 1) s -= x[static_cast<std::size_t>(i - 2)];
                    if (i < m) s -= x[static_cast<std::size_t>(i)];
                    y[static_cast<std::size_t>(i - 1)] = s;
                }
            },
            [](int m, std::span<const double> g, std::span<double> z) {
                std::copy_n(g.begin(), m, z.begin());
            },
            [](int m, std::span<const double> x, std::span<const double> y, double& r) {
                r = 0;
                for (int i = 0; i < m; ++i)
                    r += x[static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(i)];
            });
    });
    ASSERT_FALSE(real.stopped()) << real.message;
    EXPECT_EQ(notconv, 0);
    EXPECT_EQ(inner, 10); // left as given by the real twin
    for (int k = 1; k <= nev; ++k)
        EXPECT_NEAR(ev[static_cast<std::size_t>(k - 1)], laplacian_value(k, n), 1e-9) << k;
}

// The limits: nev = 1 needs no dense solve; one outer iteration cannot meet
// the outer test and reports notconv_flag 1; none leaves the normalised
// random start vectors, the same on every call whatever ran before.
TEST_F(ItJam, OuterLimitsAndStartVectors) {
    const int n = 30;
    minus_laplacian(n, 0);
    const long long before = eh::rayleigh_ritz_solves;
    const auto one = solve(0, n, 1, 500);
    ASSERT_FALSE(one.out.stopped()) << one.out.message;
    EXPECT_EQ(eh::rayleigh_ritz_solves, before);
    EXPECT_EQ(one.notconv, 0);
    EXPECT_NEAR(one.ev[0], laplacian_value(1, n), 1e-9);

    const auto single = solve(0, n, 3, 1);
    ASSERT_FALSE(single.out.stopped());
    EXPECT_EQ(single.notconv, 1);
    EXPECT_EQ(eh::rayleigh_ritz_solves, before + 1);

    const auto a = solve(0, n, 3, 0);
    solve(0, n, 2, 3); // draws more numbers in between
    const auto b = solve(0, n, 3, 0);
    ASSERT_FALSE(a.out.stopped());
    EXPECT_EQ(a.notconv, -1); // not written without an outer iteration
    EXPECT_EQ(a.ev, std::vector<double>(3, 0.0));
    for (int k = 1; k <= 3; ++k) {
        double norm = 0;
        for (int i = 1; i <= n; ++i) {
            EXPECT_EQ(a.psi(i, k), b.psi(i, k));
            EXPECT_GT(a.psi(i, k).real(), 0.0);
            EXPECT_LT(a.psi(i, k).imag(), 1.0);
            norm += std::norm(a.psi(i, k));
        }
        EXPECT_NEAR(norm, 1.0, 1e-14);
    }
    EXPECT_NE(a.psi(1, 1), a.psi(1, 2));
}

// Given start vectors are used as they are: a zero one stops the run at its
// normalisation.
TEST_F(ItJam, ZeroStartVectorStops) {
    const int n = 10;
    minus_laplacian(n, 0);
    sq3::farray<cplx, 2> start({n, 2}, cplx(0));
    start(1, 1) = 1.0;
    const auto r = solve(0, n, 2, 5, 10, 1, &start);
    EXPECT_TRUE(r.out.stopped());
    EXPECT_EQ(r.out.message, "error eigensolver_hermitian: value (=norm) must be positive");
}

// The smoothing preconditioners: eight passes spread one entry over eight
// neighbours on each side (stride 1 or 6); without neighbours in range the
// vector comes back unchanged; the interior of a constant vector grows by
// 1.5^8.
TEST_F(ItJam, PreconditionersSpread) {
    struct row {
        const char* what;
        void (*precond)(int, std::span<const cplx>, std::span<cplx>);
        int n, hot, stride;
        int nonzero; // entries that come back non-zero
    };
    const row rows[] = {
        {"stride 1, one entry", it::magsg_precond_eigencg, 1, 1, 1, 1},
        {"stride 1, two entries", it::magsg_precond_eigencg, 2, 1, 1, 2},
        {"stride 1, far from the ends", it::magsg_precond_eigencg, 60, 30, 1, 17},
        {"stride 6, n = 6", it::precond_eigencg, 6, 3, 6, 1},
        {"stride 6, n = 12", it::precond_eigencg, 12, 1, 6, 2},
        {"stride 6, n = 13", it::precond_eigencg, 13, 7, 6, 3},
        {"stride 6, far from the ends", it::precond_eigencg, 200, 100, 6, 17},
    };
    for (const auto& r : rows) {
        std::vector<cplx> g(static_cast<std::size_t>(r.n)), z(g.size());
        g[static_cast<std::size_t>(r.hot - 1)] = cplx(1, -1);
        const auto before = g;
        r.precond(r.n, g, z);
        EXPECT_EQ(g, before) << r.what;
        int nonzero = 0;
        for (int i = 1; i <= r.n; ++i)
            if (z[static_cast<std::size_t>(i - 1)] != cplx(0)) {
                ++nonzero;
                EXPECT_EQ((i - r.hot) % r.stride, 0) << r.what << " entry " << i;
            }
        EXPECT_EQ(nonzero, r.nonzero) << r.what;
        if (r.n <= r.stride) {
            EXPECT_EQ(z, g) << r.what;
        }
    }
    std::vector<cplx> ones(40, cplx(1)), z(40);
    it::magsg_precond_eigencg(40, ones, z);
    EXPECT_DOUBLE_EQ(z[19].real(), 25.62890625);
}

// The lowest value of the rest of the spectrum of a ring of 24 sites whose
// lowest state lies at 3e-5 beyond the states that the solver found: past
// the single ground state of the periodic ring (1 state found) the next
// level, past one copy of its first pair (2) the other copy, past the whole
// pair (3) the level after it; past the first state of the antiperiodic
// ring, whose levels are all pairs, the other copy of its lowest pair. The
// gap of the residuals tells the copies from the other levels. The states
// found lie beyond the top of the spectrum, which the Gershgorin bound of
// the negated product gives (4 + shift). Before, they were parked at 2 x
// 3e-5 for one state, below the next level, and the run returned the state
// found; the run on the rest took the solve's own start vector, which holds
// nothing of the further copy of a pair whose first copy the solve found
// from it, and searched along the states found.
TEST_F(ItJam, RestOfTheSpectrumLiesBeyondTheStatesFound) {
    const int n = 24;
    const double shift = 3e-5, pi = std::numbers::pi;
    const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
    const eh::matvec_callback<cplx> matvec = [](int m, std::span<const double> d, std::span<const cplx> x,
                                                std::span<cplx> y) {
        it::matrix_vector_eigencg(0, m, d, x, y);
    };
    struct row {
        double closing;
        int found;
        double next; // the ring's value past the states found
        bool copy;   // it is a copy of the last state found
    };
    const row rows[] = {{1, 1, shift + 2 - 2 * std::cos(2 * pi / n), false},
                        {1, 2, shift + 2 - 2 * std::cos(2 * pi / n), true},
                        {1, 3, shift + 2 - 2 * std::cos(4 * pi / n), false},
                        {-1, 1, shift + 2 - 2 * std::cos(pi / n), true}};
    for (const row& c : rows) {
        const std::string what =
            std::to_string(c.found) + " states found, closing " + std::to_string(c.closing);
        sq3::run_state::reset_all();
        sq3::sparse_matrix::allocatesparse(0, 1);
        minus_ring(n, 0, shift, c.closing);
        double low = 0, high = 0;
        sq3::gerschgorin::matvec_sparse_eiglimits_herm(0, ones, low, high);
        EXPECT_NEAR(-low, 4 + shift, 1e-12) << what;
        const auto r = solve(0, n, c.found, 2000);
        ASSERT_EQ(r.notconv, 0) << what;
        double value = 0, residual = -1;
        bool converged = false;
        const auto out = run_captured([&] {
            converged = eh::lowest_beyond(n, c.found, r.ev, r.psi, 2000, 10, 1e-10, 1e-10, ones, matvec,
                                          it::magsg_precond_eigencg, it::inner_product_eigencg, -low, value,
                                          &residual);
        });
        ASSERT_FALSE(out.stopped()) << what << out.message;
        ASSERT_TRUE(converged) << what;
        EXPECT_NEAR(value, c.next, 1e-8) << what;
        EXPECT_GE(residual, 0.0) << what;
        EXPECT_LT(residual, 1e-3) << what;
        std::vector<double> values = r.ev;
        values.push_back(value);
        const std::span<const cplx> last(r.psi.data() + static_cast<std::size_t>(n) * (c.found - 1),
                                         static_cast<std::size_t>(n));
        const double r_last = eh::residual_norm(n, ones, matvec, last, r.ev.back());
        const double gap = sq3::locked_levels::it_jam_gap(values, c.found, r_last, residual, low, high);
        EXPECT_EQ(std::abs(value - r.ev.back()) <= gap, c.copy)
            << what << ": " << value << " and " << r.ev.back() << ", gap " << gap;
    }
}

// The inner product conjugates its first argument; <x, x> is the squared
// norm with no imaginary part. The product with d = 1 is -A x.
TEST_F(ItJam, InnerProductAndNegatedProduct) {
    const std::vector<cplx> x{{1, 2}, {0, -1}}, y{{3, 0}, {1, 1}};
    cplx r;
    it::inner_product_eigencg(2, x, y, r);
    EXPECT_EQ(r, std::conj(x[0]) * y[0] + std::conj(x[1]) * y[1]);
    it::inner_product_eigencg(2, x, x, r);
    EXPECT_EQ(r, cplx(6, 0));
    it::inner_product_eigencg(0, x, y, r);
    EXPECT_EQ(r, cplx(0));

    minus_laplacian(3, 1);
    const std::vector<double> ones(3, 1.0);
    const std::vector<cplx> v{{1, 0}, {0, 1}, {2, 0}};
    std::vector<cplx> out(3);
    it::matrix_vector_eigencg(1, 3, ones, v, out);
    EXPECT_EQ(out, (std::vector<cplx>{{2, -1}, {-3, 2}, {4, -1}}));
}

// The states of a diagonal operator, values 1, 2, ..., n, from start
// vectors that hold nothing of its `missing` lowest states, with a
// preconditioner (the identity) that adds nothing of them either: the
// sweeps cannot reach those states and meet their test on the next ones
// (the solver alone gives the values past them as the lowest). The run on
// the rest of the spectrum starts from a vector of its own, finds a state
// below the highest state found, and the solve runs again with it in that
// state's place until none is left below: the states are the operator's
// lowest, the value past them the next one, and each exchange counts a
// round. A random start misses nothing and takes no round.
TEST_F(ItJam, StatesThatTheSweepsPassBySwitchPlacesWithTheHighest) {
    const int n = 40;
    const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
    const eh::matvec_callback<cplx> matvec = [](int m, std::span<const double>, std::span<const cplx> x,
                                                std::span<cplx> y) {
        for (int i = 1; i <= m; ++i)
            y[static_cast<std::size_t>(i - 1)] = static_cast<double>(i) * x[static_cast<std::size_t>(i - 1)];
    };
    const eh::precond_callback<cplx> identity = [](int m, std::span<const cplx> g, std::span<cplx> z) {
        std::copy_n(g.begin(), m, z.begin());
    };
    struct row {
        int nev, missing;
        bool random; // the solver's own start vectors
        int rounds;
    };
    for (const row& c : {row{1, 1, false, 1}, row{2, 1, false, 1}, row{2, 2, false, 2}, row{3, 2, false, 2},
                         row{3, 0, true, 0}}) {
        const std::string what = std::to_string(c.nev) + " states, start without the lowest " +
                                 std::to_string(c.missing) + (c.random ? ", random start" : "");
        sq3::farray<cplx, 2> start({n, c.nev}, cplx(0));
        for (int k = 1; k <= c.nev; ++k)
            for (int i = c.missing + 1; i <= n; ++i)
                start(i, k) = cplx(std::cos(0.7 * i * k), std::sin(1.3 * i + k));
        const int init = c.random ? 0 : 1;
        // The solver alone.
        std::vector<double> plain(static_cast<std::size_t>(c.nev));
        sq3::farray<cplx, 2> psi = start;
        int outer = 1000, inner = 10, notconv = -1, flag = 0;
        double e1 = 1e-10, e2 = 1e-10;
        const auto alone = run_captured([&] {
            eh::eigensolver_hermitian(n, c.nev, plain, psi, init, outer, inner, e1, e2, notconv, flag, 0,
                                      ones, matvec, identity, it::inner_product_eigencg);
        });
        ASSERT_FALSE(alone.stopped()) << what << alone.message;
        ASSERT_EQ(notconv, 0) << what;
        for (int k = 1; k <= c.nev; ++k)
            EXPECT_NEAR(plain[static_cast<std::size_t>(k - 1)], c.missing + k, 1e-6)
                << what << ", alone " << k;
        // Checked on the rest of the spectrum.
        std::vector<double> ev(static_cast<std::size_t>(c.nev));
        psi = start;
        eh::lowest_result r;
        const auto checked = run_captured([&] {
            r = eh::lowest_states(n, c.nev, ev, psi, init, 1000, 10, 1e-10, 1e-10, 0, ones, matvec, identity,
                                  it::inner_product_eigencg, n, 1, n);
        });
        ASSERT_FALSE(checked.stopped()) << what << checked.message;
        EXPECT_TRUE(r.converged) << what;
        EXPECT_TRUE(r.next_run && r.next_converged) << what;
        EXPECT_FALSE(r.below) << what;
        EXPECT_EQ(r.rounds, c.rounds) << what;
        for (int k = 1; k <= c.nev; ++k)
            EXPECT_NEAR(ev[static_cast<std::size_t>(k - 1)], k, 1e-6) << what << ", state " << k;
        EXPECT_NEAR(r.next, c.nev + 1, 1e-6) << what;
        if (c.rounds > 0) {
            EXPECT_NEAR(r.replaced, c.missing + c.nev, 1e-6) << what;
            EXPECT_LT(r.missed, r.replaced - 0.5) << what;
        }
    }
}

// What a run on the rest tells of the states, by its value, its residual
// and whether it converged. The first row is the flat 16^3 cell at the
// Bloch vector past the zone edge that the six-band smoother gave (eV):
// the sweeps ended on 1.0806367 (residual 1.7e-3), the run on the rest
// stopped after 1000 sweeps at 0.9843469 with a large residual, yet its
// value proves a state below (the ground state lies at 0.9031528). A
// converged copy of the last level, within the gap of both residuals, is
// no state passed by; neither is a value above the last one.
TEST_F(ItJam, RestBelowTheHighestStateIsAStatePassedBy) {
    struct row {
        const char* what;
        std::vector<double> ev;
        double next;
        bool converged;
        double r_last, r_next;
        bool below;
    };
    const row rows[] = {
        {"unconverged run well below", {1.0806367}, 0.9843469, false, 1.7e-3, 0.1, true},
        {"converged run well below", {0.6224822, 1.0806367}, 0.9031528, true, 1.7e-3, 1.7e-3, true},
        {"converged copy of the last level",
         {0.6224822, 2.0076410},
         2.0076410 - 2e-9,
         true,
         1e-4,
         3e-4,
         false},
        {"unconverged value just below the last", {2.0076410}, 2.0076410 - 1e-10, false, 1e-4, 0.2, false},
        {"above the last", {0.9732568}, 0.9911032, true, 1e-3, 1e-3, false},
        {"unconverged run above", {0.9732568}, 1.2532160, false, 1e-3, 0.3, false},
    };
    for (const row& c : rows) {
        double gap = -1;
        EXPECT_EQ(eh::rest_below(c.ev, static_cast<int>(c.ev.size()), c.next, c.converged, c.r_last, c.r_next,
                                 -30.0, 30.0, gap),
                  c.below)
            << c.what << ", gap " << gap;
        EXPECT_GE(gap, 30.0 * 1e-8) << c.what;
    }
}

// The lines of a checked solve, by what the check found: a state taken in
// (a note with both values in eV, the holes' order reversed), states still
// not the lowest, a run on the rest or a continued solve that did not
// converge (a warning, and the solve counts as unconverged); nothing for an
// unconverged solve, whose caller says so, or a clean one.
TEST_F(ItJam, CheckedSolvesSayWhatTheRestOfTheSpectrumHeld) {
    struct row {
        const char* what;
        eh::lowest_result r;
        bool holes;
        const char* line; // a part of the line printed, or "" for none
        bool unconverged;
    };
    const auto result = [](bool converged, bool next_run, bool next_converged, int rounds, bool below) {
        eh::lowest_result r;
        r.converged = converged;
        r.next_run = next_run;
        r.next_converged = next_converged;
        r.rounds = rounds;
        r.below = below;
        r.next = 0.5;
        r.missed = 0.25;
        r.replaced = 0.75;
        return r;
    };
    const auto continued = [](eh::lowest_result r, bool converged) {
        r.continued = true;
        r.continued_converged = converged;
        return r;
    };
    const row rows[] = {
        {"clean", result(true, true, true, 0, false), false, "", false},
        {"unconverged solve", result(false, false, false, 0, false), false, "", false},
        {"no rest", result(true, false, false, 0, false), false, "", false},
        {"taken in", result(true, true, true, 1, false), false,
         " Note calc: it_jam's rest of the spectrum held a state at  2.50000000E-01 eV, below state 2 at  "
         "7.50000000E-01 eV; it took that state's place and the solve ran again (1 times).",
         false},
        {"taken in, holes", result(true, true, true, 2, false), true,
         "held a state at -2.50000000E-01 eV, above state 2 at -7.50000000E-01 eV", false},
        {"still below", result(true, true, true, 4, true), false,
         " Warning calc: it_jam's 2 states are not the lowest: the rest of the spectrum holds a state at or "
         "below  5.00000000E-01 eV, below state 2 at  1.00000000E+00 eV, after 4 further solves.",
         true},
        {"rest unconverged", result(true, true, false, 0, false), false,
         " Warning calc: it_jam's run on the rest of the spectrum did not converge in 30 iterations: whether "
         "its 2 states are the lowest, and whether their count cuts a degenerate level, is not known.",
         true},
        {"continued and converged", continued(result(true, true, true, 0, false), true), false, "", false},
        {"continued solve unconverged", continued(result(true, true, true, 0, false), false), false,
         " Warning calc: it_jam's solve continued from its 2 states to the tolerance of its run on the rest "
         "of "
         "the spectrum did not converge in 30 iterations: how far their values lie from the eigenvalues is "
         "not "
         "known.",
         true},
    };
    for (const row& c : rows) {
        bool unconverged = false;
        const auto out = run_captured([&] {
            unconverged = eh::report_lowest("calc", c.r, 2, c.holes ? -1.0 : 1.0, 30, c.holes,
                                            [&c](double v) { return c.holes ? -v : v; });
        });
        EXPECT_EQ(unconverged, c.unconverged) << c.what;
        if (std::string(c.line).empty())
            EXPECT_TRUE(out.out.empty()) << c.what << ": " << out.out;
        else
            EXPECT_TRUE(test_support::contains(out.out, c.line)) << c.what << ": " << out.out;
    }
}

// The warning that lists the states of a checked solve off the continued
// values: each state named with its value in eV, the continued values in
// the same order, joined as a list, the side by the order (the holes'
// states lie below), and the tolerance's item.
TEST_F(ItJam, StatesOffTheContinuedValuesAreListedByName) {
    const std::vector<double> values{0.5, 0.75, 1.0}, bounds{0.25, 0.5, 0.625};
    struct row {
        std::vector<int> states;
        bool holes;
        const char* line;
    };
    const row rows[] = {
        {{2},
         true,
         " Warning calc: it_jam's states are not eigenpairs to the solve's tolerance with either smoother: "
         "state "
         "2 at -7.50000000E-01 eV lies below the value of the solve continued from its states to the "
         "tolerance "
         "of its run on the rest of the spectrum (-5.00000000E-01 eV) by more than nine tenths of it, the "
         "tenth "
         "left being what the continued values may lie off. The tolerance is 'item' (line 3)."},
        {{1, 2, 3},
         false,
         " Warning calc: it_jam's states are not eigenpairs to the solve's tolerance with either smoother: "
         "state "
         "1 at  5.00000000E-01 eV, state 2 at  7.50000000E-01 eV and state 3 at  1.00000000E+00 eV lie above "
         "the "
         "values of the solve continued from its states to the tolerance of its run on the rest of the "
         "spectrum "
         "( 2.50000000E-01,  5.00000000E-01 and  6.25000000E-01 eV) by more than nine tenths of it, the "
         "tenth "
         "left being what the continued values may lie off. The tolerance is 'item' (line 3)."},
    };
    for (const row& c : rows) {
        const auto out = run_captured([&] {
            eh::report_states_off(
                "calc", c.states, values, bounds, c.holes, [&c](double v) { return c.holes ? -v : v; },
                "'item' (line 3)");
        });
        EXPECT_EQ(out.out, std::string(c.line) + "\n");
    }
}

// Which endings of a checked solve count as failed, so that the 3D
// single-band path takes the solve again with its other smoother: an
// unconverged solve, states of which the rest still holds a lower one after
// the solve's rounds of exchanges, a run on the rest or a continued solve
// that did not converge; a clean solve, one whose exchanges settled, one
// without a rest (its states fill the space) and one continued to its
// finer tolerance did not fail. No input was found whose
// solve ends below: each exchange hands the solve the rest's lowest state,
// which its minimisation keeps.
TEST_F(ItJam, SolvesThatEndBelowOrUncheckedHaveFailed) {
    struct row {
        const char* what;
        bool converged, next_run, next_converged, below;
        int rounds;
        bool failed;
        bool continued = false, continued_converged = false;
    };
    const row rows[] = {
        {"clean", true, true, true, false, 0, false},
        {"exchanges settled", true, true, true, false, 3, false},
        {"no rest", true, false, false, false, 0, false},
        {"unconverged", false, false, false, false, 0, true},
        {"a lower state outside after every round", true, true, true, true, 2, true},
        {"rest unconverged", true, true, false, false, 0, true},
        {"continued and converged", true, true, true, false, 0, false, true, true},
        {"continued solve unconverged", true, true, true, false, 0, true, true, false},
    };
    for (const row& c : rows) {
        eh::lowest_result r;
        r.converged = c.converged;
        r.next_run = c.next_run;
        r.next_converged = c.next_converged;
        r.below = c.below;
        r.rounds = c.rounds;
        r.continued = c.continued;
        r.continued_converged = c.continued_converged;
        EXPECT_EQ(eh::failed(r), c.failed) << c.what;
    }
}

// How far a state's value falls in the plane of the state and its
// residual, on H = diag(1 .. 40): a state of two eigenvectors falls to the
// lower of them whatever their distance (a mixture of 1 and 2, of 1 and
// 40), by cos^2 and sin^2 of its angle their values' mean; a state of three
// falls by less than its error, a bound of it from below; an eigenvector
// does not fall; a value given above the state's own counts too.
TEST_F(ItJam, ResidualDropIsTheFallOnThePlaneOfTheResidual) {
    const int n = 40;
    const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
    const eh::matvec_callback<cplx> matvec = [](int m, std::span<const double>, std::span<const cplx> x,
                                                std::span<cplx> y) {
        for (int i = 1; i <= m; ++i)
            y[static_cast<std::size_t>(i - 1)] = static_cast<double>(i) * x[static_cast<std::size_t>(i - 1)];
    };
    struct row {
        const char* what;
        std::vector<std::pair<int, cplx>> parts; // (eigenvector, coefficient)
        double above;                            // the value given less the state's own
        double lowest;                           // its lowest eigenvalue
        bool exact;                              // the drop reaches it
    };
    const row rows[] = {
        {"a near pair", {{1, cplx(0.8)}, {2, cplx(0, 0.6)}}, 0, 1, true},
        {"a far pair", {{1, cplx(0.999)}, {40, cplx(0.0447)}}, 0, 1, true},
        {"an eigenvector", {{7, cplx(0.6, 0.8)}}, 0, 7, true},
        {"a value above the state's", {{1, cplx(0.8)}, {2, cplx(0, 0.6)}}, 0.25, 1, true},
        {"a value above an eigenvector's", {{3, cplx(1)}}, 0.25, 3, true},
        {"three parts", {{1, cplx(0.9)}, {2, cplx(0.3)}, {30, cplx(0.1, 0.3)}}, 0, 1, false},
    };
    for (const row& c : rows) {
        std::vector<cplx> x(static_cast<std::size_t>(n), cplx(0));
        double norm = 0, value = 0;
        for (const auto& [k, a] : c.parts) {
            x[static_cast<std::size_t>(k - 1)] = a;
            norm += std::norm(a);
            value += k * std::norm(a);
        }
        value /= norm;
        const double drop = eh::residual_drop(n, ones, matvec, x, value + c.above);
        if (c.exact)
            EXPECT_NEAR(drop, value + c.above - c.lowest, 1e-12) << c.what;
        else {
            EXPECT_GT(drop, 0.5 * (value - c.lowest)) << c.what;
            EXPECT_LT(drop, value - c.lowest) << c.what;
        }
    }
}

// A loose solve continued from its states to the finer tolerance of the
// run on the rest (lowest_states with a continuation), on the Laplacian of
// 40 sites lifted by 1 (values 3 - 2 cos(k pi / 41)) with the identity
// smoother and few inner steps: the outer test, met where the values
// change by less than the tolerance from one sweep to the next, passes on
// states up to 2.7 times their tolerance above their eigenvalues. The
// continued values lie at or above the eigenvalues and within 1e-3 of them;
// the states whose values lie above them by more than their tolerance are
// those off; the solve keeps its own states and values, and the continued
// states sit in the continuation's array, each of its value. The run on the
// rest searches the complement of the continued states: its value lies
// within 1e-3 of the next eigenvalue, where on the complement of the loose
// states of the first row it lay 4 % below it, and below the last state. A
// continued solve that stops at the limit of 10 sweeps, which the solve
// met, says so; its values still bound the eigenvalues from above. A solve
// at 1e-11, whose run on the rest has no tolerance a hundredth of it, is
// not continued.
TEST_F(ItJam, ContinuedSolveBoundsTheValuesOfALooseOne) {
    const int n = 40;
    minus_laplacian(n, 1, -1.0);
    const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
    const eh::matvec_callback<cplx> matvec = [](int m, std::span<const double> d, std::span<const cplx> x,
                                                std::span<cplx> y) {
        it::matrix_vector_eigencg(1, m, d, x, y);
    };
    const eh::precond_callback<cplx> identity = [](int m, std::span<const cplx> g, std::span<cplx> z) {
        std::copy_n(g.begin(), m, z.begin());
    };
    const auto exact = [n](int k) { return 1 + laplacian_value(k, n); };
    struct row {
        int nev, inner, limit;
        double eps;
        std::vector<int> off; // the states above their eigenvalues by more than their tolerance
        bool continued, converged;
    };
    for (const row& c : {row{3, 2, 3000, 1e-2, {2, 3}, true, true}, row{2, 2, 3000, 1e-3, {2}, true, true},
                         row{3, 10, 3000, 1e-2, {}, true, true}, row{3, 2, 10, 1e-2, {2, 3}, true, false},
                         row{3, 10, 3000, 1e-11, {}, false, false}}) {
        const std::string what = std::to_string(c.nev) + " states, " + std::to_string(c.inner) +
                                 " inner steps, tolerance " + std::to_string(c.eps) + ", at most " +
                                 std::to_string(c.limit) + " sweeps";
        std::vector<double> ev(static_cast<std::size_t>(c.nev));
        sq3::farray<cplx, 2> psi({n, c.nev}, cplx(0)), finer;
        const eh::continuation continued{finer, [](double v) { return std::abs(v); }};
        eh::lowest_result r;
        const auto out = run_captured([&] {
            r = eh::lowest_states(n, c.nev, ev, psi, 0, c.limit, c.inner, c.eps, 1e-12, 0, ones, matvec,
                                  identity, it::inner_product_eigencg, 8, 1, 5, nullptr, &continued);
        });
        ASSERT_FALSE(out.stopped()) << what << out.message;
        ASSERT_TRUE(r.converged) << what;
        EXPECT_FALSE(r.below) << what;
        EXPECT_EQ(r.continued, c.continued) << what;
        std::vector<double> tolerances(ev.size());
        for (int k = 1; k <= c.nev; ++k) {
            const double e = ev[static_cast<std::size_t>(k - 1)];
            tolerances[static_cast<std::size_t>(k - 1)] = c.eps * e;
            const bool off = std::find(c.off.begin(), c.off.end(), k) != c.off.end();
            // The solve's own values: those off still lie off.
            EXPECT_EQ(e - exact(k) > c.eps * e, off) << what << ", state " << k << ": " << e;
        }
        if (!c.continued) {
            EXPECT_TRUE(r.bounds.empty()) << what;
            EXPECT_FALSE(finer.allocated()) << what;
            continue;
        }
        EXPECT_EQ(r.continued_converged, c.converged) << what;
        ASSERT_EQ(r.bounds.size(), ev.size()) << what;
        ASSERT_TRUE(finer.has_extents({n, c.nev})) << what;
        for (int k = 1; k <= c.nev; ++k) {
            const double b = r.bounds[static_cast<std::size_t>(k - 1)];
            EXPECT_GE(b, exact(k) - 1e-12) << what << ", state " << k;
            if (c.converged) {
                EXPECT_LT(b, exact(k) * (1 + 1e-3)) << what << ", state " << k;
            }
            // The continued state k, of value b.
            std::vector<cplx> x(static_cast<std::size_t>(n)), y(x.size());
            for (int i = 1; i <= n; ++i)
                x[static_cast<std::size_t>(i - 1)] = finer(i, k);
            matvec(n, ones, x, y);
            cplx q(0), s(0);
            for (std::size_t i = 0; i < x.size(); ++i) {
                q += std::conj(x[i]) * y[i];
                s += std::conj(x[i]) * x[i];
            }
            EXPECT_NEAR(q.real() / s.real(), b, 1e-9) << what << ", state " << k;
        }
        EXPECT_EQ(eh::states_above_bounds(ev, c.nev, r.bounds, tolerances), c.off) << what;
        if (!c.converged) continue;
        EXPECT_TRUE(r.next_converged) << what;
        EXPECT_NEAR(r.next, exact(c.nev + 1), 1e-3 * exact(c.nev + 1)) << what;
    }
}

// Whether a converged solve's states are eigenpairs to its tolerance (values
// of a 4x4 cube's solve, eV: a fourfold level at 0, copies at 0.7716 and
// the next level at 0.7743): a state whose value still falls by more than
// its tolerance is not; nor is a last state that the rest's value lies
// below by more than the last state's tolerance (count + 1), as where two
// copies of a sixfold level came out 2e-5 and 6e-5 eV off; nor a count
// whose copies of the last level (within the copy gap, the rest's value
// among them) spread wider than that tolerance (count + 2: the 1e-3 solve
// whose states 5 to 8 lay from 0.77160 to 0.77352, the cut word naming the
// last; copies at the last two states only). Copies within the tolerance,
// and a rest's value above or within the tolerance, pass.
TEST_F(ItJam, StatesOffTheirTolerance) {
    struct row {
        const char* what;
        std::vector<double> values, drops;
        double tol;
        bool has_next;
        double next, gap;
        int off;
    };
    const std::vector<double> level{0, 1e-9, 2e-9, 3e-9, 0.7715911, 0.7715912, 0.7715914, 0.7715919};
    const std::vector<double> small(8, 1e-8);
    const row rows[] = {
        {"a clean solve", level, small, 1.5e-5, true, 0.7715912, 2e-6, 0},
        {"a clean solve without a rest", level, small, 1.5e-5, false, 0, 2e-6, 0},
        {"state 6 falls by more than its tolerance",
         level,
         {0, 0, 0, 0, 1e-8, 2e-5, 1e-8, 1e-8},
         1.5e-5,
         true,
         0.7715912,
         2e-6,
         6},
        {"the rest's value below the last state",
         {0, 1e-9, 0.7715911, 0.7716502},
         {0, 0, 1e-8, 1e-8},
         1.5e-5,
         true,
         0.7715912,
         1e-6,
         5},
        {"the rest's value below by less than the tolerance",
         {0, 1e-9, 0.7715911, 0.7716002},
         {0, 0, 0, 0},
         1.5e-5,
         true,
         0.7715912,
         1e-6,
         0},
        {"the rest's copy above the last state by more than the tolerance",
         {0, 1e-9, 0.7715911, 0.7715912},
         {0, 0, 0, 0},
         1.5e-5,
         true,
         0.7716502,
         1e-4,
         6},
        {"copies of the last level spread wider than the tolerance",
         {0, 2e-6, 7e-6, 1e-5, 0.7715963, 0.7715984, 0.7718412, 0.7735192},
         small,
         1.6e-3,
         true,
         0.7735565,
         2.5e-3,
         10},
        {"copies at the last two states only, the rest's value beyond the gap",
         {0, 1e-9, 0.7715911, 0.7716102},
         {0, 0, 0, 0},
         1.5e-5,
         true,
         0.7743,
         1e-4,
         6},
        {"the same states, the copies judged at the tolerance",
         {0, 1e-9, 0.7715911, 0.7716102},
         {0, 0, 0, 0},
         1.5e-5,
         true,
         0.7743,
         1.5e-5,
         0},
        {"the same values, a gap that takes no copy",
         {0, 2e-6, 7e-6, 1e-5, 0.7715963, 0.7715984, 0.7718412, 0.7735192},
         small,
         1.6e-3,
         true,
         0.7735565,
         1e-5,
         0},
    };
    for (const row& c : rows) {
        const int count = static_cast<int>(c.values.size());
        const std::vector<double> tolerances(c.values.size(), c.tol);
        EXPECT_EQ(eh::first_state_off(c.values, count, c.drops, tolerances, c.has_next, c.next, c.gap), c.off)
            << c.what;
    }
}

} // namespace
