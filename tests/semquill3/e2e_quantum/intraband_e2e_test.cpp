// Runs the hard-wall intersubband example: 99 nodes of 0.1 nm between the
// walls at 20 and 30 nm, ten electron states. The 1 -> 2 dipole is that of
// the infinite well, 16 L / (9 pi^2) with L = 10 nm, and the oscillator
// strength follows from it with the discrete levels.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using test_support::numbers_of;

namespace {

class IntrabandRun : public sq3_run_fixture {
  protected:
    IntrabandRun() : sq3_run_fixture("e2e_intraband_") {}
};

std::vector<double> after(const std::vector<std::string>& lines, const std::string& label) {
    for (const auto& l : lines)
        if (l.starts_with(label)) return numbers_of(l.substr(label.size()));
    ADD_FAILURE() << "no line " << label;
    return {};
}

// Replaces the first `from` in text by `to`; a missing one fails the test.
void replace_once(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no text " << from;
        return;
    }
    text.replace(at, from.size(), to);
}

// A k.p well example on cells of 0.5 nm at the zone centre alone, without
// its dispersion output; `models` is the number of its quantum models.
std::string coarse_kp_example(const std::string& name, int models) {
    std::string input = test_support::read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    replace_once(input, "x-nodes        = 79  39  79", "x-nodes        = 39  19  39");
    for (int k = 0; k < models; ++k)
        replace_once(input, "num-kp-parallel                      = 25",
                     "num-kp-parallel                      = 1");
    replace_once(input, " k-par-dispersion  = 01-00-10\n", "");
    return input;
}

} // namespace

TEST_F(IntrabandRun, HardWallDipoleOverlapAndSumRule) {
    const fs::path example = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_intersubband_hardwall_1d.in";
    const auto r = run(read_file(example));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " Print out matrix element: z\n Print out matrix element: pz\n"
                                " Print out matrix element: o\n"))
        << r.out;
    const fs::path sg_dir = dir / "output" / "Schroedinger_1band";
    const std::string tail = "1D_cb001_qc001_sg001_deg001_dir.dat";
    const auto z = lines_of(read_file(sg_dir / ("intraband_z" + tail)));
    const auto v = after(z, " <psi002*|z|psi001>");
    ASSERT_EQ(v.size(), 5u);
    EXPECT_NEAR(v[0], 16.0 * 100.0 / (9.0 * std::numbers::pi * std::numbers::pi), 0.002);
    EXPECT_NEAR(v[1], 0.9603, 2e-4);
    EXPECT_NEAR(v[2], 0.1683025, 1e-6);
    // The mass averaged with the state's density, in a well of GaAs alone:
    // GaAs's 0.067 (printed with nine decimals).
    EXPECT_NEAR(v[3], 0.067, 1e-9);
    EXPECT_EQ(after(z, " <psi003*|z|psi001>").size(), 1u);
    // Ten of the well's states; the complete sum is 1.
    const auto sum = after(z, "Sum rule of oscillator strength: f_j,001 = ");
    ASSERT_EQ(sum.size(), 1u);
    EXPECT_NEAR(sum[0], 0.9987, 3e-4);
    // The solver normalises with half cells at the two end nodes, the
    // overlap weighs every node with a whole cell; the elements are taken
    // between the states normalised under that weight.
    const auto o = after(lines_of(read_file(sg_dir / ("intraband_o" + tail))), " <psi001*|psi001>");
    ASSERT_EQ(o.size(), 1u);
    EXPECT_NEAR(o[0], 1.0, 1e-6);
    EXPECT_TRUE(fs::exists(sg_dir / "intraband_pz1D_cb001_qc001_sg001_deg001_dir_2Dplot.dat"));
}

