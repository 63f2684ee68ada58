// The Green's-function solve of the NEGF device, in process, on chains with
// exact lead self-energies: the density of states of the infinite chain,
// the symmetry of G^R, the fluctuation-dissipation relation of G^< at
// equilibrium, the transmission of a barrier, the band solve, the empty
// pairs, the mixing, the convergence test, the failures and the files.
#include "common/run_state.hpp"
#include "green/blocks.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <filesystem>
#include <limits>
#include <vector>

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
using complex8 = std::complex<double>;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;

namespace {

// A chain of nz points (spacing 2 Angstrom, m = 0.067, t = h2b2m / (m delta^2))
// with the surface self-energy -t exp(i theta), cos theta = 1 - Ez / (2 t),
// of a semi-infinite lead at each end; the leads are filled with occupation
// `occupation_` at every energy.
class Chain : public ::testing::Test {
  protected:
    // The solver's input and output live in run-wide variables, so they are cleared before the
    // test creates its own output directory.
    void SetUp() override {
        sq3::run_state::reset_all();
        dir_ = test_support::fresh_dir("negf_blocks");
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        std::filesystem::remove_all(dir_);
    }

    // Allocates everything the solve reads; the band edge is `barrier` on
    // points first..last and 0 elsewhere.
    void build(int nz, double delta, int nr_dself, const std::vector<double>& ez,
               const std::vector<double>& e, double barrier = 0.0, int first = 0, int last = -1) {
        // Joining with an empty name leaves a trailing separator, so file names can be appended
        // directly to the string.
        gv::greendirectoryc = (dir_ / "").string();
        gv::greendirectorytestdebugc = (dir_ / "").string();
        nc::nz = nz;
        nc::delta = delta;
        nc::nr_dself = nr_dself;
        // Each contact couples to a single end point, which matches the 1 by 1 blocks of selfbrt5
        // and selfblt5 below.
        nc::c_nz = 1;
        nc::nez = static_cast<int>(ez.size());
        nc::ne = static_cast<int>(e.size());
        const int nez = nc::nez, ne = nc::ne;
        // The hopping energy sets the scale of everything else; spacing 2 gives 3.80998 / (0.067 *
        // 4) = 14.2164 eV, spacing 1 four times as much.
        t_ = 3.80998 / (0.067 * delta * delta);
        // ASSERT macros return from the enclosing function on failure, which is why build has to
        // stay void.
        ASSERT_TRUE(gv::greenrt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::greenlt4.allocate({nz, nz, nez, ne}));
        // The second axis is the signed offset from the main diagonal, from -nr_dself to nr_dself,
        // so nr_dself = 2 stores five diagonals.
        ASSERT_TRUE(gv::selfrt4.allocate({1, -nr_dself, 1, 1}, {nz, nr_dself, nez, ne}));
        ASSERT_TRUE(gv::selflt4.allocate({1, -nr_dself, 1, 1}, {nz, nr_dself, nez, ne}));
        ASSERT_TRUE(gv::selfbrt5.allocate({1, 1, nez, ne, 2}));
        ASSERT_TRUE(gv::selfblt5.allocate({1, 1, nez, ne, 2}));
        ASSERT_TRUE(gv::g0_diagt3.allocate({nz, nez, ne}));
        // A chain of nz points has nz - 1 bonds; the lower limit of 1 keeps the array from being
        // empty for a single point.
        ASSERT_TRUE(gv::g0_upt3.allocate({std::max(nz - 1, 1), nez, ne}));
        ASSERT_TRUE(gv::g0_downt3.allocate({std::max(nz - 1, 1), nez, ne}));
        ASSERT_TRUE(gv::unitym.allocate({nz, nz}));
        for (auto* p : {&gv::potentialv, &gv::ex_potentialv, &gv::massv, &gv::non_parabolv, &nc::x_coordv})
            ASSERT_TRUE(p->allocate({nz}));
        ASSERT_TRUE(gv::e_mappingv.allocate({ne}));
        ASSERT_TRUE(gv::ez_mappingv.allocate({nez}));
        ASSERT_TRUE(gv::ez_spectrumm.allocate({nz, nez}));
        ASSERT_TRUE(gv::average_spectrum_ez_v.allocate({nez}));
        ASSERT_TRUE(gv::non_par_massm.allocate({nz, ne}));
        ASSERT_TRUE(gv::int_massm.allocate({nez, ne}));
        gv::massv.fill(0.067);
        for (int k = 1; k <= nz; ++k) {
            gv::unitym(k, k) = 1.0;
            // Points sit at cell centres, and 0.1 converts Angstrom to nm: spacing 2 gives 0.1,
            // 0.3, 0.5 and so on.
            nc::x_coordv(k) = 0.1 * delta * (k - 0.5);
            // With the default range 0 to -1 no point qualifies and the band edge stays flat.
            if (k >= first && k <= last) gv::ex_potentialv(k) = barrier;
        }
        for (int i = 1; i <= ne; ++i)
            gv::e_mappingv(i) = e[static_cast<std::size_t>(i - 1)];
        for (int j = 1; j <= nez; ++j) {
            const double x = ez[static_cast<std::size_t>(j - 1)];
            gv::ez_mappingv(j) = x;
            const complex8 sigma = lead(x);
            for (int i = 1; i <= ne; ++i) {
                // The diagonal holds Ez - 2t without the band edge. That is kept apart in
                // ex_potentialv, so a test may still change the barrier after build.
                for (int k = 1; k <= nz; ++k)
                    gv::g0_diagt3(k, j, i) = x - 2.0 * t_;
                for (int k = 1; k <= nz - 1; ++k)
                    gv::g0_upt3(k, j, i) = gv::g0_downt3(k, j, i) = t_;
                // Both contacts get the same lead. The self-energy is divided by the spacing
                // because the solve multiplies it by delta again, as the dense matrix in
                // BandSolveEqualsDenseSolve also does.
                for (int c = 1; c <= 2; ++c) {
                    gv::selfbrt5(1, 1, j, i, c) = sigma / delta;
                    // Sigma minus its conjugate is purely imaginary, so this is +2i * 0.3 * t sin
                    // theta / delta: the leads inject electrons with occupation 0.3.
                    gv::selfblt5(1, 1, j, i, c) = -occupation_ * (sigma - std::conj(sigma)) / delta;
                }
            }
        }
    }
    // Valid for Ez between 0 and 4t, where the root is real. The negative imaginary part makes the
    // self-energy retarded. At t = 14.2164 and Ez = 0.1 the cosine is 0.99648 and the sine about
    // 0.0838.
    complex8 lead(double ez) const {
        const double c = 1.0 - ez / (2.0 * t_);
        return -t_ * complex8(c, std::sqrt(1.0 - c * c));
    }
    // Taken from lead() so that the expected densities and the self-energies in the arrays cannot
    // drift apart.
    double sin_theta(double ez) const { return -lead(ez).imag() / t_; }

