// Runs the built program with "strain-calculation = strain-minimization" on
// the octant boxes of two-dimensional grids: an In(0.2)Ga(0.8)As layer in
// GaAs, periodic along x and grown along y, against the closed form of
// coherent growth (both solvers); the InAs square of the example, whose
// zz strain is fixed by plane strain, with its mirror symmetry; and the
// stop of a solve at its iteration limit. The strain files carry six
// digits.
#include "sq3_run_fixture.hpp"

#include "sq3_output_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using test_support::numeric_rows;
using test_support::replaced;

namespace {

// Lattice constants of the database (nm) and the strain of In(0.2)Ga(0.8)As
// grown coherently on GaAs (001): in-plane (a_s - a)/a, along the growth
// axis -2 c12/c11 times that.
constexpr double a_gaas = 0.565325, a_inas = 0.60583;
constexpr double a_ingaas = 0.2 * a_inas + 0.8 * a_gaas;
constexpr double c11 = 0.2 * 83.29 + 0.8 * 122.1, c12 = 0.2 * 45.26 + 0.8 * 56.6;
constexpr double e_par = (a_gaas - a_ingaas) / a_ingaas;
constexpr double e_perp = -2 * c12 / c11 * e_par;

// The stack: GaAs substrate cluster (0-10 nm), In(0.2)Ga(0.8)As (10-20 nm),
// GaAs cap (20-30 nm) along y, 4 nm periodic along x, cells of 1 nm.
const char* const stack = R"($global-settings
 output-directory           = output/
 debug-level                = 0
 number-of-parallel-threads = 1
$end_global-settings
$simulation-dimension
 dimension   = 2
 orientation = 1 1 0
$end_simulation-dimension
$domain-coordinates
 x-coordinates    = 0d0 4d0
 y-coordinates    = 0d0 30d0
 pseudomorphic-on = GaAs
$end_domain-coordinates
$regions
 region-number = 1  base-geometry = rectangle  region-priority = 1  x-coordinates = 0d0 4d0  y-coordinates =  0d0 10d0
 region-number = 2  base-geometry = rectangle  region-priority = 1  x-coordinates = 0d0 4d0  y-coordinates = 10d0 20d0
 region-number = 3  base-geometry = rectangle  region-priority = 1  x-coordinates = 0d0 4d0  y-coordinates = 20d0 30d0
$end_regions
$grid-specification
 x-grid-lines   = 0d0 4d0
 x-nodes        = 3
 x-grid-factors = 1d0
 y-grid-lines   = 0d0 10d0 20d0 30d0
 y-nodes        = 9  9  9
 y-grid-factors = 1d0 1d0 1d0
$end_grid-specification
$region-cluster
 cluster-number = 1  region-numbers = 1
 cluster-number = 2  region-numbers = 2
 cluster-number = 3  region-numbers = 3 4
$end_region-cluster
$material
 material-number = 1  material-name = GaAs            cluster-numbers = 1 3
 material-number = 2  material-name = In(x)Ga(1-x)As  alloy-function = constant  cluster-numbers = 2
$end_material
$alloy-function
 material-number = 2  function-name = constant  xalloy = 0.2d0
$end_alloy-function
$global-parameters
 lattice-temperature = 300.0d0
$end_global-parameters
$simulation-flow-control
 flow-scheme        = 0
 strain-calculation = strain-minimization
$end_simulation-flow-control
$strain-minimization-model
 substrate-cluster-number = 1
 boundary-condition-x     = Periodic
 boundary-condition-y     = Neumann
$end_strain-minimization-model
$numeric-control
 simulation-dimension      = 2
 strain-symm-sparse-matrix = yes
$end_numeric-control
$output-strain
 destination-directory    = strain/
 strain                   = yes
 strain-crystal-system    = yes
$end_output-strain
)";

// An InAs cube (4 nm) in a GaAs cube (12 nm) above a GaAs substrate layer
// (2 nm) whose nodes are held, free everywhere else; 1 nm cells.
const char* const cube = R"($global-settings
 output-directory = output/
 debug-level      = 0
$end_global-settings
$simulation-dimension
 dimension   = 3
 orientation = 1 1 1
$end_simulation-dimension
$domain-coordinates
 x-coordinates    = 0d0 12d0
 y-coordinates    = 0d0 12d0
 z-coordinates    = 0d0 12d0
 pseudomorphic-on = GaAs
$end_domain-coordinates
$regions
 region-number = 1  base-geometry = cuboid  region-priority = 1
   x-coordinates = 0d0 12d0  y-coordinates = 0d0 12d0  z-coordinates = 0d0 2d0
 region-number = 2  base-geometry = cuboid  region-priority = 1
   x-coordinates = 0d0 12d0  y-coordinates = 0d0 12d0  z-coordinates = 2d0 12d0
 region-number = 3  base-geometry = cuboid  region-priority = 2
   x-coordinates = 4d0 8d0   y-coordinates = 4d0 8d0   z-coordinates = 4d0 8d0
$end_regions
$grid-specification
 x-grid-lines   = 0d0 4d0 8d0 12d0
 x-nodes        = 3 3 3
 x-grid-factors = 1d0 1d0 1d0
 y-grid-lines   = 0d0 4d0 8d0 12d0
 y-nodes        = 3 3 3
 y-grid-factors = 1d0 1d0 1d0
 z-grid-lines   = 0d0 2d0 4d0 8d0 12d0
 z-nodes        = 1 1 3 3
 z-grid-factors = 1d0 1d0 1d0 1d0
