// Runs the built program on periodic cells: a 6 nm GaAs / 2 nm
// Al(0.25)Ga(0.75)As superlattice in 1D against Kronig-Penney, the same
// structure in k.p, arrays of wires (2D) and dots (3D) solved by box
// integration and by finite differences with isotropic and anisotropic
// masses at the same K, and the norm of periodic 1D states in a flat cell.
#include "column_rows.hpp"
#include "sq3_level_files.hpp"
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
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

// The values of `specifier` in a material-parameter file of the run whose
// name starts with `prefix`: those of its line and of the lines that carry
// it on (no specifier of their own).
std::vector<double> material_values(const fs::path& dir, const std::string& prefix,
                                    const std::string& specifier) {
    std::vector<double> values;
    const auto add = [&](std::string text) {
        text = text.substr(0, text.find('!'));
        std::replace(text.begin(), text.end(), 'D', 'E');
        std::istringstream s(text);
        for (double v = 0; s >> v;)
            values.push_back(v);
    };
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind(prefix, 0) != 0) continue;
        std::ifstream f(e.path());
        bool in = false;
        for (std::string l; std::getline(f, l);) {
            if (l.rfind(" " + specifier, 0) == 0) {
                in = true;
                add(l.substr(l.find('=') + 1));
            } else if (in && l.find('=') == std::string::npos &&
                       l.find_first_of("0123456789") < l.find('!')) {
                add(l);
            } else if (in) {
                return values;
            }
        }
    }
    return values;
}

