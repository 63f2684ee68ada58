// Runs the built program on the 2D GaAs/Al(0.3)Ga(0.7)As dot example (6 x 6
// nm, cells of 0.5 nm, 625 points in the quantum cluster) with each
// iterative single-band solver, against the banded LAPACK solve of the same
// box-integration matrix (complex wave functions) and against each other on
// the plain isotropic matrix (real wave functions).
#include "sp_well_checks.hpp"
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string dot_example = "dot_gaas_algaas_arpack_2d.in";

std::vector<double> last_listing(const std::string& out) {
    return sp_well::last_listing(out, " Eigenvalues (dir dir):");
}

class DotSolvers : public sq3_run_fixture {
  protected:
    DotSolvers() : sq3_run_fixture("e2e_dot_solvers_") {}

    // The run of the example with its solver name replaced; `box` false
    // drops the box integration (isotropic mass, real wave functions). The
    // tests read only its log, and several read the same run.
    test_support::run_result run_with(const std::string& solver, bool box = true,
                                      const std::string& example = dot_example) {
        std::string text = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / example);
        text = test_support::replaced(text, "schroedinger-1band-ev-solv      = arpack",
                                      "schroedinger-1band-ev-solv      = " + solver);
        if (!box) text = test_support::replaced(text, " schroedinger-masses-anisotropic = box\n", "");
        return run_shared(text);
    }
    // The three lowest states of a finished run.
    static std::vector<double> states(const test_support::run_result& r) {
        EXPECT_EQ(r.status, 0) << r.out;
        auto v = last_listing(r.out);
        EXPECT_GE(v.size(), 3u) << r.out;
        v.resize(3);
        return v;
    }
};

} // namespace

// Box integration, complex wave functions: the Arnoldi solves in regular
// and shift-invert mode give the banded solve's energies (the two excited
// states are degenerate); ARPACK lists its 3 + 5 extra pairs ascending.
TEST_F(DotSolvers, ComplexBranchMatchesTheBandedSolve) {
    const auto reference = states(run_with("laband"));
    ASSERT_EQ(reference.size(), 3u);
    EXPECT_NEAR(reference[1], reference[2], 1e-9);
    struct row {
        std::string solver, line;
    };
    for (const row& c :
         {row{"arpack", " Arnoldi (complex/ARPACK) output: converged eigenvalues =            8"},
          row{"arpack-shift-invert",
              " spectral transformation of matrix: shift = (    622.482143E-03,      0.000000E+00) [eV]"}}) {
        const auto r = run_with(c.solver);
        EXPECT_TRUE(has_line(r.out, c.line)) << c.solver << r.out;
        const auto all = last_listing(r.out);
        ASSERT_EQ(all.size(), 8u) << c.solver;
        for (std::size_t k = 1; k < all.size(); ++k)
            EXPECT_LE(all[k - 1], all[k] + 1e-12) << c.solver;
        const auto ev = states(r);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(ev[k], reference[k], 1e-6) << c.solver << " state " << k + 1;
    }
}

// Isotropic mass without box integration, real wave functions: ARPACK in
// both modes agrees with Jacobi-Davidson.
TEST_F(DotSolvers, RealBranchMatchesJacobiDavidson) {
    const auto reference = states(run_with("Jacobi-Davidson", false));
    for (const std::string solver : {"arpack", "arpack-shift-invert"}) {
        const auto r = run_with(solver, false);
        EXPECT_TRUE(has_line(r.out, " Arnoldi (real/ARPACK) output: converged eigenvalues =            8"))
            << solver << r.out;
        const auto ev = states(r);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(ev[k], reference[k], 1e-6) << solver << " state " << k + 1;
    }
}

// Contour integration in reverse communication: with real wave functions
// the loop serves the product requests and ends the run at the first
// linear-solve request; complex wave functions stop before any solve.
TEST_F(DotSolvers, ReverseCommunicationFeastStops) {
    const auto real = run_with("FEASTr", false);
    EXPECT_EQ(real.status, 1);
    EXPECT_TRUE(contains(real.out, " FEAST (rci): ijob = ")) << real.out;
    EXPECT_TRUE(contains(real.err, "Error FEASTr: CASE ill-defined.")) << real.err;
    const auto cx = run_with("FEASTr");
    EXPECT_EQ(cx.status, 1);
    EXPECT_FALSE(contains(cx.out, " FEAST (rci): ijob = "));
    EXPECT_TRUE(contains(cx.err, "'FEASTr' not implemented yet.")) << cx.err;
}