// With lifetimes: the polar LO-phonon times at 300 K (N + 1 = 1.342,
// E_LO 35.36 meV, eps 12.9 / 10.89). The 2 -> 1 emission time is the
// Froehlich rate of the run's states and mass, 0.703733 ps from a direct
// double sum of the form factor; the 1 -> 2 absorption has the same phonon
// wave number, so its time is longer by (N + 1) / N.
TEST_F(IntrabandRun, LoPhononEmissionAndAbsorptionTimes) {
    const fs::path example = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_intersubband_hardwall_1d.in";
    std::string input = read_file(example);
    const std::string flag = " intraband-matrix-elements = yes\n";
    input.replace(input.find(flag), flag.size(), flag + " intraband-lifetime = yes\n");
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " static  dielectric constant =   12.899999999999999\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " LO phonon energy =   3.5360000000000003E-002\n")) << r.out;
    const auto z = lines_of(
        read_file(dir / "output" / "Schroedinger_1band" / "intraband_z1D_cb001_qc001_sg001_deg001_dir.dat"));
    const auto down = after(z, " <psi001*|z|psi002>");
    const auto up = after(z, " <psi002*|z|psi001>");
    ASSERT_EQ(down.size(), 5u);
    ASSERT_EQ(up.size(), 5u);
    EXPECT_NEAR(down[4], 0.703733, 2e-4);
    const double n = 1.0 / std::expm1(0.03536 * 1.602176634e-19 / (1.380649e-23 * 300.0));
    EXPECT_NEAR(up[4] / down[4], (n + 1.0) / n, 1e-3);
    const auto life = after(z, "Lifetime        (psi002) = ");
    ASSERT_EQ(life.size(), 1u);
    const auto rate = after(z, "Scattering rate (psi002) = ");
    ASSERT_EQ(rate.size(), 1u);
    EXPECT_NEAR(life[0] * rate[0], 1.0, 1e-6);
    EXPECT_LT(life[0], down[4]);
}

// The 8-band k.p example, coarsened to cells of 0.5 nm and the zone centre
// alone. Every element sums the products of the eight spinor components:
// each state's overlap with itself is 1, its dipole is the well's centre
// (250 Angstrom) by symmetry (up to the one-sided first-order terms of the
// discretised k.p matrix), and the dipole from electron state 1 to the
// Kramers pair 3, 4 (the second subband) carries, summed in squares, the
// single-band 1 -> 2 dipole of the finite well (24.69 Angstrom) up to the
// 8-band mixing.
TEST_F(IntrabandRun, KpSpinorElementsOfBothCarriers) {
    const std::string input = coarse_kp_example("qw_gaas_algaas_kp_1d.in", 2);
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    const fs::path kp = dir / "output" / "kp";
    const auto z_el = lines_of(read_file(kp / "intraband_z1D_cb001_qc001_8x8kp_dir.dat"));
    EXPECT_EQ(z_el[2], "  => Gamma conduction band");
    const auto z_hl = lines_of(read_file(kp / "intraband_z1D_vb001_qc001_8x8kp_dir.dat"));
    EXPECT_EQ(z_hl[2], "  => heavy, light and split-off hole");
    for (const char* carrier : {"cb", "vb"}) {
        SCOPED_TRACE(carrier);
        const auto o =
            lines_of(read_file(kp / ("intraband_o1D_" + std::string(carrier) + "001_qc001_8x8kp_dir.dat")));
        for (const char* self : {" <psi001*|psi001>", " <psi002*|psi002>", " <psi004*|psi004>"}) {
            const auto v = after(o, self);
            ASSERT_FALSE(v.empty());
            EXPECT_NEAR(v[0], 1.0, 1e-6) << self;
        }
        const auto z = carrier[0] == 'c' ? z_el : z_hl;
        const auto centre = after(z, " <psi001*|z|psi001>");
        ASSERT_GE(centre.size(), 1u);
        EXPECT_NEAR(centre[0], 250.0, 0.5);
        EXPECT_TRUE(
            fs::exists(kp / ("intraband_pz1D_" + std::string(carrier) + "001_qc001_8x8kp_dir_2Dplot.dat")));
    }
    const auto to3 = after(z_el, " <psi003*|z|psi001>"), to4 = after(z_el, " <psi004*|z|psi001>");
    ASSERT_FALSE(to3.empty());
    ASSERT_FALSE(to4.empty());
    EXPECT_NEAR(std::hypot(to3[0], to4[0]), 24.69, 0.05 * 24.69);
    // The oscillator strengths of a k.p level sum over its spin partner,
    // which the state sum halves.
    // (A forbidden pair's lifetime may overflow its field; f comes before it.
    // A vanishing element, as between the spin-pure states of a basis that
    // separates the spins, lists the element alone: no oscillator strength.)
    const auto strength = [](const std::vector<double>& v) { return v.size() >= 2 ? v[1] : 0.0; };
    ASSERT_TRUE(to3.size() >= 4u || to4.size() >= 4u);
    const double f = strength(to3) + strength(to4);
    const auto sum = after(z_el, "Sum rule of oscillator strength: f_j,001 = ");
    ASSERT_EQ(sum.size(), 1u);
    EXPECT_NEAR(sum[0], f / 2.0, 1e-8);
    EXPECT_TRUE(contains(r.out, " lifetime = ")) << r.out;
}

