// The one-dimensional single-band solver: the infinite well and its
// second-order convergence, the Neumann ground state, the periodic ring with
// a Bloch vector, hole order, the tridiagonal path against the dense solve
// of the same scaled matrix, the memory lines, and the input checks.
#include "sq3_test_helpers.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using cplx = std::complex<double>;
using sq3::farray;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;
namespace sg = sq3::mod_sg_1d;

constexpr double t0 = 3.8099821; // hbar^2 / 2 m0, eV Angstrom^2
constexpr double pi = std::numbers::pi;

struct grid {
    std::vector<double> h, V, m;
    int n() const { return static_cast<int>(V.size()); }
};

grid uniform(int N, double h, double m, double V = 0) {
    return {std::vector<double>(static_cast<std::size_t>(N - 1), h),
            std::vector<double>(static_cast<std::size_t>(N), V),
            std::vector<double>(static_cast<std::size_t>(N - 1), m)};
}

// A grid with varying spacing, mass and potential.
grid irregular(int N) {
    grid g;
    for (int i = 1; i <= N; ++i) {
        g.V.push_back(0.2 * std::sin(0.7 * i) + (i > N / 2 ? 0.1 : 0.0));
        if (i < N) {
            g.h.push_back(1.0 + 0.5 * std::cos(1.3 * i));
            g.m.push_back(i < N / 3 ? 0.067 : 0.092);
        }
    }
    return g;
}

struct result {
    std::vector<double> E;
    farray<cplx, 2> psi;
    test_support::captured run;
};

result solve(const grid& g, int num_ev, const std::string& bnd, const std::string& charge = "el",
             const std::string& solver = "lapack", bool complexL = false, double k = 0) {
    result r;
    r.E.assign(static_cast<std::size_t>(std::max(num_ev, 0)), -1.0);
    r.psi.allocate({g.n(), std::max(num_ev, 1)});
    r.run = run_captured([&] {
        sg::sg_1d(0, g.n(), g.h, g.V, g.m, num_ev, bnd, charge, k, complexL, solver, false, r.E, r.psi);
    });
    return r;
}

// The number that follows `caption` on its line of the output.
double listed(const std::string& out, const std::string& caption) {
    const auto at = out.find(caption);
    return at == std::string::npos ? std::nan("") : std::stod(out.substr(at + caption.size()));
}

// The grid weights of the norm: half cells at both ends.
std::vector<double> weights(const grid& g) {
    const int N = g.n();
    std::vector<double> w(static_cast<std::size_t>(N));
    w[0] = g.h[0] / 2;
    w[static_cast<std::size_t>(N - 1)] = g.h[static_cast<std::size_t>(N - 2)] / 2;
    for (int i = 2; i < N; ++i)
        w[static_cast<std::size_t>(i - 1)] =
            (g.h[static_cast<std::size_t>(i - 2)] + g.h[static_cast<std::size_t>(i - 1)]) / 2;
    return w;
}

class Sg1d : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::derived_constants::h2b2m_evaa2 = t0;
        sq3::mod_parallel::use_one_blas_thread(); // as the programs run LAPACK
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

