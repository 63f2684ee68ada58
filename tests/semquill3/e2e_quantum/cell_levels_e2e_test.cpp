// Runs the built program on flat periodic cells and on structures whose
// levels lie near 0 eV, against a reference solve of the same matrix that
// lists more states (the banded or dense LAPACK solve, ARPACK). With
// it_jam each solve warns that its count cuts a degenerate level exactly
// where the reference's state past the count is a copy of its last state:
// it finds the lowest value of the rest of the spectrum beyond its states
// (the states parked beyond the operator's Gershgorin bound, the run kept
// in their complement) and takes copies within the gap of the residuals,
// at least 1e-8 of the operator's scale. FEASTd, whose window starts at
// the band edge, takes the ground state of a flat cell, which lies on it.
#include "sq3_gaas_cube_input.hpp"
#include "sq3_kp6_well.hpp"
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string example(const std::string& name) {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
}

// A flat GaAs cell at 300 K, periodic along every axis, with "SOLVER" and
// "COUNT" (the states asked for) to fill in: in 1D `points` points of 0.1
// nm with box integration (the Arnoldi and it_jam solvers need it there),
// in 2D and 3D `points` points of 0.25 nm per axis, finite differences.
// Two superlattice vectors along x (K = 0 and the zone edge), one along
// the other axes. With a k.p `holes` model ("4x4kp" or "6x6kp") the cell
// solves k.p holes by box integration instead, at one vector along every
// axis and k_parallel = 0; with `neumann` the hole cell's axes are Neumann
// borders and its quantum region lies one cell inside the domain.
std::string flat_cell(int dim, int points, const std::string& holes = "", bool neumann = false) {
    const double h = dim == 1 ? 0.1 : 0.25;
    const std::string end = std::to_string((points - 1) * h) + "d0", nodes = std::to_string(points - 2);
    const std::string inner =
        neumann ? std::to_string(h) + "d0 " + std::to_string((points - 2) * h) + "d0" : "0d0 " + end;
    const char* axes[] = {"x", "y", "z"};
    const char* bc[] = {"100", "010", "001"};
    std::string domain, extent, quantum, grid, periodic;
    for (int a = 0; a < dim; ++a) {
        const std::string x = axes[a];
        domain += " " + x + "-coordinates = 0d0 " + end + "\n";
        extent += "  " + x + "-coordinates = 0d0 " + end;
        quantum += "  " + x + "-coordinates = " + inner;
        grid += " " + x + "-grid-lines   = 0d0 " + end + "\n " + x + "-nodes        = " + nodes + "\n " + x +
                "-grid-factors = 1d0\n";
        periodic += " boundary-condition-" + std::string(bc[a]) + "         = " +
                    (neumann ? "Neumann\n"
                             : "periodic\n num-ks-" + std::string(bc[a]) + "                     = " +
                                   (a == 0 && holes.empty() ? "2" : "1") + "\n");
    }
    const std::string geometry = dim == 1 ? "line" : dim == 2 ? "rectangle" : "cuboid";
    const std::string orientation = dim == 1 ? "1 0 0" : dim == 2 ? "1 1 0" : "1 1 1";
    const std::string d = std::to_string(dim);
    const std::string solver =
        holes.empty() ? " schroedinger-1band-ev-solv = SOLVER\n" +
                            std::string(dim == 1 ? " schroedinger-masses-anisotropic = box\n" : "")
                      : " schroedinger-kp-ev-solv = SOLVER\n"
                        " schroedinger-kp-discretization = box-integration\n";
    const std::string model =
        holes.empty()
            ? "$quantum-model-electrons\n model-number = 1  cluster-numbers = 1  model-name = "
              "effective-mass\n"
              " conduction-band-numbers        = 1\n number-of-eigenvalues-per-band = COUNT\n"
              " separation-model               = eigenvalue\n" +
                  periodic + "$end_quantum-model-electrons\n"
            : "$quantum-model-holes\n model-number = 1  cluster-numbers = 1  model-name = " + holes +
                  "\n method-of-brillouin-zone-integration = 1D\n" +
                  (holes == "4x4kp" ? " valence-band-numbers           = 1 2\n"
                                      " number-of-eigenvalues-per-band = COUNT COUNT\n"
                                    : " valence-band-numbers           = 1 2 3\n"
                                      " number-of-eigenvalues-per-band = COUNT COUNT COUNT\n") +
                  " separation-model               = eigenvalue\n" + periodic +
                  " num-kp-parallel                = 1\n$end_quantum-model-holes\n";
    return "$global-settings\n output-directory           = output/\n debug-level                = 0\n"
           " number-of-parallel-threads = 1\n$end_global-settings\n"
           "$simulation-dimension\n dimension   = " +
           d + "\n orientation = " + orientation + "\n$end_simulation-dimension\n" + "$domain-coordinates\n" +
           domain + " pseudomorphic-on = GaAs\n$end_domain-coordinates\n" +
           "$regions\n region-number = 1  base-geometry = " + geometry + "  region-priority = 1" + extent +
           "\n$end_regions\n$grid-specification\n" + grid + "$end_grid-specification\n" +
           "$region-cluster\n cluster-number = 1  region-numbers = 1 2\n$end_region-cluster\n"
           "$material\n material-number = 1  material-name = GaAs  cluster-numbers = 1\n$end_material\n"
           "$global-parameters\n lattice-temperature = 300.0d0\n$end_global-parameters\n"
           "$simulation-flow-control\n flow-scheme        = 3\n strain-calculation = zero-strain-amorphous\n"
           "$end_simulation-flow-control\n"
           "$numeric-control\n simulation-dimension = " +
           d + "\n zero-potential       = yes\n" + solver + "$end_numeric-control\n" +
           "$quantum-regions\n region-number = 1  region-priority = 1  base-geometry = " + geometry +
           quantum +
           "\n$end_quantum-regions\n$quantum-cluster\n cluster-number = 1  region-numbers = 1\n"
           "$end_quantum-cluster\n" +
           model;
}