// A GaAs box in 3D: 11 x 11 x 11 nodes of 1 nm, Dirichlet on all sides
// (L = 12 nm per axis). The three states of the second level are mixed
// at will by the solver, but along each axis the squares of their dipoles
// with the ground state add up to the one-axis dipole of the discrete sine
// states under the box weights (half cells at the cluster's faces):
// 21.092552 Angstrom. Seven passes (three axes of z and p, one of o); the
// box centre is the ground state's dipole; no lifetimes in 3D.
TEST_F(IntrabandRun, BoxInThreeDimensionsEveryAxis) {
    const auto r = run(R"($global-settings
 output-directory           = output/
 debug-level                = 0
 number-of-parallel-threads = 1
$end_global-settings

$simulation-dimension
 dimension   = 3
 orientation = 1 1 1
$end_simulation-dimension

$domain-coordinates
 x-coordinates = 0d0 10d0
 y-coordinates = 0d0 10d0
 z-coordinates = 0d0 10d0
 pseudomorphic-on = GaAs
$end_domain-coordinates

$regions
 region-number = 1  base-geometry = cuboid  region-priority = 1  x-coordinates = 0d0 10d0  y-coordinates = 0d0 10d0  z-coordinates = 0d0 10d0
$end_regions

$grid-specification
 x-grid-lines   = 0d0 10d0
 x-nodes        = 9
 x-grid-factors = 1d0
 y-grid-lines   = 0d0 10d0
 y-nodes        = 9
 y-grid-factors = 1d0
 z-grid-lines   = 0d0 10d0
 z-nodes        = 9
 z-grid-factors = 1d0
$end_grid-specification

$region-cluster
 cluster-number = 1  region-numbers = 1 2
$end_region-cluster

$material
 material-number = 1  material-name = GaAs  cluster-numbers = 1
$end_material

$global-parameters
 lattice-temperature = 300.0d0
$end_global-parameters

$simulation-flow-control
 flow-scheme        = 3
 strain-calculation = zero-strain-amorphous
$end_simulation-flow-control

$numeric-control
 simulation-dimension = 3
 zero-potential       = yes
$end_numeric-control

$quantum-regions
 region-number = 1  region-priority = 1  base-geometry = cuboid  x-coordinates = 0.5d0 9.5d0  y-coordinates = 0.5d0 9.5d0  z-coordinates = 0.5d0 9.5d0
$end_quantum-regions

$quantum-cluster
 cluster-number = 1  region-numbers = 1
$end_quantum-cluster

$quantum-model-electrons
 model-number = 1  cluster-numbers = 1  model-name = effective-mass
 conduction-band-numbers        = 1
 number-of-eigenvalues-per-band = 4
 separation-model               = eigenvalue
 boundary-condition-100         = Dirichlet
 boundary-condition-010         = Dirichlet
 boundary-condition-001         = Dirichlet
$end_quantum-model-electrons

$output-1-band-schroedinger
 destination-directory   = Schroedinger_1band/
 conduction-band-numbers = 1
 cb-min-ev               = 1
 cb-max-ev               = 4
 intraband-matrix-elements = yes
 intraband-lifetime        = yes
$end_output-1-band-schroedinger
)");
    ASSERT_EQ(r.status, 0) << r.out;
    const fs::path sg_dir = dir / "output" / "Schroedinger_1band";
    const std::string tail = "3D_cb001_qc001_sg001_deg001_dir.dat";
    for (const char* axis : {"x", "y", "z"}) {
        SCOPED_TRACE(axis);
        const auto z = lines_of(read_file(sg_dir / ("intraband_" + std::string(axis) + tail)));
        EXPECT_TRUE(contains(z[8], std::string("< psi_f* | ") + axis + " | psi_i >")) << z[8];
        double sum = 0.0;
        for (const char* j : {"002", "003", "004"}) {
            const auto v = after(z, std::string(" <psi") + j + "*|" + axis + "|psi001>");
            ASSERT_FALSE(v.empty());
            sum += v[0] * v[0];
        }
        EXPECT_NEAR(std::sqrt(sum), 21.092552, 1e-5);
        const auto centre = after(z, std::string(" <psi001*|") + axis + "|psi001>");
        ASSERT_EQ(centre.size(), 3u);
        EXPECT_NEAR(centre[0], 50.0, 1e-6);
        EXPECT_EQ(centre[2], 0.0);
        EXPECT_TRUE(fs::exists(sg_dir / ("intraband_p" + std::string(axis) + tail)));
    }
    const auto o = after(lines_of(read_file(sg_dir / ("intraband_o" + tail))), " <psi003*|psi003>");
    ASSERT_EQ(o.size(), 1u);
    EXPECT_NEAR(o[0], 1.0, 1e-6);
    EXPECT_FALSE(contains(r.out, " lifetime = ")) << r.out;
}

