// The passes of the 8x8 iterative k.p branches ("arpack", "Jacobi-Davidson")
// on small diagonal sparse matrices whose spectrum around E_separate is laid
// out so that each pass finds a known number of states on the carrier's
// side: the first pass's size, the rewrite of the stored factor after too
// many states, the growth of the Jacobi-Davidson passes after too few, the
// hole shift, the limit of the passes, and the count of unconverged solves.
#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_sg_eigenvalues.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

namespace cn = sq3::control_numeric;
namespace ke = sq3::mod_calculate_kp_eigenvalues;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;

namespace {

using cplx = std::complex<double>;

constexpr double E_separate = 0.5;

// Energies of a spectrum: `electrons` values E_separate + e0 + 0.01 j and
// the rest E_separate - h j (j = 1, 2, ...).
std::vector<double> spectrum(int N, int electrons, double e0, double h) {
    std::vector<double> e;
    for (int j = 1; j <= electrons; ++j)
        e.push_back(E_separate + e0 + 0.01 * j);
    for (int j = 1; j <= N - electrons; ++j)
        e.push_back(E_separate - h * j);
    return e;
}

class KpPasses : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::module_common_masks::domain_dimension = 1;
        cn::schroedingerkpdiscrc1d = "finitedifference1D";
        sq3::sparse_matrix::allocatesparse(1, 1);
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    struct result {
        std::vector<double> ev;
        test_support::captured run;
        double stored_factor = 0;
    };

    // One 8x8 solve of num_ev states of `carrier` by `solver` on the
    // diagonal matrix with the given energies (weights 1), the stored
    // factor of the carrier set to `factor` first.
    static result solve(const std::string& solver, const std::string& carrier,
                        const std::vector<double>& energies, int num_ev, double factor,
                        const std::string& kind = "8x8") {
        const int kp_dim = kind == "8x8" ? 8 : 6;
        const int N = static_cast<int>(energies.size()), points = N / kp_dim;
        namespace g = sq3::gitter;
        g::num_qr_regions = 1;
        g::dim_qrv.allocate({1}, points);
        g::qcv.allocate({1});
        g::qcv(1).norm_sgv.allocate({points}, 1.0);
        const std::size_t c = carrier == "el" ? 0 : 1;
        sq3::quantum_solutions::kpchargev[c].qcv.assign(1, {});
        sq3::quantum_solutions::kpchargev[c].qcv[0].mult_num_ev_arnoldi = factor;
        cn::schroedingerkpevsolv1d = solver;
        {
            sq3::out::capture quiet;
            sq3::sparse_matrix_rout::setup_sparse_matrix(N, 0, 1);
            for (int i = 1; i <= N; ++i)
                sq3::sparse_matrix_rout::add_element_sparse(i, i, energies[static_cast<std::size_t>(i - 1)],
                                                            true, 1);
        }
        const std::vector<double> diag(static_cast<std::size_t>(N), 1.0);
        const std::vector<std::string> bc{"dir"};
        const sq3::farray<cplx, 2> unused;
        result r;
        r.ev.assign(static_cast<std::size_t>(num_ev), 0.0);
        sq3::farray<cplx, 3> spinor;
        spinor.allocate({8, points, num_ev}, cplx(0));
        r.run = run_captured([&] {
            ke::calculate_kp_eigenvalues(1, points, 1, num_ev, E_separate, carrier, kind, bc, false, unused,
                                         diag, r.ev, spinor);
        });
        r.stored_factor = sq3::quantum_solutions::kpchargev[c].qcv[0].mult_num_ev_arnoldi;
        return r;
    }

    // The values of the lines that start with `prefix`, in order.
    static std::vector<int> counts_after(const std::string& out, const std::string& prefix) {
        std::vector<int> v;
        for (const auto& l : test_support::lines(out))
            if (l.rfind(prefix, 0) == 0) v.push_back(std::stoi(l.substr(prefix.size())));
        return v;
    }

    // The num_ev lowest electron (highest hole) values of a spectrum.
    static std::vector<double> wanted(std::vector<double> e, bool electrons, int num_ev) {
        std::erase_if(e, [&](double x) { return electrons ? !(x > E_separate) : !(x < E_separate); });
        std::sort(e.begin(), e.end());
        if (!electrons) std::reverse(e.begin(), e.end());
        e.resize(static_cast<std::size_t>(num_ev));
        return e;
    }
};

} // namespace