// The dot example made an array (periodic along x and y, the quantum
// region over the whole cell, finite differences) whose conduction edges
// are lowered so that its ground state lies at 3.1e-5 eV.
std::string dot_array() {
    std::string text = example("dot_gaas_algaas_arpack_2d.in");
    text = test_support::replaced(text,
                                  " schroedinger-1band-ev-solv      = arpack\n"
                                  " schroedinger-masses-anisotropic = box\n",
                                  " schroedinger-1band-ev-solv      = SOLVER\n");
    text = test_support::replaced(text, "x-coordinates = 2d0 14d0  y-coordinates = 2d0 14d0",
                                  "x-coordinates = 0d0 16d0  y-coordinates = 0d0 16d0");
    text =
        test_support::replaced(text,
                               " boundary-condition-100         = Dirichlet\n"
                               " boundary-condition-010         = Dirichlet\n",
                               " boundary-condition-100         = periodic\n"
                               " boundary-condition-010         = periodic\n"
                               " num-ks-100                     = 2\n num-ks-010                     = 2\n");
    text = test_support::replaced(text, "\n number-of-eigenvalues-per-band = 3\n",
                                  "\n number-of-eigenvalues-per-band = COUNT\n");
    // The array's ground state lies 0.743347085 eV above 3.1e-5 eV with the
    // database's edges: GaAs 0.719 eV, AlAs 1.769 eV (Gamma, at 0 K).
    return test_support::replaced(text, "$global-parameters",
                                  "$binary-zb-default\n binary-type              = GaAs\n"
                                  " conduction-band-energies = -0.024347085d0 1.015d0 1.181d0\n"
                                  " binary-type              = AlAs\n"
                                  " conduction-band-energies = 1.025652915d0 1.13d0 0.91d0\n"
                                  "$end_binary-zb-default\n$global-parameters");
}

// The 6-band well example at one k-parallel point with its valence edges
// raised so that its highest Kramers pair lies at -2.4e-5 eV.
std::string kp_well_near_zero() {
    const std::string text =
        test_support::kp6_well_at_zone_centre(" schroedinger-kp-ev-solv   = SOLVER\n", "COUNT COUNT COUNT");
    // The pair lies 0.807808 eV below -2.4e-5 eV with the database's average
    // valence energies: GaAs -0.9136666667 eV, AlAs -1.423333333 eV.
    return test_support::replaced(
        text, "$global-parameters",
        "$binary-zb-default\n binary-type            = GaAs\n"
        " valence-band-energies  = -0.1058586667d0 -0.1058586667d0 -0.1058586667d0\n"
        " binary-type            = AlAs\n"
        " valence-band-energies  = -0.615525333d0 -0.615525333d0 -0.615525333d0\n"
        "$end_binary-zb-default\n$global-parameters");
}

// A GaAs cube of 6 nm in 3D at cells of 0.5 nm (11^3 points in the quantum
// cluster, Dirichlet borders), k.p holes of the `holes` model by box
// integration at the zone centre: a dot whose top level is fourfold.
std::string gaas_dot(const std::string& holes) {
    return test_support::gaas_cube_input(6, 11,
                                         " schroedinger-kp-ev-solv = SOLVER\n"
                                         " schroedinger-kp-discretization = box-integration\n") +
           "$quantum-model-holes\n model-number = 1  cluster-numbers = 1  model-name = " + holes +
           "\n valence-band-numbers           = 1 2\n number-of-eigenvalues-per-band = COUNT COUNT\n"
           " separation-model               = eigenvalue\n boundary-condition-100         = Dirichlet\n"
           " boundary-condition-010         = Dirichlet\n boundary-condition-001         = Dirichlet\n"
           " num-kp-parallel                = 1\n$end_quantum-model-holes\n";
}

// The three lowest levels of the flat 3D cell (16 points of 0.25 nm per
// axis) at K = 0 and at the zone edge along x, above its ground state at
// K = 0, eV, in closed form: the assembly's Bloch operator, -(grad + i K)^2
// on the lattice, gives the plane wave of wave vector q (each component a
// multiple of 2 pi / L, L = 16 a) the value
// c [sum over the axes of 2 (1 - cos q_i a) + 2 K a sin q_x a + (K a)^2],
// c = hbar^2 / (2 m a^2), m = 0.067 m0 (GaAs, the shipped database).
std::vector<std::vector<double>> flat_cube_levels() {
    const double hbar = 1.054571817e-34, m0 = 9.1093837015e-31, e = 1.602176634e-19, a = 0.25e-9;
    const double c = hbar * hbar / (2 * 0.067 * m0 * a * a) / e;
    const double g = 2 * std::numbers::pi / 16, t = std::numbers::pi / 16;
    const double step = 2 * (1 - std::cos(g));
    return {{0, c * step, c * step},
            {c * t * t, c * (step - 2 * t * std::sin(g) + t * t), c * (step + t * t)}};
}

std::string filled(std::string text, const std::string& solver, int count) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"SOLVER", solver},
                                   std::pair<std::string, std::string>{"COUNT", std::to_string(count)}})
        for (auto p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
            text.replace(p, from.size(), to);
    return text;
}

struct cut_row {
    std::string what, input, reference, heading;
    std::vector<int> counts;
    // Levels in closed form, per listing, above the first state of the
    // first listing (none: the reference only).
    std::vector<std::vector<double>> closed = {};
    // How far it_jam's states may lie from the reference's, eV.
    double tol = 1e-6;
};

class CellLevels : public sq3_run_fixture {
  protected:
    CellLevels() : sq3_run_fixture("e2e_cell_levels_") {}