$end_grid-specification
$region-cluster
 cluster-number = 1  region-numbers = 1
 cluster-number = 2  region-numbers = 2 4
 cluster-number = 3  region-numbers = 3
$end_region-cluster
$material
 material-number = 1  material-name = GaAs  cluster-numbers = 1 2
 material-number = 2  material-name = InAs  cluster-numbers = 3
$end_material
$global-parameters
 lattice-temperature = 300.0d0
$end_global-parameters
$simulation-flow-control
 flow-scheme        = 0
 strain-calculation = strain-minimization
$end_simulation-flow-control
$strain-minimization-model
 substrate-cluster-number = 1
 boundary-condition-x     = Neumann
 boundary-condition-y     = Neumann
 boundary-condition-z     = Neumann
$end_strain-minimization-model
$output-strain
 destination-directory    = strain/
 strain                   = yes
 strain-crystal-system    = yes
$end_output-strain
)";

class StrainMinimizationRun : public sq3_run_fixture {
  protected:
    StrainMinimizationRun() : sq3_run_fixture("e2e_strain_min_") {}
    // Columns x, y, e_xx, e_yy, e_zz, e_xy, e_xz, e_yz of the crystal-axes file.
    std::vector<std::vector<double>> strain() const {
        return numeric_rows(dir / "output" / "strain" / "strain2D_x_y_e_ij_cr.dat");
    }
};

} // namespace

// The last node plane of the periodic axis is the first: every row takes
// the first plane's columns in place of the last's, which makes the last
// plane's displacements those of the first, and BiCGSTAB solves the system.
// The matrix is built through the element list (the default) or by a
// counting pass and a writing pass, which must agree (before, the first and
// last planes held the same rows twice with nothing to tie them, a singular
// system of 4168 off-diagonal elements).
TEST_F(StrainMinimizationRun, PeriodicLayerMatchesCoherentGrowth) {
    EXPECT_NEAR(e_par, -0.0141274, 5e-8);
    EXPECT_NEAR(e_perp, 0.0134263, 5e-8);
    const struct {
        std::string settings;
        std::vector<std::string> passes;
    } routes[] = {
        {"", {"Setup strain matrix: Writing matrix elements into linked list."}},
        {" discretize-only-once = no\n",
         {"Setup strain matrix: Only counting off-diagonal matrix elements.",
          "Setup strain matrix: Writing matrix elements."}},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.settings);
        const std::string solver = "BiCGSTAB";
        const auto r = run(replaced(stack, " strain-symm-sparse-matrix = yes\n",
                                    " strain-symm-sparse-matrix = yes\n" + route.settings));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        for (const auto& pass : route.passes)
            EXPECT_TRUE(has_line(r.out, pass)) << pass;
        EXPECT_TRUE(has_line(r.out, " Number of off-diagonal elements =                  3459")) << r.out;
        // A periodic boundary needs the full matrix.
        EXPECT_TRUE(
            has_line(r.out, "define_strain_problem: Periodic boundary conditions are used for strain."));
        EXPECT_TRUE(has_line(r.out, "                   ==> Setting 'strain-symm-sparse-matrix = no'."));
        EXPECT_TRUE(has_line(r.out, " Starting " + solver + " for strain minimization. Dim=         465"))
            << r.out;
        const auto t = strain();
        ASSERT_EQ(t.size(), 4u * 30u);
        for (const auto& row : t) {
            const double y = row[1];
            if (y > 10 && y < 20) {
                EXPECT_NEAR(row[2], e_par, 1e-4 * std::abs(e_par)) << y;
                EXPECT_NEAR(row[3], e_perp, 1e-4 * e_perp) << y;
                EXPECT_NEAR(row[4], e_par, 1e-4 * std::abs(e_par)) << y; // plane strain: held by the GaAs
                EXPECT_LT(std::abs(row[5]), 1e-8) << y;
            } else {
                for (int c = 2; c <= 7; ++c)
                    EXPECT_LT(std::abs(row[static_cast<std::size_t>(c)]), 1e-8) << y << " column " << c;
            }
        }
    }
}