    std::filesystem::path dir_;
    // Set by build; lead() and sin_theta() divide by it and are meaningful only afterwards.
    double t_ = 0.0;
    const double occupation_ = 0.3;
};

} // namespace

// Exact lead self-energies make the twelve points behave like a piece of an infinite chain, so the
// density of states is the same at every point and has a closed form.
TEST_F(Chain, InfiniteChainDensityOfStatesAndEquilibriumLesserFunction) {
    // E = Ez pairs (0.1, 0.1) are empty; a stale value there is cleared.
    const std::vector<double> ez{1e-5, 0.03, 0.1, 0.15}, e{0.05, 0.1, 0.2};
    // Offset 0 takes the tridiagonal solve, 1 and 2 the band solve. With no scattering all of them
    // must reproduce the same analytic result.
    for (const int nr : {0, 1, 2}) {
        SCOPED_TRACE(nr);
        sq3::run_state::reset_all();
        build(12, 2.0, nr, ez, e);
        EXPECT_NEAR(t_, 14.2164, 1e-4);
        // Stale values go into two empty pairs: Ez = 0.1 with E = 0.1, and Ez = 0.15 with E =
        // 0.05. The solve has to overwrite them with zero.
        gv::greenrt4(1, 1, 3, 2) = gv::greenlt4(2, 1, 4, 1) = 7.0;
        const auto r = run_captured([] { sq3::blocks::get_green(0, nullptr); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_FALSE(contains(r.out, "damping")) << r.out;
        const int nz = nc::nz;
        for (int i = 1; i <= nc::ne; ++i)
            for (int j = 1; j <= nc::nez; ++j) {
                // The comparison is strict, so Ez equal to E counts as empty. Of the twelve pairs,
                // eight are solved and four must be exactly zero.
                const bool empty = !(ez[j - 1] < e[i - 1]);
                for (int z = 1; z <= nz; ++z) {
                    if (empty) {
                        for (int y = 1; y <= nz; ++y) {
                            EXPECT_EQ(gv::greenrt4(z, y, j, i), complex8{});
                            EXPECT_EQ(gv::greenlt4(z, y, j, i), complex8{});
                        }
                        continue;
                    }
                    // The density is -2 Im G(z,z) = 1 / (t delta sin theta); for Ez = 0.03 that is
                    // 1 / (28.4328 * 0.0459), about 0.766.
                    const double dos = 1.0 / (t_ * nc::delta * sin_theta(ez[j - 1]));
                    EXPECT_NEAR(-2.0 * gv::greenrt4(z, z, j, i).imag(), dos, 1e-10 * dos) << z << " " << j;
                    for (int y = 1; y <= nz; ++y) {
                        const complex8 g = gv::greenrt4(z, y, j, i);
                        // The device matrix is symmetric, so its inverse must be too.
                        EXPECT_LT(std::abs(g - gv::greenrt4(y, z, j, i)), 1e-12 * dos);
                        // At equilibrium G^< = -f (G^R - G^A), where G^A(z,y) is the conjugate of
                        // G^R(y,z). Both leads have f = 0.3, so this holds for every pair of
                        // points.
                        const complex8 fd = -occupation_ * (g - std::conj(gv::greenrt4(y, z, j, i)));
                        EXPECT_LT(std::abs(gv::greenlt4(z, y, j, i) - fd), 1e-12 * dos);
                    }
                }
            }
        // The largest element, 1 / (2 t delta sin theta) at Ez = 1e-5 eV.
        const double top = 1.0 / (2.0 * t_ * nc::delta * sin_theta(1e-5));
        EXPECT_NEAR(sq3::blocks::max_modulus(gv::greenrt4.flat()), top, 1e-9 * top);
        EXPECT_TRUE(contains(r.out, "final:   maxval(abs(greenRT4)) = ")) << r.out;
        EXPECT_TRUE(has_line(r.out, " finished get retarded greenRT4 and lesser greenLT4.")) << r.out;
    }
}

// The result is compared twice: tightly with reference values for the discrete chain, and loosely
// with the textbook formula for a rectangular barrier, from which the finite spacing makes it
// deviate slightly.
TEST_F(Chain, BarrierTransmission) {
    // 20 points of 0.2 eV, spacing 1 Angstrom, between flat leads.
    const std::vector<double> ez{0.05, 0.10, 0.15};
    // Both total energies lie above every Ez, so no pair is empty; the checks read the first
    // energy.
    build(20, 1.0, 1, ez, {1.0, 1.0});
    for (int k = 1; k <= 20; ++k)
        gv::ex_potentialv(k) = 0.2;
    ASSERT_FALSE(run_captured([] { sq3::blocks::get_green(0, nullptr); }).stopped());
    const double chain[] = {0.336102, 0.530656, 0.654985};
    const double v0 = 0.2, a = 20.0, h2b2m = 3.80998;
    for (int j = 1; j <= 3; ++j) {
        const double x = ez[j - 1];
        // The broadening of one lead, 2 t sin theta. Both leads are equal, so its square appears
        // in the transmission.
        const double gamma = -2.0 * lead(x).imag();
        // Transmission needs the element linking the first and last points. The stored G^R is the
        // matrix inverse divided by delta, so delta is multiplied back in.
        const double tr = gamma * gamma * std::norm(nc::delta * gv::greenrt4(1, 20, j, 1));
        EXPECT_NEAR(tr, chain[j - 1], 1e-6) << x;
        // At Ez = 0.1, kappa * a is about 0.839 and sinh squared about 0.885; the prefactor is
        // 0.04 / 0.04 = 1, so the continuum value is 1 / 1.885 = 0.531, next to 0.530656 for the
        // chain.
        const double kappa = std::sqrt(0.067 * (v0 - x) / h2b2m);
        const double continuum =
            1.0 / (1.0 + v0 * v0 * std::pow(std::sinh(kappa * a), 2) / (4.0 * x * (v0 - x)));
        EXPECT_NEAR(tr, continuum, 1e-3) << x;
    }
}

// Rebuilds the device matrix as a full 9 by 9 array, inverts it with a general solver and compares
// every element, including those outside the band.
TEST_F(Chain, BandSolveEqualsDenseSolve) {
    // Scattering self-energies on five diagonals and both contact blocks.
    build(9, 2.0, 2, {0.02, 0.07}, {0.12});
    // The values depend on both position and offset, with different upper and lower diagonals, so
    // swapped or shifted diagonals would change the result. An offset d has only 9 - |d| elements.
    for (int j = 1; j <= 2; ++j)
        for (int d = -2; d <= 2; ++d)
            for (int k = 1; k <= 9 - std::abs(d); ++k)
                gv::selfrt4(k, d, j, 1) = complex8(0.01 * (k + d), -0.02 * (3 - std::abs(d)) - 0.001 * k);
    ASSERT_FALSE(run_captured([] { sq3::blocks::get_green(0, nullptr); }).stopped());
    for (int j = 1; j <= 2; ++j) {
        std::vector<complex8> a(81), x(81);
        // Column-major access with indices from 1, as LAPACK expects: at(2, 1) is a[1] and at(1,
        // 2) is a[9].
        auto at = [&](int r, int c) -> complex8& { return a[static_cast<std::size_t>((c - 1) * 9 + r - 1)]; };
        for (int k = 1; k <= 9; ++k) {
            at(k, k) = gv::g0_diagt3(k, j, 1);
            x[static_cast<std::size_t>((k - 1) * 9 + k - 1)] = 1.0;
        }
        for (int k = 1; k <= 8; ++k)
            at(k, k + 1) = at(k + 1, k) = t_;
        // The factor 2.0 is the spacing passed to build; it undoes the division by delta in the
        // stored contact self-energies.
        at(1, 1) -= 2.0 * gv::selfbrt5(1, 1, j, 1, 1);
        at(9, 9) -= 2.0 * gv::selfbrt5(1, 1, j, 1, 2);
        // The first index of selfrt4 is the smaller of row and column, and a positive offset lies
        // below the diagonal: element (3,1) comes from selfrt4(1, 2), element (1,3) from
        // selfrt4(1, -2). The d > 0 test stops the main diagonal from being subtracted twice.
        for (int d = 0; d <= 2; ++d)
            for (int k = 1; k <= 9 - d; ++k) {
                at(k + d, k) -= 2.0 * gv::selfrt4(k, d, j, 1);
                if (d > 0) at(k, k + d) -= 2.0 * gv::selfrt4(k, -d, j, 1);
            }
        std::vector<lapack_int> piv(9);
        // The right-hand side starts as the unit matrix and is overwritten with the inverse, one
        // column per unit vector.
        ASSERT_EQ(LAPACKE_zgesv(LAPACK_COL_MAJOR, 9, 9, a.data(), 9, piv.data(), x.data(), 9), 0);
        for (int c = 1; c <= 9; ++c)
            for (int r = 1; r <= 9; ++r) {
                // Dividing by the spacing, 2, turns the matrix inverse into the stored Green's
                // function.
                const complex8 want = x[static_cast<std::size_t>((c - 1) * 9 + r - 1)] / 2.0;
                EXPECT_LT(std::abs(gv::greenrt4(r, c, j, 1) - want), 1e-10 * std::abs(want) + 1e-14);
            }
    }
}

TEST_F(Chain, MixingAndConvergence) {
    build(6, 2.0, 1, {0.01, 0.05}, {0.1});
    nc::self_dampingv = {0.5, 0.3, 0.1};
    // Cycle 5: stage 2, G = 0.7 X / delta + 0.3 G_old.
    ASSERT_FALSE(run_captured([] { sq3::blocks::get_green(0, nullptr); }).stopped());
    // Keeps the undamped solution as reference before one element of each function is replaced by
    // an artificial old value.
    const complex8 x = gv::greenrt4(2, 3, 1, 1), xl = gv::greenlt4(2, 3, 1, 1);
    const complex8 old(0.5, -0.25);
    gv::greenrt4(2, 3, 1, 1) = old;
    gv::greenlt4(2, 3, 1, 1) = old;
    gv::cycle_counter = 5;
    bool conv = true;
    const auto r = run_captured([&] { sq3::blocks::get_green(7, &conv); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " Using scattering-self-energies-damping-2 =     0.300000.")) << r.out;
    EXPECT_LT(std::abs(gv::greenrt4(2, 3, 1, 1) - (0.7 * x + 0.3 * old)), 1e-12 * std::abs(x));
    EXPECT_LT(std::abs(gv::greenlt4(2, 3, 1, 1) - (0.7 * xl + 0.3 * old)), 1e-9 * std::abs(xl));
    // The flag started as true, so the solve itself must have cleared it: the planted element
    // changes far too much for convergence.
    EXPECT_FALSE(conv);
    EXPECT_TRUE(contains(r.out, "ret:  ")) << r.out;
    EXPECT_FALSE(contains(r.out, "convL = .TRUE.")) << r.out;

    // Cycles 1 and 100: no stage, w = 1; the solution repeats itself, so
    // both changes are far below their thresholds, converged only from cycle 3.
    for (const int cycle : {1, 100, 2, 3}) {
        // The order matters: cycle 1 has w = 1 and replaces the mixed element left by cycle 5
        // completely, so the damped cycles 2 and 3 start from a settled solution.
        SCOPED_TRACE(cycle);
        gv::cycle_counter = cycle;
        ASSERT_FALSE(run_captured([&] { sq3::blocks::get_green(7, &conv); }).stopped());
        // The second call in the same cycle compares the solution with itself, so only the cycle
        // number can still prevent convergence.
        const auto again = run_captured([&] { sq3::blocks::get_green(7, &conv); });
        if (cycle == 1 || cycle == 100) {
            EXPECT_TRUE(has_line(again.out, " Using no scattering-self-energies-damping.")) << again.out;
        }
        // Cycles 1 and 2 stay unconverged despite an unchanged solution; cycles 3 and 100 are late
        // enough.
        EXPECT_EQ(conv, cycle == 3 || cycle == 100);
        EXPECT_EQ(has_line(again.out, " convL = .TRUE. (ret_convL = less_convL = .TRUE.)"), conv)
            << again.out;
    }
    // A ballistic run neither damps nor touches the flag.
    gv::ballisticl = true;
    conv = false;
    const auto b = run_captured([&] { sq3::blocks::get_green(7, &conv); });
    EXPECT_FALSE(contains(b.out, "damping")) << b.out;
}

TEST_F(Chain, FilesOfOneSolve) {
    // Ez = 0.3 lies above both total energies, so its column is empty everywhere and should appear
    // as zero in the output.
    build(5, 2.0, 0, {0.01, 0.04, 0.3}, {0.1, 0.2});
    ASSERT_FALSE(run_captured([] { sq3::blocks::get_green(7, nullptr); }).stopped());
    const auto ana = test_support::lines(test_support::read_file(dir_ / "spectrum_ana_ind007.mtx"));
    ASSERT_EQ(ana.size(), 5u);
    // The spectrum at E(ne - 1) = 0.1 eV; 0 where Ez >= E.
    const double a1 = 1.0 / (t_ * 2.0 * sin_theta(0.01));
    // Compares the text of the third point exactly, one column per Ez. The factor 2.0 is the
    // spacing; a1 is about 1.326.
    EXPECT_EQ(ana[2], sq3::out::sformat("(3000(1X,E12.6))", {a1, 1.0 / (t_ * 2.0 * sin_theta(0.04)), 0.0}));
    // The index 7 is written as 007, while the self-energy file carries no index.
    for (const char* f :
         {"diag_spectrum_ind007.dat", "spectrum_aver_ind007.dat", "conduction_band_edge_ind007.dat",
          "spectrum_ana2_ind007_avs.fld", "aimag_selfRT3.dat"})
        EXPECT_TRUE(std::filesystem::exists(dir_ / f)) << f;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "deriv_spectrum_ind007.dat"));
    // The derivative file is created but holds nothing after this solve.
    EXPECT_EQ(std::filesystem::file_size(dir_ / "deriv_spectrum_ind007.dat"), 0u);
    EXPECT_EQ(test_support::lines(test_support::read_file(dir_ / "spectrum_aver_ind007.dat")).size(), 3u);
    // The energy integral of the in-plane integral, by the trapezoid rule.
    const auto diag = test_support::lines(test_support::read_file(dir_ / "diag_spectrum_ind007.dat"));
    ASSERT_EQ(diag.size(), 5u);
    EXPECT_EQ(gv::average_spectrum_ez_v(3), 0.0);
    // All points share the same density in a flat chain, so the average over the points equals the
    // single-point value a1.
    EXPECT_NEAR(gv::average_spectrum_ez_v(1), a1, 1e-10 * a1);
    // Index 1000 stops at the first file name.
    const auto r = run_captured([] { sq3::blocks::get_green(1000, nullptr); });
    EXPECT_TRUE(r.stopped());
}