    // Solves each row by its reference solver and by it_jam at each count.
    void levels_cut(const std::vector<cut_row>& rows) {
        for (const cut_row& c : rows) {
            const int most = c.counts.back() + 1;
            const auto ref = run(filled(c.input, c.reference, most));
            ASSERT_EQ(ref.status, 0) << c.what << "\n" << ref.out;
            auto want = test_support::eigenvalue_listings(ref.out, c.heading);
            // The 6-band run lists its electrons first.
            if (c.what == "6-band well near 0 eV") want.erase(want.begin());
            ASSERT_FALSE(want.empty()) << c.what;
            for (const int count : c.counts) {
                const std::string what = c.what + ", " + std::to_string(count) + " states";
                const auto r = run(filled(c.input, "it_jam", count));
                ASSERT_EQ(r.status, 0) << what << "\n" << r.out;
                auto got = test_support::eigenvalue_listings(r.out, c.heading);
                if (c.what == "6-band well near 0 eV") got.erase(got.begin());
                ASSERT_EQ(got.size(), want.size()) << what;
                std::size_t cuts = 0;
                for (std::size_t k = 0; k < want.size(); ++k) {
                    ASSERT_GE(want[k].size(), static_cast<std::size_t>(count + 1)) << what;
                    ASSERT_EQ(got[k].size(), static_cast<std::size_t>(count)) << what;
                    for (int s = 0; s < count; ++s) {
                        EXPECT_NEAR(got[k][s], want[k][s], c.tol)
                            << what << ", listing " << k + 1 << ", state " << s + 1;
                        if (!c.closed.empty()) {
                            EXPECT_NEAR(got[k][s] - got[0][0], c.closed[k][s], 1e-6)
                                << what << ", listing " << k + 1 << ", state " << s + 1 << " (closed form)";
                        }
                    }
                    if (std::abs(want[k][count] - want[k][count - 1]) < 1e-6) ++cuts;
                }
                EXPECT_EQ(test_support::count_of(r.out, "cut the degenerate level"), cuts) << what << "\n"
                                                                                           << r.out;
                EXPECT_EQ(test_support::count_of(
                              r.out, "it_jam with the smoother over the unknowns six apart (3D) "),
                          c.what == "flat 3D cell" ? 1u : 0u)
                    << what << "\n"
                    << r.out;
            }
        }
    }
};

} // namespace

// Each row: a structure, its reference solver and the counts asked of
// it_jam. The states of every it_jam solve are the reference's within
// 1e-6 eV at every superlattice vector, and the solves warn as often as
// the reference's listings have a copy of the last state past the count.
// The flat 3D cell is solved first with the 3D smoother over the unknowns
// six apart, which all but cancels the share of the gradient along the
// Bloch waves whose phase steps by about pi / 6 (with 2 and 3 states its
// second state at the zone edge, 0.9911032 eV, was still 0.26 eV off after
// the 1000 sweeps, and with 1 state the run on the rest does not settle):
// each of its runs says once that the failed solves were taken again with
// the smoother over the neighbouring unknowns, and their states are those
// of the reference; the other rows take their smoother alone. The rows
// that failed before: the flat 2D and 3D cells and the dot array with
// one state (the states found were parked at twice the value of the one
// state, below the next level, and found again: one false warning per
// solve), the 9-node cell with 1, 3 and 6 states (false warnings with 1
// and 3; with 6 states, which end on one copy of its 171.2 eV pair, no
// warning, the gap taken from the residual of the last state only and the
// run on the rest searching along the states found), and the 6-band well
// with one state (the gap, tol |value|, vanished near 0 eV). The 4x4 rows
// (a flat periodic cube of 2 nm at 0.25 nm, top level fourfold at -0.8
// eV; a 6 nm dot, its top level fourfold, its states within 1e-5 eV, the
// k.p residual of 3D) failed before too: the smoothing of entries six
// apart mixes the bands of neighbouring points, and the run on the rest,
// which smoothed so, passed by the copies it damps. With 2 states the cube
// gave no warning, with 3 and 4 it lost a copy of -0.8 eV for a state of
// -1.6158 eV, warned of a cut of that level and exited 0; the dot gave no
// warning with 3 states. The run on the rest smooths each band with
// itself now: it finds the copy, which takes the place of the highest
// state for a further solve. The flat 3D cell and the 4x4 rows are tests
// of their own, so that each test ends well within the time a test may
// take in the checked build.
TEST_F(CellLevels, ItJamWarnsWhereTheReferenceLevelsCut) {
    levels_cut({
        {"9-node 1D cell", flat_cell(1, 9), "laband", " Eigenvalues (per):", {1, 2, 3, 4, 5, 6, 7}},
        {"flat 2D cell", flat_cell(2, 16), "arpack", " Eigenvalues (per per):", {1, 2, 3}},
        {"2D dot array near 0 eV", dot_array(), "arpack", " Eigenvalues (per per):", {1, 2, 3}},
        {"6-band well near 0 eV", kp_well_near_zero(), "LAPACK-ZHEEVX", " Eigenvalues (dir):", {1, 2, 3}},
    });
}

TEST_F(CellLevels, ItJamWarnsWhereTheLevelsOfTheFlat3dCellCut) {
    levels_cut({{"flat 3D cell",
                 flat_cell(3, 16),
                 "arpack",
                 " Eigenvalues (per per per):",
                 {1, 2, 3},
                 flat_cube_levels()}});
}

TEST_F(CellLevels, ItJamWarnsWhereTheLevelsOfFourBandHolesCut) {
    levels_cut({
        {"flat 4x4 cube",
         flat_cell(3, 9, "4x4kp"),
         "Jacobi-Davidson",
         " Eigenvalues (per per per):",
         {2, 3, 4, 5}},
        {"4x4 dot", gaas_dot("4x4kp"), "Jacobi-Davidson", " Eigenvalues (dir dir dir):", {3}, {}, 1e-5},
    });
}