// The displacement gradient between neighbouring cells: inside the layer
// du_y/dy = (1 + e_perp) a / a_GaAs - 1 (the layer's own lattice stretched by
// its strain, against the substrate's) and du_x/dx = 0; the field files hold
// the 30 cells along y between the two end planes.
TEST_F(StrainMinimizationRun, DisplacementGradientOfThePeriodicLayer) {
    const auto r = run(replaced(stack, " strain-crystal-system    = yes\n",
                                " strain-crystal-system    = yes\n displacements = yes\n"
                                " displacement-tensor-simulation-system = yes\n"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const fs::path files = dir / "output" / "strain";
    const auto yy = test_support::read_field(files, "u_sim_yy2D");
    const auto xx = test_support::read_field(files, "u_sim_xx2D");
    ASSERT_EQ(yy.dims, (std::vector<long>{6, 32}));
    const double growth = (1 + e_perp) * a_ingaas / a_gaas - 1;
    EXPECT_NEAR(growth, 0.0279485, 5e-8);
    for (int j = 1; j <= 32; ++j)
        for (int i = 1; i <= 6; ++i) {
            const auto at = static_cast<std::size_t>((i - 1) + 6 * (j - 1));
            // Cells 12 to 19 along y: both neighbours in the layer.
            if (j >= 13 && j <= 20) {
                EXPECT_NEAR(yy.values[at], growth, 1e-5 * growth) << i << " " << j;
            } else if (j <= 10) {
                EXPECT_LT(std::abs(yy.values[at]), 1e-8) << i << " " << j;
            }
            EXPECT_LT(std::abs(xx.values[at]), 1e-8) << i << " " << j;
        }
    EXPECT_TRUE(fs::exists(files / "displacements2D.dat"));
}

// The example: inside the square e_zz = (a_GaAs - a_InAs)/a_InAs and the
// trace is negative; the pinned substrate stays unstrained; the strain is
// mirror symmetric about x = 8 nm (e_xy odd); the energy evaluated from the
// scheme's own strains equals the one from the stored strain.
TEST_F(StrainMinimizationRun, InAsSquareInGaAs) {
    const auto r = run_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "inas_inclusion_strain_2d.in");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const double e_zz = (a_gaas - a_inas) / a_inas;
    EXPECT_NEAR(e_zz, -0.0668587, 5e-8);
    const auto t = strain();
    ASSERT_EQ(t.size(), 32u * 32u);
    std::map<std::pair<long, long>, const std::vector<double>*> at;
    for (const auto& row : t)
        at[{std::lround(row[0] * 4), std::lround(row[1] * 4)}] = &row;
    int inside = 0;
    for (const auto& row : t) {
        const double x = row[0], y = row[1];
        if (x > 6 && x < 10 && y > 6 && y < 10) {
            ++inside;
            EXPECT_NEAR(row[4], e_zz, 1e-6) << x << " " << y;
            EXPECT_LT(row[2] + row[3] + row[4], 0.0) << x << " " << y;
        } else {
            EXPECT_EQ(row[4], 0.0);
        }
        if (y < 4) {
            for (int c = 2; c <= 7; ++c)
                EXPECT_LT(std::abs(row[static_cast<std::size_t>(c)]), 1e-8) << x << " " << y;
        }
        const auto& mirror = *at.at({std::lround((16 - x) * 4), std::lround(y * 4)});
        EXPECT_NEAR(row[2], mirror[2], 2e-8) << x << " " << y;
        EXPECT_NEAR(row[3], mirror[3], 2e-8) << x << " " << y;
        EXPECT_NEAR(row[5], -mirror[5], 2e-8) << x << " " << y;
    }
    EXPECT_EQ(inside, 64);
    // The centre is compressed in the plane as well.
    EXPECT_LT((*at.at({31, 31}))[2], -0.01);
    std::vector<std::string> energies;
    for (const auto& l : test_support::lines(r.out))
        if (l.rfind(" energy of elastic deformation = ", 0) == 0) energies.push_back(l);
    ASSERT_EQ(energies.size(), 2u) << r.out;
    EXPECT_EQ(energies[0], energies[1]);
}

// The conjugate-gradient package on the upper triangle gives the strain of
// BiCGSTAB on the full matrix.
TEST_F(StrainMinimizationRun, ConjugateGradientSolveAgreesWithBiCGSTAB) {
    const std::string example =
        read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "inas_inclusion_strain_2d.in");
    ASSERT_EQ(run(example).status, 0);
    const auto bicgstab = strain();
    const auto r =
        run(example + "$numeric-control\n simulation-dimension = 2\n strain-lin-eq-solv = PCG_Drem\n"
                      " strain-symm-sparse-matrix = yes\n$end_numeric-control\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, " Starting PCG_Drem for strain minimization. Dim=        3267")) << r.out;
    const auto pcg = strain();
    ASSERT_EQ(pcg.size(), bicgstab.size());
    for (std::size_t n = 0; n < pcg.size(); ++n)
        for (std::size_t c = 2; c < 8; ++c)
            EXPECT_NEAR(pcg[n][c], bicgstab[n][c], 1e-8) << n << " " << c;
}

TEST_F(StrainMinimizationRun, SolveAtItsIterationLimitStops) {
    const auto r = run(replaced(stack, " strain-symm-sparse-matrix = yes\n", " strain-iterations = 2\n"));
    EXPECT_EQ(r.status, 1) << r.out;
    const auto l = test_support::lines(r.out);
    const std::vector<std::string> want = {
        "Error calculate_strain: No. of iterations = max. no. of iterations.",
        "Very likely, the chosen residual is too small ('strain-residual'  )",
        "or the number of iterations      is too small ('strain-iterations').",
        "Try to change the values of these specifiers in '$numeric-control'."};
    const auto first = std::find(l.begin(), l.end(), want[0]);
    ASSERT_NE(first, l.end()) << r.out;
    EXPECT_EQ(std::vector<std::string>(first, first + 4), want);
    EXPECT_FALSE(fs::exists(dir / "output" / "strain" / "strain2D_x_y_e_ij_cr.dat"));
}

// The cube is 4-fold symmetric about the growth axis z: a quarter turn maps
// e_xx at (i, j) onto e_yy at (n + 1 - j, i), so e_xx = e_yy on the
// diagonal and at the centre; the held substrate stays unstrained and the
// inclusion is compressed. The field files hold the 12 cells of an axis
// between its two end planes (n = 14). Both schemes.
TEST_F(StrainMinimizationRun, InAsCubeIsFourFoldSymmetricAboutTheGrowthAxis) {
    for (const std::string scheme :
         {"",
          "$numeric-control\n simulation-dimension = 3\n new-strain-routine = yes\n$end_numeric-control\n"}) {
        SCOPED_TRACE(scheme);
        const auto r = run(cube + scheme);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(has_line(r.out, " Starting BiCGSTAB for strain minimization. Dim=        6591")) << r.out;
        const fs::path files = dir / "output" / "strain";
        std::vector<test_support::field_file> e;
        for (const char* c : {"xx", "yy", "zz", "xy", "xz", "yz"})
            e.push_back(test_support::read_field(files, std::string("e_cr_") + c + "3D"));
        constexpr int n = 14;
        ASSERT_EQ(e[0].dims, (std::vector<long>{n, n, n}));
        const auto at = [](const test_support::field_file& f, int i, int j, int k) {
            return f.values[static_cast<std::size_t>((i - 1) + n * (j - 1) + n * n * (k - 1))];
        };
        for (int k = 1; k <= n; ++k)
            for (int j = 1; j <= n; ++j)
                for (int i = 1; i <= n; ++i) {
                    EXPECT_NEAR(at(e[0], i, j, k), at(e[1], n + 1 - j, i, k), 2e-8)
                        << i << " " << j << " " << k;
                    if (i == j) {
                        EXPECT_NEAR(at(e[0], i, j, k), at(e[1], i, j, k), 2e-8) << i << " " << k;
                    }
                    if (k <= 3) { // the substrate cells, z < 2 nm
                        for (const auto& f : e)
                            EXPECT_LT(std::abs(at(f, i, j, k)), 1e-8) << i << " " << j << " " << k;
                    }
                    const bool inside = i >= 6 && i <= 9 && j >= 6 && j <= 9 && k >= 6 && k <= 9;
                    if (inside) {
                        EXPECT_LT(at(e[0], i, j, k) + at(e[1], i, j, k) + at(e[2], i, j, k), 0.0);
                    }
                }
        EXPECT_LT(at(e[0], 7, 7, 7), -0.01);
    }
}

// A smaller InAs cube (3 nm in 9 nm, 1 nm cells, substrate layer 1 nm) on
// the octant boxes: the forces of its boxes, some 1e-8 N on unknowns in
// metres, bring BiCGSTAB's inner products below its absolute breakdown
// threshold (2^-104) near a relative residual of 5e-9, short of the
// tolerance. The run says so once and takes the solve again on the
// displacements in nm, which converges; it ends at exit 0 with the
// displacements of that solve, which it writes (in metres) and whose
// extremes it prints. Where the breakdown falls (info -10 or -11, its
// iteration) depends on rounding, not whether it comes. The largest
// displacement is that of the surface of an inclusion: Eshelby's sphere of
// the cube's volume (radius 1.861 nm) of misfit (a_InAs - a_GaAs) / a_GaAs
// in isotropic GaAs (Poisson's ratio c12 / (c11 + c12) = 0.317) moves its
// surface by 0.0857 nm; the cube's corners and the free surfaces 3 nm away
// take it within 20 % (0.0782 nm).
TEST_F(StrainMinimizationRun, OctantBoxSolveThatBreaksDownInMetresIsTakenAgainInNm) {
    std::string in = cube;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {" x-coordinates    = 0d0 12d0\n y-coordinates    = 0d0 12d0\n z-coordinates    = 0d0 12d0",
              " x-coordinates    = 0d0 9d0\n y-coordinates    = 0d0 9d0\n z-coordinates    = 0d0 9d0"},
             {"   x-coordinates = 0d0 12d0  y-coordinates = 0d0 12d0  z-coordinates = 0d0 2d0",
              "   x-coordinates = 0d0 9d0  y-coordinates = 0d0 9d0  z-coordinates = 0d0 1d0"},
             {"   x-coordinates = 0d0 12d0  y-coordinates = 0d0 12d0  z-coordinates = 2d0 12d0",
              "   x-coordinates = 0d0 9d0  y-coordinates = 0d0 9d0  z-coordinates = 1d0 9d0"},
             {"   x-coordinates = 4d0 8d0   y-coordinates = 4d0 8d0   z-coordinates = 4d0 8d0",
              "   x-coordinates = 3d0 6d0   y-coordinates = 3d0 6d0   z-coordinates = 3d0 6d0"},
             {" x-grid-lines   = 0d0 4d0 8d0 12d0\n x-nodes        = 3 3 3",
              " x-grid-lines   = 0d0 3d0 6d0 9d0\n x-nodes        = 2 2 2"},
             {" y-grid-lines   = 0d0 4d0 8d0 12d0\n y-nodes        = 3 3 3",
              " y-grid-lines   = 0d0 3d0 6d0 9d0\n y-nodes        = 2 2 2"},
             {" z-grid-lines   = 0d0 2d0 4d0 8d0 12d0\n z-nodes        = 1 1 3 3",
              " z-grid-lines   = 0d0 1d0 3d0 6d0 9d0\n z-nodes        = 0 1 2 2"}}) {
        ASSERT_NE(in.find(from), std::string::npos) << from;
        in.replace(in.find(from), from.size(), to);
    }
    in = replaced(in, " strain-crystal-system    = yes\n",
                  " strain-crystal-system    = yes\n displacements            = yes\n");
    const auto r = run(in);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string said =
        " Warning calculate_strain: BiCGSTAB on the displacements in metres stopped with info = ";
    int said_times = 0;
    for (std::size_t p = r.out.find(said); p != std::string::npos; p = r.out.find(said, p + 1))
        ++said_times;
    ASSERT_EQ(said_times, 1) << r.out;
    // The failed attempt's own lines come first, then the solve in nm.
    const std::size_t at = r.out.find(said);
    EXPECT_NE(r.out.rfind("Warning calculate_strain: Linear Equation Solver = BiCGSTAB", at),
              std::string::npos);
    const std::string after = r.out.substr(at);
    EXPECT_FALSE(contains(after, "Linear Equation Solver")) << after;
    // The extremes of the written displacements (ten nodes an axis, three
    // components a node, six digits), printed in nm.
    const fs::path files = dir / "output" / "strain";
    EXPECT_TRUE(contains(read_file(files / "displacements3D.fld"), "\nveclen =        3\n"));
    const auto nodes = numeric_rows(files / "displacements3D.dat");
    ASSERT_EQ(nodes.size(), 1000u);
    double largest = -1, smallest = 1;
    for (const auto& u : nodes) {
        ASSERT_EQ(u.size(), 3u);
        largest = std::max({largest, u[0], u[1], u[2]});
        smallest = std::min({smallest, u[0], u[1], u[2]});
    }
    const auto printed = [&](const std::string& label) -> double {
        const auto lines = lines_of(after);
        const auto l = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.rfind(label, 0) == 0; });
        EXPECT_NE(l, lines.end()) << label << "\n" << after;
        if (l == lines.end()) return NAN;
        EXPECT_TRUE(l->ends_with(" nm")) << *l;
        return std::stod(l->substr(label.size()));
    };
    EXPECT_NEAR(printed(" maximum displacement = "), largest * 1e9, 5e-6 * largest * 1e9);
    EXPECT_NEAR(printed(" minimum displacement = "), smallest * 1e9, 5e-6 * -smallest * 1e9);
    const double misfit = (a_inas - a_gaas) / a_gaas, nu = 56.6 / (122.1 + 56.6);
    const double radius = std::cbrt(27.0 * 3.0 / (4.0 * M_PI));
    const double eshelby = misfit * radius * (1 + nu) / (3 * (1 - nu));
    EXPECT_NEAR(eshelby, 0.0857, 1e-4);
    EXPECT_NEAR(largest * 1e9, eshelby, 0.2 * eshelby);
}

