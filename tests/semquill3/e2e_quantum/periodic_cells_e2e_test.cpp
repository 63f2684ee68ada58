// Runs the built program on periodic cells: a 6 nm GaAs / 2 nm
// Al(0.25)Ga(0.75)As superlattice in 1D against Kronig-Penney, the same
// structure in k.p, arrays of wires (2D) and dots (3D) solved by box
// integration and by finite differences with isotropic and anisotropic
// masses at the same K, and the norm of periodic 1D states in a flat cell.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double q = 1.602176634e-19;
constexpr double m0 = 9.1093837015e-31;
constexpr double hbar = 1.054571817e-34;
constexpr double pi = std::numbers::pi;

using test_support::replaced;

// The text with every `from` replaced by `to`; none found fails the test.
std::string replaced_all(std::string text, const std::string& from, const std::string& to) {
    EXPECT_NE(text.find(from), std::string::npos) << from;
    for (auto p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// Kronig-Penney with BenDaniel-Duke matching (psi and psi'/m continuous):
// the lowest energy (eV above the well edge) of Bloch vector K (1/m) in a
// period of a well of width a and a barrier of width b (m) and height v (eV).
double kronig_penney(double K, double v, double m_w, double m_b, double a, double b) {
    const auto f = [&](double e) {
        const double k = std::sqrt(2.0 * m_w * m0 * e * q) / hbar;
        const double kappa = std::sqrt(2.0 * m_b * m0 * (v - e) * q) / hbar;
        const double xi = (kappa / m_b) / (k / m_w);
        return std::cos(k * a) * std::cosh(kappa * b) +
               0.5 * (xi - 1.0 / xi) * std::sin(k * a) * std::sinh(kappa * b) - std::cos(K * (a + b));
    };
    // The first sign change on a 0.1 meV scan, then bisection.
    double lo = 1e-7, hi = lo + 1e-4;
    while (hi < v && (f(lo) > 0) == (f(hi) > 0))
        lo = hi, hi += 1e-4;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        ((f(lo) > 0) == (f(mid) > 0) ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// The first value of `specifier` in a material-parameter file of the run
// whose name starts with `prefix`.
double material_value(const fs::path& dir, const std::string& prefix, const std::string& specifier) {
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind(prefix, 0) != 0) continue;
        std::ifstream f(e.path());
        for (std::string l; std::getline(f, l);) {
            if (l.rfind(" " + specifier, 0) != 0) continue;
            std::string v = l.substr(l.find('=') + 1);
            std::replace(v.begin(), v.end(), 'D', 'E');
            return std::stod(v);
        }
    }
    return std::nan("");
}

// The number after `label` on the first line that starts with it.
double after(const std::string& out, const std::string& label) {
    for (const auto& l : lines_of(out))
        if (l.rfind(label, 0) == 0) return std::stod(l.substr(label.size()));
    return std::nan("");
}

// The K values of an axis, in 1/Angstrom, as the run lists them.
std::vector<double> k_values(const std::string& out, char axis) {
    std::vector<double> k;
    const std::string head = std::string(" k_") + axis + "(";
    for (const auto& l : lines_of(out))
        if (l.rfind(head, 0) == 0) k.push_back(std::stod(l.substr(l.find(" = ") + 3)));
    return k;
}

// The rows of a table file below its header line.
std::vector<std::vector<double>> table_rows(const fs::path& file) {
    std::ifstream f(file);
    std::string l;
    std::getline(f, l);
    std::vector<std::vector<double>> rows;
    while (std::getline(f, l)) {
        std::istringstream s(l);
        std::vector<double> row;
        for (double v = 0; s >> v;)
            row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

const std::string box_1d = " zero-potential       = yes\n schroedinger-masses-anisotropic = box\n"
                           " schroedinger-1band-ev-solv = laband\n";

class PeriodicCells : public sq3_run_fixture {
  protected:
    PeriodicCells() : sq3_run_fixture("e2e_periodic_cells_") {}

    static std::string example(const char* name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    }
    // The shipped superlattice made one period of 8 nm on 80 nodes of 0.1
    // nm (1 nm barrier, 6 nm GaAs well, 0.9 nm barrier and the closing
    // cell) of Al(x)Ga(1-x)As, solved at nine K from 0 to pi/L.
    static std::string superlattice_1d(const char* xalloy) {
        std::string s = example("superlattice_gaas_algaas_1d.in");
        s = replaced(s, "x-coordinates = 0d0 14.9d0\n pseudomorphic-on",
                     "x-coordinates = 0d0 7.9d0\n pseudomorphic-on");
        s = replaced(s, "x-coordinates =  0d0  2.5d0", "x-coordinates =  0d0  1.0d0");
        s = replaced(s, "x-coordinates =  2.5d0 12.5d0", "x-coordinates =  1.0d0 7.0d0");
        s = replaced(s, "x-coordinates = 12.5d0 14.9d0", "x-coordinates = 7.0d0 7.9d0");
        s = replaced(s, " x-grid-lines   = 0d0 2.5d0 12.5d0 14.9d0\n x-nodes        = 24  99  23",
                     " x-grid-lines   = 0d0 1.0d0 7.0d0 7.9d0\n x-nodes        = 9  59  8");
        s = replaced(s, "xalloy = 0.3d0", std::string("xalloy = ") + xalloy);
        s = replaced(s, "base-geometry = line  x-coordinates = 0d0 14.9d0",
                     "base-geometry = line  x-coordinates = 0d0 7.9d0");
        return replaced(s, "num-ks-100                     = 5", "num-ks-100                     = 9");
    }
};

} // namespace

// The lowest miniband of the 6 nm / 2 nm superlattice by finite differences
// and by box integration: each run prints L = 8.0 nm, lists K from 0 to
// pi/(8 nm) in eighths, and at every listed K lies within 2e-4 eV of
// Kronig-Penney (the two discretisations lie 1.1e-4 eV above it at the zone
// edge); the dispersion file ends at pi/(80 Angstrom). Before, box
// integration took the period as the 79 spacings: L = 7.9 nm, every K 1.3 %
// too large, 6.6e-4 eV from Kronig-Penney at 7/8 of the zone.
TEST_F(PeriodicCells, MinibandOfTheSuperlatticeFollowsKronigPenneyAtEveryPrintedK) {
    const std::string fd = superlattice_1d("0.25d0");
    for (const auto& [name, text] :
         {std::pair{"finite differences", fd},
          std::pair{"box integration", replaced(fd, " zero-potential       = yes\n", box_1d)}}) {
        const auto r = run(text);
        ASSERT_EQ(r.status, 0) << name << r.out;
        EXPECT_NEAR(after(r.out, " L_x = "), 8.0, 1e-6) << name;
        const auto k = k_values(r.out, 'x');
        const auto bands = test_support::eigenvalue_listings(r.out, " Eigenvalues (per):");
        ASSERT_EQ(k.size(), 9u) << name;
        ASSERT_EQ(bands.size(), 9u) << name;

        const fs::path parameters = dir / "output" / "material_parameters";
        const double well =
            material_value(parameters, "MaterialParameters_Material002_GaAs", "conduction-band-energies");
        const double barrier = material_value(parameters, "MaterialParameters_Material001_Al(x)Ga(1-x)As",
                                              "conduction-band-energies");
        const double m_w =
            material_value(parameters, "MaterialParameters_Material002_GaAs", "conduction-band-masses");
        const double m_b = material_value(parameters, "MaterialParameters_Material001_Al(x)Ga(1-x)As",
                                          "conduction-band-masses");
        ASSERT_NEAR(m_w, 0.067, 1e-9);
        ASSERT_NEAR(m_b, 0.25 * 0.15 + 0.75 * 0.067, 1e-9);
        ASSERT_NEAR(barrier - well, 0.2126, 1e-3);
        for (std::size_t i = 0; i < 9; ++i) {
            const double K = static_cast<double>(i) / 8.0 * pi / 8e-9; // 1/m
            EXPECT_NEAR(k[i], K * 1e-10, 2e-9) << name << ", K " << i + 1;
            EXPECT_NEAR(bands[i][0] - well, kronig_penney(K, barrier - well, m_w, m_b, 6e-9, 2e-9), 2e-4)
                << name << ", K " << i + 1;
        }
        const auto disp = table_rows(dir / "output" / "Schroedinger_1band" /
                                     "sg_dispSL1D_el_qc001_sg001_deg001_evmin001_evmax003.dat");
        ASSERT_FALSE(disp.empty()) << name;
        EXPECT_NEAR(disp.back()[0], 1.0, 1e-6) << name;
        EXPECT_NEAR(disp.back()[1], pi / 80.0, 1e-6) << name;
    }
}

// The 8-band electrons of a flat GaAs cell of the same grid: k.p by box
// integration gives the levels of k.p by finite differences at every K
// (they agree to 1e-13 eV), and both print L = 8.0 nm. Before, the box path
// took L = 7.9 nm and its lowest pair at the zone edge lay 2.0e-3 eV below
// that of finite differences.
TEST_F(PeriodicCells, KpByBoxIntegrationMatchesFiniteDifferencesAtEveryK) {
    std::string s = superlattice_1d("0d0");
    s = replaced(s, "model-name = effective-mass", "model-name = 8x8kp");
    s = replaced(s, " zero-potential       = yes\n",
                 " zero-potential       = yes\n 8x8kp-params-rescale-S-to = one\n"
                 " schroedinger-kp-ev-solv   = LAPACK-ZHEEVX\n");
    s = replaced(s, "num-ks-100                     = 9",
                 "num-ks-100                     = 5\n num-kp-parallel = 1\n"
                 " method-of-brillouin-zone-integration = 1D\n"
                 " k-range-determination-method = bulk-dispersion-analysis");
    s = s.substr(0, s.find("$output-1-band-schroedinger"));
    std::vector<std::vector<double>> levels[2];
    for (int box = 0; box < 2; ++box) {
        const auto r = run(box ? replaced(s, " zero-potential       = yes\n",
                                          " zero-potential       = yes\n"
                                          " schroedinger-kp-discretization = box-integration\n")
                               : s);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NEAR(after(r.out, " L_x = "), 8.0, 1e-6) << box;
        levels[box] = test_support::eigenvalue_listings(r.out, " Eigenvalues (per):");
        ASSERT_EQ(levels[box].size(), 5u) << box;
    }
    for (std::size_t K = 0; K < 5; ++K)
        for (std::size_t b = 0; b < 2; ++b)
            EXPECT_NEAR(levels[1][K][b], levels[0][K][b], 1e-6) << "K " << K + 1 << ", state " << b + 1;
}

// A square array of 4 nm GaAs wires in Al(0.3)Ga(0.7)As, 32 x 32 nodes of
// 0.25 nm, and a cubic array of 2 nm dots, 12^3 nodes of 0.5 nm: every
// discretisation prints the period of its nodes (8.0 and 6.0 nm) and, at
// each K, gives the two lowest levels of the others within 6e-4 eV (box
// integration and anisotropic finite differences agree to 1e-7 eV, the
// isotropic stencil lies 2.0e-4 and 3.8e-4 eV from them). Before,
// isotropic finite differences took one spacing less (7.5 and 5.0 nm) and
// box integration the spacings alone (7.75 and 5.5 nm): at the same printed
// K the levels differed by up to 5.7e-3 eV (2D) and 3.7e-2 eV (3D).
TEST_F(PeriodicCells, WireAndDotArraysAgreeAcrossDiscretisationsAtEveryK) {
    std::string wires = example("dot_gaas_algaas_arpack_2d.in");
    wires = replaced(wires, "x-coordinates = 0d0 16d0\n y-coordinates = 0d0 16d0",
                     "x-coordinates = 0d0 7.75d0\n y-coordinates = 0d0 7.75d0");
    wires = replaced(wires, "x-coordinates = 0d0 16d0  y-coordinates = 0d0 16d0",
                     "x-coordinates = 0d0 7.75d0  y-coordinates = 0d0 7.75d0");
    wires = replaced(wires, "x-coordinates = 5d0 11d0  y-coordinates = 5d0 11d0",
                     "x-coordinates = 2d0 6d0  y-coordinates = 2d0 6d0");
    for (const char* a : {"x", "y"})
        wires = replaced(
            wires,
            std::string(" ") + a + "-grid-lines   = 0d0 5d0 11d0 16d0\n " + a + "-nodes        = 9  11  9",
            std::string(" ") + a + "-grid-lines   = 0d0 2d0 6d0 7.75d0\n " + a + "-nodes        = 7  15  6");
    wires = replaced(wires, "x-coordinates = 2d0 14d0  y-coordinates = 2d0 14d0",
                     "x-coordinates = 0d0 7.75d0  y-coordinates = 0d0 7.75d0");
    wires = replaced(
        wires, " boundary-condition-100         = Dirichlet\n boundary-condition-010         = Dirichlet",
        " boundary-condition-100         = periodic\n boundary-condition-010         = periodic\n"
        " num-ks-100                     = 5\n num-ks-010                     = 3");

    std::string dots = example("dot_exciton_3d.in");
    dots = replaced(
        dots,
        " coulomb-matrix-element = yes\n calculate-exciton      = yes\n exciton-iterations     = 10\n"
        " exciton-residual       = 1d-4\n",
        "");
    dots = replaced(dots, " valence-band-numbers    = 1\n", "");
    dots = replaced(dots, " vb-min-ev               = 1\n vb-max-ev               = 2\n", "");
    dots = dots.substr(0, dots.find("$quantum-model-holes")) + dots.substr(dots.find("$output-1-band"));
    dots = replaced_all(dots, "0d0 14d0", "0d0 5.5d0");
    dots = replaced(dots, "x-coordinates = 4d0 10d0  y-coordinates = 4d0 10d0  z-coordinates = 4d0 10d0",
                    "x-coordinates = 1.5d0 3.5d0  y-coordinates = 1.5d0 3.5d0  z-coordinates = 1.5d0 3.5d0");
    dots = replaced(dots, "x-coordinates = 2d0 12d0  y-coordinates = 2d0 12d0  z-coordinates = 2d0 12d0",
                    "x-coordinates = 0d0 5.5d0  y-coordinates = 0d0 5.5d0  z-coordinates = 0d0 5.5d0");
    dots = replaced_all(dots, "-nodes        = 13", "-nodes        = 10");
    for (const char* a : {"100", "010", "001"})
        dots = replaced(dots, std::string(" boundary-condition-") + a + "         = Dirichlet",
                        std::string(" boundary-condition-") + a + "         = periodic");
    dots = replaced(dots, " boundary-condition-001         = periodic",
                    " boundary-condition-001         = periodic\n num-ks-100                     = 5");

    const struct {
        std::string name, text, listing, mass_line;
        double period;
        std::size_t count;
    } arrays[] = {
        {"wires", wires, " Eigenvalues (per per):", " schroedinger-masses-anisotropic = box\n", 8.0, 15},
        {"dots", dots, " Eigenvalues (per per per):", "", 6.0, 5},
    };
    for (const auto& a : arrays) {
        const std::string plain = a.mass_line.empty() ? a.text : replaced(a.text, a.mass_line, "");
        const std::string controls = a.mass_line.empty() ? " zero-potential         = yes\n"
                                                         : " zero-potential                  = yes\n";
        std::vector<std::vector<double>> levels[3];
        const std::string methods[3] = {"box", "isotropic", "anisotropic"};
        for (int m = 0; m < 3; ++m) {
            const std::string text =
                m == 0   ? replaced(plain, controls, controls + " schroedinger-masses-anisotropic = box\n")
                : m == 2 ? replaced(plain, controls, controls + " schroedinger-masses-anisotropic = yes\n")
                         : plain;
            const auto r = run(text);
            ASSERT_EQ(r.status, 0) << a.name << " " << methods[m] << r.out;
            EXPECT_NEAR(after(r.out, " L_x = "), a.period, 1e-6) << a.name << " " << methods[m];
            const auto k = k_values(r.out, 'x');
            ASSERT_GE(k.size(), 5u);
            EXPECT_NEAR(k[4], pi / (a.period * 10), 2e-9) << a.name << " " << methods[m];
            levels[m] = test_support::eigenvalue_listings(r.out, a.listing);
            ASSERT_EQ(levels[m].size(), a.count) << a.name << " " << methods[m];
        }
        for (std::size_t K = 0; K < a.count; ++K)
            for (int m = 1; m < 3; ++m)
                for (std::size_t b = 0; b < 2; ++b)
                    EXPECT_NEAR(levels[m][K][b], levels[0][K][b], 6e-4)
                        << a.name << " " << methods[m] << " against box, K " << K + 1 << ", state " << b + 1;
    }
}

// A flat 15 nm GaAs cell with periodic ends (150 nodes of 0.1 nm): every
// state of every solver has |psi|^2 = 1/15 nm^-1 at K = 0, the +-G pair adds
// to 2/15 nm^-1 at every node, and with the lowest level and that pair below
// the Fermi level the densities of lapack, LAPACK-DSYEVX, LAPACK-ZHEEVX and
// box integration agree. Before, the end nodes took half weights: 1/14.9
// nm^-1, a pair modulated by 1.3 % that depended on the solver, and
// densities 150/149 of box integration's.
TEST_F(PeriodicCells, PeriodicStatesOfOneDimensionAreNormalisedOverThePeriod) {
    const std::string cell =
        replaced(example("superlattice_gaas_algaas_1d.in"), "xalloy = 0.3d0", "xalloy = 0d0");
    const auto with = [&](const std::string& text, const std::string& solver) {
        return solver == "box"
                   ? replaced(text, " zero-potential       = yes\n", box_1d)
                   : replaced(text, " zero-potential       = yes\n",
                              " zero-potential       = yes\n schroedinger-1band-ev-solv = " + solver + "\n");
    };
    for (const std::string solver : {"lapack", "LAPACK-ZHEEVX", "box"}) {
        const auto r = run(with(cell, solver));
        ASSERT_EQ(r.status, 0) << solver << r.out;
        const auto rows =
            table_rows(dir / "output" / "Schroedinger_1band" / "cb001_qc001_sg001_deg001_per_kSL0001.dat");
        ASSERT_GE(rows.size(), 150u) << solver; // the nodes, and the two sides of each interface
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), 4u);
            EXPECT_NEAR(row[1], 1.0 / 15, 2e-6) << solver << " at " << row[0] << " nm";
            EXPECT_NEAR(row[2] + row[3], 2.0 / 15, 4e-6) << solver << " at " << row[0] << " nm";
        }
    }

    // One K, the Fermi level 0.13 eV above the band edge at 5 K.
    std::string filled = replaced(cell, " num-ks-100                     = 5\n", "");
    for (const char* c :
         {" cluster-number = 1  region-numbers = 1 3 4", " cluster-number = 2  region-numbers = 2"})
        filled = replaced(filled, std::string(c) + "\n",
                          std::string(c) + "  apply-constant-el-Fermi-level = 0.85d0\n");
    filled += "\n$output-densities\n destination-directory = densities/\n electrons             = yes\n"
              "$end_output-densities\n";
    std::vector<std::vector<double>> densities;
    for (const std::string solver : {"box", "lapack", "LAPACK-DSYEVX", "LAPACK-ZHEEVX"}) {
        const auto r = run(with(filled, solver));
        ASSERT_EQ(r.status, 0) << solver << r.out;
        const auto levels = test_support::eigenvalue_listings(r.out, " Eigenvalues (per):");
        ASSERT_EQ(levels.size(), 1u) << solver;
        ASSERT_LT(levels[0][2], 0.85 - 0.02) << solver; // the pair is filled: nothing is cut
        const auto rows = table_rows(dir / "output" / "densities" / "density1Del.dat");
        ASSERT_GE(rows.size(), 150u) << solver; // the nodes, and the two sides of each interface
        std::vector<double> n;
        for (const auto& row : rows)
            n.push_back(row[2]);
        densities.push_back(n);
    }
    const double top = *std::max_element(densities[0].begin(), densities[0].end());
    ASSERT_GT(top, 1.0);
    for (std::size_t s = 1; s < densities.size(); ++s)
        for (std::size_t i = 0; i < densities[0].size(); ++i)
            EXPECT_NEAR(densities[s][i], densities[0][i], 2e-5 * top) << "solver " << s << ", node " << i + 1;
}