// Jacobi-Davidson on the box-integration matrix of the dot gives the banded
// solve's energies; in one dimension with box integration (the well of the
// same layers) Arnoldi and Jacobi-Davidson give the dense solve's.
TEST_F(DotSolvers, JacobiDavidsonAndTheOneDimensionalBoxMatrix) {
    const auto reference = states(run_with("laband"));
    const auto jd = states(run_with("Jacobi-Davidson"));
    ASSERT_EQ(reference.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(jd[k], reference[k], 1e-6) << "Jacobi-Davidson state " << k + 1;
    const std::string well = "well_gaas_algaas_arpack_box_1d.in";
    const auto well_states = [&](const std::string& solver) {
        const auto r = run_with(solver, true, well);
        EXPECT_EQ(r.status, 0) << solver << r.out;
        auto v = sp_well::last_listing(r.out, " Eigenvalues (dir):");
        EXPECT_GE(v.size(), 3u) << solver << r.out;
        v.resize(3);
        return v;
    };
    const auto lapack = well_states("lapack");
    for (const std::string solver : {"arpack", "Jacobi-Davidson"}) {
        const auto ev = well_states(solver);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(ev[k], lapack[k], 1e-6) << solver << " 1D state " << k + 1;
    }
}

// it_jam on the box-integration matrix of the dot: 2 states end inside the
// excited pair (0.9078942 eV, its copies some 1e-8 eV apart) and are warned
// about once, 1 and 3 states end with whole levels and are not; the states
// are the banded solve's within 1e-6 eV. The gap of its copies comes from
// the residuals of its states: before, the 2 states cut the pair silently.
TEST_F(DotSolvers, ItJamWarnsOnceWhereTheCountCutsThePair) {
    const auto reference = states(run_with("laband"));
    for (const int count : {1, 2, 3}) {
        const std::string what = std::to_string(count) + " states";
        std::string text = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / dot_example);
        text = test_support::replaced(text, "schroedinger-1band-ev-solv      = arpack",
                                      "schroedinger-1band-ev-solv      = it_jam");
        text = test_support::replaced(text, "\n number-of-eigenvalues-per-band = 3\n",
                                      "\n number-of-eigenvalues-per-band = " + std::to_string(count) + "\n");
        const auto r = run(text);
        ASSERT_EQ(r.status, 0) << what << "\n" << r.out;
        const auto got = last_listing(r.out);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(count)) << what;
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], reference[k], 1e-6) << what << ", state " << k + 1;
        EXPECT_EQ(test_support::count_of(r.out, "cut the degenerate level"), count == 2 ? 1u : 0u)
            << what << "\n"
            << r.out;
        // The solver's 30 outer iterations do not converge on the dot: the
        // run says once that it takes the solve again with the dimension's
        // limit.
        EXPECT_EQ(test_support::count_of(r.out,
                                         " Warning calculate_sg_eigenvalues: it_jam did not converge in its "
                                         "30 outer iterations ("),
                  1u)
            << what << "\n"
            << r.out;
        if (count == 2) {
            EXPECT_TRUE(contains(r.out, " Warning calculate_sg_eigenvalues: the 2 states asked for cut the "
                                        "degenerate level at  9.07894"))
                << r.out;
        }
    }
}