// The 6-band hole example, coarsened to cells of 0.5 nm and the zone
// centre: the interband rows of single-band electrons and k.p holes carry
// the squared momentum elements per axis (their sum is the overlap S), the
// same weighted with the cluster's Kane energy, and I / E. Over both spins
// the heavy-hole-electron ground pair keeps the overlap of the finite well
// (0.984 on the fine grid); a pair of opposite parity has no energy column.
TEST_F(IntrabandRun, SixBandHoleInterbandRows) {
    std::string input = coarse_kp_example("qw_gaas_algaas_kp6_1d.in", 1);
    replace_once(input, " intraband-matrix-elements = yes\n",
                 " intraband-matrix-elements = yes\n interband-matrix-elements = yes\n");
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    const fs::path kp = dir / "output" / "kp";
    double s_both = 0.0, ep = 0.0;
    for (const char* spin : {"up", "down"}) {
        SCOPED_TRACE(spin);
        const auto l = lines_of(
            read_file(kp / ("interband1D_qc001_vb_cb001_sg001_deg001_dir_" + std::string(spin) + ".dat")));
        ASSERT_GE(l.size(), 5u);
        EXPECT_EQ(l[2], "    6x6 k.p holes  <-> Gamma conduction band");
        const std::string tag = spin[0] == 'u' ? "up" : "dn";
        const auto v = after(l, " |<psi_vb001|psi_cb001_" + tag + ">|^2");
        ASSERT_EQ(v.size(), 11u);
        s_both += v[1];
        EXPECT_NEAR(v[1], v[2] + v[3] + v[4], 3e-9);
        // Ep from the three axes together: the file prints nine decimals, so
        // a small axis of the pair (its share depends on how the solver
        // mixes the degenerate hole states) resolves Ep only to a few digits.
        const double pair_ep = (v[5] + v[6] + v[7]) / (v[2] + v[3] + v[4]);
        if (ep == 0.0) ep = pair_ep;
        EXPECT_NEAR(pair_ep, ep, 1e-6 * ep);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(v[static_cast<std::size_t>(8 + a)], v[static_cast<std::size_t>(5 + a)] / v[0], 1e-8);
        EXPECT_EQ(after(l, " |<psi_vb001|psi_cb002_" + tag + ">|^2").size(), 10u);
    }
    EXPECT_NEAR(s_both, 0.984, 0.005);
}

