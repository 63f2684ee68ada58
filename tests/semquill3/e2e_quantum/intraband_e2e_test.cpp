// Runs the hard-wall intersubband example: 99 nodes of 0.1 nm between the
// walls at 20 and 30 nm, ten electron states. The 1 -> 2 dipole is that of
// the infinite well, 16 L / (9 pi^2) with L = 10 nm, and the oscillator
// strength follows from it with the discrete levels.
#include "sq3_gaas_cube_input.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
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
    const auto r = run(test_support::gaas_cube_input(10, 9) + R"(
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

using cplx = std::complex<double>;

// The data rows of a table whose first column is the position (nm): the
// two rows of an interface point (0.001 nm to either side, the same
// values) are one node.
std::vector<std::vector<double>> node_rows(const fs::path& file) {
    std::vector<std::vector<double>> rows;
    const auto l = lines_of(read_file(file));
    for (std::size_t k = 1; k < l.size(); ++k) {
        auto v = numbers_of(l[k]);
        if (v.empty()) continue;
        if (!rows.empty() && std::abs(v[0] - rows.back()[0]) < 0.0025 &&
            std::equal(v.begin() + 1, v.end(), rows.back().begin() + 1, rows.back().end())) {
            rows.back()[0] = 0.5 * (rows.back()[0] + v[0]);
            continue;
        }
        rows.push_back(std::move(v));
    }
    return rows;
}

// The states of a table of complex amplitudes (position, then the real and
// imaginary part of each column), from column `first` on, `width` columns
// per state: amplitude c of node p of state n at psi[n][p][c], normalised
// with equal weights (the grids here are uniform).
struct printed_states {
    std::vector<double> z; // node positions (Angstrom)
    std::vector<std::vector<std::vector<cplx>>> psi;
};

void add_states(printed_states& s, const fs::path& file, int count, int width) {
    const auto rows = node_rows(file);
    ASSERT_FALSE(rows.empty()) << file;
    if (s.z.empty())
        for (const auto& r : rows)
            s.z.push_back(10.0 * r[0]);
    ASSERT_EQ(rows.size(), s.z.size()) << file;
    for (int n = 0; n < count; ++n) {
        auto& state = s.psi.emplace_back();
        double sq = 0.0;
        for (const auto& r : rows) {
            ASSERT_EQ(r.size(), std::size_t(1 + 2 * count * width)) << file;
            auto& node = state.emplace_back();
            for (int c = 0; c < width; ++c) {
                const std::size_t at = std::size_t(1 + 2 * (n * width + c));
                node.emplace_back(r[at], r[at + 1]);
                sq += std::norm(node.back());
            }
        }
        for (auto& node : state)
            for (auto& a : node)
                a /= std::sqrt(sq);
    }
}

// |<b|O|a>| of the states (0-based) for O = z or d/dz along the nodes.
// Between two states z is measured from the well's centre: the states are
// orthogonal, and the element keeps the digits the printed amplitudes
// carry. The derivative is the mean of the two one-sided quotients, the
// missing one 0 at the first and last node.
double element(const printed_states& s, char kind, std::size_t b, std::size_t a) {
    const auto& pa = s.psi[a];
    const auto& pb = s.psi[b];
    const std::size_t n = s.z.size();
    const double h = s.z[1] - s.z[0], centre = a == b ? 0.0 : 0.5 * (s.z.front() + s.z.back());
    cplx sum{};
    for (std::size_t p = 0; p < n; ++p)
        for (std::size_t c = 0; c < pa[p].size(); ++c) {
            cplx x = (s.z[p] - centre) * pa[p][c];
            if (kind == 'p') {
                const cplx back = p > 0 ? (pa[p][c] - pa[p - 1][c]) / h : cplx{};
                const cplx fore = p + 1 < n ? (pa[p + 1][c] - pa[p][c]) / h : cplx{};
                x = 0.5 * (back + fore);
            }
            sum += std::conj(pb[p][c]) * x;
        }
    return std::abs(sum);
}

// The levels of the states of an eigenvalue table (energies within
// 1e-7 eV), each a list of 1-based state numbers, and the rows' values
// after the energy by state.
struct level_table {
    std::vector<std::vector<int>> levels;
    std::map<int, std::vector<double>> characters;
};

level_table levels_of(const fs::path& table) {
    level_table t;
    double last = 0.0;
    const auto l = lines_of(read_file(table));
    for (std::size_t k = 1; k < l.size(); ++k) {
        const auto v = numbers_of(l[k]);
        if (v.size() < 2) continue;
        if (t.levels.empty() || std::abs(v[1] - last) > 1e-7) t.levels.emplace_back();
        t.levels.back().push_back(int(v[0]));
        t.characters[int(v[0])] = std::vector<double>(v.begin() + 2, v.end());
        last = v[1];
    }
    return t;
}

// The printed |element| of every pair of an intraband file, by (j, i) of
// <psi j*|O|psi i>.
std::map<std::pair<int, int>, double> printed_elements(const fs::path& file) {
    std::map<std::pair<int, int>, double> m;
    for (const auto& l : lines_of(read_file(file))) {
        const auto close = l.find('>');
        if (!l.starts_with(" <psi") || close == std::string::npos) continue;
        const auto v = numbers_of(l.substr(close + 1));
        if (!v.empty()) m[{std::stoi(l.substr(5, 3)), std::stoi(l.substr(close - 3, 3))}] = v[0];
    }
    return m;
}

// The interband rows of a file: (hole, electron) to S, the three squared
// momentum elements, the three I and the three I / E.
std::map<std::pair<int, int>, std::vector<double>> interband_rows(const fs::path& file) {
    std::map<std::pair<int, int>, std::vector<double>> m;
    for (const auto& l : lines_of(read_file(file))) {
        if (!l.starts_with(" |<psi_vb")) continue;
        const auto v = numbers_of(l.substr(l.find(">|^2") + 4));
        if (v.size() < 10) continue;
        m[{std::stoi(l.substr(9, 3)), std::stoi(l.substr(19, 3))}] =
            std::vector<double>(v.end() - 10, v.end());
    }
    return m;
}

// A field that overflowed its format: a word of asterisks alone.
bool has_starred_field(const std::string& line) {
    std::istringstream s(line);
    for (std::string w; s >> w;)
        if (w.find_first_not_of('*') == std::string::npos) return true;
    return false;
}

std::string three_digits(int n) {
    const std::string s = std::to_string(n);
    return std::string(s.size() < 3 ? 3 - s.size() : 0, '0') + s;
}

// Per-level sums of one run, by what they sum.
using level_sums = std::map<std::string, std::vector<double>>;

std::string level_name(const std::vector<int>& level) {
    std::string name;
    for (int n : level)
        name += std::to_string(n) + ",";
    return name;
}

// The intraband elements of a k.p set (carrier word "el"/"hl", label
// "cb"/"vb", model "8x8"/"6x6") checked against the run's own spinors, and
// the sums of |element|^2 over the partners of every two levels.
void check_intraband(const fs::path& kp, const std::string& carrier, const std::string& label,
                     const std::string& model, level_sums& sums) {
    const auto t = levels_of(kp / ("kp_" + model + "eigenvalues_qc001_" + carrier + "_1D_dir.dat"));
    printed_states s;
    const int states = int(t.characters.size());
    for (int n = 1; n <= states; ++n) {
        add_states(
            s, kp / ("kp_" + model + "_" + carrier + "1D_qc001_psi" + three_digits(n) + "_kpar0001_dir.dat"),
            1, model == "8x8" ? 8 : 6);
    }
    for (const auto& level : t.levels) {
        std::vector<double> character;
        for (int n : level) {
            const auto& c = t.characters.at(n);
            character.resize(c.size(), 0.0);
            for (std::size_t k = 0; k < c.size(); ++k)
                character[k] += c[k];
        }
        sums["table " + carrier + " " + level_name(level)] = character;
    }
    for (const char kind : {'z', 'p'}) {
        const std::string name = std::string("intraband_") + (kind == 'z' ? "z" : "pz") + "1D_" + label +
                                 "001_qc001_" + model + "kp_dir.dat";
        SCOPED_TRACE(name);
        const auto m = printed_elements(kp / name);
        ASSERT_EQ(m.size(), std::size_t(states * states));
        for (const auto& [pair, value] : m) {
            const double own = element(s, kind, std::size_t(pair.first - 1), std::size_t(pair.second - 1));
            EXPECT_NEAR(value, own, 2e-5 * std::max(1.0, own)) << pair.first << " " << pair.second;
        }
        for (const auto& a : t.levels)
            for (const auto& b : t.levels) {
                double sum = 0.0;
                for (int i : a)
                    for (int j : b)
                        sum += m.at({j, i}) * m.at({j, i});
                sums[name + " " + level_name(a) + level_name(b)] = {sum};
            }
    }
}

// The interband rows of single-band electrons and 6-band holes checked
// against the run's own states (the hole spinors and the electrons'
// amplitudes), and the sums over the partners of each hole level.
void check_interband(const fs::path& out, level_sums& sums) {
    const fs::path kp = out / "kp";
    const auto holes_levels = levels_of(kp / "kp_6x6eigenvalues_qc001_hl_1D_dir.dat");
    printed_states holes, electrons;
    for (int n = 1; n <= 6; ++n)
        add_states(holes, kp / ("kp_6x6_hl1D_qc001_psi" + three_digits(n) + "_kpar0001_dir.dat"), 1, 6);
    add_states(electrons, out / "sg" / "cb001_qc001_sg001_deg001_dir_cmplx.dat", 4, 1);
    ASSERT_EQ(holes.z, electrons.z);
    for (const char* spin : {"up", "down"}) {
        const std::string name = std::string("interband1D_qc001_vb_cb001_sg001_deg001_dir_") + spin + ".dat";
        SCOPED_TRACE(name);
        const auto rows = interband_rows(kp / name);
        ASSERT_EQ(rows.size(), 6u * 4u);
        const std::size_t first = spin[0] == 'u' ? 0 : 3;
        for (const auto& [pair, v] : rows) {
            const auto& h = holes.psi[std::size_t(pair.first - 1)];
            const auto& e = electrons.psi[std::size_t(pair.second - 1)];
            std::array<cplx, 3> m{};
            for (std::size_t p = 0; p < h.size(); ++p)
                for (std::size_t a = 0; a < 3; ++a)
                    m[a] += std::conj(e[p][0]) * h[p][first + a];
            const double overlap = std::norm(m[0]) + std::norm(m[1]) + std::norm(m[2]);
            EXPECT_NEAR(v[0], overlap, 1e-5) << pair.first << " " << pair.second;
            for (std::size_t a = 0; a < 3; ++a)
                EXPECT_NEAR(v[1 + a], std::norm(m[a]), 1e-5) << pair.first << " " << pair.second << " " << a;
        }
        for (int j = 1; j <= 4; ++j)
            for (const auto& a : holes_levels.levels) {
                std::vector<double> sum(10, 0.0);
                for (int i : a)
                    for (std::size_t k = 0; k < 10; ++k)
                        sum[k] += rows.at({i, j})[k];
                sums[name + " " + level_name(a) + std::to_string(j)] = sum;
            }
    }
}

} // namespace