// The raw save of a solved strain (either scheme), read back by another run,
// gives the same strain files.
TEST_F(StrainMinimizationRun, RawSaveOfTheSolvedStrainReadsBack) {
    const struct {
        const char* example;
        std::vector<std::string> files;
    } cases[] = {
        {"inas_inclusion_strain_2d.in", {"strain2D_x_y_e_ij_cr.dat", "strain2D_x_y_e_ij_sim.dat"}},
        {"ingaas_stack_strain_min_1d.in", {"strain_cr1D.dat", "strain_sim1D.dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.example);
        const std::string in =
            read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / c.example) +
            "$output-raw-data\n destination-directory = raw/\n strain = yes\n$end_output-raw-data\n";
        auto r = run(in);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        std::string back = replaced(in, "strain-calculation = strain-minimization",
                                    "strain-calculation = raw-strain-in\n raw-directory-in   = output/raw/");
        back = replaced(back, "output-directory           = output/", "output-directory           = again/");
        r = run(back);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(has_line(r.out, "  strain-calculation  = raw-strain-in")) << r.out;
        for (const auto& file : c.files)
            EXPECT_EQ(read_file(dir / "again" / "strain" / file), read_file(dir / "output" / "strain" / file))
                << file;
    }
}

namespace {

// The box-integration example (new-strain-routine = yes) as a freestanding
// pair of 10 nm layers, GaAs and In(0.2)Ga(0.8)As, without the cap.
std::string freestanding(const std::string& example) {
    std::string in = replaced(example, " x-coordinates    = 0d0 30d0", " x-coordinates    = 0d0 20d0");
    in = replaced(
        in, " region-number = 3  base-geometry = line  region-priority = 1  x-coordinates = 20d0 30d0\n", "");
    in = replaced(
        in, " x-grid-lines   = 0d0 10d0 20d0 30d0\n x-nodes        = 9  9  9\n x-grid-factors = 1d0 1d0 1d0",
        " x-grid-lines   = 0d0 10d0 20d0\n x-nodes        = 9  9\n x-grid-factors = 1d0 1d0");
    in = replaced(in, " cluster-number = 1  region-numbers = 1\n",
                  " cluster-number = 1  region-numbers = 1 3\n");
    in = replaced(in, " cluster-number = 3  region-numbers = 3 4\n", "");
    in = replaced(in, "cluster-numbers = 1 3\n", "cluster-numbers = 1\n");
    return replaced(in, " boundary-condition-x     = Neumann\n",
                    " boundary-condition-x     = Neumann\n grown-on-substrate       = no\n");
}

std::string box_example() {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "ingaas_stack_strain_min_1d.in");
}

} // namespace