// ARPACK: num_ev 4 with moreev 2 and the stored factor 1.5 asks for 9
// states; 12 of 16 states on the electrons' side print 75 % and keep the
// larger of 1/p and the factor (2.7 here) for the next k point.
TEST_F(KpPasses, ArnoldiPassSizeAndTheRewriteOfTheFactor) {
    cn::schroedingerkpmoreev1d = 2;
    const auto e = spectrum(64, 16, 0.0, 0.031);
    struct row {
        double factor;
        std::vector<std::string> lines;
        double stored;
    };
    const row rows[] = {
        {1.5,
         {" Arnoldi (ARPACK): No. of eigenvalues =            4           9",
          "   77.778 % of eigenvalues found"},
         1.5},
        {2.7,
         {" Arnoldi (ARPACK): No. of eigenvalues =            4          16",
          " count =      12, num_states =       4 (count > num_states), percentage = count/num_ev, num_ev =  "
          "    16",
          "   75.000 % of eigenvalues found",
          " Number of eigenvalues to be calculated reduced: New number of eigenvalues =  2.700000"},
         2.7},
    };
    for (const auto& r : rows) {
        const auto s = solve("arpack", "el", e, 4, r.factor);
        ASSERT_FALSE(s.run.stopped()) << s.run.message << "\n" << s.run.out;
        for (const auto& l : r.lines)
            EXPECT_TRUE(has_line(s.run.out, l)) << r.factor << ": " << l << "\n" << s.run.out;
        EXPECT_NEAR(s.stored_factor, r.stored, 1e-12);
        const auto w = wanted(e, true, 4);
        for (int m = 0; m < 4; ++m)
            EXPECT_NEAR(s.ev[static_cast<std::size_t>(m)], w[static_cast<std::size_t>(m)], 1e-9) << m;
    }
}