// Any orthonormal basis of a Kramers pair is a valid answer of an
// eigensolver, and the dense solver and the contour solver of the k.p
// wells (8 bands; single-band electrons with 6-band holes) return
// different ones. Each run prints the elements of its own states: the
// intraband and interband elements are recomputed from the run's printed
// spinors and amplitudes (six digits). What does not depend on the basis,
// the sums over the partners of a level (of the squared elements and of
// the eigenvalue tables' characters), agrees between the solvers within
// 1e-6. No field of the intraband and interband files overflows.
TEST_F(IntrabandRun, EachSolverPrintsTheElementsOfItsOwnStates) {
    for (const auto& [name, models] :
         {std::pair{"qw_gaas_algaas_kp_1d.in", 2}, {"qw_gaas_algaas_kp6_1d.in", 1}}) {
        SCOPED_TRACE(name);
        std::string input = coarse_kp_example(name, models);
        replace_once(input, " kp-spinors            = yes\n",
                     " kp-spinors            = yes\n complex-wave-functions = yes\n");
        if (models == 1) {
            replace_once(input, " intraband-matrix-elements = yes\n",
                         " intraband-matrix-elements = yes\n interband-matrix-elements = yes\n");
            input +=
                "$output-1-band-schroedinger\n destination-directory = sg/\n complex-wave-functions = yes\n"
                " conduction-band-numbers = 1\n cb-min-ev = 1\n cb-max-ev = 4\n"
                "$end_output-1-band-schroedinger\n";
        }
        level_sums sums[2];
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k == 0 ? "dense" : "contour");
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
            const fs::path out = dir / "output", kp = out / "kp";
            if (models == 2) {
                check_intraband(kp, "el", "cb", "8x8", sums[k]);
                check_intraband(kp, "hl", "vb", "8x8", sums[k]);
            } else {
                check_intraband(kp, "hl", "vb", "6x6", sums[k]);
                check_interband(out, sums[k]);
            }
            for (const auto& e : fs::directory_iterator(kp)) {
                const std::string file = e.path().filename().string();
                if (!file.starts_with("intraband_") && !file.starts_with("interband")) continue;
                for (const auto& l : lines_of(read_file(e.path())))
                    EXPECT_FALSE(has_starred_field(l)) << file << ": " << l;
            }
        }
        ASSERT_FALSE(sums[0].empty());
        ASSERT_EQ(sums[0].size(), sums[1].size());
        for (const auto& [what, a] : sums[0]) {
            ASSERT_TRUE(sums[1].contains(what)) << what;
            const auto& b = sums[1].at(what);
            ASSERT_EQ(a.size(), b.size()) << what;
            for (std::size_t k = 0; k < a.size(); ++k)
                EXPECT_NEAR(a[k], b[k], 1e-6 * std::max(std::abs(a[k]), std::abs(b[k])) + 1e-9)
                    << what << " " << k;
        }
    }
}