// The first value of `specifier` in a material-parameter file of the run
// whose name starts with `prefix`.
double material_value(const fs::path& dir, const std::string& prefix, const std::string& specifier) {
    const auto v = material_values(dir, prefix, specifier);
    return v.empty() ? std::nan("") : v.front();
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

// A stretch of the grid of one axis: from `from` to `to` (nm) in cells of
// `h` nm.
struct segment {
    double from, to, h;
};

// One cell of a periodic structure at 5 K and zero potential, periodic
// along every axis (unless `boundaries` says otherwise): per axis its grid
// (the cell ends on its last node, the period closes with one more spacing)
// and its count of K. The cell is Al(x)Ga(1-x)As but for the GaAs box
// `well` (per axis its ends; none: no box), flat GaAs with x = 0. The
// carriers are single-band electrons ("el") or 6-band k.p holes at
// k-parallel 0 ("hl"), `states` asked for (per band for holes); `numeric`
// and `output` are further lines of $numeric-control and further sections.
struct cell {
    std::vector<std::vector<segment>> axes;
    std::vector<int> ks;
    std::vector<std::pair<double, double>> well = {};
    double xalloy = 0;
    std::string carriers = "el";
    int states = 3;
    std::string numeric = "", output = "";
    int band = 1; // the conduction band of the electrons (2: the L valleys)
    // Per axis the quantum region (nm); empty: the whole domain.
    std::vector<std::pair<double, double>> quantum = {};
    // Per axis the boundary condition; empty: periodic along every axis.
    std::vector<std::string> boundaries = {};
};

std::string cell_input(const cell& c) {
    const auto nm = [](double v) {
        std::ostringstream s;
        s.precision(10);
        s << v << "d0";
        return s.str();
    };
    const char* axis[3] = {"x", "y", "z"};
    const char* direction[3] = {"100", "010", "001"};
    const std::size_t dim = c.axes.size();
    const auto extent = [&](const std::vector<std::pair<double, double>>& box) {
        std::string t;
        for (std::size_t d = 0; d < dim; ++d)
            t += std::string("  ") + axis[d] + "-coordinates = " + nm(box[d].first) + " " + nm(box[d].second);
        return t;
    };
    std::vector<std::pair<double, double>> whole;
    std::string domain, grid, periodic;
    for (std::size_t d = 0; d < dim; ++d) {
        const auto& a = c.axes[d];
        whole.emplace_back(a.front().from, a.back().to);
        domain += std::string(" ") + axis[d] + "-coordinates = " + nm(a.front().from) + " " +
                  nm(a.back().to) + "\n";
        std::string lines = nm(a.front().from), nodes, factors;
        for (const auto& g : a) {
            lines += " " + nm(g.to);
            nodes += " " + std::to_string(static_cast<int>(std::lround((g.to - g.from) / g.h)) - 1);
            factors += " 1d0";
        }
        grid += std::string(" ") + axis[d] + "-grid-lines   = " + lines + "\n " + axis[d] +
                "-nodes        =" + nodes + "\n " + axis[d] + "-grid-factors =" + factors + "\n";
        const std::string word = c.boundaries.empty() ? "periodic" : c.boundaries[d];
        periodic += std::string(" boundary-condition-") + direction[d] + " = " + word + "\n";
        if (word == "periodic")
            periodic += std::string(" num-ks-") + direction[d] + " = " + std::to_string(c.ks[d]) + "\n";
    }
    const std::string geometry = dim == 1 ? "line" : dim == 2 ? "rectangle" : "cuboid";
    const std::string flags = dim == 1 ? "1 0 0" : dim == 2 ? "1 1 0" : "1 1 1";
    const bool well = !c.well.empty();
    std::string regions =
        " region-number = 1  base-geometry = " + geometry + "  region-priority = 1" + extent(whole) + "\n";
    if (well)
        regions += " region-number = 2  base-geometry = " + geometry + "  region-priority = 2" +
                   extent(c.well) + "\n";
    const std::string n = std::to_string(c.states);
    const bool electrons = c.carriers == "el";
    std::string model;
    if (electrons)
        model = "$quantum-model-electrons\n model-number = 1  cluster-numbers = 1\n"
                " model-name = effective-mass\n conduction-band-numbers = " +
                std::to_string(c.band) +
                "\n"
                " number-of-eigenvalues-per-band = " +
                n + "\n";
    else
        model = "$quantum-model-holes\n model-number = 1  cluster-numbers = 1  model-name = 6x6kp\n"
                " valence-band-numbers = 1 2 3\n number-of-eigenvalues-per-band = " +
                n + " " + n + " " + n +
                "\n method-of-brillouin-zone-integration = 1D\n num-kp-parallel = 1\n"
                " k-range-determination-method = bulk-dispersion-analysis\n";
    model += " separation-model = eigenvalue\n" + periodic +
             (electrons ? "$end_quantum-model-electrons\n" : "$end_quantum-model-holes\n");

    std::string t = "$global-settings\n output-directory = output/\n debug-level = 0\n";
    t += " number-of-parallel-threads = 1\n$end_global-settings\n";
    t += "$simulation-dimension\n dimension = " + std::to_string(dim) + "\n orientation = " + flags +
         "\n$end_simulation-dimension\n";
    t += "$domain-coordinates\n" + domain + " pseudomorphic-on = GaAs\n$end_domain-coordinates\n";
    t += "$regions\n" + regions + "$end_regions\n";
    t += "$grid-specification\n" + grid + "$end_grid-specification\n";
    t += std::string("$region-cluster\n cluster-number = 1  region-numbers = 1 ") + (well ? "3" : "2") + "\n";
    if (well) t += " cluster-number = 2  region-numbers = 2\n";
    t += "$end_region-cluster\n$material\n";
    t += " material-number = 1  material-name = Al(x)Ga(1-x)As  alloy-function = constant"
         "  cluster-numbers = 1\n";
    if (well) t += " material-number = 2  material-name = GaAs  cluster-numbers = 2\n";
    t += "$end_material\n$alloy-function\n";
    t += " material-number = 1  function-name = constant  xalloy = " + nm(c.xalloy) +
         "\n$end_alloy-function\n";
    t += "$global-parameters\n lattice-temperature = 5.0d0\n$end_global-parameters\n";
    t += "$simulation-flow-control\n flow-scheme = 3\n strain-calculation = zero-strain-amorphous\n"
         "$end_simulation-flow-control\n";
    t += "$numeric-control\n simulation-dimension = " + std::to_string(dim) + "\n zero-potential = yes\n" +
         c.numeric + "$end_numeric-control\n";
    t += "$quantum-regions\n region-number = 1  region-priority = 1  base-geometry = " + geometry +
         extent(c.quantum.empty() ? whole : c.quantum) + "\n$end_quantum-regions\n";
    t += "$quantum-cluster\n cluster-number = 1  region-numbers = 1\n$end_quantum-cluster\n";
    return t + model + c.output;
}

// The cell with its x and y axes exchanged.
cell exchanged_axes(cell c) {
    std::swap(c.axes[0], c.axes[1]);
    std::swap(c.ks[0], c.ks[1]);
    if (!c.well.empty()) std::swap(c.well[0], c.well[1]);
    return c;
}

// The heading of the eigenvalue listings of a cell of `dim` periodic axes.
std::string periodic_listing(std::size_t dim) {
    std::string h = " Eigenvalues (per";
    for (std::size_t d = 1; d < dim; ++d)
        h += " per";
    return h + "):";
}

// The value of `levels` nearest to v.
double nearest(const std::vector<double>& levels, double v) {
    double best = levels.empty() ? std::nan("") : levels.front();
    for (double l : levels)
        if (std::abs(l - v) < std::abs(best - v)) best = l;
    return best;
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

// Flat GaAs cells whose axes end on spacings that differ, 0.05 nm over
// [0, 6] nm and 0.1 nm over [6, 9.5] nm along x (and, in 2D, 0.25 nm over
// [0, 0.5] nm and 0.5 nm over [0.5, 1.5] nm along y), solved by box
// integration, which closes each period over its last spacing: the matrix
// is that of a period of 9.6 nm (and 2.0 nm), as the doubled cell, two
// periods of 9.6 nm in one cell, proves. Its spectrum at K = 0 holds the
// cell's levels at K = 0 and at the cell's zone edge: each of the cell's
// levels at its last K, printed as pi/L, lies within 1e-4 eV (holes 2.5e-5
// eV; the discretisation of K, the same in both, leaves at most 4.5e-5 and
// 9e-6 eV) of a level of the doubled cell. Before, every path took the
// mean of the end spacings: L = 9.575 nm (1.875 nm), the last K 0.26 %
// beyond the zone edge of the matrix and its levels 2.6e-4 to 3.2e-4 eV
// (holes 5.1e-5 to 6.1e-5 eV) from the doubled cell's; the dispersion file
// ended at that K.
TEST_F(PeriodicCells, PrintedPeriodIsThatOfTheDoubledCellOnUnequalEndSpacings) {
    const std::vector<segment> x = {{0, 6, 0.05}, {6, 9.5, 0.1}};
    const std::vector<segment> doubled = {{0, 6, 0.05}, {6, 9.6, 0.1}, {9.6, 15.6, 0.05}, {15.6, 19.1, 0.1}};
    const std::vector<segment> y = {{0, 0.5, 0.25}, {0.5, 1.5, 0.5}};
    const std::string box = " schroedinger-masses-anisotropic = box\n";
    const std::string output = "$output-1-band-schroedinger\n destination-directory = Schroedinger_1band/\n"
                               " conduction-band-numbers = 1\n cb-min-ev = 1\n cb-max-ev = 3\n"
                               "$end_output-1-band-schroedinger\n";
    const struct {
        std::string name;
        cell period, twice;
        std::size_t edge_states; // the cell's levels at its zone edge that its doubled cell holds
        double tolerance;
    } rows[] = {
        {"1D box",
         {{x}, {3}, {}, 0, "el", 3, box + " schroedinger-1band-ev-solv = laband\n", output},
         {{doubled}, {1}, {}, 0, "el", 5, box + " schroedinger-1band-ev-solv = laband\n"},
         2,
         1e-4},
        {"2D box",
         {{x, y}, {3, 3}, {}, 0, "el", 3, box},
         {{doubled, y}, {1, 1}, {}, 0, "el", 5, box},
         2,
         1e-4},
        {"6-band k.p box",
         {{x},
          {3},
          {},
          0,
          "hl",
          4,
          " schroedinger-kp-discretization = box-integration\n schroedinger-kp-ev-solv = LAPACK-ZHEEVX\n"},
         {{doubled},
          {1},
          {},
          0,
          "hl",
          12,
          " schroedinger-kp-discretization = box-integration\n schroedinger-kp-ev-solv = LAPACK-ZHEEVX\n"},
         4,
         2.5e-5},
    };
    for (const auto& row : rows) {
        const std::string heading = periodic_listing(row.period.axes.size());
        const auto r = run(cell_input(row.period));
        ASSERT_EQ(r.status, 0) << row.name << "\n" << test_support::ending(r.out);
        EXPECT_NEAR(after(r.out, " L_x = "), 9.6, 1e-6) << row.name;
        if (row.period.axes.size() == 2) {
            EXPECT_NEAR(after(r.out, " L_y = "), 2.0, 1e-6) << row.name;
        }
        const auto k = k_values(r.out, 'x');
        ASSERT_GE(k.size(), 3u) << row.name;
        EXPECT_NEAR(k[2], pi / 96, 1e-9) << row.name;
        const auto levels = test_support::eigenvalue_listings(r.out, heading);
        ASSERT_GE(levels.size(), 3u) << row.name;
        if (row.name == "1D box") {
            const auto disp = table_rows(dir / "output" / "Schroedinger_1band" /
                                         "sg_dispSL1D_el_qc001_sg001_deg001_evmin001_evmax003.dat");
            ASSERT_FALSE(disp.empty());
            EXPECT_NEAR(disp.back()[0], 1.0, 1e-6);
            EXPECT_NEAR(disp.back()[1], pi / 96, 1e-6);
        }

        const auto t = run(cell_input(row.twice));
        ASSERT_EQ(t.status, 0) << row.name << " doubled\n" << test_support::ending(t.out);
        const auto both = test_support::eigenvalue_listings(t.out, heading);
        ASSERT_EQ(both.size(), 1u) << row.name;
        // The third listing is K = (pi/L_x, 0) in 2D, the x values running fastest.
        EXPECT_NEAR(both[0][0], levels[0][0], 1e-6) << row.name << ", K = 0";
        ASSERT_GE(levels[2].size(), row.edge_states) << row.name;
        for (std::size_t i = 0; i < row.edge_states; ++i)
            EXPECT_NEAR(nearest(both[0], levels[2][i]), levels[2][i], row.tolerance)
                << row.name << ", zone edge, state " << i + 1;
    }
}

// A periodic cluster that fills only a stretch of the domain: 13.6 nm of
// Al(0.3)Ga(0.7)As with a 6 nm GaAs well, the quantum region from 1.5 to
// 12.1 nm (0.1 nm cells to 8.5 nm, 0.2 nm to 11.1 nm, 0.5 nm beyond), 86
// nodes, solved by single-band finite differences and box integration and
// by 6-band k.p by box integration and by the 1D finite-difference scheme.
// The Hamiltonian closes its period over the cluster, so each run is the
// twin of the cell that fills its own domain on the cluster's grid (the
// spacing beyond the cluster is that of its last cell, over which box
// integration closes): the same printed L (finite differences 10.9 nm, the
// mean of the cluster's end spacings closing the period; box integration
// 11.1 nm), the same K and the same levels at every K; the dispersion file
// ends at pi/L. Before, every path printed the domain's period, 14.1 nm, and
// took K up to pi/(14.1 nm): the levels lay up to 7.6e-3 (single band), 2e-5
// (6-band box) and 3.9e-2 eV (6-band 1D finite differences) from the twin's;
// the 1D k.p scheme did not close the period at the cluster's first node
// (it gave that node the spacing outside the cluster), so its levels lay
// 3.9e-2 eV off even at the printed period.
TEST_F(PeriodicCells, ClusterInsideTheDomainTakesThePeriodOfItsOwnNodes) {
    const std::vector<segment> inner = {{1.5, 8.5, 0.1}, {8.5, 11.1, 0.2}, {11.1, 12.1, 0.5}};
    std::vector<segment> outer = inner;
    outer.insert(outer.begin(), segment{0, 1.5, 0.5});
    outer.push_back({12.1, 13.6, 0.5});
    const std::string output = "$output-1-band-schroedinger\n destination-directory = Schroedinger_1band/\n"
                               " conduction-band-numbers = 1\n cb-min-ev = 1\n cb-max-ev = 2\n"
                               "$end_output-1-band-schroedinger\n";
    const struct {
        std::string name, carriers, numeric;
        double period; // nm
    } rows[] = {
        {"single-band finite differences", "el", " schroedinger-1band-ev-solv = lapack\n", 10.9},
        {"single-band box integration", "el",
         " schroedinger-masses-anisotropic = box\n schroedinger-1band-ev-solv = laband\n", 11.1},
        {"6-band k.p box integration", "hl",
         " schroedinger-kp-discretization = box-integration\n schroedinger-kp-ev-solv = LAPACK-ZHEEVX\n",
         11.1},
        {"6-band k.p 1D finite differences", "hl",
         " schroedinger-kp-discretization = finite-differences-1D\n schroedinger-kp-ev-solv = "
         "LAPACK-ZHEEVX\n",
         10.9},
    };
    for (const auto& row : rows) {
        cell inside{{outer}, {5}, {{4.5, 10.5}}, 0.3, row.carriers, 2, row.numeric, output};
        inside.quantum = {{1.5, 12.1}};
        const cell twin{{inner}, {5}, {{4.5, 10.5}}, 0.3, row.carriers, 2, row.numeric};
        const auto r = run(cell_input(inside));
        ASSERT_EQ(r.status, 0) << row.name << "\n" << test_support::ending(r.out);
        EXPECT_TRUE(has_line(r.out, " Quantum cluster  1 is periodic along the direction 1. Length of the "
                                    "period is equal to      86 grid points."))
            << row.name;
        EXPECT_NEAR(after(r.out, " L_x = "), row.period, 1e-6) << row.name;
        const auto k = k_values(r.out, 'x');
        const auto levels = test_support::eigenvalue_listings(r.out, " Eigenvalues (per):");
        if (row.carriers == "el") {
            const auto disp = table_rows(dir / "output" / "Schroedinger_1band" /
                                         "sg_dispSL1D_el_qc001_sg001_deg001_evmin001_evmax002.dat");
            ASSERT_FALSE(disp.empty()) << row.name;
            EXPECT_NEAR(disp.back()[0], 1.0, 1e-6) << row.name;
            EXPECT_NEAR(disp.back()[1], pi / (row.period * 10), 1e-6) << row.name;
        }
        const auto t = run(cell_input(twin));
        ASSERT_EQ(t.status, 0) << row.name << " twin\n" << test_support::ending(t.out);
        EXPECT_NEAR(after(t.out, " L_x = "), row.period, 1e-6) << row.name;
        const auto want = test_support::eigenvalue_listings(t.out, " Eigenvalues (per):");
        ASSERT_EQ(k.size(), 5u) << row.name;
        ASSERT_EQ(levels.size(), 5u) << row.name;
        ASSERT_EQ(want.size(), 5u) << row.name;
        EXPECT_NEAR(k[4], pi / (row.period * 10), 1e-9) << row.name;
        for (std::size_t K = 0; K < 5; ++K)
            for (std::size_t s = 0; s < 2; ++s)
                EXPECT_NEAR(levels[K][s], want[K][s], 1e-8)
                    << row.name << ", K " << K + 1 << ", state " << s + 1;
    }
}

// A periodic box cluster that ends inside its domain on a grid whose cells
// beyond the cluster differ from its last one: a GaAs well of 3.5 nm in
// Al(0.25)Ga(0.75)As, the cluster from 1.5 to 10 nm on cells of 0.25 nm in
// a domain to 13 nm whose cells beyond are 0.75 nm; the same in 2D, the
// cluster from 1 to 6 nm along x (0.25 nm cells, 0.75 nm beyond to 9 nm),
// Dirichlet along y; and a 3D dot array periodic along x alone, the
// cluster from 1 to 5 nm (0.5 nm cells, 1 nm beyond to 8 nm). Single-band
// electrons and 6-band k.p holes by box integration, at five K (three in
// 3D): the printed period and the levels at every K are those of the twin,
// the cluster filling its own domain (within 1e-8 eV). Before, the
// spacing that closed the period was the cell beyond the cluster, which
// made the period 0.5 nm longer (9.25 nm against 8.75 nm in 1D): the
// levels lay up to 4.8e-2 (1D), 0.14 (2D, 3D) eV off the twin's for the
// electrons and 2.1e-3 and 3.8e-3 eV for the holes, at exit 0.
TEST_F(PeriodicCells, ClusterInsideTheDomainClosesItsPeriodWithItsOwnLastCell) {
    const std::vector<segment> x1 = {{1.5, 10, 0.25}}, x2 = {{1, 6, 0.25}}, x3 = {{1, 5, 0.5}};
    const auto beyond = [](std::vector<segment> a, segment before, segment after) {
        a.insert(a.begin(), before);
        a.push_back(after);
        return a;
    };
    const std::vector<segment> y = {{0, 4, 0.5}}, z = {{0, 3, 0.5}};
    const std::string sg = " schroedinger-masses-anisotropic = box\n schroedinger-1band-ev-solv = laband\n";
    const std::string kp =
        " schroedinger-kp-discretization = box-integration\n schroedinger-kp-ev-solv = LAPACK-ZHEEVX\n";
    struct row {
        std::string name;
        cell inside, twin;
    };
    std::vector<row> rows;
    for (const auto& [carriers, numeric] :
         {std::pair<std::string, std::string>{"el", sg}, std::pair<std::string, std::string>{"hl", kp}}) {
        cell one{{beyond(x1, {0, 1.5, 0.5}, {10, 13, 0.75})}, {5}, {{4, 7.5}}, 0.25, carriers, 3, numeric};
        one.quantum = {{1.5, 10}};
        cell one_twin = one;
        one_twin.axes = {x1};
        one_twin.quantum = {};
        rows.push_back({"1D " + carriers, one, one_twin});
        // The 2D k.p solve takes the dense driver of 2D, "lapack".
        cell two{{beyond(x2, {0, 1, 0.5}, {6, 9, 0.75}), y},
                 {5, 1},
                 {{2, 4.5}, {1, 3}},
                 0.25,
                 carriers,
                 3,
                 carriers == "el" ? numeric : test_support::replaced(numeric, "LAPACK-ZHEEVX", "lapack")};
        two.quantum = {{1, 6}, {0.5, 3.5}};
        two.boundaries = {"periodic", "Dirichlet"};
        cell two_twin = two;
        two_twin.axes[0] = x2;
        rows.push_back({"2D " + carriers, two, two_twin});
    }
    cell three{{beyond(x3, {0, 1, 0.5}, {5, 8, 1}), y, z},
               {3, 1, 1},
               {{2, 4}, {1, 3}, {1, 2}},
               0.25,
               "el",
               3,
               " schroedinger-masses-anisotropic = box\n schroedinger-1band-ev-solv = chearn\n"};
    three.quantum = {{1, 5}, {0.5, 3.5}, {0.5, 2.5}};
    three.boundaries = {"periodic", "Dirichlet", "Dirichlet"};
    cell three_twin = three;
    three_twin.axes[0] = x3;
    rows.push_back({"3D el", three, three_twin});
    for (const auto& row : rows) {
        const std::size_t dim = row.inside.axes.size();
        std::string heading = " Eigenvalues (per";
        for (std::size_t d = 1; d < dim; ++d)
            heading += " dir";
        heading += "):";
        const auto r = run(cell_input(row.inside));
        ASSERT_EQ(r.status, 0) << row.name << "\n" << test_support::ending(r.out);
        const double period = after(r.out, " L_x = ");
        const auto levels = test_support::eigenvalue_listings(r.out, heading);
        const auto t = run(cell_input(row.twin));
        ASSERT_EQ(t.status, 0) << row.name << " twin\n" << test_support::ending(t.out);
        EXPECT_NEAR(period, after(t.out, " L_x = "), 1e-6) << row.name;
        const auto want = test_support::eigenvalue_listings(t.out, heading);
        ASSERT_EQ(levels.size(), static_cast<std::size_t>(row.inside.ks[0])) << row.name << "\n" << r.out;
        ASSERT_EQ(want.size(), levels.size()) << row.name;
        for (std::size_t K = 0; K < levels.size(); ++K) {
            ASSERT_EQ(levels[K].size(), want[K].size()) << row.name << ", K " << K + 1;
            for (std::size_t s = 0; s < levels[K].size(); ++s)
                EXPECT_NEAR(levels[K][s], want[K][s], 1e-8)
                    << row.name << ", K " << K + 1 << ", state " << s + 1;
        }
    }
}

// The anisotropic finite differences wrap a periodic axis around at the ends
// of the grid. A cell whose quantum cluster reaches both ends prints the
// set-up's two warning lines of the periodic direction and then the line that
// says what the run does there, at every solve, and runs. One whose cluster
// fills only a stretch of its periodic axis stops at its first solve, after
// those two lines and the line that says why, with the line of its periodic
// boundary condition: a 2D wire array periodic along x (the cluster from 1.5
// nm to the end at 13.5 nm, 0.25 nm cells to 8.5 nm, 0.5 nm beyond) and a 3D dot
// array periodic along y (0 to 7 nm of 8 nm, from the first node on, 0.5 nm
// cells to 5 nm, 1 nm beyond), each a GaAs box in Al(0.3)Ga(0.7)As. Before, both ran to exit 0
// with no such line, their levels those of the closed cluster, flat in K
// where their twins that fill their own domains disperse (the wire's ground
// level 0.923442 eV at K = 0 against its twin's 0.920773 eV, the dot
// array's 1.258180 against 1.216536 eV).
TEST_F(PeriodicCells, AnisotropicFiniteDifferencesStopOnAClusterThatDoesNotReachBothEndsOfItsPeriodicAxis) {
    const std::string anisotropic = " schroedinger-masses-anisotropic = yes\n";
    const std::vector<segment> wire_inner = {{1.5, 8.5, 0.25}, {8.5, 13.5, 0.5}};
    std::vector<segment> wire_outer = wire_inner;
    wire_outer.insert(wire_outer.begin(), segment{0, 1.5, 0.5});
    const std::vector<segment> dot_inner = {{0, 5, 0.5}, {5, 7, 1}};
    std::vector<segment> dot_outer = dot_inner;
    dot_outer.push_back({7, 8, 1});
    const std::vector<segment> flat = {{0, 6, 0.5}}, x_dot = {{0, 4, 1}}, z_dot = {{0, 3, 1}};
    struct row {
        std::string name;
        cell inside, twin;
        int direction;
        std::string nodes; // the cluster's nodes along it
        const char* axis;
        const char* line; // of its boundary-condition specifier
        const char* specifier;
    };
    cell wire{{wire_outer, flat}, {3, 1}, {{4.5, 10.5}, {1.5, 4.5}}, 0.3, "el", 2, anisotropic};
    wire.quantum = {{1.5, 13.5}, {0, 6}};
    wire.boundaries = {"periodic", "Dirichlet"};
    cell wire_twin = wire;
    wire_twin.axes[0] = wire_inner;
    wire_twin.quantum = {};
    cell dot{{x_dot, dot_outer, z_dot}, {1, 3, 1}, {{1, 3}, {2, 6}, {1, 2}}, 0.3, "el", 2, anisotropic};
    dot.quantum = {{0, 4}, {0, 7}, {0, 3}};
    dot.boundaries = {"Dirichlet", "periodic", "Dirichlet"};
    cell dot_twin = dot;
    dot_twin.axes[1] = dot_inner;
    dot_twin.quantum = {};
    const row rows[] = {
        {"2D wire array", wire, wire_twin, 1, "4 to 42 of 1 to 42", "x", " Line:           62",
         " Specifier: boundary-condition-100"},
        {"3D dot array", dot, dot_twin, 2, "1 to 13 of 1 to 14", "y", " Line:           67",
         " Specifier: boundary-condition-010"},
    };
    for (const row& c : rows) {
        const std::string d = std::to_string(c.direction);
        const std::string warning =
            " Warning Setup_kp_Matrix: Periodic boundary conditions not implemented yet.\n"
            "   direction #" +
            d + ": The boundary condition is: per\n";
        const auto t = run(cell_input(c.twin));
        ASSERT_EQ(t.status, 0) << c.name << " twin\n" << test_support::ending(t.out);
        // Three solves, one per K.
        EXPECT_EQ(test_support::count_of(
                      t.out, warning + "   The finite differences are periodic along direction #" + d +
                                 ": the last grid node couples to the first over the mean "
                                 "of the two end spacings.\n"),
                  3u)
            << c.name << " twin\n"
            << t.out;

        const auto r = run(cell_input(c.inside));
        EXPECT_EQ(r.status, 1) << c.name << "\n" << test_support::ending(r.out);
        EXPECT_EQ(test_support::count_of(r.out, warning + "   Quantum cluster 1 takes grid nodes " + c.nodes +
                                                    " along it, and the finite differences close a period "
                                                    "only at the ends of the grid: the run stops.\n"),
                  1u)
            << c.name << "\n"
            << r.out;
        EXPECT_EQ(r.out.find(" Eigenvalues ("), std::string::npos) << c.name;
        // The stop's text goes to the error stream, its located lines to the log.
        EXPECT_NE(
            r.err.find("STOP Error Setup_sg_Matrix: When using periodic boundary conditions for "
                       "quantum-models with anisotropic masses, quantum cluster must extend over whole " +
                       std::string(c.axis) + " direction."),
            std::string::npos)
            << c.name << "\n"
            << r.err;
        const auto last = tail(r.out, 5);
        const std::vector<std::string> want = {" The boundary of quantum cluster 1 is periodic along the "
                                               "axis, which the cluster's grid points do "
                                               "not span; it stands at:",
                                               c.line, " Keyword:  $quantum-model-electrons", c.specifier};
        auto at = last.begin();
        for (const std::string& l : want) {
            at = std::find(at, last.end(), l);
            ASSERT_NE(at, last.end()) << c.name << ": [" << l << "]\n" << test_support::ending(r.out);
        }
    }
}

// Finite differences in 2D and 3D with isotropic and anisotropic masses on
// periodic axes whose end spacings differ: the last node and the first
// couple over one spacing, the mean of the first and the last, from both
// ends, as in 1D, and (anisotropic masses) over the mean of the masses of
// the cells at the two ends. A flat GaAs cell (0.25 nm over [0, 3] nm, 0.5
// nm over [3, 5] nm along each axis) has its ground level on its band edge.
// A layered superlattice, a 6 nm GaAs well in Al(0.25)Ga(0.75)As (0.1 nm
// cells over [0, 5] nm, 0.25 nm beyond, so that the spacing changes inside
// the well), layered along x or along y in 2D and along x in 3D, gives the
// levels of its 1D twin on the same spacings at every K within 1e-6 eV
// (measured: 4e-14 eV) where the twins are the same discretisation: with
// the well from 2 to 8 nm the period closes inside the barrier, and the
// isotropic stencil, whose end nodes take the potential of their own cells
// as the 1D one does, also with the well from the first node on, so that
// the link that closes the period joins the barrier to the well. The
// anisotropic stencil's end node averages the potential of its own cells
// and of those of the other end (their images), weighted by the volumes of
// their unknowns, as it averages an interior interface node: with the
// well from the first node on (0.25 nm cells over [0, 3] and [5, 9.5] nm,
// 0.1 nm between, equal end spacings) its levels are those of an
// independent model of that matrix (2D, the images, the volume weights of
// the interface unknowns, the closing face and spacing; it reproduces the
// program's levels to 3e-10 eV) within 1e-6 eV, 0.38 to 0.47 meV (ground)
// and 0.16 to 0.87 meV (second state) above the 1D twin. Before, the
// first node coupled to the last over the first spacing and the last to
// the first over the last spacing: the flat cells' ground levels lay at
// 0.925428 and -0.291099 eV (2D), 1.028674 and -0.796116 eV (3D) against
// the edge at 0.718935 eV, and the superlattice 0.35 eV (isotropic) and
// -2.4 eV (anisotropic) off its twin in 2D, 0.66 and -3.0 eV in 3D; with
// the spacing alone mended, the anisotropic stencil lay 2.1e-2 eV off in
// 2D, the first node's face taking the mass of the last cell, the last
// node's that of the first cell; after that, its end nodes took the
// potential of their own cells alone and lay on the 1D twin, 0.38 to 0.47
// meV below the independent model.
TEST_F(PeriodicCells, FiniteDifferencesCloseThePeriodOverOneSpacingFromBothEnds) {
    const std::vector<segment> flat = {{0, 3, 0.25}, {3, 5, 0.5}};
    const std::string masses[2] = {"", " schroedinger-masses-anisotropic = yes\n"};
    for (std::size_t dim = 2; dim <= 3; ++dim)
        for (const std::string& m : masses) {
            const std::string what = std::to_string(dim) + "D" + (m.empty() ? " isotropic" : " anisotropic");
            const auto r = run(cell_input(
                {std::vector<std::vector<segment>>(dim, flat), std::vector<int>(dim, 1), {}, 0, "el", 2, m}));
            ASSERT_EQ(r.status, 0) << what << "\n" << test_support::ending(r.out);
            const double edge = material_value(dir / "output" / "material_parameters",
                                               "MaterialParameters_Material001", "conduction-band-energies");
            ASSERT_NEAR(edge, 0.718935, 1e-6);
            const auto levels = test_support::eigenvalue_listings(r.out, periodic_listing(dim));
            ASSERT_EQ(levels.size(), 1u) << what;
            EXPECT_NEAR(levels[0][0], edge, 1e-6) << what;
        }

    const std::vector<segment> layers = {{0, 5, 0.1}, {5, 9.5, 0.25}};
    const std::vector<segment> across = {{0, 1, 0.25}, {1, 2, 0.5}};
    const struct {
        std::size_t dim;
        bool anisotropic, along_y;
        double well_from, well_to; // nm
    } rows[] = {{2, false, false, 0, 6}, {2, false, true, 0, 6}, {3, false, false, 0, 6},
                {2, true, false, 2, 8},  {2, true, true, 2, 8},  {3, true, false, 2, 8}};
    for (const auto& row : rows) {
        const std::string what = std::to_string(row.dim) + "D " +
                                 (row.anisotropic ? "anisotropic" : "isotropic") + ", along " +
                                 (row.along_y ? "y" : "x") + ", well from " + std::to_string(row.well_from);
        const auto twin = run(cell_input({{layers},
                                          {3},
                                          {{row.well_from, row.well_to}},
                                          0.25,
                                          "el",
                                          2,
                                          " schroedinger-1band-ev-solv = lapack\n"}));
        ASSERT_EQ(twin.status, 0) << what << "\n" << test_support::ending(twin.out);
        const auto want = test_support::eigenvalue_listings(twin.out, " Eigenvalues (per):");
        ASSERT_EQ(want.size(), 3u) << what;
        cell c{{layers, across},
               {3, 1},
               {{row.well_from, row.well_to}, {0, 2}},
               0.25,
               "el",
               2,
               masses[row.anisotropic ? 1 : 0]};
        if (row.dim == 3) {
            c.axes.push_back(across);
            c.ks.push_back(1);
            c.well.emplace_back(0, 2);
        }
        const auto r = run(cell_input(row.along_y ? exchanged_axes(c) : c));
        ASSERT_EQ(r.status, 0) << what << "\n" << test_support::ending(r.out);
        const auto got = test_support::eigenvalue_listings(r.out, periodic_listing(row.dim));
        ASSERT_EQ(got.size(), 3u) << what;
        for (std::size_t K = 0; K < 3; ++K)
            for (std::size_t s = 0; s < 2; ++s)
                EXPECT_NEAR(got[K][s], want[K][s], 1e-6) << what << ", K " << K + 1 << ", state " << s + 1;
    }

    // The two lowest levels at K = 0, pi/(2L) and pi/L (L = 9.75 nm) of the
    // independent model of the anisotropic stencil, the well from the first
    // node on.
    const double model[3][2] = {
        {0.768936159, 0.979571957}, {0.775722104, 0.931837889}, {0.784451869, 0.900982866}};
    const std::vector<segment> equal_ends = {{0, 3, 0.25}, {3, 5, 0.1}, {5, 9.5, 0.25}};
    for (const bool along_y : {false, true}) {
        const cell c{{equal_ends, across}, {3, 1}, {{0, 6}, {0, 2}}, 0.25, "el", 2, masses[1]};
        const auto r = run(cell_input(along_y ? exchanged_axes(c) : c));
        ASSERT_EQ(r.status, 0) << along_y << "\n" << test_support::ending(r.out);
        EXPECT_NEAR(after(r.out, along_y ? " L_y = " : " L_x = "), 9.75, 1e-6) << along_y;
        const auto got = test_support::eigenvalue_listings(r.out, periodic_listing(2));
        ASSERT_EQ(got.size(), 3u) << along_y;
        for (std::size_t K = 0; K < 3; ++K)
            for (std::size_t s = 0; s < 2; ++s)
                EXPECT_NEAR(got[K][s], model[K][s], 1e-6)
                    << "well at the period's end, along " << (along_y ? "y" : "x") << ", K " << K + 1
                    << ", state " << s + 1;
    }
}

// Tilted mass tensors: the four L valleys of GaAs (conduction band 2) by
// anisotropic finite differences, whose mixed-derivative terms couple x and
// y. A layered cell, the 6 nm GaAs well of Al(0.25)Ga(0.75)As between
// Dirichlet ends along x (0.25 nm cells at both ends, 0.1 nm over [3.5,
// 6.5] nm inside the well) and periodic along y (0.25 and 0.5 nm cells), is
// invariant along y: each valley's ground level is that of its 1D twin
// along x, whose four valleys have one mass along x (measured: to 1e-14
// eV). A 2D cell periodic along both
// axes with a GaAs box at its corner (0 to 3 nm along x on 0.25 nm cells
// and 0.125 nm cells inside the box, 0 to 2.5 nm along y on 0.25 and 0.5
// nm cells), so that both periods close across interfaces and the tensors
// change from cell to cell in both directions, gives at K = (0, 0), (pi/L_x,
// 0), (0, pi/L_y) and (pi/L_x, pi/L_y) the levels of an independent model of
// the matrix (the stencil with the mixed terms of the two triangles of each
// cell and the mean of the two end cells across a period; it reproduces the
// program to 4e-10 eV) within 1e-6 eV; valleys 1 and 4 and valleys 2 and 3,
// each pair the mirror image of the other in the cell's plane, are equal.
// Before, a node read one cell for all its minus-side mixed couplings and
// another for the plus side, and an end node the cells of the other end:
// the layered cell's valleys lay at 1.041596 and 1.045027 eV against the
// twin's 1.047037 eV, and the corner box cell's ground levels at K = 0 at
// 0.989846 and 1.021285 eV against the model's 1.034794 and 1.034792 eV.
TEST_F(PeriodicCells, TiltedTensorsOfTheLValleysFollowTheirTwinAndTheModel) {
    const std::vector<segment> layers = {{0, 3.5, 0.25}, {3.5, 6.5, 0.1}, {6.5, 9.5, 0.25}};
    const std::vector<segment> across = {{0, 1, 0.25}, {1, 2, 0.5}};
    const std::string anisotropic = " schroedinger-masses-anisotropic = yes\n";
    cell twin{{layers}, {1}, {{2, 8}}, 0.25, "el", 1, " schroedinger-1band-ev-solv = lapack\n"};
    twin.band = 2;
    twin.boundaries = {"Dirichlet"};
    const auto t = run(cell_input(twin));
    ASSERT_EQ(t.status, 0) << test_support::ending(t.out);
    // Along x alone the four valleys have one mass: the 1D run solves one.
    const auto want = test_support::eigenvalue_listings(t.out, " Eigenvalues (dir):");
    ASSERT_EQ(want.size(), 1u);
    cell layered{{layers, across}, {1, 1}, {{2, 8}, {0, 2}}, 0.25, "el", 1, anisotropic};
    layered.band = 2;
    layered.boundaries = {"Dirichlet", "periodic"};
    const auto r = run(cell_input(layered));
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out);
    const auto got = test_support::eigenvalue_listings(r.out, " Eigenvalues (dir per):");
    ASSERT_EQ(got.size(), 4u);
    for (std::size_t v = 0; v < 4; ++v)
        EXPECT_NEAR(got[v][0], want[0][0], 1e-6) << "layered cell, valley " << v + 1;

    // The model's two lowest levels per valley, K running over x fastest.
    const double model[4][4][2] = {{{1.034794424, 1.333586836},
                                    {1.101946784, 1.119486696},
                                    {1.183900165, 1.209773213},
                                    {1.163056415, 1.207467456}},
                                   {{1.034792451, 1.333576532},
                                    {1.101939650, 1.119483784},
                                    {1.183868427, 1.209760455},
                                    {1.165440994, 1.193851018}},
                                   {{1.034792451, 1.333576532},
                                    {1.101939650, 1.119483784},
                                    {1.183868427, 1.209760455},
                                    {1.165440994, 1.193851018}},
                                   {{1.034794424, 1.333586836},
                                    {1.101946784, 1.119486696},
                                    {1.183900165, 1.209773213},
                                    {1.163056415, 1.207467456}}};
    cell corner{{{{0, 2, 0.25}, {2, 4, 0.125}, {4, 6, 0.25}}, {{0, 1.5, 0.25}, {1.5, 4, 0.5}}},
                {2, 2},
                {{0, 3}, {0, 2.5}},
                0.25,
                "el",
                2,
                anisotropic};
    corner.band = 2;
    const auto c = run(cell_input(corner));
    ASSERT_EQ(c.status, 0) << test_support::ending(c.out);
    const auto levels = test_support::eigenvalue_listings(c.out, " Eigenvalues (per per):");
    ASSERT_EQ(levels.size(), 16u); // per valley, its four K
    for (std::size_t v = 0; v < 4; ++v)
        for (std::size_t K = 0; K < 4; ++K)
            for (std::size_t s = 0; s < 2; ++s)
                EXPECT_NEAR(levels[4 * v + K][s], model[v][K][s], 1e-6)
                    << "corner box cell, valley " << v + 1 << ", K " << K + 1 << ", state " << s + 1;
}

// A 6-band k.p superlattice of holes in 2D, a 6 nm GaAs well in
// Al(0.25)Ga(0.75)As (0.25 nm cells in the well, 0.5 nm in the barrier,
// box integration, whose period is 8 nm), layered along x or along y with
// the other axis flat: each run prints the period of its layered axis,
// lists K = 0, pi/(2L) and pi/L along it, and at every K its top level is
// that of its 1D twin on the same spacings (they agree to the printed
// digits), which follows the heavy holes' Kronig-Penney miniband (mass
// 1/(gamma1 - 2 gamma2) of each material, the offset of the valence-band
// tops E_v,av + Delta/3) within 1e-3 eV (measured: 4.7e-4 eV at the zone
// edge); its dispersion file lists the same K and levels. Before, the 2D
// runs took no K: no L printed, every listed K at 0 and the K = 0 level
// (-0.815613 eV) at every step, 1.7e-3 and 3.8e-3 eV above the twin's
// -0.817291 and -0.819423 eV, and no dispersion file.
TEST_F(PeriodicCells, KpSuperlatticeOfTwoDimensionsTakesItsKAlongEachAxis) {
    const std::vector<segment> layers = {{0, 6, 0.25}, {6, 7.5, 0.5}};
    const std::vector<segment> flat = {{0, 1, 0.5}};
    const std::string box = " schroedinger-kp-discretization = box-integration\n";
    const auto twin = run(cell_input(
        {{layers}, {3}, {{0, 6}}, 0.25, "hl", 2, box + " schroedinger-kp-ev-solv = LAPACK-ZHEEVX\n"}));
    ASSERT_EQ(twin.status, 0) << test_support::ending(twin.out);
    EXPECT_NEAR(after(twin.out, " L_x = "), 8.0, 1e-6);
    const auto want = test_support::eigenvalue_listings(twin.out, " Eigenvalues (per):");
    ASSERT_EQ(want.size(), 3u);

    const fs::path parameters = dir / "output" / "material_parameters";
    const auto gamma_w =
        material_values(parameters, "MaterialParameters_Material002_GaAs", "Luttinger-parameters");
    const auto gamma_b =
        material_values(parameters, "MaterialParameters_Material001_Al(x)Ga(1-x)As", "Luttinger-parameters");
    const auto kp_w = material_values(parameters, "MaterialParameters_Material002_GaAs", "6x6kp-parameters");
    const auto kp_b =
        material_values(parameters, "MaterialParameters_Material001_Al(x)Ga(1-x)As", "6x6kp-parameters");
    const double top_w =
        material_value(parameters, "MaterialParameters_Material002_GaAs", "valence-band-energies");
    const double top_b =
        material_value(parameters, "MaterialParameters_Material001_Al(x)Ga(1-x)As", "valence-band-energies");
    ASSERT_GE(gamma_w.size(), 2u);
    ASSERT_GE(gamma_b.size(), 2u);
    ASSERT_EQ(kp_w.size(), 4u); // L, M, N and the spin-orbit splitting
    ASSERT_EQ(kp_b.size(), 4u);
    const double edge_w = top_w + kp_w[3] / 3, edge_b = top_b + kp_b[3] / 3;
    ASSERT_NEAR(edge_w, -0.8, 1e-6);
    const double m_w = 1 / (gamma_w[0] - 2 * gamma_w[1]), m_b = 1 / (gamma_b[0] - 2 * gamma_b[1]);
    for (std::size_t i = 0; i < 3; ++i) {
        const double K = static_cast<double>(i) / 2 * pi / 8e-9; // 1/m
        EXPECT_NEAR(want[i][0], edge_w - kronig_penney(K, edge_w - edge_b, m_w, m_b, 6e-9, 2e-9), 1e-3)
            << "1D twin, K " << i + 1;
    }

    for (const bool along_y : {false, true}) {
        const std::string what = along_y ? "along y" : "along x";
        const cell c{{layers, flat},
                     {3, 1},
                     {{0, 6}, {0, 1}},
                     0.25,
                     "hl",
                     2,
                     box + " schroedinger-kp-ev-solv = lapack\n",
                     "$output-kp-data\n destination-directory = kp/\n vb-num-ev-min = 1  vb-num-ev-max = 2\n"
                     " vb-k-par-min = 1  vb-k-par-max = 1\n$end_output-kp-data\n"};
        const auto r = run(cell_input(along_y ? exchanged_axes(c) : c));
        ASSERT_EQ(r.status, 0) << what << "\n" << test_support::ending(r.out);
        const char a = along_y ? 'y' : 'x';
        EXPECT_NEAR(after(r.out, std::string(" L_") + a + " = "), 8.0, 1e-6) << what;
        const auto k = k_values(r.out, a);
        ASSERT_EQ(k.size(), 3u) << what;
        const auto got = test_support::eigenvalue_listings(r.out, " Eigenvalues (per per):");
        ASSERT_EQ(got.size(), 3u) << what;
        // The dispersion file: per K its norm, k_x and k_y in pi/L and in
        // 1/Angstrom, then the two states.
        const auto disp =
            table_rows(dir / "output" / "kp" / "6x6kp_dispSL2D_hl_qc001_kpar0001_evmin001_evmax002.dat");
        ASSERT_EQ(disp.size(), 3u) << what;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(k[i], static_cast<double>(i) / 2 * pi / 80, 1e-9) << what << ", K " << i + 1;
            EXPECT_NEAR(got[i][0], want[i][0], 1e-5) << what << ", K " << i + 1;
            ASSERT_EQ(disp[i].size(), 8u) << what;
            const std::size_t at = along_y ? 4 : 2;
            EXPECT_NEAR(disp[i][at], static_cast<double>(i) / 2, 1e-6) << what << ", K " << i + 1;
            EXPECT_NEAR(disp[i][at + 1], static_cast<double>(i) / 2 * pi / 80, 1e-6)
                << what << ", K " << i + 1;
            EXPECT_NEAR(disp[i][6], want[i][0], 1e-5) << what << ", K " << i + 1;
        }
    }
}