// Box integration in 1D, grown on the substrate cluster: the layer at the
// closed form of coherent growth, substrate and cap unstrained.
TEST_F(StrainMinimizationRun, BoxIntegrationLayerOnASubstrate) {
    const auto r = run(box_example());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, "Message calculate_strain: The structure is grown on a substrate."));
    EXPECT_TRUE(has_line(r.out, " Starting BiCGSTAB for strain minimization. Dim=          93")) << r.out;
    EXPECT_TRUE(contains(r.out, " No. of iterations, residual ="));
    const auto t = numeric_rows(dir / "output" / "strain" / "strain_cr1D.dat");
    ASSERT_EQ(t.size(), 30u);
    for (const auto& row : t) {
        if (row[0] > 10 && row[0] < 20) {
            EXPECT_NEAR(row[1], e_perp, 1e-4 * e_perp) << row[0];
            EXPECT_NEAR(row[2], e_par, 1e-4 * std::abs(e_par)) << row[0];
            EXPECT_NEAR(row[3], e_par, 1e-4 * std::abs(e_par)) << row[0];
        } else {
            for (std::size_t c = 1; c <= 6; ++c)
                EXPECT_LT(std::abs(row[c]), 1e-8) << row[0];
        }
    }
}

// Freestanding: the in-plane lattice constants and their shear are the
// extra unknowns; the common in-plane lattice is the energy minimum
// A = sum h M/a / sum h M/a^2 with M = c11 + c12 - 2 c12^2/c11.
TEST_F(StrainMinimizationRun, BoxIntegrationFreestandingPair) {
    const auto r = run(freestanding(box_example()));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* l :
         {"Message calculate_strain: The structure is freestanding.",
          " calculate_strain: reference lattice constant #           2 is a variable",
          " calculate_strain: reference lattice constant #           3 is a variable",
          " calculate_strain: reference shear deformation            3           2 is a variable",
          " Starting BiCGSTAB for strain minimization. Dim=          66"})
        EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
    constexpr double M_gaas = 122.1 + 56.6 - 2 * 56.6 * 56.6 / 122.1,
                     M_layer = c11 + c12 - 2 * c12 * c12 / c11;
    const double A = (M_gaas / a_gaas + M_layer / a_ingaas) /
                     (M_gaas / (a_gaas * a_gaas) + M_layer / (a_ingaas * a_ingaas));
    EXPECT_NEAR(A, 0.569164941, 1e-9);
    for (const char* which : {" lattice constant #2 = ", " lattice constant #3 = "}) {
        const auto at = r.out.find(which);
        ASSERT_NE(at, std::string::npos) << which;
        const double got = std::stod(r.out.substr(at + std::string(which).size(), 21));
        EXPECT_NEAR(got, A, 1e-6) << which;
    }
    EXPECT_NEAR((A - a_gaas) / a_gaas, 0.00679245, 5e-9);
    EXPECT_NEAR((A - a_ingaas) / a_ingaas, -0.00743088, 5e-9);
    const auto t = numeric_rows(dir / "output" / "strain" / "strain_cr1D.dat");
    ASSERT_EQ(t.size(), 20u);
    for (const auto& row : t) {
        const double a = row[0] < 10 ? a_gaas : a_ingaas;
        EXPECT_NEAR(row[2], (A - a) / a, 1e-4 * std::abs((A - a) / a)) << row[0];
        EXPECT_NEAR(row[3], (A - a) / a, 1e-4 * std::abs((A - a) / a)) << row[0];
    }
}