namespace {

// The shipped superlattice (one period of 15 nm on cells of 0.1 nm, a 10 nm
// GaAs well between barriers of 2.5 nm) with its momentum elements and
// complex amplitudes written. `cut`: the same period begun 7.5 nm later, so
// that the well straddles the period's end (GaAs 0-5 and 10-14.9 nm, the
// barrier 5-10 nm); `coarse_end`: that cell with cells of 0.2 nm from 10 nm
// on, ending at 14.8 nm, so that the end cells of the period (0.1 and 0.2
// nm) differ.
std::string periodic_intraband_input(bool cut, bool coarse_end) {
    std::string s =
        read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "superlattice_gaas_algaas_1d.in");
    replace_once(
        s, " cb-max-ev               = 3\n",
        " cb-max-ev               = 3\n intraband-matrix-elements = p\n complex-wave-functions = yes\n");
    if (!cut) return s;
    replace_once(s, "x-coordinates =  0d0  2.5d0", "x-coordinates =  0d0  5.0d0");
    replace_once(s, "x-coordinates =  2.5d0 12.5d0", "x-coordinates =  5.0d0 10.0d0");
    replace_once(s, "cluster-number = 1  region-numbers = 1 3 4\n cluster-number = 2  region-numbers = 2",
                 "cluster-number = 1  region-numbers = 2\n cluster-number = 2  region-numbers = 1 3 4");
    if (!coarse_end) {
        replace_once(s, "x-coordinates = 12.5d0 14.9d0", "x-coordinates = 10.0d0 14.9d0");
        replace_once(s, " x-grid-lines   = 0d0 2.5d0 12.5d0 14.9d0\n x-nodes        = 24  99  23",
                     " x-grid-lines   = 0d0 5.0d0 10.0d0 14.9d0\n x-nodes        = 49  49  48");
        return s;
    }
    replace_once(s, "x-coordinates = 0d0 14.9d0\n pseudomorphic",
                 "x-coordinates = 0d0 14.8d0\n pseudomorphic");
    replace_once(s, "x-coordinates = 12.5d0 14.9d0", "x-coordinates = 10.0d0 14.8d0");
    replace_once(s, " x-grid-lines   = 0d0 2.5d0 12.5d0 14.9d0\n x-nodes        = 24  99  23",
                 " x-grid-lines   = 0d0 5.0d0 10.0d0 14.8d0\n x-nodes        = 49  49  23");
    replace_once(s, "base-geometry = line  x-coordinates = 0d0 14.9d0",
                 "base-geometry = line  x-coordinates = 0d0 14.8d0");
    return s;
}