// A quantum cluster of two nodes along a periodic axis, inside a domain of
// four, is a ring of two: each node couples to the other through both of
// its faces. Its levels at every K it lists are those of the cluster of
// all four nodes at the same K (the twin's period is twice as long, so its
// K of 0, pi/(2L) and pi/L of its own are the ring's 0, pi/(4L) and
// pi/(2L)): box integration of single-band electrons in 2D (the matrix
// written in one pass and in two) and in 3D, and of 6-band k.p holes in 2D,
// of a GaAs layer between Al(0.25)Ga(0.75)As barriers across the ring,
// with Dirichlet borders. The lowest levels of the two clusters agree to
// rounding (1e-14 eV); with a link of the ring counted once they lie 2.1
// to 2.3 eV apart. Before, both neighbours of a node were the same node
// and its link was added twice: "Error add_element_sparse: Overwrite
// existing matrix element!", exit 1. A cluster that ends inside the domain
// along its periodic axis closes its period over its own last cell, as one
// that fills the domain does; before, it took the cell beyond, which lies
// outside the cluster, whose band edge the look-up then took from another
// cell of the node: at the nodes of the interfaces the barrier's edge for
// the layer's cell and the layer's for the barrier's. Its levels lay 2.1e-5
// to 1.2e-4 eV off the twin's (rings of 2, 3, 5 and 6 nodes in a domain of
// 7, against 7 and the 1D twin).
TEST_F(PeriodicCells, PeriodicAxisOfTwoNodesCouplesThemThroughBothFaces) {
    const std::vector<segment> across = {{0, 9, 0.25}}, side = {{0, 3, 0.25}}, ring = {{0, 1.5, 0.5}};
    const std::string box = " schroedinger-masses-anisotropic = box\n";
    const std::string kp_box =
        " schroedinger-kp-discretization = box-integration\n schroedinger-kp-ev-solv = lapack\n";
    const struct {
        std::string name, carriers, numeric, listing;
        std::size_t dim;
    } rows[] = {
        {"2D single-band box integration", "el", box, " Eigenvalues (dir per):", 2},
        {"2D single-band box integration in two passes", "el", box + " discretize-only-once = no\n",
         " Eigenvalues (dir per):", 2},
        {"3D single-band box integration", "el", box, " Eigenvalues (dir dir per):", 3},
        {"2D 6-band k.p box integration", "hl", kp_box, " Eigenvalues (dir per):", 2},
    };
    const char axis = 'y';
    for (const auto& row : rows) {
        const bool three = row.dim == 3;
        cell two{three ? std::vector<std::vector<segment>>{across, side, ring}
                       : std::vector<std::vector<segment>>{across, ring},
                 three ? std::vector<int>{1, 1, 5} : std::vector<int>{1, 5},
                 three ? std::vector<std::pair<double, double>>{{3.5, 5.5}, {1, 2}, {0, 1.5}}
                       : std::vector<std::pair<double, double>>{{3.5, 5.5}, {0, 1.5}},
                 0.25,
                 row.carriers,
                 2,
                 row.numeric};
        two.boundaries = three ? std::vector<std::string>{"Dirichlet", "Dirichlet", "periodic"}
                               : std::vector<std::string>{"Dirichlet", "periodic"};
        two.quantum = three ? std::vector<std::pair<double, double>>{{0.5, 8.5}, {0.5, 2.5}, {0, 0.5}}
                            : std::vector<std::pair<double, double>>{{0.5, 8.5}, {0, 0.5}};
        cell four = two;
        four.ks.back() = 3;
        four.quantum.back() = {0, 1.5};
        const char a = three ? 'z' : axis;
        const auto r = run(cell_input(two));
        ASSERT_EQ(r.status, 0) << row.name << "\n" << test_support::ending(r.out);
        EXPECT_NEAR(after(r.out, std::string(" L_") + a + " = "), 1.0, 1e-6) << row.name;
        const auto levels = test_support::eigenvalue_listings(r.out, row.listing);
        const auto t = run(cell_input(four));
        ASSERT_EQ(t.status, 0) << row.name << " twin\n" << test_support::ending(t.out);
        EXPECT_NEAR(after(t.out, std::string(" L_") + a + " = "), 2.0, 1e-6) << row.name;
        const auto want = test_support::eigenvalue_listings(t.out, row.listing);
        ASSERT_EQ(levels.size(), 5u) << row.name;
        ASSERT_EQ(want.size(), 3u) << row.name;
        for (std::size_t K = 0; K < 3; ++K) {
            ASSERT_GE(levels[K].size(), 2u) << row.name;
            ASSERT_GE(want[K].size(), 2u) << row.name;
            for (std::size_t s = 0; s < 2; ++s)
                EXPECT_NEAR(levels[K][s], want[K][s], 1e-8)
                    << row.name << ", K " << K + 1 << ", state " << s + 1;
        }
    }
    // In 1D a ring of two nodes whose one cell is GaAs, with Al(0.25)Ga(0.75)As beyond the cluster: its
    // levels are those of the ring with GaAs beyond, its lowest at K = 0 on the band edge of GaAs. Before,
    // the ring's link was counted once and its period closed over the cell beyond: 2.456 eV with the
    // barrier beyond, 2.994 eV with GaAs, for the edge at 0.719 eV.
    const std::string box_1d_laband =
        " schroedinger-masses-anisotropic = box\n schroedinger-1band-ev-solv = laband\n";
    cell barrier_beyond{{{{0, 1.5, 0.5}}}, {5}, {{0, 0.5}}, 0.25, "el", 1, box_1d_laband};
    barrier_beyond.quantum = {{0, 0.5}};
    cell gaas_beyond = barrier_beyond;
    gaas_beyond.xalloy = 0;
    const auto r = run(cell_input(barrier_beyond));
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out);
    const auto levels = test_support::eigenvalue_listings(r.out, " Eigenvalues (per):");
    const auto t = run(cell_input(gaas_beyond));
    ASSERT_EQ(t.status, 0) << test_support::ending(t.out);
    const auto want = test_support::eigenvalue_listings(t.out, " Eigenvalues (per):");
    ASSERT_EQ(levels.size(), 5u);
    ASSERT_EQ(want.size(), 5u);
    for (std::size_t K = 0; K < 5; ++K) {
        ASSERT_FALSE(levels[K].empty());
        ASSERT_FALSE(want[K].empty());
        EXPECT_NEAR(levels[K][0], want[K][0], 1e-8) << "1D ring, K " << K + 1;
    }
    EXPECT_NEAR(levels[0][0], 0.718935, 1e-6) << "1D ring at K = 0";
}