// The deformed-volume correction repeats the solve with the volume of the
// strained cells until the displacements settle; with a pass limit of 1 and
// an unreachable tolerance it stops after the second pass.
TEST_F(StrainMinimizationRun, DeformedVolumeCorrectionStopsAtItsPassLimit) {
    std::string in = replaced(box_example(), " boundary-condition-x     = Neumann\n",
                              " boundary-condition-x     = Neumann\n deformed-volume-correction = yes\n");
    const auto r = run(replaced(in, " new-strain-routine   = yes\n",
                                " new-strain-routine   = yes\n strain-volume-correction-iterations = 1\n"
                                " strain-volume-correction-residual = 1d-30\n"));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has_line(r.out, " deformed-volume-correction iteration        2 of        1")) << r.out;
    const auto l = test_support::lines(r.out);
    const auto last =
        std::find(l.begin(), l.end(), "Number of iterations exceeded for deformed-volume-correction.");
    ASSERT_NE(last, l.end()) << r.out;
    EXPECT_EQ(*(last + 1), "We recommend to change the tolerance (strain-volume-correction-residual).");
}

// Box integration in 2D on the periodic layer: the closed form as well, by
// both solvers (the incomplete factorisation of this small system is
// nearly exact: one step, which the driver remarks on and accepts).
TEST_F(StrainMinimizationRun, BoxIntegrationPeriodicLayer) {
    for (const std::string solver : {"BiCGSTAB", "PCG_Drem"}) {
        SCOPED_TRACE(solver);
        const auto r = run(replaced(stack, " strain-symm-sparse-matrix = yes\n",
                                    " new-strain-routine = yes\n strain-lin-eq-solv = " + solver + "\n"));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // Periodic along x: the last node plane is the first one (4 independent planes).
        EXPECT_TRUE(has_line(r.out, " Starting " + solver + " for strain minimization. Dim=         372"))
            << r.out;
        for (const auto& row : strain()) {
            const double y = row[1];
            if (y > 10 && y < 20) {
                EXPECT_NEAR(row[2], e_par, 1e-4 * std::abs(e_par)) << y;
                EXPECT_NEAR(row[3], e_perp, 1e-4 * e_perp) << y;
                EXPECT_NEAR(row[4], e_par, 1e-4 * std::abs(e_par)) << y;
            } else {
                for (std::size_t c = 2; c <= 7; ++c)
                    EXPECT_LT(std::abs(row[c]), 1e-8) << y;
            }
        }
    }
}