TEST_F(Sg1d, InfiniteWellConvergesAtSecondOrder) {
    // Dirichlet nodes see psi = 0 one h outside: the well is (N+1) h wide.
    const double m = 0.067, L = 100;
    const double exact1 = t0 * pi * pi / (m * L * L);
    EXPECT_NEAR(exact1 * 1e3, 56.12, 5e-3);
    for (const auto& [solver, complexL] : std::vector<std::pair<std::string, bool>>{
             {"lapack", false}, {"LAPACK-DSYEVX", false}, {"LAPACK-ZHEEVX", true}, {"lapack", true}}) {
        const auto coarse = solve(uniform(99, 1.0, m), 3, "dir", "el", solver, complexL);
        ASSERT_FALSE(coarse.run.stopped()) << coarse.run.out;
        const double expected_meV[] = {56.119, 224.422, 504.741};
        for (int n = 1; n <= 3; ++n) {
            const double E = coarse.E[static_cast<std::size_t>(n - 1)];
            EXPECT_NEAR(E * 1e3, expected_meV[n - 1], 1e-3) << solver << n;
            // The discrete well: 2 t0 / (m h^2) (1 - cos(n pi / (N + 1))).
            EXPECT_NEAR(E, 2 * t0 / m * (1 - std::cos(n * pi / 100)), 1e-12) << solver;
            EXPECT_NEAR(n * n * exact1, E, 0.8e-3 * n * n);
        }
        const auto fine = solve(uniform(199, 0.5, m), 1, "dir", "el", solver, complexL);
        ASSERT_FALSE(fine.run.stopped()) << fine.run.out;
        EXPECT_NEAR(fine.E[0] * 1e3, 56.1228, 1e-4);
        EXPECT_NEAR((coarse.E[0] - exact1) / (fine.E[0] - exact1), 4.0, 0.05) << solver;
        // Normalised on the grid; the ground state has no node.
        const auto w = weights(uniform(99, 1.0, m));
        double norm = 0;
        for (int i = 1; i <= 99; ++i)
            norm += std::norm(coarse.psi(i, 1)) * w[static_cast<std::size_t>(i - 1)];
        EXPECT_NEAR(norm, 1.0, 1e-12);
        EXPECT_GT(coarse.psi(1, 1).real() * coarse.psi(50, 1).real(), 0.0);
        // The range line: the index-window drivers list their window, "lapack"
        // the whole spectrum, whose top is the discrete well's state N.
        if (solver != "lapack") {
            EXPECT_TRUE(has_line(coarse.run.out, sq3::out::sformat("(A,EN22.12,A)", {" maximum eigenvalue = ",
                                                                                     coarse.E[2], " [eV]"})));
        } else {
            const double top = 2 * t0 / m * (1 - std::cos(99 * pi / 100));
            EXPECT_NEAR(listed(coarse.run.out, " maximum eigenvalue = "), top, 1e-10 * top) << coarse.run.out;
        }
        EXPECT_NEAR(listed(coarse.run.out, " minimum eigenvalue = "), coarse.E[0], 1e-12) << solver;
    }
}

TEST_F(Sg1d, NeumannGroundStateIsConstant) {
    for (const std::string solver : {"lapack", "LAPACK-ZHEEVX"}) {
        const grid g = irregular(40);
        grid flat = g;
        flat.V.assign(flat.V.size(), 0.0);
        const auto r = solve(flat, 2, "neu", "el", solver, solver != "lapack");
        ASSERT_FALSE(r.run.stopped()) << r.run.out;
        EXPECT_NEAR(r.E[0], 0.0, 1e-9);
        double total = 0;
        for (double w : weights(flat))
            total += w;
        for (int i = 1; i <= flat.n(); ++i)
            EXPECT_NEAR(std::abs(r.psi(i, 1)), 1 / std::sqrt(total), 1e-9) << i;
        EXPECT_GT(r.E[1], 1e-3);
    }
}

TEST_F(Sg1d, HolesComeHighestFirst) {
    const grid g = irregular(30);
    const auto el = solve(g, 4, "dir", "el");
    const auto hl = solve(g, 4, "dir", "hl");
    ASSERT_FALSE(hl.run.stopped()) << hl.run.out;
    for (int j = 1; j < 4; ++j) {
        EXPECT_GT(hl.E[static_cast<std::size_t>(j - 1)], hl.E[static_cast<std::size_t>(j)]);
        EXPECT_LT(el.E[static_cast<std::size_t>(j - 1)], el.E[static_cast<std::size_t>(j)]);
    }
    // The highest hole state lies below the highest potential: the kinetic sign is flipped.
    double vmax = -1e9;
    for (double v : g.V)
        vmax = std::max(vmax, v);
    EXPECT_LT(hl.E[0], vmax);
    // The same through the dense path ("per" at k = 0 on a flat ring).
    const auto ring = solve(uniform(12, 2.0, 0.1, 0.3), 3, "per", "hl");
    ASSERT_FALSE(ring.run.stopped()) << ring.run.out;
    EXPECT_NEAR(ring.E[0], 0.3, 1e-12);
    EXPECT_GT(ring.E[0], ring.E[1] + 1e-6);
    EXPECT_NEAR(ring.E[1], ring.E[2], 1e-12); // the degenerate pair of the ring
}