// A 3D dot by box integration whose quantum cluster is periodic along z
// alone (two nodes, three K from 0 to pi/L_z): the dispersion plot of each
// electron state has K_z as its second axis, its coordinates are the K the
// run lists, and at each K it holds the level listed there (to the six
// digits the plot prints). Before, the plot's writer found a z axis without
// a y axis beside it: four "Error WriteMatrixAVS_r" lines at exit 0, and
// none of the plot files written.
TEST_F(PeriodicCells, DispersionPlotOfAClusterPeriodicAlongZAloneHoldsTheListedLevels) {
    std::string s = example("dot_exciton_3d.in");
    s = replaced(s, " calculate-exciton      = yes\n",
                 " calculate-exciton      = no\n schroedinger-masses-anisotropic = box\n");
    s = replaced(s, "y-coordinates = 2d0 12d0  z-coordinates = 2d0 12d0",
                 "y-coordinates = 2d0 12d0  z-coordinates = 2d0 3.1d0");
    for (int carrier = 0; carrier < 2; ++carrier)
        s = replaced(s, " boundary-condition-001         = Dirichlet\n",
                     " boundary-condition-001         = periodic\n num-ks-001                     = 3\n");
    const auto r = run(s);
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out);
    EXPECT_EQ(r.out.find("WriteMatrixAVS"), std::string::npos) << test_support::ending(r.out);
    const auto levels = test_support::eigenvalue_listings(r.out, " Eigenvalues (dir dir per):");
    const auto k = k_values(r.out, 'z');
    ASSERT_GE(levels.size(), 3u);
    ASSERT_GE(k.size(), 3u);
    const auto numbers = [](const fs::path& file) {
        std::ifstream f(file);
        std::vector<double> v;
        for (double x = 0; f >> x;)
            v.push_back(x);
        return v;
    };
    for (int state = 1; state <= 2; ++state) {
        const fs::path plot = dir / "output" / "Schroedinger_1band" /
                              ("SL_disp3Del_qc001_sg001_deg001_ev00" + std::to_string(state) + "_3Dplot");
        const auto values = numbers(fs::path(plot).concat(".dat"));
        const auto coords = numbers(fs::path(plot).concat(".coord"));
        ASSERT_EQ(values.size(), 3u) << plot;
        ASSERT_EQ(coords.size(), 4u) << plot; // the one K_x, then the three K_z
        for (std::size_t K = 0; K < 3; ++K) {
            ASSERT_GE(levels[K].size(), 2u);
            EXPECT_NEAR(values[K], levels[K][static_cast<std::size_t>(state - 1)], 1e-5)
                << "state " << state << ", K " << K + 1;
            EXPECT_NEAR(coords[K + 1], k[K], 1e-6) << "K " << K + 1;
        }
    }
}