// it_jam ends its single-band solve at tolerances of its own: a residual
// given for it is said once in the run (which solves electrons and heavy
// holes), naming the item and its line, and the states are those of the
// run without it (before, the run printed the residual as if it were used
// and said nothing else).
TEST_F(DotSolvers, ItJamSaysOnceThatItTakesNoResidualOfTheInput) {
    std::string dot = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / dot_example);
    dot = test_support::replaced(dot, "schroedinger-1band-ev-solv      = arpack",
                                 "schroedinger-1band-ev-solv      = it_jam");
    dot += "\n$quantum-model-holes\n model-number = 1  cluster-numbers = 1  model-name = effective-mass\n"
           " valence-band-numbers           = 1\n number-of-eigenvalues-per-band = 1\n"
           " separation-model               = eigenvalue\n boundary-condition-100         = Dirichlet\n"
           " boundary-condition-010         = Dirichlet\n$end_quantum-model-holes\n";
    const auto plain = run(dot);
    ASSERT_EQ(plain.status, 0) << plain.out;
    const std::string text = test_support::replaced(dot, "schroedinger-1band-ev-solv      = it_jam",
                                                    "schroedinger-1band-ev-solv      = it_jam\n"
                                                    " schroedinger-1band-residual     = 1d-9");
    // The line of the entry that gives it.
    int line = 1;
    for (std::size_t at = 0; at < text.find("schroedinger-1band-residual"); ++at)
        line += text[at] == '\n' ? 1 : 0;
    const auto r = run(text);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " Residual:" + std::string(14, ' ') + "1.000000E-09")) << r.out;
    const std::string warning =
        " Warning calculate_sg_eigenvalues: 'schroedinger-1band-residual' = 1.000000E-09 "
        "($numeric-control, line " +
        std::to_string(line) + " of ";
    EXPECT_EQ(test_support::count_of(r.out, warning), 1u) << warning << "\n" << r.out;
    EXPECT_TRUE(contains(r.out,
                         " has no part in the single-band solve of 'it_jam', which ends where its values "
                         "change by less than 1E-10 from one sweep to the next"))
        << r.out;
    EXPECT_EQ(test_support::count_of(plain.out, "'schroedinger-1band-residual'"), 0u) << plain.out;
    EXPECT_EQ(test_support::eigenvalue_listings(r.out, " Eigenvalues (dir dir):"),
              test_support::eigenvalue_listings(plain.out, " Eigenvalues (dir dir):"));
    EXPECT_EQ(test_support::eigenvalue_listings(r.out, " Eigenvalues (dir dir):").size(), 2u) << r.out;
}

// With an iteration limit of 30, the solver's own outer iterations, there is
// nothing to go on with: the dot's solve ends unconverged, names the solver's
// item, and the run exits 1.
TEST_F(DotSolvers, ItJamWithinItsOwnThirtyIterationsEndsUnconvergedOnTheDot) {
    std::string text = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / dot_example);
    text = test_support::replaced(
        text, "schroedinger-1band-ev-solv      = arpack",
        "schroedinger-1band-ev-solv      = it_jam\n schroedinger-1band-iterations   = 30");
    const auto r = run(text);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, " Warning calculate_sg_eigenvalues: it_jam did not converge in           30  "
                                "iterations."))
        << r.out;
    EXPECT_FALSE(contains(r.out, "outer iterations (")) << r.out;
}