// The flat 3D cell with one sweep allowed: the solver's own 30 outer
// iterations come first and leave nothing to go on with; the solve with the
// smoother over the unknowns six apart stops there, the run says once that it takes
// the solve again with the nearest-neighbour smoother and that each later
// solve first tries the smoother six apart again; those solves stop there too;
// each unconverged solve names the solver's item and line, and the run ends
// at exit 1 with the count of unconverged solves.
TEST_F(CellLevels, ItJamThatFailsWithEitherSmootherIsReportedWithItsItem) {
    std::string input = filled(flat_cell(3, 16), "it_jam", 2);
    input =
        test_support::replaced(input, " schroedinger-1band-ev-solv = it_jam\n",
                               " schroedinger-1band-ev-solv = it_jam\n schroedinger-1band-iterations = 1\n");
    const auto r = run(input);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(test_support::count_of(r.out,
                                     " Warning calculate_sg_eigenvalues: it_jam with the smoother over the "
                                     "unknowns six apart (3D) did not converge in 30 iterations (2 states,"),
              1u)
        << r.out;
    // What the run does after it: each later solve first tries the smoother six apart again.
    EXPECT_EQ(test_support::count_of(r.out, " eV); this solve is taken again with the smoother over the "
                                            "neighbouring unknowns, and so is each later solve of the run "
                                            "that fails so: each first tries the smoother six apart again, "
                                            "and this is not said again.\n"),
              1u)
        << r.out;
    // One solve per superlattice vector, each unconverged.
    EXPECT_EQ(test_support::count_of(r.out, " Warning calculate_sg_eigenvalues: it_jam did not converge in "),
              2u);
    EXPECT_EQ(test_support::count_of(
                  r.out, " The solver is 'schroedinger-1band-ev-solv' = it_jam ($numeric-control, "
                         "line 46 of run.in).\n"),
              2u)
        << r.out;
    EXPECT_TRUE(
        contains(r.out, " Warning main: Number of eigenvalue solves that did NOT converge =            2"))
        << r.out;
}

// The flat 4x4 cube of 2.1 nm on a non-uniform grid (cells of 0.25 nm on
// [0, 1] nm and of 0.22 nm on [1, 2.1] nm along each axis), 8 states, at
// 'schroedinger-kp-residual' = 1d-3; the reference is arpack at 1d-12 with
// 12 states: the valence edge at -0.8 eV, a cluster of six states at
// -1.57159 eV and the next level at -1.57431 eV. The sweeps of the smoother
// six apart used to pass their test on states 7 and 8 at -1.57184 and
// -1.57352 eV, between the cluster and the next level (the last 1.9e-3 eV
// off, past the solve's tolerance of 1.6e-3 eV), and the cut word named a
// level at -1.57352 eV that does not exist, at exit 0: the copies of that
// level spread over 1.9e-3 eV. A solve that fails its check (each state an
// eigenpair to the tolerance, the rest no higher than the last state by
// more, the copies of the last level within it of each other) is taken
// again with the smoother of each band over its own unknowns, said once.
// The run on the rest, converged to a hundredth of the tolerance, now finds
// the copies of the cluster that the sweeps passed by, and they take the
// place of the highest state before the check (three further solves, every
// state within 1e-5 eV of the reference). The run ends at exit 0 with every
// state within the tolerance of the reference, and the word on the cut
// level where the reference's state 9 is a copy of its state 8, or at exit
// 1 with the states listed as no eigenpairs to the tolerance, its item and
// line named, where a state lies off the reference by more than it.
TEST_F(CellLevels, ItJamHolesOfANonUniformCubeAreEigenpairsToTheirToleranceOrListed) {
    std::string cube = flat_cell(3, 9, "4x4kp");
    for (auto p = cube.find("2.000000d0"); p != std::string::npos; p = cube.find("2.000000d0", p))
        cube.replace(p, 10, "2.1d0");
    for (const char* axis : {"x", "y", "z"}) {
        const std::string a = axis;
        cube = test_support::replaced(cube,
                                      " " + a + "-grid-lines   = 0d0 2.1d0\n " + a + "-nodes        = 7\n " +
                                          a + "-grid-factors = 1d0\n",
                                      " " + a + "-grid-lines   = 0d0 1d0 2.1d0\n " + a +
                                          "-nodes        = 3 4\n " + a + "-grid-factors = 1d0 1d0\n");
    }
    const auto ref = run(test_support::replaced(filled(cube, "arpack", 12), "$end_numeric-control",
                                                " schroedinger-kp-residual = 1d-12\n$end_numeric-control"));
    ASSERT_EQ(ref.status, 0) << ref.out;
    const auto want = test_support::eigenvalue_listings(ref.out, " Eigenvalues (per per per):");
    ASSERT_EQ(want.size(), 1u) << ref.out;
    ASSERT_GE(want[0].size(), 12u) << ref.out;
    const auto r = run(test_support::replaced(filled(cube, "it_jam", 8), "$end_numeric-control",
                                              " schroedinger-kp-residual = 1d-3\n$end_numeric-control"));
    const std::string listed = " Warning calculate_kp_eigenvalues: it_jam's states are not eigenpairs to the "
                               "solve's tolerance with either smoother: ";
    const std::string item =
        " The tolerance is 'schroedinger-kp-residual' ($numeric-control, line 48 of run.in).";
    // The states are printed either way; the run lists them only where one
    // lies off the reference by more than its tolerance.
    const auto got = test_support::eigenvalue_listings(r.out, " Eigenvalues (per per per):");
    ASSERT_EQ(got.size(), 1u) << r.out;
    ASSERT_EQ(got[0].size(), 8u) << r.out;
    std::size_t off = 0;
    for (std::size_t k = 0; k < 8; ++k)
        if (std::abs(got[0][k] - want[0][k]) > 1e-3 * std::abs(want[0][k])) ++off;
    if (r.status == 0) {
        EXPECT_EQ(off, 0u) << r.out;
        EXPECT_FALSE(contains(r.out, listed)) << r.out;
        EXPECT_EQ(test_support::count_of(r.out,
                                         " Warning calculate_kp_eigenvalues: the 8 states asked for cut "
                                         "the degenerate level at"),
                  std::abs(want[0][8] - want[0][7]) < 1e-6 ? 1u : 0u)
            << r.out;
    } else {
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_GT(off, 0u) << r.out;
        EXPECT_EQ(test_support::count_of(r.out, listed), 1u) << r.out;
        EXPECT_TRUE(contains(r.out, item)) << r.out;
        EXPECT_TRUE(contains(
            r.out, " Warning main: Number of eigenvalue solves that did NOT converge =            1"))
            << r.out;
    }
    // A solve with the smoother six apart that fails the check is said once.
    EXPECT_LE(test_support::count_of(r.out,
                                     " Warning calculate_kp_eigenvalues: it_jam with the smoother over "
                                     "the unknowns six apart passed its test of the sweeps on "),
              1u)
        << r.out;
    EXPECT_FALSE(contains(r.out, "cut the degenerate level at -1.57352")) << r.out;
}