// The band shares of every state of a periodic cluster of 6-band holes sum
// to 1 with every driver and discretisation, and the summed density of each
// Kramers pair is laband's: a GaAs well of 4 nm in Al(0.3)Ga(0.7)As filling
// its period of 8 nm (0.25 nm cells), the same cluster inside a longer
// domain (0.5 nm cells beyond it), and a 2D array of 3 x 2 nm wires in a
// 6 x 4 nm cell periodic along x, at K = 0 and at the zone edge. Before,
// lapack and LAPACK-ZHEEVX normalised the states of box integration with the
// cluster's node volumes, which lack the cell that closes the period (and
// inside the longer domain hold the cell beyond it): sums up to 1.1e-2 off 1
// in 1D (either way) and 8.0e-2 in 2D, the pairs' densities up to 5.9e-3
// off laband's (of 0.67 at most); finite differences 3.8e-4 (1D), 1.1e-2
// (the 1D scheme) and 2.7e-2 (2D) off with every driver.
TEST_F(PeriodicCells, HoleStatesOfAPeriodicClusterCarryTheirWholeBandShares) {
    namespace lf = test_support::level_files;
    const std::string box = " schroedinger-kp-discretization = box-integration\n";
    const std::string fd = " schroedinger-kp-discretization = finite-differences\n";
    const std::string fd1 = " schroedinger-kp-discretization = finite-differences-1D\n";
    const std::string output = "$output-kp-data\n destination-directory = kp/\n complex-wave-functions = no\n"
                               " vb-num-ev-min = 1  vb-num-ev-max = 6\n vb-k-par-min = 1  vb-k-par-max = 1\n "
                               "vb-k-SL-min = 1  vb-k-SL-max = 2\n"
                               "$end_output-kp-data\n";
    const auto solver = [](const char* name) {
        return std::string(" schroedinger-kp-ev-solv = ") + name + "\n";
    };
    const cell one{{{{0, 8, 0.25}}}, {2}, {{2, 6}}, 0.3, "hl", 6, "", output};
    cell inside = one;
    inside.axes = {{{0, 1, 0.5}, {1, 9, 0.25}, {9, 11, 0.5}}};
    inside.well = {{3, 7}};
    inside.quantum = {{1, 9}};
    const cell two{
        {{{0, 6, 0.5}}, {{0, 4, 0.5}}}, {2, 1}, {{1.5, 4.5}, {1, 3}}, 0.3, "hl", 4, "", output, 1, {},
        {"periodic", "Dirichlet"}};
    const struct {
        std::string name;
        cell c;
        std::string numeric;
        bool density; // the pairs' densities against those of the first row, laband's
    } rows[] = {
        {"1D box laband", one, box + solver("laband"), false},
        {"1D box lapack", one, box + solver("lapack"), true},
        {"1D box LAPACK-ZHEEVX", one, box + solver("LAPACK-ZHEEVX"), true},
        {"1D box inside, LAPACK-ZHEEVX", inside, box + solver("LAPACK-ZHEEVX"), false},
        {"1D box inside, lapack", inside, box + solver("lapack"), false},
        {"1D finite differences, lapack", one, fd + solver("lapack"), false},
        {"1D finite differences, arpack", one, fd + solver("arpack"), false},
        {"1D finite-differences-1D, LAPACK-ZHEEVX", one, fd1 + solver("LAPACK-ZHEEVX"), false},
        {"2D box lapack", two, box + solver("lapack"), false},
        {"2D finite differences, lapack", two, fd + solver("lapack"), false},
    };
    // Per K of laband's run, each level's summed density at every row of its file.
    std::vector<std::vector<std::vector<double>>> laband;
    for (const auto& row : rows) {
        cell c = row.c;
        c.numeric = row.numeric;
        const auto r = run(cell_input(c));
        ASSERT_EQ(r.status, 0) << row.name << "\n" << test_support::ending(r.out);
        const std::string d = c.axes.size() == 1 ? "1D_per" : "2D_perdir";
        for (const std::string K : {"0001", "0002"}) {
            const fs::path kp = dir / "output" / "kp";
            const auto table = lf::rows_of(kp / ("kp_6x6eigenvalues_qc001_hl_kSL" + K + "_" + d + ".dat"));
            ASSERT_GE(table.size(), 4u) << row.name << ", K " << K;
            std::vector<double> energies;
            for (const auto& t : table) {
                ASSERT_GE(t.size(), 7u);
                EXPECT_NEAR(t[6], 1.0, 1e-9) << row.name << ", K " << K << ", state " << t[0];
                energies.push_back(t[1]);
            }
            if (c.axes.size() != 1 || row.c.quantum.size() != 0) continue;
            const auto psi =
                lf::rows_of(kp / ("kp_6x6psi_squared_qc001_hl_kpar0001_kSL" + K + "_1D_per.dat"));
            std::vector<std::vector<double>> levels;
            for (const auto& level : lf::levels_of(energies)) {
                std::vector<double> n;
                for (const auto& p : psi) {
                    double sum = 0;
                    for (const int s : level)
                        sum += p.at(static_cast<std::size_t>(s));
                    n.push_back(sum);
                }
                levels.push_back(n);
            }
            if (&row == rows) laband.push_back(levels);
            if (!row.density) continue;
            const auto& want = laband.at(K == "0001" ? 0 : 1);
            ASSERT_EQ(levels.size(), want.size()) << row.name;
            for (std::size_t l = 0; l < levels.size(); ++l) {
                const double top = *std::max_element(want[l].begin(), want[l].end());
                ASSERT_EQ(levels[l].size(), want[l].size());
                for (std::size_t i = 0; i < want[l].size(); ++i)
                    EXPECT_NEAR(levels[l][i], want[l][i], 1e-5 * top)
                        << row.name << ", K " << K << ", level " << l + 1 << ", row " << i + 1;
            }
        }
    }
}