namespace {

// A stretch of a grid axis: from `from` to `to` (nm) in cells of `h` nm.
struct stretch {
    double from, to, h;
};

// A GaAs box dot in Al(0.25)Ga(0.75)As in `dim` dimensions at zero
// potential, the same grid along each axis, the dot and the quantum region
// (Dirichlet borders) the same span along each axis; its 4 lowest
// single-band electron states by box integration with `solver`.
std::string box_dot(int dim, const std::vector<stretch>& axis, std::pair<double, double> dot,
                    std::pair<double, double> quantum, const std::string& solver) {
    const auto nm = [](double v) {
        std::ostringstream s;
        s << v << "d0";
        return s.str();
    };
    const char* names[3] = {"x", "y", "z"};
    const auto span = [&](std::pair<double, double> s) {
        std::string t;
        for (int d = 0; d < dim; ++d)
            t += std::string("  ") + names[d] + "-coordinates = " + nm(s.first) + " " + nm(s.second);
        return t;
    };
    const std::pair<double, double> whole{axis.front().from, axis.back().to};
    std::string lines = nm(whole.first), nodes, factors, grid, domain, boundaries;
    for (const auto& a : axis) {
        lines += " " + nm(a.to);
        nodes += " " + std::to_string(static_cast<int>(std::lround((a.to - a.from) / a.h)) - 1);
        factors += " 1d0";
    }
    const char* directions[3] = {"100", "010", "001"};
    for (int d = 0; d < dim; ++d) {
        grid += std::string(" ") + names[d] + "-grid-lines   = " + lines + "\n " + names[d] +
                "-nodes        =" + nodes + "\n " + names[d] + "-grid-factors =" + factors + "\n";
        domain +=
            std::string(" ") + names[d] + "-coordinates = " + nm(whole.first) + " " + nm(whole.second) + "\n";
        boundaries += std::string(" boundary-condition-") + directions[d] + " = Dirichlet\n";
    }
    const std::string geometry = dim == 2 ? "rectangle" : "cuboid";
    return "$global-settings\n output-directory = output/\n debug-level = 0\n number-of-parallel-threads = "
           "1\n"
           "$end_global-settings\n$simulation-dimension\n dimension = " +
           std::to_string(dim) + "\n orientation = " + (dim == 2 ? "1 1 0" : "1 1 1") +
           "\n$end_simulation-dimension\n$domain-coordinates\n" + domain +
           " pseudomorphic-on = GaAs\n$end_domain-coordinates\n$regions\n"
           " region-number = 1  base-geometry = " +
           geometry + "  region-priority = 1" + span(whole) +
           "\n region-number = 2  base-geometry = " + geometry + "  region-priority = 2" + span(dot) +
           "\n$end_regions\n$grid-specification\n" + grid +
           "$end_grid-specification\n$region-cluster\n cluster-number = 1  region-numbers = 1 3\n"
           " cluster-number = 2  region-numbers = 2\n$end_region-cluster\n$material\n"
           " material-number = 1  material-name = Al(x)Ga(1-x)As  alloy-function = constant  cluster-numbers "
           "= 1\n"
           " material-number = 2  material-name = GaAs  cluster-numbers = 2\n$end_material\n$alloy-function\n"
           " material-number = 1  function-name = constant  xalloy = 0.25d0\n$end_alloy-function\n"
           "$global-parameters\n lattice-temperature = 300.0d0\n$end_global-parameters\n"
           "$simulation-flow-control\n flow-scheme = 3\n strain-calculation = zero-strain-amorphous\n"
           "$end_simulation-flow-control\n$numeric-control\n simulation-dimension = " +
           std::to_string(dim) +
           "\n zero-potential = yes\n schroedinger-masses-anisotropic = box\n schroedinger-1band-ev-solv = " +
           solver +
           "\n$end_numeric-control\n$quantum-regions\n region-number = 1  region-priority = 1  base-geometry "
           "= " +
           geometry + span(quantum) +
           "\n$end_quantum-regions\n$quantum-cluster\n cluster-number = 1  region-numbers = "
           "1\n$end_quantum-cluster\n"
           "$quantum-model-electrons\n model-number = 1  cluster-numbers = 1  model-name = effective-mass\n"
           " conduction-band-numbers = 1\n number-of-eigenvalues-per-band = 4\n separation-model = "
           "eigenvalue\n" +
           boundaries + "$end_quantum-model-electrons\n";
}

} // namespace

// The Arnoldi solves of box integration, in regular and shift-invert mode,
// give the levels of the other solvers of the same matrix, Chebyshev-
// filtered Arnoldi and Jacobi-Davidson, within 1e-9 eV: GaAs dots in
// Al(0.25)Ga(0.75)As, a cube of 2.5 nm in a quantum region of 4.5 nm on
// cells of 0.25 nm, the same cube on cells of 0.25 nm in the dot and 0.5
// nm beyond, and a square of 2.5 nm in 2D on cells of 0.125 nm. The
// assembly puts the Arnoldi shift on the diagonal of every point, 1e-5 eV
// in 3D and 1e-8 eV in 2D, before the scaling by the box volumes. Before,
// every ARPACK level lay that shift over the volume above the others:
// 6.4e-7 eV (uniform cube), 6.4e-9 eV (square), and on the mixed cells of
// the cube 3.5e-7 to 4.5e-7 eV, by the share of the shift that each
// state carries.
TEST_F(DotSolvers, ArnoldiLevelsOfBoxIntegrationCarryNoShift) {
    struct row {
        std::string what;
        int dim;
        std::vector<stretch> axis;
        std::pair<double, double> dot, quantum;
    };
    const std::vector<row> rows = {
        {"3D cube, 0.25 nm", 3, {{0, 5.5, 0.25}}, {1.5, 4}, {0.5, 5}},
        {"3D cube, 0.25 nm in the dot, 0.5 nm beyond",
         3,
         {{0, 1.5, 0.5}, {1.5, 4, 0.25}, {4, 5.5, 0.5}},
         {1.5, 4},
         {0.5, 5}},
        {"2D square, 0.125 nm", 2, {{0, 5.5, 0.125}}, {1.5, 4}, {0.5, 5}},
    };
    for (const row& c : rows) {
        const std::string listing = c.dim == 3 ? " Eigenvalues (dir dir dir):" : " Eigenvalues (dir dir):";
        const auto levels = [&](const std::string& solver) {
            const auto r = run(box_dot(c.dim, c.axis, c.dot, c.quantum, solver));
            EXPECT_EQ(r.status, 0) << c.what << ", " << solver << "\n" << r.out;
            auto v = sp_well::last_listing(r.out, listing);
            EXPECT_GE(v.size(), 4u) << c.what << ", " << solver << "\n" << r.out;
            v.resize(4);
            return v;
        };
        const auto want = levels("chearn");
        for (const std::string solver : {"Jacobi-Davidson", "arpack", "arpack-shift-invert"}) {
            const auto got = levels(solver);
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(got[k], want[k], 1e-9) << c.what << ", " << solver << ", state " << k + 1;
        }
    }
}