TEST_F(Sg1d, TridiagonalPathEqualsTheDenseSolve) {
    // The scaled matrix built here independently and solved densely.
    for (const std::string bnd : {"dir", "neu"})
        for (const std::string charge : {"el", "hl"}) {
            const grid g = irregular(25);
            const int N = g.n(), k = 5;
            const double s = charge == "el" ? 1 : -1;
            std::vector<double> box(static_cast<std::size_t>(N));
            const double hw = (g.h.front() + g.h.back()) / 2, mw = s * (g.m.front() + g.m.back()) / 2;
            farray<cplx, 2> H({N, N});
            for (int i = 1; i <= N; ++i) {
                const auto u = static_cast<std::size_t>(i - 1);
                const double hl = i == 1 ? hw : g.h[u - 1], hr = i == N ? hw : g.h[u];
                const double ml = i == 1 ? mw : s * g.m[u - 1], mr = i == N ? mw : s * g.m[u];
                box[u] = (hl + hr) / 2;
                double d = 2 * g.V[u] * box[u];
                d += (i > 1 || bnd == "dir" ? 2 * t0 / (ml * hl) : 0.0) +
                     (i < N || bnd == "dir" ? 2 * t0 / (mr * hr) : 0.0);
                H(i, i) = d;
                if (i < N) H(i, i + 1) = H(i + 1, i) = -2 * t0 / (mr * hr);
            }
            for (int i = 1; i <= N; ++i)
                for (int j = 1; j <= N; ++j)
                    H(i, j) /= std::sqrt(4 * box[static_cast<std::size_t>(i - 1)] *
                                         box[static_cast<std::size_t>(j - 1)]);
            std::vector<double> dense(static_cast<std::size_t>(N));
            farray<cplx, 2> vectors({N, N});
            int found = 0;
            const std::vector<double> ones(static_cast<std::size_t>(N), 1.0);
            ASSERT_FALSE(run_captured([&] {
                             sg::geteigenvectorsstandard(N, N, "bottom", "LAPACK-ZHEEV", "x", true, false, 0,
                                                         0, 1, N, "default", H, ones, 0, found, dense,
                                                         vectors);
                         }).stopped());
            const auto r = solve(g, k, bnd, charge, "lapack");
            ASSERT_FALSE(r.run.stopped()) << r.run.out;
            for (int j = 1; j <= k; ++j) {
                const int d = charge == "el" ? j : N - j + 1;
                EXPECT_NEAR(r.E[static_cast<std::size_t>(j - 1)], dense[static_cast<std::size_t>(d - 1)],
                            1e-10)
                    << bnd << charge << j;
                // Same state: |psi| agrees up to the normalisation on the grid.
                const double ratio = std::abs(r.psi(N / 2, j)) *
                                     std::sqrt(2 * box[static_cast<std::size_t>(N / 2 - 1)]) /
                                     std::abs(vectors(N / 2, d));
                for (int i = 1; i <= N; ++i)
                    EXPECT_NEAR(std::abs(r.psi(i, j)) * std::sqrt(2 * box[static_cast<std::size_t>(i - 1)]),
                                ratio * std::abs(vectors(i, d)), 1e-8)
                        << bnd << charge << j;
            }
            // "lapack" lists every eigenvalue: the range line names both ends
            // of the whole spectrum, the one beyond the kept states included.
            const double top = dense.back(), bottom = dense.front();
            EXPECT_NEAR(listed(r.run.out, " maximum eigenvalue = "), top, 1e-10 * std::abs(top))
                << bnd << charge;
            EXPECT_NEAR(listed(r.run.out, " minimum eigenvalue = "), bottom, 1e-10 * std::abs(bottom))
                << bnd << charge;
        }
}