// Square GaAs wires in Al(0.3)Ga(0.7)As in 2D on cells of 1 nm (the shipped
// 6-band wire example, its holes taken by the 4x4 model by box
// integration), of 6, 8 and 10 nm with 1 nm of barrier in the quantum
// cluster and of 10 nm with 2 nm, solved by it_jam for 1 to 8 states (3 to
// 5 in 2 nm) at the row's 'schroedinger-kp-residual' and by the dense
// solver for 10. Their
// hole levels are Kramers pairs; two pairs lie 1.2e-3 eV (8 nm), 4.8e-4 eV
// (10 nm) and 6e-3 eV (6 nm) apart. Before the solves were continued to a
// hundredth of their tolerance to check them:
// - at 1d-3 the residuals of the loose solve took both pairs for copies of
//   one level: exit 1, "states are not eigenpairs ... the copies of the
//   level of state ... spread wider than it", with 4, 5 and 6 states of the
//   8 nm wire and 3 and 4 of the 10 nm one, every state within 2e-4 eV of
//   the dense solve;
// - at 1d-2 the two states of the 6 nm and 10 nm wires lay 1.2e-2 to 1.7e-2
//   eV below the top pair, 1.5 to 2 times their tolerance, and the six of the
//   6 nm wire had states 5 and 6 so far off, at exit 0: each state fell by
//   about 2e-3 eV in the plane of its residual, and the run on the rest, on
//   the complement of states that far off, missed the top pair as well;
// - at 1d-6, the residual of 2D by default, the 4 states of the 10 nm wire
//   in 2 nm of barrier had states 3 and 4 5.3e-6 and 6e-6 eV off, seven times
//   their tolerance, at exit 0.
// Each run ends at exit 0 with every state within its tolerance of the
// dense solve's, or at exit 1 with the states that lie off it by more
// listed by name; at exit 0 it says that its count cuts a level where the
// dense solve's state past the count lies within that tolerance of its last
// state (levels that close are one at the solve's tolerance), naming the
// level within a tenth of the tolerance of the dense solve's, and a solve
// taken again with the smoother of each band is said at most once, with the
// continued value of the state off within that tenth too. A solve
// taken again from the states of the solve continued to check it ends at
// exit 0: taken again from the solve's own states, it ended on states off
// at 1d-2 in the 8 nm and 10 nm wires with 6 states.
TEST_F(CellLevels, ItJamHolesOfWiresAreEigenpairsToTheirToleranceOrListed) {
    std::string base = example("wire_gaas_algaas_kp6_2d.in");
    base = base.substr(0, base.find("$output-1-band-schroedinger"));
    base = test_support::replaced(base, "model-name = 6x6kp", "model-name = 4x4kp");
    base = test_support::replaced(base,
                                  " valence-band-numbers           = 1 2 3\n"
                                  " number-of-eigenvalues-per-band = 4 4 4\n",
                                  " valence-band-numbers           = 1 2\n"
                                  " number-of-eigenvalues-per-band = COUNT COUNT\n");
    base = test_support::replaced(base, " schroedinger-kp-ev-solv   = lapack\n",
                                  " schroedinger-kp-ev-solv   = SOLVER\n"
                                  " schroedinger-kp-discretization = box-integration\n"
                                  " schroedinger-kp-residual = RESIDUAL\n");
    // The wire from `low` to `high` nm along x and y, its quantum region
    // `barrier` nm wider on each side.
    const auto wire = [&base](int low, int high, int barrier) {
        const auto span = [](int a, int b) {
            return "x-coordinates = " + std::to_string(a) + "d0 " + std::to_string(b) +
                   "d0  y-coordinates = " + std::to_string(a) + "d0 " + std::to_string(b) + "d0";
        };
        return test_support::replaced(test_support::replaced(base, "region-priority = 2  " + span(8, 16),
                                                             "region-priority = 2  " + span(low, high)),
                                      "base-geometry = rectangle  " + span(7, 17),
                                      "base-geometry = rectangle  " + span(low - barrier, high + barrier));
    };
    struct row {
        std::string what;
        int low, high, barrier;
        std::vector<std::string> residuals;
        int fewest, most; // the counts of states asked for
    };
    const std::vector<row> rows{
        {"6 nm wire", 9, 15, 1, {"1d-2", "1d-3"}, 1, 8},
        {"8 nm wire", 8, 16, 1, {"1d-2", "1d-3"}, 1, 8},
        {"10 nm wire", 7, 17, 1, {"1d-2", "1d-3"}, 1, 8},
        {"10 nm wire in 2 nm of barrier", 7, 17, 2, {"1d-6"}, 3, 5},
    };
    const std::string listed = " Warning calculate_kp_eigenvalues: it_jam's states are not eigenpairs to the "
                               "solve's tolerance with either smoother: ";
    const auto filled_at = [](const std::string& input, const std::string& solver, int count,
                              const std::string& residual) {
        return test_support::replaced(filled(input, solver, count), "RESIDUAL", residual);
    };
    for (const row& c : rows) {
        const std::string input = wire(c.low, c.high, c.barrier);
        const auto ref = run(filled_at(input, "lapack", 10, "1d-3"));
        ASSERT_EQ(ref.status, 0) << c.what << "\n" << ref.out;
        // The holes' listing follows the electrons'.
        const auto want = test_support::eigenvalue_listings(ref.out, " Eigenvalues (dir dir):");
        ASSERT_EQ(want.size(), 2u) << c.what << "\n" << ref.out;
        ASSERT_EQ(want[1].size(), 10u) << c.what;
        for (const std::string& residual : c.residuals) {
            const double eps = std::stod(test_support::replaced(residual, "d", "e"));
            for (int count = c.fewest; count <= c.most; ++count) {
                const std::string what =
                    c.what + " at " + residual + ", " + std::to_string(count) + " states";
                const auto r = run(filled_at(input, "it_jam", count, residual));
                const auto got = test_support::eigenvalue_listings(r.out, " Eigenvalues (dir dir):");
                ASSERT_EQ(got.size(), 2u) << what << "\n" << r.out;
                ASSERT_EQ(got[1].size(), static_cast<std::size_t>(count)) << what;
                std::vector<std::size_t> off;
                for (std::size_t k = 0; k < got[1].size(); ++k)
                    if (std::abs(got[1][k] - want[1][k]) > eps * std::abs(want[1][k])) off.push_back(k + 1);
                if (r.status == 0) {
                    EXPECT_TRUE(off.empty()) << what << ": state " << off.front() << " off\n" << r.out;
                    const double last = want[1][static_cast<std::size_t>(count - 1)];
                    const bool cut =
                        std::abs(want[1][static_cast<std::size_t>(count)] - last) <= eps * std::abs(last);
                    const std::string cut_word = " Warning calculate_kp_eigenvalues: the " +
                                                 std::to_string(count) +
                                                 " states asked for cut the degenerate level at";
                    EXPECT_EQ(test_support::count_of(r.out, cut_word), cut ? 1u : 0u) << what << "\n"
                                                                                      << r.out;
                    // The level it names is a continued value, within a
                    // tenth of the tolerance of the dense solve's (the
                    // continued solve's own tolerance is a hundredth); the
                    // solve's last state may lie nine tenths off.
                    if (cut && contains(r.out, cut_word)) {
                        EXPECT_NEAR(std::stod(r.out.substr(r.out.find(cut_word) + cut_word.size())), last,
                                    0.1 * eps * std::abs(last))
                            << what << "\n"
                            << r.out;
                    }
                } else {
                    EXPECT_EQ(r.status, 1) << what << "\n" << r.out;
                    EXPECT_FALSE(off.empty()) << what << "\n" << r.out;
                    ASSERT_EQ(test_support::count_of(r.out, listed), 1u) << what << "\n" << r.out;
                    const std::string line = r.out.substr(r.out.find(listed));
                    for (const std::size_t k : off)
                        EXPECT_TRUE(
                            contains(line.substr(0, line.find('\n')), "state " + std::to_string(k) + " at"))
                            << what << ": state " << k << "\n"
                            << r.out;
                }
                EXPECT_LE(test_support::count_of(r.out,
                                                 " Warning calculate_kp_eigenvalues: it_jam with the "
                                                 "smoother over the unknowns six apart passed its test"),
                          1u)
                    << what << "\n"
                    << r.out;
                // A solve taken again from the continued states starts at
                // their values and keeps them.
                if (contains(r.out, "the solve is taken again from the continued states")) {
                    EXPECT_EQ(r.status, 0) << what << "\n" << r.out;
                }
                // The warning on a state off its continued value gives that
                // value within a tenth of the tolerance of the dense solve's.
                const std::string below = "by more than nine tenths of its tolerance (state ";
                if (contains(r.out, below)) {
                    const std::string named = r.out.substr(r.out.find(below) + below.size());
                    const std::size_t k = std::stoul(named);
                    ASSERT_GE(k, 1u) << what << "\n" << r.out;
                    ASSERT_LE(k, static_cast<std::size_t>(count)) << what << "\n" << r.out;
                    const double e = want[1][k - 1];
                    EXPECT_NEAR(std::stod(named.substr(named.find(" eV, continued ") + 15)), e,
                                0.1 * eps * std::abs(e))
                        << what << "\n"
                        << r.out;
                }
            }
        }
    }
}