namespace {

// One period of a GaAs well in Al(0.25)Ga(0.75)As at 300 K and zero
// potential, one K (zero), filling its domain: `cells` cells of `h` nm (the
// last one closes the period), the well on `width` cells from cell `first`
// (0-based), the whole moved along the period by `shift` cells; the
// electrons and holes of `model` ("effective-mass" or "8x8kp") with their
// interband overlaps and subband densities written.
struct periodic_well {
    double h;
    int cells, first, width;
    std::string model, numeric;
    bool plane = false; // k.p: the k-parallel plane on a grid, its densities written
};

std::string periodic_well_input(const periodic_well& w, int shift) {
    const auto nm = [](double v) {
        std::ostringstream s;
        s.precision(10);
        s << v << "d0";
        return s.str();
    };
    // The well's cells of the grid (those of the domain, 0 .. cells - 2) in runs.
    std::vector<std::pair<int, int>> runs;
    for (int c = 0; c < w.cells - 1; ++c) {
        const int at = ((c - shift - w.first) % w.cells + w.cells) % w.cells;
        if (at >= w.width) continue;
        if (!runs.empty() && runs.back().second == c)
            ++runs.back().second;
        else
            runs.emplace_back(c, c + 1);
    }
    const std::string end = nm(w.h * (w.cells - 1));
    std::string regions =
        " region-number = 1  base-geometry = line  region-priority = 1  x-coordinates = 0d0 " + end + "\n";
    std::string wells;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        regions += " region-number = " + std::to_string(r + 2) +
                   "  base-geometry = line  region-priority = 2  x-coordinates = " + nm(w.h * runs[r].first) +
                   " " + nm(w.h * runs[r].second) + "\n";
        wells += " " + std::to_string(r + 2);
    }
    const bool kp = w.model == "8x8kp";
    const auto model = [&](const char* carrier, const char* bands, const char* count) {
        std::string m =
            std::string("$quantum-model-") + carrier +
            "\n model-number = 1  cluster-numbers = 1  model-name = " + w.model + "\n " +
            (std::string(carrier) == "electrons" ? "conduction" : "valence") + "-band-numbers = " + bands +
            "\n number-of-eigenvalues-per-band = " + count +
            "\n separation-model = eigenvalue\n boundary-condition-100 = periodic\n num-ks-100 = 1\n";
        if (kp)
            m += std::string(" method-of-brillouin-zone-integration = ") + (w.plane ? "2D" : "1D") +
                 "\n k-range-determination-method = bulk-dispersion-analysis\n num-kp-parallel = " +
                 (w.plane ? "1" : "5") + "\n";
        return m + "$end_quantum-model-" + carrier + "\n";
    };
    std::string t =
        "$global-settings\n output-directory = output/\n debug-level = 0\n"
        " number-of-parallel-threads = 1\n$end_global-settings\n"
        "$simulation-dimension\n dimension = 1\n orientation = 1 0 0\n$end_simulation-dimension\n"
        "$domain-coordinates\n x-coordinates = 0d0 " +
        end + "\n pseudomorphic-on = GaAs\n$end_domain-coordinates\n$regions\n" + regions +
        "$end_regions\n$grid-specification\n x-grid-lines = 0d0 " + end +
        "\n x-nodes = " + std::to_string(w.cells - 2) + "\n x-grid-factors = 1d0\n$end_grid-specification\n" +
        "$region-cluster\n cluster-number = 1  region-numbers = 1 " + std::to_string(runs.size() + 2) +
        "\n cluster-number = 2  region-numbers =" + wells + "\n$end_region-cluster\n";
    t += "$material\n material-number = 1  material-name = Al(x)Ga(1-x)As  alloy-function = constant"
         "  cluster-numbers = 1\n material-number = 2  material-name = GaAs  cluster-numbers = "
         "2\n$end_material\n"
         "$alloy-function\n material-number = 1  function-name = constant  xalloy = "
         "0.25d0\n$end_alloy-function\n"
         "$global-parameters\n lattice-temperature = 300d0\n$end_global-parameters\n"
         "$simulation-flow-control\n flow-scheme = 3\n strain-calculation = zero-strain-amorphous\n"
         "$end_simulation-flow-control\n";
    t += "$numeric-control\n simulation-dimension = 1\n zero-potential = yes\n" + w.numeric +
         "$end_numeric-control\n$quantum-regions\n region-number = 1  region-priority = 1  base-geometry = "
         "line"
         "  x-coordinates = 0d0 " +
         end +
         "\n$end_quantum-regions\n$quantum-cluster\n cluster-number = 1  region-numbers = 1\n"
         "$end_quantum-cluster\n";
    t += kp ? model("electrons", "1", "4") + model("holes", "1 2 3", "4 4 4")
            : model("electrons", "1", "3") + model("holes", "1", "3");
    if (!kp)
        t += "$output-1-band-schroedinger\n destination-directory = Schroedinger_1band/\n"
             " conduction-band-numbers = 1\n valence-band-numbers = 1\n interband-matrix-elements = yes\n"
             " cb-min-ev = 1\n cb-max-ev = 3\n vb-min-ev = 1\n vb-max-ev = 3\n"
             "$end_output-1-band-schroedinger\n";
    if (w.plane)
        t +=
            "$output-kp-data\n destination-directory = kp/\n k-par-dispersion = yes\n k-par-disp-ev-min = 1\n"
            " k-par-disp-ev-max = 2\n k-par-disp-num-k-par = 9\n k-par-disp-k-range = "
            "0.02d0\n$end_output-kp-data\n";
    return t + "$output-densities\n destination-directory = densities/\n electrons = yes\n holes = yes\n"
               " subband-density = yes\n$end_output-densities\n";
}