TEST_F(Sg1d, TwinWellsKeepTheirCloseStatesOrthogonal) {
    // Two equal 6 nm wells behind a 20 nm barrier of 1 eV: the states of
    // each pair lie far closer than the accuracy of an eigenvalue (about
    // 1e-13 eV here), so the eigenvalues alone cannot tell a pair's vectors
    // apart. They must come out orthogonal in the solver's metric (the box
    // widths, all 1 A on this grid), for electrons and for holes.
    for (const std::string charge : {"el", "hl"}) {
        grid g = uniform(360, 1.0, 0.067);
        for (int i = 1; i <= g.n(); ++i) {
            const bool barrier = i <= 20 || (i > 80 && i <= 280) || i > 340;
            g.V[static_cast<std::size_t>(i - 1)] = (charge == "el" ? 1 : -1) * (barrier ? 1.0 : 0.0);
        }
        const auto r = solve(g, 4, "dir", charge);
        ASSERT_FALSE(r.run.stopped()) << r.run.out;
        for (const int j : {1, 3}) {
            EXPECT_LT(std::abs(r.E[static_cast<std::size_t>(j)] - r.E[static_cast<std::size_t>(j - 1)]), 1e-9)
                << charge << j;
            cplx overlap = 0;
            for (int i = 1; i <= g.n(); ++i)
                overlap += std::conj(r.psi(i, j)) * r.psi(i, j + 1);
            EXPECT_LT(std::abs(overlap), 1e-10) << charge << j;
        }
    }
}

TEST_F(Sg1d, StatesOfAFineWellAreOrthogonalOnTheGrid) {
    // A 10 nm GaAs well between Al(0.3)Ga(0.7)As barriers (0.23 eV for
    // electrons, 0.15 eV for heavy holes, masses 0.067 / 0.092 and 0.51 /
    // 0.54), 50 nm on 50001 nodes: the ten lowest eigenvalues lie only 1e7
    // to 1e8 u |T| apart, where the vectors of the tridiagonal solve are
    // accurate to about 1e-8. The states must still be orthogonal within
    // 1e-12 in the solver's metric, the box widths (here h at every node;
    // the norm's half cells at the ends are not the metric in which the
    // states of the discrete operator are orthogonal).
    const int N = 50001, states = 10;
    for (const std::string charge : {"el", "hl"}) {
        const bool el = charge == "el";
        grid g = uniform(N, 500.0 / (N - 1), 0.0);
        for (int i = 1; i <= N; ++i) {
            const double x = 500.0 * (i - 1) / (N - 1);
            const bool barrier = x < 200 || x > 300;
            g.V[static_cast<std::size_t>(i - 1)] = barrier ? (el ? 0.23 : -0.15) : 0.0;
            if (i < N)
                g.m[static_cast<std::size_t>(i - 1)] =
                    el ? (barrier ? 0.092 : 0.067) : (barrier ? 0.54 : 0.51);
        }
        const auto r = solve(g, states, "dir", charge);
        ASSERT_FALSE(r.run.stopped()) << r.run.out;
        double worst = 0;
        for (int j = 1; j <= states; ++j)
            for (int k = 1; k < j; ++k) {
                long double overlap = 0;
                for (int i = 1; i <= N; ++i)
                    overlap += static_cast<long double>(r.psi(i, j).real()) * r.psi(i, k).real();
                worst = std::max(worst, static_cast<double>(std::abs(overlap) * g.h[0]));
            }
        EXPECT_LT(worst, 1e-12) << charge;
    }
}

TEST_F(Sg1d, PeriodicRingCarriesTheBlochEnergy) {
    // Uniform mass and spacing: the constant envelope has E = V + t0 k^2 / m.
    const double m = 0.067, k = 0.01, V = 0.05;
    const auto r = solve(uniform(50, 2.0, m, V), 3, "per", "el", "LAPACK-ZHEEVX", true, k);
    ASSERT_FALSE(r.run.stopped()) << r.run.out;
    EXPECT_NEAR(r.E[0], V + t0 * k * k / m, 1e-10);
    for (int i = 2; i <= 50; ++i)
        EXPECT_NEAR(std::abs(r.psi(i, 1)), std::abs(r.psi(1, 1)), 1e-9);
    // A real problem cannot hold the Bloch phases.
    const auto real = solve(uniform(50, 2.0, m, V), 3, "per", "el", "lapack", false, k);
    EXPECT_EQ(real.run.status, 1);
    EXPECT_TRUE(has_line(real.run.out,
                         " Error GetEigenvectorsStandard: HamiltonianMatrixM contains imaginary entries."));
}