namespace {

// The InAs square of the example made a 4 nm inclusion from x = `from` to
// `from` + 4 nm, periodic along x over the domain [`x0`, `x1`] with the x
// grid `lines`, `nodes`; solved by box integration.
std::string periodic_inclusion(double x0, double x1, double from, const std::string& lines,
                               const std::string& nodes) {
    const auto nm = [](double v) {
        std::ostringstream s;
        s << v << "d0";
        return s.str();
    };
    const std::string span = "x-coordinates = " + nm(x0) + " " + nm(x1);
    std::string in = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "inas_inclusion_strain_2d.in");
    in = replaced(in, " x-coordinates    = 0d0 16d0", " " + span);
    for (const char* layer : {"y-coordinates = 0d0 4d0", "y-coordinates = 4d0 16d0"})
        in = replaced(in, "x-coordinates = 0d0 16d0   " + std::string(layer), span + "   " + layer);
    in = replaced(in, "x-coordinates = 6d0 10d0", "x-coordinates = " + nm(from) + " " + nm(from + 4));
    std::istringstream counts(nodes);
    std::string ones;
    for (int n = 0; counts >> n;)
        ones += ones.empty() ? "1d0" : " 1d0";
    in = replaced(in, " x-grid-lines   = 0d0 16d0\n x-nodes        = 31\n x-grid-factors = 1d0",
                  " x-grid-lines   = " + lines + "\n x-nodes        = " + nodes +
                      "\n x-grid-factors = " + ones);
    in = replaced(in, " boundary-condition-x     = Neumann", " boundary-condition-x     = periodic");
    return replaced(
        in, "$output-strain",
        "$numeric-control\n simulation-dimension = 2\n new-strain-routine = yes\n$end_numeric-control\n"
        "$output-strain");
}

// The same turned by a right angle: the substrate layer along x (0 to 4
// nm), the inclusion from y = `from` to `from` + 4 nm at x = 6 to 10 nm,
// periodic along y over 16 nm (cells of 16 / (`nodes` + 1) nm) and free
// along x (cells of 0.5 nm); solved by the default scheme.
std::string periodic_inclusion_along_y(double from, const std::string& nodes) {
    const auto nm = [](double v) {
        std::ostringstream s;
        s << v << "d0";
        return s.str();
    };
    std::string in = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "inas_inclusion_strain_2d.in");
    in = replaced(in, "x-coordinates = 0d0 16d0   y-coordinates = 0d0 4d0",
                  "x-coordinates = 0d0 4d0   y-coordinates = 0d0 16d0");
    in = replaced(in, "x-coordinates = 0d0 16d0   y-coordinates = 4d0 16d0",
                  "x-coordinates = 4d0 16d0   y-coordinates = 0d0 16d0");
    in = replaced(in, "x-coordinates = 6d0 10d0   y-coordinates = 6d0 10d0",
                  "x-coordinates = 6d0 10d0   y-coordinates = " + nm(from) + " " + nm(from + 4));
    in = replaced(in, " y-nodes        = 31", " y-nodes        = " + nodes);
    in = replaced(in, " boundary-condition-y     = Neumann", " boundary-condition-y     = periodic");
    return replaced(
        in, "$output-strain",
        "$numeric-control\n simulation-dimension = 2\n new-strain-routine = no\n$end_numeric-control\n"
        "$output-strain");
}

} // namespace

// Box integration closes a periodic axis over the grid's last cell, in its
// spacing and its material, as the first node sees it: the elastic energy of
// a 4 nm InAs inclusion in GaAs, periodic along x, is that of the inclusion
// moved along the period. On 0.5 nm cells over 16 nm the inclusion from
// 11.5 nm, which ends one cell before the period closes, against the one
// from 3.5 nm; on cells of 1 nm to 4 nm, 0.5 nm to 15 nm and 1 nm to 16 nm,
// the inclusion from 11 nm against the same period started at 15 nm, where
// the inclusion ends on the grid's last node. Before, the last cell took
// the material of the cell below it on either side of the period's end:
// 63.333 against 53.147 eV/nm on the even cells, 72.439 against 53.195
// eV/nm on the others.
TEST_F(StrainMinimizationRun, BoxIntegrationPeriodicAxisClosesOverTheGridsLastCell) {
    const auto energy = [&](const std::string& input) {
        const auto r = run(input);
        EXPECT_EQ(r.status, 0) << r.out;
        const std::string label = " energy of elastic deformation = ";
        const auto at = r.out.find(label);
        EXPECT_NE(at, std::string::npos) << r.out;
        return at == std::string::npos ? 0.0 : std::stod(r.out.substr(at + label.size()));
    };
    const struct {
        std::string what, moved, there;
    } rows[] = {
        {"even cells", periodic_inclusion(0, 16, 11.5, "0d0 16d0", "31"),
         periodic_inclusion(0, 16, 3.5, "0d0 16d0", "31")},
        {"uneven cells", periodic_inclusion(0, 16, 11, "0d0 4d0 15d0 16d0", "3  21  0"),
         periodic_inclusion(15, 31, 27, "15d0 20d0 31d0", "4  21")},
    };
    for (const auto& row : rows) {
        const double moved = energy(row.moved), there = energy(row.there);
        EXPECT_GT(there, 0) << row.what;
        EXPECT_NEAR(moved, there, 1e-6 * there) << row.what;
    }
}