TEST_F(Chain, FailedSolves) {
    // A zero device matrix: the band solve keeps the old G^R and notes it.
    build(4, 2.0, 2, {0.01}, {0.1});
    // With the band edge and scattering also zero, every part of the matrix must be cleared to
    // make it singular. Leaving selfbrt5 in place would keep nonzero corner elements.
    gv::g0_diagt3.fill(complex8{});
    gv::g0_upt3.fill(complex8{});
    gv::g0_downt3.fill(complex8{});
    gv::selfbrt5.fill(complex8{});
    // A recognisable old value, which must survive the failed solve unchanged.
    gv::greenrt4(2, 2, 1, 1) = complex8(1.0, -2.0);
    const auto cwd = std::filesystem::current_path();
    // Makes the test directory current so that files named without a directory land there. The old
    // directory is restored before the assertions, because a failing ASSERT leaves the test at
    // once.
    std::filesystem::current_path(dir_);
    const auto r = run_captured([] { sq3::blocks::get_green(0, nullptr); });
    std::filesystem::current_path(cwd);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, "ZGBSV hasn't found the solution at i=")) << r.out;
    EXPECT_EQ(gv::greenrt4(2, 2, 1, 1), complex8(1.0, -2.0));
    const auto err = test_support::lines(test_support::read_file(dir_ / "error.dat"));
    ASSERT_EQ(err.size(), 5u);
    EXPECT_EQ(err[4], " using the old retarded Green function there");

    // The tridiagonal solve stops the run after the two dumps.
    nc::nr_dself = 0;
    // The second part needs arrays for offset 0, so the state is cleared and built again; that
    // offset selects the tridiagonal solve, whose failure ends the run instead of keeping old
    // values.
    sq3::run_state::reset_all();
    build(4, 2.0, 0, {0.01}, {0.1});
    gv::g0_diagt3.fill(complex8{});
    gv::g0_upt3.fill(complex8{});
    gv::g0_downt3.fill(complex8{});
    gv::selfbrt5.fill(complex8{});
    const auto s = run_captured([] { sq3::blocks::get_green(0, nullptr); });
    EXPECT_TRUE(s.stopped());
    EXPECT_NE(s.status, 0);
    EXPECT_TRUE(contains(s.out, "ZGTSV hasn't found the solution at i=")) << s.out;
    // Each dump has one line per point, four here.
    EXPECT_EQ(test_support::lines(test_support::read_file(dir_ / "real_emergency.dat")).size(), 4u);
    EXPECT_EQ(test_support::lines(test_support::read_file(dir_ / "aimag_emergency.dat")).size(), 4u);
}