// |<b|d/dz|a>| (1/Angstrom, 0-based states) of the printed amplitudes of a
// periodic cell: the states normalised with the weights (h- + h+) / 2 of
// their nodes, the derivative the mean of the quotients towards both
// neighbours, node 1 and the last node neighbours across the spacing that
// closes the period, the mean of the first and the last spacing.
double periodic_momentum(const std::vector<std::vector<double>>& rows, std::size_t b, std::size_t a) {
    const std::size_t n = rows.size();
    std::vector<double> h(n); // h[p]: from node p to node p + 1, the last closing the period
    for (std::size_t p = 0; p + 1 < n; ++p)
        h[p] = 10.0 * (rows[p + 1][0] - rows[p][0]);
    h[n - 1] = 0.5 * (h[0] + h[n - 2]);
    const auto psi = [&](std::size_t s, std::size_t p) {
        return cplx(rows[p][1 + 2 * s], rows[p][2 + 2 * s]);
    };
    cplx sum{};
    double na = 0.0, nb = 0.0;
    for (std::size_t p = 0; p < n; ++p) {
        const std::size_t lo = (p + n - 1) % n, hi = (p + 1) % n;
        const double w = 0.5 * (h[lo] + h[p]);
        const cplx d = 0.5 * ((psi(a, p) - psi(a, lo)) / h[lo] + (psi(a, hi) - psi(a, p)) / h[p]);
        sum += std::conj(psi(b, p)) * d * w;
        na += std::norm(psi(a, p)) * w;
        nb += std::norm(psi(b, p)) * w;
    }
    return std::abs(sum) / std::sqrt(na * nb);
}

} // namespace