// The finite-well example: the states penetrate the Al(0.3)Ga(0.7)As
// barriers, which widens the 1 -> 2 dipole to 24.687 Angstrom (a
// BenDaniel-Duke solve with the run's potential and masses) with f = 0.981.
// The 2 -> 1 emission at 300 K (N + 1 = 1.342, E_LO 35.36 meV, eps 12.9 /
// 10.89, m* 0.0704) takes 0.458 ps. The e1-hh1 pair: E = E_g + 30.852 +
// 7.791 meV and the overlap 0.98401 of the finite well. The grid-point
// table at the well's centre holds the band edges there.
TEST_F(IntrabandRun, FiniteWellDipoleLifetimeOverlapAndCentre) {
    const fs::path example = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_intersubband_1d.in";
    const auto r = run(read_file(example));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " static  dielectric constant = ")) << r.out;
    EXPECT_TRUE(contains(r.out, " LO phonon energy = ")) << r.out;
    const fs::path sg_dir = dir / "output" / "Schroedinger_1band";
    const auto z = lines_of(read_file(sg_dir / "intraband_z1D_cb001_qc001_sg001_deg001_dir.dat"));
    const auto up = after(z, " <psi002*|z|psi001>");
    ASSERT_EQ(up.size(), 5u);
    EXPECT_NEAR(up[0], 24.687, 0.005);
    EXPECT_NEAR(up[1], 0.981, 0.001);
    const auto down = after(z, " <psi001*|z|psi002>");
    ASSERT_EQ(down.size(), 5u);
    EXPECT_NEAR(down[3], 0.0704, 1e-4);
    EXPECT_NEAR(down[4], 0.458, 0.002);
    const auto o = after(lines_of(read_file(sg_dir / "intraband_o1D_cb001_qc001_sg001_deg001_dir.dat")),
                         " <psi001*|psi001>");
    ASSERT_EQ(o.size(), 1u);
    EXPECT_NEAR(o[0], 1.0, 1e-6);
    const auto inter =
        lines_of(read_file(sg_dir / "interband1D_qc001_vb001_sg001_cb001_sg001_deg001_dir.dat"));
    ASSERT_GE(inter.size(), 5u);
    EXPECT_EQ(inter[1], " TransitionEnergy[eV]   SpatialOverlapMatrixElement|<psi_hl_i|psi_el_j>|^2");
    const auto pair = after(inter, " |<psi_vb001|psi_cb001_>|^2");
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_NEAR(pair[0], 1.422482 + 0.030852 + 0.007791, 2e-6);
    EXPECT_NEAR(pair[1], 0.98401, 2e-4);
    const auto grid = lines_of(read_file(dir / "output" / "GridPointProperties.dat"));
    ASSERT_EQ(grid.size(), 2u);
    const auto values = numbers_of(grid[1]);
    ASSERT_EQ(values.size(), 14u);
    EXPECT_NEAR(values[1], 0.622482, 1e-6);
    EXPECT_NEAR(values[4], -0.800000, 1e-6);
    EXPECT_NEAR(values[12], 25.0, 1e-9);
}

namespace {

// The files of pair quantities and state characters below `root` (any
// depth: the intraband and interband files and the k.p eigenvalue tables),
// by path relative to it.
std::map<std::string, std::vector<std::string>> pair_files(const fs::path& root) {
    std::map<std::string, std::vector<std::string>> files;
    const auto wanted = [](const std::string& name) {
        return name.starts_with("intraband_") || name.starts_with("interband") ||
               (name.starts_with("kp_") && name.find("eigenvalues") != std::string::npos);
    };
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && wanted(e.path().filename().string()))
            files[fs::relative(e.path(), root).string()] = lines_of(read_file(e.path()));
    return files;
}