// The last number of every line of `file` that starts with `head`.
std::vector<double> last_numbers(const fs::path& file, const std::string& head) {
    std::vector<double> v;
    for (const auto& l : lines_of(read_file(file)))
        if (l.rfind(head, 0) == 0) v.push_back(std::stod(l.substr(l.find_last_of(' ') + 1)));
    return v;
}

// The values of every row of a column file below its header, by the node
// of its position (cells of h nm from 0): a node that two materials meet
// at holds a row for each.
std::map<long, std::vector<std::vector<double>>> rows_by_node(const fs::path& file, double h) {
    std::map<long, std::vector<std::vector<double>>> nodes;
    for (const auto& row : table_rows(file))
        nodes[std::lround(row.at(0) / h)].emplace_back(row.begin() + 1, row.end());
    return nodes;
}

} // namespace

// A period of a quantum well, and the same period moved along itself so that
// the well straddles the period's end, give every written interband
// overlap, every integrated subband density and the per-state density
// profile (moved with it) of the other: single-band electrons and holes by
// box integration (laband) and by the one-dimensional finite differences,
// a 6 nm well in a period of 20 nm of 0.2 nm cells; 8-band k.p electrons and
// holes by box integration and by the one-dimensional k.p scheme, a 4 nm
// well in 8 nm of 0.5 nm cells, and by box integration on a grid of the
// k-parallel plane, whose density field of all states is compared too.
// Against values of their own written files:
// the ground overlap |<hh1|e1>|^2 is (sum |psi_h| |psi_e| h)^2 over the
// period's nodes, and the integrated density of a state the sum of its
// profile times h (every node carries one cell). The 8-band densities are
// compared level by level (the sums of each Kramers pair), and their
// per-state profiles, which one copy of a pair writes, are not. Before, the
// overlaps and the single-band densities weighed the states with the node
// volumes (half cells at both ends of the domain), the single-band finite
// differences averaged the in-plane mass without the last node, and the
// k.p densities summed the unknowns' volumes: with the well straddling the
// period's end, |<hh1|e1>|^2 was 0.877314 against 0.962689, the electrons'
// density of state 1 2.64028 against 2.74948 /cm^2 (box integration; 2.64389
// against 2.74947 by finite differences), the holes' 0.066479 against
// 0.069969; the 8-band electrons' lowest level 4.868e-3 against 5.353e-3
// (box integration; 4.550e-3 against 4.997e-3 by the 1D scheme), its holes'
// 3.015e-5 against 3.565e-5, and the electrons' density at the centre of
// the k-parallel plane 2.03692e-12 against 2.27176e-12; and even with the
// well inside, the 8-band density of state 1 lay 2.2 % below the sum of its
// own profile.
TEST_F(PeriodicCells, ResultsOfAPeriodDoNotDependOnWhereItStarts) {
    const std::string box_laband =
        " schroedinger-masses-anisotropic = box\n schroedinger-1band-ev-solv = laband\n";
    const std::string kp = " 8x8kp-params-rescale-S-to = one\n schroedinger-kp-ev-solv = LAPACK-ZHEEVX\n";
    const struct {
        std::string name;
        periodic_well well;
        int shift;
    } rows[] = {
        {"single band, box integration", {0.2, 100, 35, 30, "effective-mass", box_laband}, 50},
        {"single band, finite differences", {0.2, 100, 35, 30, "effective-mass", ""}, 50},
        {"8-band k.p, box integration",
         {0.5, 16, 4, 8, "8x8kp", kp + " schroedinger-kp-discretization = box-integration\n"},
         8},
        {"8-band k.p, one-dimensional scheme",
         {0.5, 16, 4, 8, "8x8kp", kp + " schroedinger-kp-discretization = finite-differences-1D\n"},
         8},
        {"8-band k.p, box integration, k-parallel plane",
         {0.5, 16, 4, 8, "8x8kp", kp + " schroedinger-kp-discretization = box-integration\n", true},
         8},
    };
    for (const auto& row : rows) {
        const bool kp_row = row.well.model == "8x8kp";
        const fs::path out = dir / "output";
        const std::string el = kp_row ? "subband1D_el8x8kp_qc001" : "subband1D_el_qc001_sg001_deg001";
        const std::string hl = kp_row ? "subband1D_hl8x8kp_qc001" : "subband1D_hl_qc001_sg001_deg001";
        struct result {
            std::vector<double> overlaps, electrons, holes, plane;
            std::map<long, std::vector<std::vector<double>>> profile;
        } got[2];
        for (int moved = 0; moved < 2; ++moved) {
            const std::string what = row.name + (moved ? ", well straddling" : ", well inside");
            const auto r = run(periodic_well_input(row.well, moved ? row.shift : 0));
            ASSERT_EQ(r.status, 0) << what << "\n" << test_support::ending(r.out);
            auto& g = got[moved];
            if (row.well.plane) {
                // The density of all states over the k-parallel plane (its
                // run integrates no subband density: one k-parallel point).
                std::ifstream f(out / "kp" / "kpar1D_density_el_8x8kp_qc001_2Dplot.dat");
                for (double v = 0; f >> v;)
                    g.plane.push_back(v);
                ASSERT_EQ(g.plane.size(), 9u) << what;
                ASSERT_GT(g.plane[4], 0) << what;
                continue;
            }
            g.electrons = last_numbers(out / "densities" / (el + "_integrated.dat"), "     ");
            g.holes = last_numbers(out / "densities" / (hl + "_integrated.dat"), "     ");
            ASSERT_GE(g.electrons.size(), 3u) << what;
            ASSERT_GE(g.holes.size(), 3u) << what;
            ASSERT_GT(g.electrons[0], 0) << what;
            g.profile = rows_by_node(out / "densities" / (el + ".dat"), row.well.h);
            ASSERT_EQ(g.profile.size(), static_cast<std::size_t>(row.well.cells)) << what;
            // The integrated density of state 1 against its own profile.
            double sum = 0;
            for (const auto& [node, values] : g.profile)
                sum += values.front().at(0) * row.well.h * 1e-7 * 1e18;
            EXPECT_NEAR(sum, g.electrons[0], 2e-5 * g.electrons[0]) << what;
            if (kp_row) continue;
            const fs::path sg = out / "Schroedinger_1band";
            g.overlaps =
                last_numbers(sg / "interband1D_qc001_vb001_sg001_cb001_sg001_deg001_per.dat", " |<psi_vb");
            ASSERT_EQ(g.overlaps.size(), 9u) << what;
            // The ground pair's overlap from the written |psi|^2.
            const auto e = rows_by_node(sg / "cb001_qc001_sg001_deg001_per.dat", row.well.h);
            const auto hh = rows_by_node(sg / "vb001_qc001_sg001_deg001_per.dat", row.well.h);
            ASSERT_EQ(e.size(), static_cast<std::size_t>(row.well.cells)) << what;
            double amplitude = 0;
            for (const auto& [node, values] : e)
                amplitude += std::sqrt(values.front().at(0) * hh.at(node).front().at(0)) * row.well.h;
            EXPECT_NEAR(g.overlaps[0], amplitude * amplitude, 2e-5) << what;
            EXPECT_GT(g.overlaps[0], 0.5) << what;
        }
        if (row.well.plane) {
            for (std::size_t k = 0; k < got[0].plane.size(); ++k)
                EXPECT_NEAR(got[0].plane[k], got[1].plane.at(k),
                            1e-6 * got[0].plane[k] + test_support::printed_half_unit(got[0].plane[k], 6) +
                                test_support::printed_half_unit(got[1].plane[k], 6))
                    << row.name << ", k-parallel point " << k + 1;
            continue;
        }
        const auto alike = [&](const std::vector<double>& a, const std::vector<double>& b, double floor,
                               const std::string& what) {
            ASSERT_EQ(a.size(), b.size()) << row.name << ", " << what;
            for (std::size_t i = 0; i < a.size(); ++i)
                EXPECT_NEAR(a[i], b[i], 1e-6 * std::max(std::abs(a[i]), std::abs(b[i])) + floor)
                    << row.name << ", " << what << " " << i + 1;
        };
        // The 8-band levels are Kramers pairs, whose copies may share their
        // density otherwise in each run: their sums are compared.
        const auto levels = [&](const std::vector<double>& states) {
            if (!kp_row) return states;
            std::vector<double> sums;
            for (std::size_t i = 0; i + 1 < states.size(); i += 2)
                sums.push_back(states[i] + states[i + 1]);
            return sums;
        };
        alike(got[0].overlaps, got[1].overlaps, 2e-9, "overlap");
        alike(levels(got[0].electrons), levels(got[1].electrons), 1e-12 * got[0].electrons[0],
              "electron density of level");
        alike(levels(got[0].holes), levels(got[1].holes), 1e-12 * got[0].holes[0], "hole density of level");
        if (kp_row) continue;
        double top = 0;
        for (const auto& [node, values] : got[0].profile)
            for (const auto& v : values)
                top = std::max(top, v.at(0));
        for (const auto& [node, values] : got[0].profile) {
            const auto& moved = got[1].profile.at((node + row.shift) % row.well.cells);
            ASSERT_EQ(values.size(), moved.size()) << row.name << ", node " << node;
            for (std::size_t m = 0; m < values.size(); ++m)
                EXPECT_NEAR(values[m].at(0), moved[m].at(0), 1e-5 * values[m].at(0) + 1e-9 * top)
                    << row.name << ", node " << node;
        }
    }
}