// The momentum element of the superlattice's three K = 0 states along its
// periodic axis: the derivative at the period's first and last node takes
// its quotient across the period's end, as the Hamiltonian couples them.
// Every printed element is that of the run's own printed amplitudes
// (within 2e-5, the amplitudes' six digits), and on the uniform cells the
// Hermitian pairs |<2|pz|1>|, |<1|pz|2>| and |<3|pz|2>|, |<2|pz|3>| agree
// within 1e-6, as do the shipped cell and the cell cut through its well
// (the same periodic structure begun elsewhere). Before, the one-sided
// quotients at the ends gave 0.018579 / 0.018617 and 0.038742 / 0.038970
// on the shipped cell, 0.018579 / 0.017888 and 0.038378 / 0.038970 on the
// cut one.
TEST_F(IntrabandRun, MomentumOnAPeriodicAxisWrapsAroundThePeriod) {
    struct row {
        const char* name;
        bool cut, coarse_end;
    };
    std::map<std::pair<int, int>, double> shipped;
    for (const row& c :
         {row{"shipped", false, false}, row{"cut", true, false}, row{"coarse end", true, true}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "output");
        const auto r = run(periodic_intraband_input(c.cut, c.coarse_end));
        ASSERT_EQ(r.status, 0) << r.out;
        const fs::path sg_dir = dir / "output" / "Schroedinger_1band";
        const auto m = printed_elements(sg_dir / "intraband_pz1D_cb001_qc001_sg001_deg001_per.dat");
        ASSERT_EQ(m.size(), 9u);
        const auto rows = node_rows(sg_dir / "cb001_qc001_sg001_deg001_per_kSL0001_cmplx.dat");
        ASSERT_EQ(rows.size(), c.coarse_end ? 125u : 150u);
        for (const auto& [pair, value] : m) {
            if (pair.first == pair.second) continue;
            const double own =
                periodic_momentum(rows, std::size_t(pair.first - 1), std::size_t(pair.second - 1));
            EXPECT_NEAR(value, own, 2e-5 * own + 1e-8) << pair.first << " " << pair.second;
        }
        if (c.coarse_end) continue;
        for (const auto& [f, i] : {std::pair{2, 1}, {3, 2}}) {
            EXPECT_GT(m.at({f, i}), 0.01);
            EXPECT_NEAR(m.at({f, i}), m.at({i, f}), 1e-6 * m.at({f, i})) << f << " " << i;
        }
        if (!c.cut) shipped = m;
        for (const auto& [pair, value] : m)
            EXPECT_NEAR(value, shipped.at(pair), 1e-6 * value + 1e-8) << pair.first << " " << pair.second;
    }
}