// The default scheme closes a periodic axis as box integration does: node n
// of the axis is node 1, so a structure moved along the period keeps its
// elastic energy and its strain field. A 4 nm InAs inclusion in GaAs,
// periodic along x over 16 nm, at five places, two of which touch the end of
// the period, on cells of 0.5 and 0.25 nm: one energy within 1e-6, and the
// inclusion from 0 nm has the strains of the one from 6 nm moved by 6 nm.
// The same structure turned by a right angle, periodic along y, has that
// energy at the same five places along y (the cubic crystal's x and y are
// alike). Before, nodes 1 and n held the same equation twice and nothing
// tied their displacements: where the inclusion touched the period's end
// the displacement could jump there, 51.586 against 56.391 eV/nm (0.5 nm
// cells) and 51.444 against 56.279 eV/nm (0.25 nm) inside the period; a
// scheme that tied the ends of x alone gave the turned inclusion that
// touches the end of its period 51.586 (0.5 nm cells) and 51.562 eV/nm
// (0.25 nm).
TEST_F(StrainMinimizationRun, DefaultSchemeTiesTheEndsOfAPeriodicAxis) {
    const auto energy_of = [](const std::string& out) {
        const std::string label = " energy of elastic deformation = ";
        const auto at = out.find(label);
        return at == std::string::npos ? 0.0 : std::stod(out.substr(at + label.size()));
    };
    // The strains of every cell, by its position (nm).
    const auto strains = [&] {
        std::map<std::pair<long, long>, std::vector<double>> cells;
        for (const auto& row : numeric_rows(dir / "output" / "strain" / "strain2D_x_y_e_ij_cr.dat"))
            cells[{std::lround(row.at(0) * 1000), std::lround(row.at(1) * 1000)}] =
                std::vector<double>(row.begin() + 2, row.end());
        return cells;
    };
    for (const auto& [h, nodes] : {std::pair<double, const char*>{0.5, "31"}, {0.25, "63"}}) {
        std::vector<double> energies;
        std::map<std::pair<long, long>, std::vector<double>> at0, at6;
        for (const double from : {0.0, 3.0, 6.0, 9.5, 12.0}) {
            const auto r = run(replaced(periodic_inclusion(0, 16, from, "0d0 16d0", nodes),
                                        " new-strain-routine = yes\n", " new-strain-routine = no\n"));
            ASSERT_EQ(r.status, 0) << h << " nm, from " << from << "\n" << r.out;
            energies.push_back(energy_of(r.out));
            if (from == 0) at0 = strains();
            if (from == 6) at6 = strains();
        }
        ASSERT_GT(energies.front(), 0) << h;
        for (std::size_t p = 1; p < energies.size(); ++p)
            EXPECT_NEAR(energies[p], energies.front(), 1e-6 * energies.front())
                << h << " nm, place " << p + 1;
        for (const double from : {0.0, 3.0, 6.0, 9.5, 12.0}) {
            const auto r = run(periodic_inclusion_along_y(from, nodes));
            ASSERT_EQ(r.status, 0) << h << " nm, along y from " << from << "\n" << r.out;
            EXPECT_NEAR(energy_of(r.out), energies.front(), 1e-6 * energies.front())
                << h << " nm, along y from " << from;
        }
        ASSERT_EQ(at0.size(), at6.size()) << h;
        double top = 0;
        for (const auto& [where, e] : at6)
            for (const double v : e)
                top = std::max(top, std::abs(v));
        ASSERT_GT(top, 1e-3) << h;
        // The largest difference of a strain between the moved cells.
        double worst = 0;
        std::pair<long, long> worst_at{};
        for (const auto& [where, e] : at6) {
            const std::pair<long, long> moved{(where.first + 10000) % 16000, where.second};
            ASSERT_EQ(at0.count(moved), 1u) << h << " nm, x " << where.first;
            for (std::size_t c = 0; c < e.size(); ++c)
                if (std::abs(at0[moved][c] - e[c]) > worst) {
                    worst = std::abs(at0[moved][c] - e[c]);
                    worst_at = where;
                }
        }
        EXPECT_LE(worst, 1e-5 * top) << h << " nm, at the cell " << worst_at.first << ", " << worst_at.second
                                     << " pm of the inclusion from 6 nm, of strains up to " << top;
    }
}