// Jacobi-Davidson: five hole states lie nearer E_separate than the
// electrons, so the passes grow with the factor (4 x 1.5, 1.7, ... 2.5:
// 6, 6, 7, 8, 9, 10, the second pass repeating the first) until four
// electrons are found; the stored
// factor is only read. Electrons take the spectrum unshifted, the target on
// E_separate; holes print the shift E_separate + 2 and the target -2.
TEST_F(KpPasses, JacobiDavidsonPassesGrowUntilTheCarriersStatesAreFound) {
    const auto e = spectrum(64, 16, 0.1, 0.021);
    const auto el = solve("Jacobi-Davidson", "el", e, 4, 1.5);
    ASSERT_FALSE(el.run.stopped()) << el.run.message << "\n" << el.run.out;
    EXPECT_EQ(counts_after(el.run.out, " num_ev (to be calculated) = "),
              (std::vector<int>{6, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(has_line(el.run.out, " calculate_kp_eigenvalues: I found all eigenvalues")) << el.run.out;
    EXPECT_TRUE(
        has_line(el.run.out,
                 " spectral transformation of matrix: shift = (     -0.000000E+00,      0.000000E+00) [eV]"))
        << el.run.out;
    EXPECT_TRUE(has_line(el.run.out, " E_separate2 =     500.000000E-03 [eV]")) << el.run.out;
    EXPECT_DOUBLE_EQ(el.stored_factor, 1.5);
    const auto hl = solve("Jacobi-Davidson", "hl", e, 4, 1.5);
    ASSERT_FALSE(hl.run.stopped()) << hl.run.message << "\n" << hl.run.out;
    EXPECT_TRUE(
        has_line(hl.run.out,
                 " spectral transformation of matrix: shift = (      2.500000E+00,      0.000000E+00) [eV]"))
        << hl.run.out;
    EXPECT_TRUE(has_line(hl.run.out, " E_separate2 =      -2.000000E+00 [eV]")) << hl.run.out;
    for (const auto& [r, electrons] : {std::pair{&el, true}, std::pair{&hl, false}}) {
        const auto w = wanted(e, electrons, 4);
        for (int m = 0; m < 4; ++m)
            EXPECT_NEAR(r->ev[static_cast<std::size_t>(m)], w[static_cast<std::size_t>(m)], 1e-9)
                << electrons << " " << m;
    }
}

// The Jacobi-Davidson passes stop when the next one would ask for more than
// six times the states of the solve (num_ev), or more than N/3 (a matrix of
// order 24 allows 8), or more than the largest search space holds: the run
// names the states found and wanted, the limit and the solver setting to
// change.
TEST_F(KpPasses, PassesStopAtTheirLimitNamingTheSolverSetting) {
    struct row {
        const char* solver;
        std::vector<double> energies;
        int num_ev, moreev;
        std::vector<int> sizes; // of the passes
        std::string found, limit;
    };
    std::vector<int> davidson;
    for (double f = 1.5; static_cast<int>(2 * f) <= 12; f += 0.2)
        davidson.push_back(static_cast<int>(2 * f));
    const row rows[] = {
        {"Jacobi-Davidson",
         spectrum(24, 6, 0.1, 0.021),
         4,
         0,
         {6, 6, 7, 8},
         "2 of 4",
         "9 states, more than the limit 8 ("},
        {"Jacobi-Davidson", spectrum(96, 16, 0.45, 0.021), 2, 0, davidson, "0 of 2",
         "13 states, more than the limit 12 (6 times num_ev = 2,"},
    };
    for (const row& c : rows) {
        // A stopped solve leaves its matrix in the store.
        TearDown();
        SetUp();
        cn::schroedingerkpmoreev1d = c.moreev;
        const auto s = solve(c.solver, "el", c.energies, c.num_ev, 1.5);
        EXPECT_EQ(s.run.status, 1) << c.solver << "\n" << s.run.out;
        const std::string size_line = std::string(c.solver) == "arpack"
                                          ? " Arnoldi (ARPACK): No. of eigenvalues =            2"
                                          : " num_ev (to be calculated) = ";
        std::vector<int> sizes;
        for (const auto& l : test_support::lines(s.run.out))
            if (l.rfind(size_line, 0) == 0) sizes.push_back(std::stoi(l.substr(size_line.size())));
        if (std::string(c.solver) == "Jacobi-Davidson") sizes.pop_back(); // the refused one
        EXPECT_EQ(sizes, c.sizes) << c.solver;
        EXPECT_TRUE(contains(s.run.out, " Error calculate_kp_eigenvalues (" + std::string(c.solver) +
                                            "): " + c.found + " requested states found (el) in " +
                                            std::to_string(c.sizes.size()) + " passes."))
            << s.run.out;
        EXPECT_TRUE(contains(s.run.out, " The next pass would need " + c.limit)) << s.run.out;
        EXPECT_TRUE(
            contains(s.run.out, "choose another solver with 'schroedinger-kp-ev-solv' in $numeric-control"))
            << s.run.out;
    }
}

// The ARPACK passes have no limit of their own. With 21 hole states nearer
// E_separate than the first electron state (num_ev 2, more-ev 1) they grow
// with the factor, 3 x 1.5, 1.7, ..., to 23 states, where the two electron
// states are found (16 of them, which lowers the stored factor); with 38
// such hole states the pass of 33 states, more than N/3 of the order 96,
// meets the driver's own stop, which names where the request comes from.
TEST_F(KpPasses, ArnoldiPassesGrowUntilTheStatesOrTheDriversLimit) {
    cn::schroedingerkpmoreev1d = 1;
    // The sizes of the passes up to the first of at least `last` states.
    const auto sizes_to = [](int last) {
        std::vector<int> v;
        for (double f = 1.5; v.empty() || v.back() < last; f += 0.2)
            v.push_back(static_cast<int>(3 * f));
        return v;
    };
    const std::vector<int> sizes_found = sizes_to(23), sizes_limit = sizes_to(33);
    const std::string size_line = " Arnoldi (ARPACK): No. of eigenvalues =            2";
    const auto e = spectrum(96, 16, 0.45, 0.021);
    const auto found = solve("arpack", "el", e, 2, 1.5);
    ASSERT_FALSE(found.run.stopped()) << found.run.message << "\n" << found.run.out;
    EXPECT_EQ(counts_after(found.run.out, size_line), sizes_found);
    EXPECT_TRUE(contains(found.run.out,
                         " Number of eigenvalues to be calculated reduced: New number of eigenvalues ="))
        << found.run.out;
    const auto w = wanted(e, true, 2);
    for (int m = 0; m < 2; ++m)
        EXPECT_NEAR(found.ev[static_cast<std::size_t>(m)], w[static_cast<std::size_t>(m)], 1e-9) << m;
    // A stopped solve leaves its matrix in the store.
    TearDown();
    SetUp();
    cn::schroedingerkpmoreev1d = 1;
    const auto limit = solve("arpack", "el", spectrum(96, 16, 0.8, 0.021), 2, 1.5);
    EXPECT_EQ(limit.run.status, 1) << limit.run.out;
    EXPECT_EQ(counts_after(limit.run.out, size_line), sizes_limit);
    EXPECT_TRUE(contains(limit.run.out, "ERROR eigensolver_complex_arpack: Too many eigenvalues requested: "))
        << limit.run.out;
    EXPECT_TRUE(contains(limit.run.out, "raised by the factor of this pass.")) << limit.run.out;
}

// Every level of these spectra is a pair, each copy on its own row of the
// diagonal matrix (so that no iteration reaches a second copy through
// rounding). A count of 3 cuts the second pair: one warning per solve names
// the count and the level, whether the solve computes more states (ARPACK's
// more-ev) or the driver has to tell (more-ev 0, Jacobi-Davidson); a count
// of 4 ends with a whole pair and gives none. The stored states are the
// lowest electron (highest hole) values, each pair with both copies.
TEST_F(KpPasses, ACountThatCutsALevelIsWarnedOncePerSolve) {
    const auto pairs = [](int N, int electrons, double e0, double h) {
        std::vector<double> e;
        for (int j = 1; j <= electrons; ++j)
            e.push_back(E_separate + e0 + 0.01 * ((j + 1) / 2));
        for (int j = 1; j <= N - electrons; ++j)
            e.push_back(E_separate - h * ((j + 1) / 2));
        return e;
    };
    struct row {
        const char *solver, *carrier, *kind;
        int moreev, num_ev;
        double level; // the one cut, 0 for none
    };
    const row rows[] = {
        {"arpack", "hl", "6x6", 0, 3, E_separate - 0.026},
        {"arpack", "hl", "6x6", 2, 3, E_separate - 0.026},
        {"arpack", "hl", "6x6", 0, 4, 0},
        {"Jacobi-Davidson", "hl", "6x6", 0, 3, E_separate - 0.026},
        {"Jacobi-Davidson", "hl", "6x6", 0, 4, 0},
        {"arpack", "el", "8x8", 0, 3, E_separate + 0.02},
        {"arpack", "el", "8x8", 0, 4, 0},
        {"Jacobi-Davidson", "el", "8x8", 0, 3, E_separate + 0.02},
        {"Jacobi-Davidson", "el", "8x8", 0, 4, 0},
    };
    for (const row& c : rows) {
        const std::string what = std::string(c.solver) + " " + c.kind + " more-ev " +
                                 std::to_string(c.moreev) + " num_ev " + std::to_string(c.num_ev);
        cn::schroedingerkpmoreev1d = c.moreev;
        const std::string kind = c.kind;
        const auto e = kind == "8x8" ? pairs(96, 16, 0.0, 0.013) : pairs(96, 0, 0.0, 0.013);
        const auto s = solve(c.solver, c.carrier, e, c.num_ev, 1.5, kind);
        ASSERT_FALSE(s.run.stopped()) << what << "\n" << s.run.message << "\n" << s.run.out;
        int warnings = 0;
        for (const auto& l : test_support::lines(s.run.out))
            if (l.find("Warning calculate_kp_eigenvalues: the ") != std::string::npos) ++warnings;
        EXPECT_EQ(warnings, c.level != 0 ? 1 : 0) << what << "\n" << s.run.out;
        if (c.level != 0) {
            const std::string w =
                sq3::out::sformat("(1X,A,I0,A,ES17.9,A)", {"Warning calculate_kp_eigenvalues: the ", c.num_ev,
                                                           " states asked for cut the degenerate level at",
                                                           c.level, " eV (1 of its copies among them)"});
            EXPECT_TRUE(contains(s.run.out, w)) << what << "\n" << w << "\n" << s.run.out;
        }
        const auto want = wanted(e, std::string(c.carrier) == "el", c.num_ev);
        for (int m = 0; m < c.num_ev; ++m)
            EXPECT_NEAR(s.ev[static_cast<std::size_t>(m)], want[static_cast<std::size_t>(m)], 1e-9)
                << what << " " << m;
    }
}

// A Jacobi-Davidson solve that stops at its iteration limit with 2 of 4
// pairs converged is warned about and counted (the run names the count at
// its end); the unconverged pairs have no vectors, so the store stops the
// run with status 1.
TEST_F(KpPasses, UnconvergedJacobiDavidsonSolveIsCountedAndStops) {
    cn::schroedingerkpiterations1d = 10;
    const auto s = solve("Jacobi-Davidson", "hl", spectrum(48, 0, 0.0, 0.013), 4, 1.5, "6x6");
    EXPECT_EQ(s.run.status, 1) << s.run.out;
    EXPECT_TRUE(has_line(
        s.run.out, " Warning: Number of converged eigenvalues =            2  (requested:            4 )"))
        << s.run.out;
    EXPECT_EQ(s.run.message, "Error calculate_kp_eigenvalues (Jacobi-Davidson): Eigenfunction zero.");
    EXPECT_EQ(sq3::mod_calculate_sg_eigenvalues::unconverged_solves, 1);
}