TEST_F(Sg1d, MemoryLinesReportWhatIsAllocated) {
    // Debug level 6 reports arrays above 1 MiB. 300 nodes: an N x N complex
    // matrix needs 1.4 MiB, the 10 vectors of the tridiagonal path 0.02 MiB.
    sq3::system_specific_module::debuglevel = 6;
    const auto tri = solve(uniform(300, 1.0, 0.067), 10, "dir");
    ASSERT_FALSE(tri.run.stopped()) << tri.run.out;
    EXPECT_FALSE(contains(tri.run.out, "Allocate N x N")) << tri.run.out;
    const auto dense = solve(uniform(300, 1.0, 0.067), 2, "per", "el", "LAPACK-DSYEVX");
    ASSERT_FALSE(dense.run.stopped()) << dense.run.out;
    EXPECT_TRUE(has_line(dense.run.out, " Allocate N x N HamiltonianMatrixM:")) << dense.run.out;
    EXPECT_TRUE(has_line(dense.run.out, " Allocate N x N matrix for Hamiltonian:"));
}

TEST_F(Sg1d, FeastFindsTheStatesOfTheWindowAtTheBandEdge) {
    // Holes: the window reaches down from the highest potential energy,
    // -0.1 eV, by 0.4 eV. The discrete well of 100 nodes at 1 A holds two
    // hole states in it (-0.155 and -0.32 eV); both solvers, real and
    // complex, give the same values and vectors.
    sq3::control_numeric::schroedingerchearnhlcutoff = 0.4;
    const auto g = uniform(100, 1.0, 0.067, -0.1);
    const auto lapack = solve(g, 2, "dir", "hl", "lapack", false);
    ASSERT_FALSE(lapack.run.stopped()) << lapack.run.out;
    for (bool complexL : {true, false}) {
        const auto r = solve(g, 2, "dir", "hl", "FEASTd", complexL);
        ASSERT_FALSE(r.run.stopped()) << r.run.out;
        EXPECT_TRUE(has_line(r.run.out, sq3::out::sformat("(A,EN16.6,A,EN16.6,A)",
                                                          {" Calculating eigenvalues in energy interval [",
                                                           -0.5, ",", -0.1, "] [eV]."})))
            << r.run.out;
        EXPECT_TRUE(
            has_line(r.run.out, " # Search interval [Emin,Emax]:         -0.500000 <        -0.100000 [eV]"))
            << r.run.out;
        EXPECT_TRUE(has_line(r.run.out, " # eigenvalues found / subspace dimension:        2 /        6"));
        for (int j = 1; j <= 2; ++j) {
            EXPECT_NEAR(r.E[static_cast<std::size_t>(j - 1)], lapack.E[static_cast<std::size_t>(j - 1)],
                        1e-10)
                << complexL << j;
            // The same normalised state up to a phase.
            const auto w = weights(g);
            cplx overlap = 0;
            for (int i = 1; i <= 100; ++i)
                overlap += std::conj(r.psi(i, j)) * lapack.psi(i, j) * w[static_cast<std::size_t>(i - 1)];
            EXPECT_NEAR(std::abs(overlap), 1.0, 1e-6) << complexL << j;
        }
        EXPECT_NEAR(r.E[0], -0.155, 0.005);
    }
}