namespace {

// Self-energies of two points on three diagonals, one energy pair.
class SelfEnergyUpdate : public ::testing::Test {
  protected:
    // Sets up only what the self-energy update needs. The lesser array holds twice the retarded
    // one, so mixing up the two arrays would show in the results.
    void SetUp() override {
        sq3::run_state::reset_all();
        nc::nz = 2;
        nc::nr_dself = 1;
        ASSERT_TRUE(gv::selfrt4.allocate({1, -1, 1, 1}, {2, 1, 1, 1}));
        ASSERT_TRUE(gv::selflt4.allocate({1, -1, 1, 1}, {2, 1, 1, 1}));
        gv::selfrt4.fill(old_);
        gv::selflt4.fill(2.0 * old_);
    }
    void TearDown() override { sq3::run_state::reset_all(); }
    const complex8 old_{0.4, -0.8};
};

} // namespace

TEST_F(SelfEnergyUpdate, StagesAndDampingOfABallisticRun) {
    // No mechanism: the new sum is zero, so the result is d times the old value.
    gv::ballisticl = true;
    nc::self_dampingv = {0.25, 0.5, 0.75};
    // The stage follows from the density convergence: 1.0 gives stage 1, 0.1 and 0.02 give stage
    // 2, and 0.01 gives stage 3. Stage n uses entry n - 1 of self_dampingv.
    const struct {
        double convergence;
        int stage;
        double d;
    } cases[] = {{1.0, 1, 0.25}, {0.1, 2, 0.5}, {0.02, 2, 0.5}, {0.01, 3, 0.75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.convergence);
        // Each update overwrites the arrays with damped values. Without refilling, the second row
        // would return 0.5 * 0.25 of the old value instead of 0.5.
        gv::selfrt4.fill(old_);
        gv::selflt4.fill(2.0 * old_);
        gv::density_convergence = c.convergence;
        const auto r = run_captured([] { sq3::blocks::getselfenergies(); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_TRUE(has_line(r.out, " Using scattering-self-energies-damping-" + std::to_string(c.stage) +
                                        " = " + sq3::out::sformat("(F12.6)", {c.d}) + "."))
            << r.out;
        EXPECT_FALSE(contains(r.out, "implementing")) << r.out;
        EXPECT_TRUE(has_line(r.out, " Get the new self-energies. (finished)")) << r.out;
        // Exact comparison works because the new sum adds nothing to the scaled old value.
        EXPECT_EQ(gv::selfrt4(2, -1, 1, 1), c.d * old_);
        EXPECT_EQ(gv::selflt4(1, 1, 1, 1), c.d * 2.0 * old_);
    }
    // All stages are zero, so the stage left over from the last row does not matter: nothing of
    // the old value is kept, and the result is zero.
    nc::self_dampingv = {0.0, 0.0, 0.0};
    const auto r = run_captured([] { sq3::blocks::getselfenergies(); });
    EXPECT_TRUE(has_line(r.out, " Using no scattering-self-energies-damping.")) << r.out;
    EXPECT_EQ(gv::selfrt4(1, 0, 1, 1), complex8{});
}

TEST_F(SelfEnergyUpdate, MechanismsStopUnderTheirNames) {
    const struct {
        bool tormig;
        bool* flag;
        const char* line;
        const char* routine;
    } cases[] = {
        {false, &gv::electron_electronl, " implementing inelastic electron-electron scattering",
         "electron_electron_debye3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routine);
        // Clears the flag set by an earlier row, so that only this row's mechanism is on; the
        // settings below therefore have to follow the reset.
        sq3::run_state::reset_all();
        gv::tormig_approximationl = c.tormig;
        // Outside the approximated set a ballistic run skips the mechanisms, so the flag must be
        // false there for the stop to be reached.
        gv::ballisticl = c.tormig; // not consulted in the approximated set
        *c.flag = true;
        const auto r = run_captured([] { sq3::blocks::getselfenergies(); });
        EXPECT_TRUE(r.stopped());
        EXPECT_TRUE(has_line(r.out, c.line)) << r.out;
        EXPECT_TRUE(has_line(r.out, std::string(" Error ") + c.routine + ": not available in this build."))
            << r.out;
    }
}

TEST_F(Chain, RescaledTestMode) {
    build(6, 2.0, 1, {0.01, 0.05}, {0.08, 0.1});
    ASSERT_FALSE(run_captured([] { sq3::blocks::get_green(0, nullptr); }).stopped());
    // Copies of the plain solve serve as reference, since the rescaled mode overwrites the same
    // arrays.
    const std::vector<complex8> g(gv::greenrt4.begin(), gv::greenrt4.end());
    const std::vector<complex8> p(gv::greenlt4.begin(), gv::greenlt4.end()); // delta^2 G^R Sigma^< G^A
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN sits in a solved pair, Ez = 0.05 with E = 0.1. Even multiplying the old block by
    // zero would let it through, as 0 * NaN is NaN; it must not be read at all.
    gv::greenlt4(3, 4, 2, 2) = complex8(nan, nan);
    gv::rescaling_greenl = true;
    gv::poisson_counter = 1;
    // First Poisson step, w = 1: twice the product with both contacts, the
    // previous block (NaN included) left out; G^R as in the plain solve.
    const auto r = run_captured([] { sq3::blocks::get_green(0, nullptr); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " (test: rescaling the lesser Green's function)")) << r.out;
    EXPECT_TRUE(contains(r.out, "\n ret: ")) << r.out;
    EXPECT_TRUE(contains(r.out, "\n less: ")) << r.out;
    // One absolute scale for all elements, because a relative tolerance would be too strict for
    // those near zero.
    const double scale = sq3::blocks::max_modulus(p);
    for (std::size_t k = 0; k < p.size(); ++k) {
        EXPECT_LT(std::abs(gv::greenlt4.flat()[k] - 2.0 * p[k]), 1e-12 * scale) << k;
        EXPECT_EQ(gv::greenrt4.flat()[k], g[k]) << k;
    }
    // The spectra of one total energy are those of the last point.
    const auto ana = test_support::lines(test_support::read_file(dir_ / "spectrum_ana_ind000.mtx"));
    // One line per point. The second total energy is the last one here, whereas the plain solve in
    // FilesOfOneSolve writes the spectrum of energy ne - 1.
    ASSERT_EQ(ana.size(), 6u);
    EXPECT_EQ(ana[0], sq3::out::sformat("(3000(1X,E12.6))", {-2.0 * gv::greenrt4(1, 1, 1, 2).imag(),
                                                             -2.0 * gv::greenrt4(1, 1, 2, 2).imag()}));

    // Later Poisson steps: the contacts stay out, so without scattering the
    // block only scales by 2 - w: 1 at w = 1, 1.3 at w = 0.7.
    gv::poisson_counter = 2;
    // Holds twice the plain product from the first Poisson step and is the base for both later
    // solves.
    const std::vector<complex8> before(gv::greenlt4.begin(), gv::greenlt4.end());
    ASSERT_FALSE(run_captured([] { sq3::blocks::get_green(0, nullptr); }).stopped());
    for (std::size_t k = 0; k < p.size(); ++k)
        EXPECT_EQ(gv::greenlt4.flat()[k], before[k]) << k;
    // Cycle 5 selects the second entry, 0.3, so w = 1 - 0.3 = 0.7 and the factor is 2 - 0.7 = 1.3.
    // The preceding solve had factor 1, so the block still equals `before`.
    nc::self_dampingv = {0.5, 0.3, 0.1};
    gv::cycle_counter = 5;
    bool conv = true;
    ASSERT_FALSE(run_captured([&] { sq3::blocks::get_green(0, &conv); }).stopped());
    // A lesser function that grows by 30 percent in one solve must clear the flag.
    EXPECT_FALSE(conv);
    for (std::size_t k = 0; k < p.size(); ++k)
        EXPECT_LT(std::abs(gv::greenlt4.flat()[k] - 1.3 * before[k]), 1e-14 * scale) << k;
}