// Tolerances finer than the floor at which it_jam's sweeps stall, about
// 1e-8 of the levels: a GaAs wire of 3 x 2 nm in Al(0.25)Ga(0.75)As in 2D
// (the shipped 6-band wire example on 0.25 nm cells, the quantum cluster
// 5.5 x 4.5 nm) by box integration, 6 states of 4x4 holes at
// 'schroedinger-kp-residual' 1d-8 and 1d-10 and of 6x6 holes at 1d-8;
// the 6-band well of the shipped example in Al(0.25)Ga(0.75)As, and the
// shipped well by box integration, at 1d-8; against the
// Chebyshev-filtered Arnoldi solve (the wire) and the dense one (the
// wells) at 1d-12. Each run ends at exit 0 with every state within its
// tolerance (the tolerance times the level) of the reference, or at exit
// 1 with its states listed, naming the floor that the solve continued
// from them reached where it stalled. Before, the states were judged at
// 1e-8 of the operator's scale, and every such run ended at exit 0: the
// 4x4 wire's states up to 26 (1d-8) and 2600 (1d-10) times their
// tolerance off, the 6x6 wire's 4.1 times, the wells' 2.5 and 1.4 times.
// Now the 4x4 wire at 1d-8 ends at exit 0, its states within 0.34 to 0.46
// of their tolerance of the reference under every BLAS kernel tried, and
// the test asks for that ending: a check that judged them at a tenth of
// the tolerance asked would list them. The other runs end at exit 1; the
// test takes either ending of theirs.
TEST_F(CellLevels, ItJamHolesAtTolerancesBelowTheirFloorAreWithinThemOrListed) {
    std::string wire = example("wire_gaas_algaas_kp6_2d.in");
    wire = wire.substr(0, wire.find("$output-1-band-schroedinger"));
    const std::vector<std::pair<std::string, std::string>> edits = {
        {" x-coordinates = 0d0 24d0\n y-coordinates = 0d0 24d0",
         " x-coordinates = 0d0 6.5d0\n y-coordinates = 0d0 5.5d0"},
        {"region-priority = 1  x-coordinates = 0d0 24d0  y-coordinates = 0d0 24d0",
         "region-priority = 1  x-coordinates = 0d0 6.5d0  y-coordinates = 0d0 5.5d0"},
        {"x-coordinates = 8d0 16d0  y-coordinates = 8d0 16d0",
         "x-coordinates = 1.75d0 4.75d0  y-coordinates = 1.75d0 3.75d0"},
        {" x-grid-lines   = 0d0 8d0 16d0 24d0\n x-nodes        = 7  7  7\n x-grid-factors = 1d0 1d0 1d0\n"
         " y-grid-lines   = 0d0 8d0 16d0 24d0\n y-nodes        = 7  7  7\n y-grid-factors = 1d0 1d0 1d0\n",
         " x-grid-lines   = 0d0 6.5d0\n x-nodes        = 25\n x-grid-factors = 1d0\n"
         " y-grid-lines   = 0d0 5.5d0\n y-nodes        = 21\n y-grid-factors = 1d0\n"},
        {"x-coordinates = 7d0 17d0  y-coordinates = 7d0 17d0",
         "x-coordinates = 0.5d0 6d0  y-coordinates = 0.5d0 5d0"},
        {"xalloy = 0.3d0", "xalloy = 0.25d0"},
        {" schroedinger-kp-ev-solv   = lapack\n",
         " schroedinger-kp-ev-solv   = SOLVER\n schroedinger-kp-discretization = box-integration\n"
         " schroedinger-kp-residual = RESIDUAL\n"},
        {"number-of-eigenvalues-per-band = 4 4 4", "number-of-eigenvalues-per-band = COUNT COUNT COUNT"},
    };
    for (const auto& [from, to] : edits)
        wire = test_support::replaced(wire, from, to);
    const std::string four = test_support::replaced(
        test_support::replaced(wire, "model-name = 6x6kp", "model-name = 4x4kp"),
        " valence-band-numbers           = 1 2 3\n number-of-eigenvalues-per-band = COUNT COUNT COUNT",
        " valence-band-numbers           = 1 2\n number-of-eigenvalues-per-band = COUNT COUNT");
    const std::string shipped_well = test_support::kp6_well_at_zone_centre(
        " schroedinger-kp-ev-solv   = SOLVER\n schroedinger-kp-residual = RESIDUAL\n", "COUNT COUNT COUNT");
    const std::string well = test_support::replaced(shipped_well, "xalloy = 0.3d0", "xalloy = 0.25d0");
    // The shipped well by box integration, its quantum region off the
    // domain's border nodes.
    const std::string box_well =
        test_support::replaced(test_support::replaced(shipped_well, " schroedinger-kp-residual = RESIDUAL\n",
                                                      " schroedinger-kp-residual = RESIDUAL\n"
                                                      " schroedinger-kp-discretization = box-integration\n"),
                               "base-geometry = line  x-coordinates = 0d0 50d0\n$end_quantum-regions",
                               "base-geometry = line  x-coordinates = 1d0 49d0\n$end_quantum-regions");
    struct residual_case {
        std::string residual;
        bool within; // the run must end at exit 0 with its states within their tolerance
    };
    struct row {
        std::string what, input, reference, heading;
        std::vector<residual_case> residuals;
    };
    const std::vector<row> rows{
        {"4x4 wire", four, "chearn", " Eigenvalues (dir dir):", {{"1d-8", true}, {"1d-10", false}}},
        {"6x6 wire", wire, "chearn", " Eigenvalues (dir dir):", {{"1d-8", false}}},
        {"6x6 well", well, "LAPACK-ZHEEVX", " Eigenvalues (dir):", {{"1d-8", false}}},
        {"6x6 well by box integration", box_well, "LAPACK-ZHEEVX", " Eigenvalues (dir):", {{"1d-8", false}}},
    };
    const std::string listed = " Warning calculate_kp_eigenvalues: it_jam's states are not eigenpairs to the "
                               "solve's tolerance with either smoother: ";
    const auto at = [](const std::string& input, const std::string& solver, const std::string& residual) {
        return test_support::replaced(filled(input, solver, 6), "RESIDUAL", residual);
    };
    for (const row& c : rows) {
        const auto ref = run(at(c.input, c.reference, "1d-12"));
        ASSERT_EQ(ref.status, 0) << c.what << "\n" << ref.out;
        // The holes' listing follows the electrons'.
        const auto want = test_support::eigenvalue_listings(ref.out, c.heading);
        ASSERT_EQ(want.size(), 2u) << c.what << "\n" << ref.out;
        ASSERT_EQ(want[1].size(), 6u) << c.what;
        for (const auto& [residual, within] : c.residuals) {
            const std::string what = c.what + " at " + residual;
            const double eps = std::stod(test_support::replaced(residual, "d", "e"));
            const auto r = run(at(c.input, "it_jam", residual));
            const auto got = test_support::eigenvalue_listings(r.out, c.heading);
            ASSERT_EQ(got.size(), 2u) << what << "\n" << r.out;
            ASSERT_EQ(got[1].size(), 6u) << what;
            if (within) {
                EXPECT_EQ(r.status, 0) << what << "\n" << r.out;
            }
            if (r.status == 0) {
                for (std::size_t k = 0; k < 6; ++k)
                    EXPECT_NEAR(got[1][k], want[1][k], eps * std::abs(want[1][k]))
                        << what << ", state " << k + 1;
                EXPECT_FALSE(contains(r.out, listed)) << what << "\n" << r.out;
            } else {
                // The states listed, or the solve ended at its iteration
                // limit (the 4x4 wire at 1d-10 under some kernels).
                EXPECT_EQ(r.status, 1) << what << "\n" << r.out;
                const bool limit =
                    contains(r.out, " Warning calculate_kp_eigenvalues: it_jam did not converge in ");
                ASSERT_EQ(test_support::count_of(r.out, listed), limit ? 0u : 1u) << what << "\n" << r.out;
                if (!limit) {
                    const std::string line = r.out.substr(r.out.find(listed));
                    EXPECT_TRUE(contains(line.substr(0, line.find('\n')), "state ")) << what << "\n" << r.out;
                }
            }
        }
    }
}