// The cell cut through its well with 6-band holes at the zone centre: the
// k.p states of a periodic cluster carry the code "dir" in their file
// names, but their derivative wraps around the period as well. Summed over
// the Kramers partners of both levels, |<b|pz|a>|^2 is |<a|pz|b>|^2 within
// 1e-6 for every pair of the four levels nearest the band edge (before:
// 1.0214e-3 against 9.414e-4 between the first and the third, 3.213e-3
// against 3.356e-3 between the third and the fourth).
TEST_F(IntrabandRun, KpMomentumOnAPeriodicAxisWrapsAroundThePeriod) {
    std::string input = periodic_intraband_input(true, false);
    const auto model = input.find("$quantum-model-electrons");
    ASSERT_NE(model, std::string::npos);
    input = input.substr(0, model) + R"($quantum-model-holes
 model-number = 1  cluster-numbers = 1  model-name = 6x6kp
 valence-band-numbers = 1 2 3
 number-of-eigenvalues-per-band = 8 8 8
 method-of-brillouin-zone-integration = 1D
 num-kp-parallel = 1
 k-range-determination-method = bulk-dispersion-analysis
 separation-model = eigenvalue
 boundary-condition-100 = periodic
 num-ks-100 = 1
$end_quantum-model-holes

$output-kp-data
 destination-directory = kp/
 intraband-matrix-elements = p
 vb-num-ev-min = 1
 vb-num-ev-max = 8
$end_output-kp-data
)";
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    const fs::path kp = dir / "output" / "kp";
    const auto t = levels_of(kp / "kp_6x6eigenvalues_qc001_hl_1D_per.dat");
    ASSERT_GE(t.levels.size(), 4u);
    const auto m = printed_elements(kp / "intraband_pz1D_vb001_qc001_6x6kp_dir.dat");
    ASSERT_EQ(m.size(), 64u);
    const auto sum = [&](const std::vector<int>& from, const std::vector<int>& to) {
        double s = 0.0;
        for (int i : from)
            for (int j : to)
                s += m.at({j, i}) * m.at({j, i});
        return s;
    };
    double largest = 0.0;
    for (std::size_t a = 0; a < 4; ++a)
        for (std::size_t b = a + 1; b < 4; ++b) {
            const double up = sum(t.levels[a], t.levels[b]), down = sum(t.levels[b], t.levels[a]);
            largest = std::max(largest, up);
            EXPECT_NEAR(up, down, 1e-6 * up + 1e-12) << a + 1 << " " << b + 1;
        }
    EXPECT_GT(largest, 1e-4);
}