// The Arnoldi solves of 6-band k.p holes give the levels of Chebyshev-
// filtered Arnoldi within 1e-8 eV at schroedinger-kp-residual = 1d-12, each
// state of a degenerate level included: the GaAs dots above, a cube of 2.5
// nm in a quantum region of 4.5 nm on cells of 0.25 nm (its fourfold ground
// level) by box integration and on cells of 0.5 nm by finite differences,
// and a square of 2.5 nm in 2D on cells of 0.125 nm by both (the lowest 8
// states). The assembly puts the Arnoldi shift on some bands only (box
// integration: the last three of the model; finite differences: the first
// three, on the diagonal and on each band's couplings to its neighbours).
// Before, the copies of a level lay apart by up to the shift over the box
// volume and above chearn's by as much: the cube's ground level as four
// values 5.4e-7 to 1.7e-8 eV above chearn's (0.25 nm), the finite
// differences' levels up to 6.0e-8 eV (0.5 nm).
TEST_F(DotSolvers, ArnoldiLevelsOfKpHolesCarryNoShift) {
    struct row {
        std::string what;
        int dim;
        std::vector<stretch> axis;
        std::string discretization;
        int states; // per band, and the states compared: the cube's fourfold ground level
    };
    const std::vector<row> rows = {
        {"3D cube, 0.25 nm, box integration", 3, {{0, 5.5, 0.25}}, "box-integration", 4},
        {"3D cube, 0.5 nm, finite differences", 3, {{0, 5.5, 0.5}}, "finite-differences", 8},
        {"2D square, 0.125 nm, box integration", 2, {{0, 5.5, 0.125}}, "box-integration", 8},
        {"2D square, 0.125 nm, finite differences", 2, {{0, 5.5, 0.125}}, "finite-differences", 8},
    };
    for (const row& c : rows) {
        const std::string listing = c.dim == 3 ? " Eigenvalues (dir dir dir):" : " Eigenvalues (dir dir):";
        const std::string n = std::to_string(c.states);
        const auto count = static_cast<std::size_t>(c.states);
        const auto levels = [&](const std::string& solver) {
            std::string in = box_dot(c.dim, c.axis, {1.5, 4}, {0.5, 5}, "chearn");
            in = test_support::replaced(
                in, " schroedinger-masses-anisotropic = box\n schroedinger-1band-ev-solv = chearn\n",
                " schroedinger-kp-discretization = " + c.discretization +
                    "\n schroedinger-kp-ev-solv = " + solver + "\n schroedinger-kp-residual = 1d-12\n");
            const auto at = in.find("$quantum-model-electrons");
            in = in.substr(0, at) +
                 "$quantum-model-holes\n model-number = 1  cluster-numbers = 1  model-name = 6x6kp\n"
                 " valence-band-numbers = 1 2 3\n number-of-eigenvalues-per-band = " +
                 n + " " + n + " " + n +
                 "\n"
                 " separation-model = eigenvalue\n boundary-condition-100 = Dirichlet\n"
                 " boundary-condition-010 = Dirichlet\n" +
                 (c.dim == 3 ? " boundary-condition-001 = Dirichlet\n" : "") +
                 " method-of-brillouin-zone-integration = 1D\n num-kp-parallel = "
                 "1\n$end_quantum-model-holes\n";
            const auto r = run(in);
            EXPECT_EQ(r.status, 0) << c.what << ", " << solver << "\n" << test_support::ending(r.out);
            auto v = sp_well::last_listing(r.out, listing);
            EXPECT_GE(v.size(), count) << c.what << ", " << solver << "\n" << test_support::ending(r.out);
            v.resize(count);
            return v;
        };
        const auto want = levels("chearn");
        const auto got = levels("arpack");
        for (std::size_t k = 0; k < count; ++k)
            EXPECT_NEAR(got[k], want[k], 1e-8) << c.what << ", state " << k + 1;
    }
}