// Flat GaAs cells of 4x4 and 6x6 k.p holes by box integration, 4 states
// asked for, by each dense solver and FEASTd: periodic cells in 1D (81
// points) and 2D (17 x 17), a 1D cell with Neumann borders. The top level
// is the valence edge, -0.8 eV in the shipped database (the average
// valence energy -0.9136667 eV plus a third of the spin-orbit splitting
// 0.341 eV), fourfold (heavy and light holes, each a Kramers pair), its
// envelope constant: the four states lie within 1e-9 eV of it, and no
// solve warns of a cut. FEASTd's window is the 0.02 eV below the edge.
// Before, the copies that rounding put above the edge, the separation
// energy of these holes, were dropped: lapack gave 1 to 3 copies and then
// the next level, warning of a cut there, and LAPACK-ZHEEVX stopped, too
// few states found; FEASTd, whose window went to the solver without the
// shift of the box matrix, found no state in it (exit 1).
TEST_F(CellLevels, BoxHolesTakeEveryCopyOfTheLevelOnTheValenceEdge) {
    struct row {
        int dim, points;
        bool neumann;
        std::string heading;
        std::vector<std::string> solvers;
    };
    const std::vector<row> rows = {
        {1, 81, false, " Eigenvalues (per):", {"lapack", "LAPACK-ZHEEVX", "FEASTd"}},
        {1, 81, true, " Eigenvalues (neu):", {"lapack", "LAPACK-ZHEEVX", "FEASTd"}},
        {2, 17, false, " Eigenvalues (per per):", {"lapack", "FEASTd"}},
    };
    for (const row& c : rows)
        for (const std::string model : {"4x4kp", "6x6kp"}) {
            const std::string cell =
                test_support::replaced(flat_cell(c.dim, c.points, model, c.neumann), "$end_numeric-control",
                                       " schroedinger-chearn-hl-cutoff = 0.02d0\n"
                                       "$end_numeric-control");
            for (const std::string& solver : c.solvers) {
                const std::string what = std::to_string(c.dim) + "D " + (c.neumann ? "Neumann" : "periodic") +
                                         " cell, " + model + ", " + solver;
                const auto r = run(filled(cell, solver, 4));
                ASSERT_EQ(r.status, 0) << what << "\n" << r.out;
                const auto got = test_support::eigenvalue_listings(r.out, c.heading);
                ASSERT_EQ(got.size(), 1u) << what << "\n" << r.out;
                ASSERT_EQ(got[0].size(), 4u) << what;
                for (std::size_t k = 0; k < 4; ++k)
                    EXPECT_NEAR(got[0][k], -0.8, 1e-9) << what << ", state " << k + 1;
                EXPECT_FALSE(contains(r.out, "cut the degenerate level")) << what << "\n" << r.out;
            }
        }
}