// A superlattice of 6 nm (a 3 nm GaAs well in Al(0.3)Ga(0.7)As, 0.1 nm
// cells) extruded along a periodic y of 1.5 nm (0.25 nm cells): its states
// are those of the 1D superlattice, flat along y. Under the default scheme,
// with anisotropic masses and by box integration the lowest level is the 1D
// level (to 1e-9 eV) and the states are normalised over the period: the
// electron density of every node, and the subband density, are the box
// scheme's within 1e-6 (and the printed digits), and |psi|^2 times the 1.5 nm
// of y is the 1D |psi|^2 at every node. Before, the default scheme and the
// anisotropic masses normalised with the node volumes, which lack the cells
// that close both periods: every density lay 1.21 times the box scheme's,
// and |psi|^2 1.21 times the 1D one.
TEST_F(PeriodicCells, SingleBandStatesOfATwoDimensionalPeriodAreNormalisedOverIt) {
    const std::string output = "$output-1-band-schroedinger\n destination-directory = Schroedinger_1band/\n"
                               " conduction-band-numbers = 1\n$end_output-1-band-schroedinger\n"
                               "$output-densities\n destination-directory = densities/\n electrons = yes\n"
                               " subband-density = yes\n$end_output-densities\n";
    cell flat{
        {{{0, 5.9, 0.1}}, {{0, 1.25, 0.25}}}, {1, 1}, {{1.5, 4.5}, {0, 1.25}}, 0.3, "el", 2, "", output};
    cell twin{{{{0, 5.9, 0.1}}}, {1}, {{1.5, 4.5}}, 0.3, "el", 2, "", output};
    const auto psi_1d = [&] {
        std::map<long, double> psi;
        for (const auto& row :
             table_rows(dir / "output" / "Schroedinger_1band" / "cb001_qc001_sg001_deg001_per.dat"))
            psi[std::lround(row.at(0) * 10)] = row.at(1);
        return psi;
    };
    // At 300 K, where the densities lie far above the smallest numbers.
    const auto input = [](const cell& c) {
        return replaced(cell_input(c), " lattice-temperature = 5.0d0", " lattice-temperature = 300d0");
    };
    const auto r1 = run(input(twin));
    ASSERT_EQ(r1.status, 0) << test_support::ending(r1.out);
    const double level = test_support::eigenvalue_listings(r1.out, " Eigenvalues (per):").at(0).at(0);
    const auto psi = psi_1d();
    ASSERT_EQ(psi.size(), 60u);
    const struct {
        const char* name;
        std::string numeric;
    } schemes[] = {{"box integration", " schroedinger-masses-anisotropic = box\n"},
                   {"the default scheme", ""},
                   {"anisotropic masses", " schroedinger-masses-anisotropic = yes\n"}};
    std::vector<double> box_density;
    double box_subband = 0;
    using test_support::printed_half_unit;
    for (const auto& s : schemes) {
        flat.numeric = s.numeric;
        const auto r = run(input(flat));
        ASSERT_EQ(r.status, 0) << s.name << "\n" << test_support::ending(r.out);
        EXPECT_NEAR(test_support::eigenvalue_listings(r.out, " Eigenvalues (per per):").at(0).at(0), level,
                    1e-9)
            << s.name;
        // |psi|^2 of every node, x running fastest (0.1 nm from 0).
        std::vector<double> state;
        {
            std::ifstream f(dir / "output" / "Schroedinger_1band" /
                            "2Dcb001_qc001_sg001_deg001_per_ev001.dat");
            for (double v = 0; f >> v;)
                state.push_back(v);
        }
        ASSERT_EQ(state.size(), 60u * 6u) << s.name;
        for (std::size_t p = 0; p < state.size(); ++p) {
            const double want = psi.at(static_cast<long>(p % 60));
            EXPECT_NEAR(state[p] * 1.5, want,
                        1e-6 * want + 1.5 * printed_half_unit(state[p], 6) + printed_half_unit(want, 6))
                << s.name << ", node " << p + 1;
        }
        std::vector<double> density;
        {
            std::ifstream f(dir / "output" / "densities" / "density2Del.dat");
            for (double v = 0; f >> v;)
                density.push_back(v);
        }
        ASSERT_FALSE(density.empty()) << s.name;
        ASSERT_GT(*std::max_element(density.begin(), density.end()), 1e-30) << s.name;
        const double subband =
            last_numbers(dir / "output" / "densities" / "subband2D_el_qc001_sg001_deg001_integrated.dat",
                         "     ")
                .at(0);
        ASSERT_GT(subband, 0) << s.name;
        if (box_density.empty()) {
            box_density = density;
            box_subband = subband;
            continue;
        }
        EXPECT_NEAR(subband, box_subband, 1e-6 * box_subband) << s.name;
        ASSERT_EQ(density.size(), box_density.size()) << s.name;
        for (std::size_t p = 0; p < density.size(); ++p)
            EXPECT_NEAR(density[p], box_density[p],
                        1e-6 * box_density[p] + printed_half_unit(density[p], 6) +
                            printed_half_unit(box_density[p], 6))
                << s.name << ", value " << p + 1;
    }
}