// A field that overflowed its format: a word of asterisks alone.
bool has_starred_field(const std::string& line) {
    std::istringstream s(line);
    for (std::string w; s >> w;)
        if (w.find_first_not_of('*') == std::string::npos) return true;
    return false;
}

// The same files with the same lines: the text equal, every number equal
// within 1e-6 relative or 1e-9 absolute; no field of asterisks.
void expect_same_files(const std::map<std::string, std::vector<std::string>>& a,
                       const std::map<std::string, std::vector<std::string>>& b) {
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    const auto text_of = [](const std::string& l) {
        std::string t;
        std::istringstream s(l);
        for (std::string w; s >> w;) {
            char* end = nullptr;
            std::strtod(w.c_str(), &end);
            t += *end == '\0' ? std::string("#") : w;
            t += ' ';
        }
        return t;
    };
    for (const auto& [name, la] : a) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(b.contains(name));
        const auto& lb = b.at(name);
        ASSERT_EQ(la.size(), lb.size());
        for (std::size_t k = 0; k < la.size(); ++k) {
            EXPECT_FALSE(has_starred_field(la[k])) << la[k];
            EXPECT_EQ(text_of(la[k]), text_of(lb[k])) << la[k] << " | " << lb[k];
            // The numbers after the pair label (its state numbers are text).
            const auto tail_of = [](const std::string& l) {
                const auto at = l.find('>');
                return at == std::string::npos ? l : l.substr(at + 1);
            };
            const auto va = numbers_of(tail_of(la[k])), vb = numbers_of(tail_of(lb[k]));
            ASSERT_EQ(va.size(), vb.size()) << la[k] << " | " << lb[k];
            for (std::size_t v = 0; v < va.size(); ++v)
                EXPECT_NEAR(va[v], vb[v], std::max(1e-9, 1e-6 * std::abs(vb[v]))) << la[k] << " | " << lb[k];
        }
    }
}

} // namespace

// Any orthonormal basis of a Kramers pair is a valid answer of an
// eigensolver. The dense solver and the contour solver of the k.p well
// (8 bands; single-band electrons with 6-band holes) return different
// bases of the spin pairs; every intraband and interband file and the
// characters of the eigenvalue tables must print the same.
TEST_F(IntrabandRun, KpFilesAgreeBetweenSolversOfDifferentPairBases) {
    for (const auto& [name, models] :
         {std::pair{"qw_gaas_algaas_kp_1d.in", 2}, {"qw_gaas_algaas_kp6_1d.in", 1}}) {
        SCOPED_TRACE(name);
        std::string input = coarse_kp_example(name, models);
        if (models == 1)
            replace_once(input, " intraband-matrix-elements = yes\n",
                         " intraband-matrix-elements = yes\n interband-matrix-elements = yes\n");
        std::map<std::string, std::vector<std::string>> runs[2];
        for (int k = 0; k < 2; ++k) {
            std::string in = input;
            // The contour solver with a window of 0.15 eV below the holes'
            // E_separate, which its subspace of 3 x 6 holds (the 8-band
            // example sets its windows itself).
            if (k == 1)
                replace_once(
                    in, "schroedinger-kp-ev-solv   = LAPACK-ZHEEVX",
                    in.find("schroedinger-chearn-hl-cutoff") == std::string::npos
                        ? "schroedinger-kp-ev-solv   = FEASTd\n schroedinger-chearn-hl-cutoff = 0.15d0"
                        : "schroedinger-kp-ev-solv   = FEASTd");
            fs::remove_all(dir / "output");
            const auto r = run(in);
            ASSERT_EQ(r.status, 0) << r.out;
            runs[k] = pair_files(dir / "output");
        }
        expect_same_files(runs[0], runs[1]);
    }
}