// The 8-band Arnoldi branch takes the shift off as well: a GaAs cube of 2
// nm in a quantum region of 3 nm (Dirichlet) on cells of 0.5 nm in 3D,
// whose four states nearest the gap (electrons: the two lowest Kramers
// pairs; holes: the fourfold ground level or its two pairs) by arpack lie
// within 1e-9 eV of Jacobi-Davidson's at schroedinger-kp-residual = 1d-12
// (measured: 5e-12 at most). Finite differences put the shift on bands 1
// and 3-5 and their couplings, box integration on bands 6-8. Without the
// removal the states lay up to 6.1e-8, 6.1e-8 and 6.8e-8 eV away
// (electrons and holes by finite differences, holes by box integration).
TEST_F(DotSolvers, EightBandArnoldiLevelsCarryNoShift) {
    struct row {
        const char* what;
        std::string carrier, discretization;
    };
    for (const row& c : {row{"electrons, finite differences", "el", "finite-differences"},
                         row{"holes, finite differences", "hl", "finite-differences"},
                         row{"holes, box integration", "hl", "box-integration"}}) {
        const auto levels = [&](const std::string& solver) {
            std::string in = box_dot(3, {{0, 4, 0.5}}, {1, 3}, {0.5, 3.5}, "chearn");
            in = test_support::replaced(
                in, " schroedinger-masses-anisotropic = box\n schroedinger-1band-ev-solv = chearn\n",
                " 8x8kp-params-rescale-S-to = one\n schroedinger-kp-discretization = " + c.discretization +
                    "\n schroedinger-kp-ev-solv = " + solver + "\n schroedinger-kp-residual = 1d-12\n");
            const bool electrons = c.carrier == "el";
            in = in.substr(0, in.find("$quantum-model-electrons")) +
                 (electrons ? "$quantum-model-electrons\n" : "$quantum-model-holes\n") +
                 " model-number = 1  cluster-numbers = 1  model-name = 8x8kp\n" +
                 (electrons ? " conduction-band-numbers = 1\n number-of-eigenvalues-per-band = 4\n"
                            : " valence-band-numbers = 1 2 3\n number-of-eigenvalues-per-band = 4 4 4\n") +
                 " separation-model = eigenvalue\n boundary-condition-100 = Dirichlet\n"
                 " boundary-condition-010 = Dirichlet\n boundary-condition-001 = Dirichlet\n"
                 " method-of-brillouin-zone-integration = 1D\n num-kp-parallel = 1\n" +
                 (electrons ? "$end_quantum-model-electrons\n" : "$end_quantum-model-holes\n");
            const auto r = run(in);
            EXPECT_EQ(r.status, 0) << c.what << ", " << solver << "\n" << test_support::ending(r.out);
            // The listing of the solve, nearest the gap first.
            auto v = sp_well::last_listing(r.out, " Eigenvalues (dir dir dir):");
            std::sort(v.begin(), v.end());
            if (!electrons) std::reverse(v.begin(), v.end());
            EXPECT_GE(v.size(), 4u) << c.what << ", " << solver << "\n" << test_support::ending(r.out);
            v.resize(4);
            return v;
        };
        const auto want = levels("Jacobi-Davidson");
        const auto got = levels("arpack");
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], want[k], 1e-9) << c.what << ", state " << k + 1;
    }
}