// FEASTd on flat 1D cells of 9 and 30 points (finite differences, one
// wave vector), the conduction edge of GaAs raised in nine steps of 37.1
// meV, 2 states asked for in the window from the edge up by 30 eV (9
// points) or 3 eV (30 points), which holds the ground state, on the edge,
// and the pair above it: the states are the dense solve's within 1e-6 eV,
// the ground state among them. Before, the ground state's value fell below
// the edge in 6 (9 points) and 5 (30 points) of the nine runs, which then
// gave the pair as the 2 lowest states, with exit 0 and no word.
TEST_F(CellLevels, FeastTakesTheStateOnTheBandEdge) {
    for (const int points : {9, 30}) {
        std::string cell = flat_cell(1, points);
        cell = test_support::replaced(cell, " schroedinger-masses-anisotropic = box\n",
                                      std::string(" schroedinger-chearn-el-cutoff = ") +
                                          (points == 9 ? "30d0" : "3d0") + "\n");
        cell = test_support::replaced(cell, " num-ks-100                     = 2\n", "");
        for (int step = 0; step < 9; ++step) {
            const std::string what = std::to_string(points) + " points, step " + std::to_string(step);
            const std::string text = test_support::replaced(
                cell, "$global-parameters",
                "$binary-zb-default\n binary-type              = GaAs\n conduction-band-energies = " +
                    std::to_string(0.719 + 0.0371 * step) +
                    "d0 1.015d0 1.181d0\n$end_binary-zb-default\n"
                    "$global-parameters");
            const auto dense = run(filled(text, "lapack", 2));
            ASSERT_EQ(dense.status, 0) << what << "\n" << dense.out;
            const auto r = run(filled(text, "FEASTd", 2));
            ASSERT_EQ(r.status, 0) << what << "\n" << r.out;
            const auto want = test_support::eigenvalue_listings(dense.out, " Eigenvalues (per):");
            const auto got = test_support::eigenvalue_listings(r.out, " Eigenvalues (per):");
            ASSERT_EQ(want.size(), 1u) << what << "\n" << dense.out;
            ASSERT_EQ(got.size(), 1u) << what << "\n" << r.out;
            ASSERT_EQ(got[0].size(), 2u) << what;
            for (std::size_t k = 0; k < 2; ++k)
                EXPECT_NEAR(got[0][k], want[0][k], 1e-6) << what << ", state " << k + 1;
        }
    }
}