TEST_F(Sg1d, EachSolveGivesItsOwnResultWhateverCameBefore) {
    // The solver keeps its storage between calls. A solve after larger and
    // smaller ones, of either carrier and boundary, gives bit for bit what it
    // gives first; columns past num_ev come back zero whatever they held.
    const struct {
        grid g;
        int num_ev;
        std::string bnd, charge, solver;
    } cases[] = {
        {irregular(25), 3, "dir", "el", "lapack"},           {irregular(40), 6, "neu", "hl", "lapack"},
        {irregular(12), 2, "dir", "hl", "lapack"},           {irregular(30), 2, "per", "el", "LAPACK-DSYEVX"},
        {uniform(60, 1.0, 0.067), 4, "dir", "el", "lapack"},
    };
    std::vector<result> first;
    for (const auto& c : cases)
        first.push_back(solve(c.g, c.num_ev, c.bnd, c.charge, c.solver));
    for (int pass = 1; pass <= 2; ++pass)
        for (std::size_t n = 0; n < std::size(cases); ++n) {
            // Backwards on the second pass: each case follows another one.
            const auto& c = cases[pass == 1 ? n : std::size(cases) - 1 - n];
            const auto& f = first[pass == 1 ? n : std::size(cases) - 1 - n];
            ASSERT_FALSE(f.run.stopped()) << f.run.out;
            std::vector<double> E(static_cast<std::size_t>(c.num_ev), -1.0);
            farray<cplx, 2> psi({c.g.n(), c.num_ev + 2}, cplx(7, 7));
            const auto run = run_captured([&] {
                sg::sg_1d(0, c.g.n(), c.g.h, c.g.V, c.g.m, c.num_ev, c.bnd, c.charge, 0, false, c.solver,
                          false, E, psi);
            });
            ASSERT_FALSE(run.stopped()) << run.out;
            EXPECT_EQ(run.out, f.run.out);
            for (int j = 1; j <= c.num_ev; ++j) {
                EXPECT_EQ(E[static_cast<std::size_t>(j - 1)], f.E[static_cast<std::size_t>(j - 1)]) << n;
                for (int i = 1; i <= c.g.n(); ++i) {
                    EXPECT_EQ(psi(i, j).real(), f.psi(i, j).real()) << n << " " << i << " " << j;
                    EXPECT_EQ(psi(i, j).imag(), 0.0);
                }
            }
            for (int j = c.num_ev + 1; j <= c.num_ev + 2; ++j)
                for (int i = 1; i <= c.g.n(); ++i)
                    EXPECT_EQ(psi(i, j), cplx(0)) << n;
        }
}

TEST_F(Sg1d, RealStatesAreTheRealPartsOfTheComplexSolve) {
    // The real form writes the tridiagonal states without a complex copy and
    // hands the dense and FEAST solves to the complex form: every case gives
    // the eigenvalues, the real parts bit for bit and the lines of the
    // complex form, and zero columns past num_ev.
    sq3::control_numeric::schroedingerchearnelcutoff = 0.4;
    const struct {
        grid g;
        int num_ev;
        std::string bnd, charge, solver;
        bool complexL;
    } cases[] = {
        {irregular(25), 3, "dir", "el", "lapack", false},
        {irregular(25), 4, "neu", "hl", "lapack", false},
        {irregular(25), 3, "dir", "hl", "lapack", false},
        {irregular(40), 2, "dir", "el", "LAPACK-ZHEEVX", true},
        {irregular(30), 2, "per", "el", "LAPACK-DSYEVX", false},
        {uniform(100, 1.0, 0.067, 0.1), 2, "dir", "el", "FEASTd", false},
    };
    for (const auto& c : cases) {
        const auto complex = solve(c.g, c.num_ev, c.bnd, c.charge, c.solver, c.complexL);
        ASSERT_FALSE(complex.run.stopped()) << complex.run.out;
        std::vector<double> E(static_cast<std::size_t>(c.num_ev), -1.0);
        farray<double, 2> psi({c.g.n(), c.num_ev + 1}, 7.0);
        const auto run = run_captured([&] {
            sg::sg_1d(0, c.g.n(), c.g.h, c.g.V, c.g.m, c.num_ev, c.bnd, c.charge, 0, c.complexL, c.solver,
                      false, E, psi);
        });
        ASSERT_FALSE(run.stopped()) << run.out;
        EXPECT_EQ(run.out, complex.run.out) << c.bnd << c.solver;
        for (int j = 1; j <= c.num_ev; ++j) {
            EXPECT_EQ(E[static_cast<std::size_t>(j - 1)], complex.E[static_cast<std::size_t>(j - 1)]);
            for (int i = 1; i <= c.g.n(); ++i)
                ASSERT_EQ(psi(i, j), complex.psi(i, j).real()) << c.bnd << c.solver << i << " " << j;
        }
        for (int i = 1; i <= c.g.n(); ++i)
            EXPECT_EQ(psi(i, c.num_ev + 1), 0.0);
    }
    // Inputs that give states which are not numbers, or scales that are not
    // finite (two cells of zero length make a zero box inside, a last cell
    // of -3 times the first one a zero box at node 1): the real form ends as
    // the complex form does, with its lines (the imaginary parts listed where
    // it reports them) and, where it goes on, its values.
    struct broken_case {
        std::string what;
        grid g;
    };
    std::vector<broken_case> broken{{"NaN potential", irregular(12)},
                                    {"zero cells", irregular(12)},
                                    {"infinite potential", irregular(12)},
                                    {"zero box at node 1", uniform(12, 1.0, 0.067, 0.1)}};
    broken[0].g.V[5] = std::nan("");
    broken[1].g.h[4] = broken[1].g.h[5] = 0.0;
    broken[2].g.V[3] = std::numeric_limits<double>::infinity();
    broken[3].g.h.back() = -3.0;
    for (const auto& [what, g] : broken) {
        const auto complex = solve(g, 2, "dir", "el");
        std::vector<double> E(2);
        farray<double, 2> psi({g.n(), 2});
        const auto run = run_captured(
            [&] { sg::sg_1d(0, g.n(), g.h, g.V, g.m, 2, "dir", "el", 0, false, "lapack", false, E, psi); });
        EXPECT_EQ(run.status, complex.run.status) << what;
        EXPECT_EQ(run.out, complex.run.out) << what;
        if (run.stopped() || complex.run.stopped()) continue;
        for (int j = 1; j <= 2; ++j)
            for (int i = 1; i <= g.n(); ++i) {
                const double want = complex.psi(i, j).real();
                EXPECT_TRUE(psi(i, j) == want || (std::isnan(psi(i, j)) && std::isnan(want)))
                    << what << " " << i << " " << j;
            }
    }
    // The NaN potential is reported as complex states.
    EXPECT_TRUE(contains(solve(broken[0].g, 2, "dir", "el").run.out, "IMAG(eigenfunctionsM) = "));
}

TEST_F(Sg1d, BadInputStopsWithAMessage) {
    const struct {
        int N, num_ev;
        std::string bnd, charge, solver;
        std::vector<std::string> lines;
        std::string stop_text;
    } cases[] = {
        {5,
         6,
         "dir",
         "el",
         "lapack",
         {" Error sg_1D: Too many eigenvalues requested!",
          "         no. of eigenvalues  >  no. of quantum grid points:     6 >     5"},
         ""},
        {5,
         1,
         "dir",
         "el",
         "LAPACK-ZHEEV",
         {" Error sg_1D: SchroedingerEvSolvC ill-defined.",
          "              SchroedingerEvSolvC = LAPACK-ZHEEV"},
         ""},
        {5,
         1,
         "dir",
         "xx",
         "lapack",
         {" Error sg_1D: chargeC ill-defined.", "              chargeC = xx"},
         ""},
        {2, 1, "dir", "el", "lapack", {" Error sg_1D: At least 3 quantum grid points are needed."}, ""},
        {5, 1, "abc", "el", "lapack", {}, "Error sg_1D: bndC ill-defined."},
    };
    for (const auto& c : cases) {
        const auto r = solve(uniform(c.N, 1.0, 0.067), c.num_ev, c.bnd, c.charge, c.solver);
        EXPECT_EQ(r.run.status, 1) << c.solver << c.charge;
        EXPECT_EQ(r.run.message, c.stop_text);
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.run.out, l)) << r.run.out;
    }
}

} // namespace
