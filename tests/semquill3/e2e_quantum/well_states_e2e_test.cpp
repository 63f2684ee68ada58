// Runs the built program on the GaAs/Al(0.3)Ga(0.7)As well examples: the
// single-band states at zero potential against the finite well with
// BenDaniel-Duke matching, the same states by contour integration in an
// energy window, and the self-consistent Schroedinger-Poisson solution of
// the doped well, whose electrons neutralise the donors.
#include "sp_well_checks.hpp"
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double q = 1.602176634e-19;
constexpr double m0 = 9.1093837015e-31;
constexpr double hbar = 1.054571817e-34;
constexpr double kt = 1.380649e-23 * 300.0; // J

// The lowest root in (0, v0) of f, by scanning and bisection.
double lowest_root(const std::function<double(double)>& f, double v0) {
    const int steps = 20000;
    double a = v0 * 1e-9, fa = f(a);
    for (int i = 1; i <= steps; ++i) {
        double b = v0 * (i / static_cast<double>(steps)) * (1.0 - 1e-12);
        const double fb = f(b);
        if (fa * fb <= 0.0) {
            for (int k = 0; k < 200; ++k) {
                const double m = 0.5 * (a + b);
                if (f(m) * fa <= 0.0)
                    b = m;
                else
                    a = m;
            }
            return 0.5 * (a + b);
        }
        a = b;
        fa = fb;
    }
    return std::nan("");
}

// The two lowest levels (eV above the well edge) of a well of width l (m),
// depth v0 (eV) and masses m_w, m_b: psi and psi'/m continuous at the edges.
std::array<double, 2> finite_well(double v0, double m_w, double m_b, double l) {
    const auto k = [&](double e) { return std::sqrt(2.0 * m_w * m0 * e * q) / hbar; };
    const auto kappa = [&](double e) { return std::sqrt(2.0 * m_b * m0 * (v0 - e) * q) / hbar; };
    // k/m_w tan(kL/2) = kappa/m_b and -k/m_w cot(kL/2) = kappa/m_b, without their poles.
    const auto even = [&](double e) {
        return k(e) / m_w * std::sin(k(e) * l / 2) - kappa(e) / m_b * std::cos(k(e) * l / 2);
    };
    const auto odd = [&](double e) {
        return -k(e) / m_w * std::cos(k(e) * l / 2) - kappa(e) / m_b * std::sin(k(e) * l / 2);
    };
    return {lowest_root(even, v0), lowest_root(odd, v0)};
}

using sp_well::last_listing;
using test_support::replaced;

// Conduction-band edge of the Gamma band (eV) from a material-parameter file.
double gamma_edge(const fs::path& file) {
    std::ifstream f(file);
    for (std::string l; std::getline(f, l);) {
        if (l.rfind(" conduction-band-energies", 0) != 0) continue;
        std::string v = l.substr(l.find('=') + 1);
        v = v.substr(0, v.find_first_of(" ", v.find_first_not_of(' ')));
        for (char& c : v)
            if (c == 'D') c = 'E';
        return std::stod(v);
    }
    return std::nan("");
}

// Transmission through a symmetric double barrier (barriers of width b and
// height v around a well of width a, masses m_w outside and m_b inside the
// barriers) by transfer matrices with BenDaniel-Duke matching; returns the
// energy of its peak between lo and hi (eV above the well edge) and its full
// width at half maximum.
std::pair<double, double> transmission_peak(double v, double m_w, double m_b, double b, double a, double lo,
                                            double hi) {
    using cd = std::complex<double>;
    const auto transmission = [&](double e) {
        const cd k = std::sqrt(2.0 * m_w * m0 * e * q) / hbar;
        const cd kb = std::sqrt(cd(2.0 * m_b * m0 * (e - v) * q)) / hbar;
        const std::array<double, 4> x{0.0, b, b + a, 2 * b + a};
        const std::array<cd, 5> kk{k, kb, k, kb, k};
        const std::array<double, 5> mm{m_w, m_b, m_w, m_b, m_w};
        // (A, B) of exp(ikx) and exp(-ikx) in each layer, from the right: A = 1, B = 0.
        cd a_r = 1.0, b_r = 0.0;
        for (int j = 3; j >= 0; --j) {
            const cd k1 = kk[j], k2 = kk[j + 1];
            const cd r = (k2 / mm[j + 1]) / (k1 / mm[j]);
            const cd i(0.0, 1.0);
            const cd p2 = std::exp(i * k2 * x[j]), p1 = std::exp(i * k1 * x[j]);
            const cd psi = a_r * p2 + b_r / p2, dpsi = r * (a_r * p2 - b_r / p2);
            a_r = 0.5 * (psi + dpsi) / p1;
            b_r = 0.5 * (psi - dpsi) * p1;
        }
        return 1.0 / std::norm(a_r);
    };
    double peak = lo;
    for (double e = lo; e <= hi; e += 1e-6)
        if (transmission(e) > transmission(peak)) peak = e;
    const double half = 0.5 * transmission(peak);
    const auto crossing = [&](double inside, double outside) {
        for (int i = 0; i < 100; ++i) {
            const double mid = 0.5 * (inside + outside);
            (transmission(mid) > half ? inside : outside) = mid;
        }
        return 0.5 * (inside + outside);
    };
    return {peak, crossing(peak, hi) - crossing(peak, lo)};
}

class WellStates : public sq3_run_fixture {
  protected:
    WellStates() : sq3_run_fixture("e2e_well_states_") {}

    test_support::run_result run_example(const std::string& name) {
        return run_file((fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name).string());
    }
    // The run ends normally, after the states were solved, listed and written.
    static void expect_finished(const test_support::run_result& r) { EXPECT_EQ(r.status, 0) << r.out; }
};

} // namespace

TEST(FiniteWell, DatabaseValuesGiveTheQuotedLevels) {
    const auto e = finite_well(0.25931, 0.067, 0.0919, 10e-9);
    EXPECT_NEAR(e[0] * 1e3, 30.84, 0.01);
    EXPECT_NEAR(e[1] * 1e3, 121.32, 0.01);
}

TEST_F(WellStates, LevelsOfTheFiniteWell) {
    const auto r = run_example("qw_gaas_algaas_1d.in");
    expect_finished(r);
    const auto lines = lines_of(r.out);
    const auto at = [&](const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) - lines.begin();
    };
    const long entry = at(" main: Calculate eigenstates (Schroedinger equation).");
    const long solve = at(" Solving single-band Schroedinger equation for num_sg =  1, num_deg =  1.");
    const long listing = at(" Eigenvalues (dir):");
    const long n = static_cast<long>(lines.size());
    EXPECT_LT(entry, solve);
    EXPECT_LT(solve, listing);
    ASSERT_LT(listing, n) << r.out;

    const fs::path parameters = dir / "output" / "material_parameters";
    const double well = gamma_edge(parameters / "MaterialParameters_Material002_GaAs.dat");
    double barrier = std::nan("");
    for (const auto& f : fs::directory_iterator(parameters))
        if (f.path().filename().string().rfind("MaterialParameters_Material001_", 0) == 0)
            barrier = gamma_edge(f.path());
    ASSERT_TRUE(std::isfinite(well) && std::isfinite(barrier));
    EXPECT_NEAR((barrier - well) * 1e3, 259.31, 0.01);
    const auto expected = finite_well(barrier - well, 0.067, 0.3 * 0.15 + 0.7 * 0.067, 10e-9);
    const auto ev = last_listing(r.out);
    ASSERT_GE(ev.size(), 2u) << r.out;
    EXPECT_NEAR((ev[0] - well) * 1e3, expected[0] * 1e3, 0.1);
    EXPECT_NEAR((ev[1] - well) * 1e3, expected[1] * 1e3, 0.1);
}

// The contour-integration solver on the same well, in the window from the
// well's edge up by 0.2 eV: it holds the lower two of the well's three bound
// states, found in a subspace of 3 x 2 vectors, equal to the default
// solver's; the default solver asked for four finds the third bound state
// under the barrier's edge and the fourth above it.
TEST_F(WellStates, FeastWindowHoldsTheLowerTwoOfTheThreeBoundLevels) {
    const auto lapack = run_example("qw_gaas_algaas_1d.in");
    expect_finished(lapack);
    const auto reference = last_listing(lapack.out);
    ASSERT_GE(reference.size(), 2u) << lapack.out;
    const auto r = run_example("qw_gaas_algaas_feast_1d.in");
    expect_finished(r);
    EXPECT_TRUE(has_line(r.out, " # Search interval [Emin,Emax]:          0.622482 <         0.822482 [eV]"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " # eigenvalues found / subspace dimension:        2 /        6"));
    const auto ev = last_listing(r.out);
    ASSERT_EQ(ev.size(), 2u) << r.out;
    EXPECT_NEAR(ev[0], 0.653334, 5e-7);
    EXPECT_NEAR(ev[1], 0.743810, 5e-7);
    EXPECT_NEAR(ev[0], reference[0], 1e-9);
    EXPECT_NEAR(ev[1], reference[1], 1e-9);

    const std::string example =
        read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_feast_1d.in");
    const auto four =
        run(replaced(replaced(example, " schroedinger-1band-ev-solv    = FEASTd",
                              " schroedinger-1band-ev-solv    = LAPACK"),
                     " number-of-eigenvalues-per-band = 2", " number-of-eigenvalues-per-band = 4"));
    expect_finished(four);
    double barrier = std::nan("");
    for (const auto& f : fs::directory_iterator(dir / "output" / "material_parameters"))
        if (f.path().filename().string().rfind("MaterialParameters_Material001_", 0) == 0)
            barrier = gamma_edge(f.path());
    EXPECT_NEAR(barrier, 0.8818, 5e-5);
    const auto all = last_listing(four.out);
    ASSERT_EQ(all.size(), 4u) << four.out;
    EXPECT_NEAR(all[0], ev[0], 1e-9);
    EXPECT_NEAR(all[1], ev[1], 1e-9);
    EXPECT_NEAR(all[2], 0.8718, 5e-5);
    EXPECT_LT(all[2], barrier);
    EXPECT_GT(all[3], barrier);
}

// The contour solver on the same well stops the run on every return code
// other than 0, and the line after the code's lines names the cutoff of the
// window and the solver setting. A cutoff of 1000 eV puts nearly every state
// of the grid in the window, more than the subspace of 3 x 2 vectors holds
// (no larger subspace is tried): one more line gives the window, its lower
// end at the well's edge, and the cutoff's line. One of 20 meV holds no
// state (the ground state lies 31 meV above the well's edge).
TEST_F(WellStates, FeastStopsNameTheCutoffAndTheSolver) {
    const std::string example =
        read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_feast_1d.in");
    const std::string controls =
        "'schroedinger-chearn-el-cutoff' (electrons) / 'schroedinger-chearn-hl-cutoff' "
        "(holes), or choose another eigensolver with 'schroedinger-1band-ev-solv'.";
    const struct {
        const char* cutoff;
        double width;
        std::vector<std::string> lines;
        std::string added;
        bool window; // the window's line follows the added one
    } cases[] = {
        {"1000d0",
         1000,
         {"  FEAST OUTPUT: info =            3", " Warning: Size of subspace M0 is too small (M0 < M).",
          "          M0 =            6"},
         " FEASTd: the window [Emin,Emax] holds more states than the subspace M0; narrow it with " + controls,
         true},
        {"0.02d0",
         0.02,
         {"  FEAST OUTPUT: info =            1", " Warning: No eigenvalue found in the search interval."},
         " FEASTd: no state lies in the window [Emin,Emax]; widen it with " + controls,
         false},
    };
    const std::string head = " The window of the contour solver, [Emin,Emax] = [",
                      tail =
                          "] eV, is Emin plus 'schroedinger-chearn-el-cutoff' ($numeric-control, line 64 of "
                          "run.in): it must hold fewer states than the subspace M0.";
    for (const auto& c : cases) {
        const auto r = run(replaced(example, " schroedinger-chearn-el-cutoff = 0.2d0",
                                    std::string(" schroedinger-chearn-el-cutoff = ") + c.cutoff));
        EXPECT_EQ(r.status, 1) << c.cutoff << "\n" << r.out;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.cutoff << ": " << l << "\n" << r.out;
        // The added line (and the window's), then only the program's word on its files.
        const auto lines = lines_of(r.out);
        const std::size_t after = c.window ? 2 : 1;
        ASSERT_GE(lines.size(), after + 1) << c.cutoff;
        EXPECT_EQ(lines[lines.size() - 1 - after], c.added) << c.cutoff << "\n" << r.out;
        if (c.window) {
            const std::string& w = lines[lines.size() - 2];
            ASSERT_EQ(w.rfind(head, 0), 0u) << w;
            ASSERT_GT(w.size(), head.size() + tail.size()) << w;
            EXPECT_EQ(w.substr(w.size() - tail.size()), tail) << w;
            // The window's ends, printed to 7 digits: the well's edge and the edge plus the cutoff.
            std::istringstream ends(w.substr(head.size(), w.size() - head.size() - tail.size()));
            double low = 0, high = 0;
            char comma = 0;
            ends >> low >> comma >> high;
            const std::string interval = " Calculating eigenvalues in energy interval [";
            const auto at = r.out.find(interval);
            ASSERT_NE(at, std::string::npos) << r.out;
            const double edge = std::stod(r.out.substr(at + interval.size()));
            EXPECT_NEAR(low, edge, 1e-6 * std::abs(edge)) << w;
            EXPECT_NEAR(high, edge + c.width, 1e-6 * (edge + c.width)) << w;
        }
        EXPECT_EQ(lines.back().rfind(" The run did not finish:", 0), 0u) << c.cutoff << "\n" << r.out;
        EXPECT_FALSE(contains(r.out, "subspace dimension")) << c.cutoff << "\n" << r.out;
    }
}

TEST_F(WellStates, SelfConsistentWellIsNeutral) {
    const auto r = run_example("qw_gaas_algaas_sp_1d.in");
    expect_finished(r);
    EXPECT_TRUE(has_line(r.out, " main: Calculate nonlinear Schroedinger-Poisson equation."));
    EXPECT_TRUE(has_line(r.out, " Solving Schroedinger-Poisson equation with predictor-corrector method."));
    EXPECT_FALSE(has_line(r.out, "Maximum number of iterations exceeded.")) << r.out;
    const auto [achieved, required] = sp_well::last_precision(r.out);
    EXPECT_GE(achieved, 0.0) << r.out;
    EXPECT_LT(achieved, required);

    // Sheet density of the electrons, trapezoids over the column file
    // (position in nm, density in 1e18 cm^-3): the donors' 1e18 cm^-3 over 10 nm.
    const double sheet = sp_well::sheet_density(dir / "output" / "densities" / "density1Del.dat");
    ASSERT_GE(sheet, 0.0) << r.out;
    EXPECT_NEAR(sheet, 1e12, 0.005e12);
    // It lies between the subband sums with the well and the barrier mass.
    const auto ev = last_listing(r.out);
    ASSERT_EQ(ev.size(), 10u) << r.out;
    const auto sum = [&](double m) {
        double s = 0.0;
        for (double e : ev)
            s += 2.0 * m * m0 * kt / (2.0 * std::numbers::pi * hbar * hbar) *
                 std::log1p(std::exp(-e * q / kt));
        return s * 1e-4; // cm^-2
    };
    EXPECT_GT(sheet, sum(0.067));
    EXPECT_LT(sheet, sum(0.0919));

    // The carriers of each subband: one line per computed state, together
    // the sheet density within 0.5 % (the states above the separation
    // energy count in the classical tail only).
    std::ifstream table(dir / "output" / "densities" / "subband1D_el_qc001_sg001_deg001_integrated.dat");
    std::string header;
    std::getline(table, header);
    EXPECT_EQ(header, "num_ev   IntegratedSubbandDensity[electrons/cm^2]");
    int lines = 0, number = 0;
    double value = 0.0, subbands = 0.0;
    while (table >> number >> value) {
        ++lines;
        EXPECT_EQ(number, lines);
        subbands += value;
    }
    EXPECT_EQ(lines, 10);
    EXPECT_NEAR(subbands, sheet, 0.005 * sheet);
    // The column file holds the output range of states 1 .. 3.
    std::ifstream columns(dir / "output" / "densities" / "subband1D_el_qc001_sg001_deg001.dat");
    std::getline(columns, header);
    std::istringstream labels(header);
    std::vector<std::string> got{std::istream_iterator<std::string>(labels), {}};
    EXPECT_EQ(got, (std::vector<std::string>{"position[nm]", "ev001[1e18/cm3]", "ev002[1e18/cm3]",
                                             "ev003[1e18/cm3]"}));
}

// The double barrier keeps its resonant state: state 4 lies to 83 % in the
// well, every other state of the ladder to less than half.
TEST_F(WellStates, DoubleBarrierKeepsTheStateOfTheWell) {
    const auto r = run_example("double_barrier_resonance_1d.in");
    expect_finished(r);
    EXPECT_TRUE(has_line(r.out, " bound_states:el          1          4")) << r.out;
    const auto at = r.out.find(" int:           4  ");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NEAR(std::stod(r.out.substr(at + 19, 22)), 0.83, 0.01);

    // The resonance search over cluster points 100 .. 220 against the
    // transmission peak of the same double barrier (below), with the band
    // edge, barrier height and masses the search itself resampled.
    EXPECT_TRUE(has_line(r.out, " n_new_points =          120") ||
                has_line(r.out, " n_new_points =          119"))
        << r.out;
    const auto value_at = [&](const char* file, double x_m) {
        std::ifstream f(dir / file);
        double x = 0.0, v = 0.0;
        while (f >> x >> v)
            if (std::abs(x - x_m) < 0.051e-9) return v;
        return std::nan("");
    };
    const double e_c = value_at("check_pot.dat", 16.0e-9);
    const double v_b = value_at("check_pot.dat", 12.0e-9) - e_c;
    const double m_w = value_at("check_mass.dat", 16.05e-9), m_b = value_at("check_mass.dat", 12.05e-9);
    const fs::path out = dir / "output" / "Schroedinger_1band";
    std::ifstream res(out / "resonance_el_qr001_sg001_deg001.dat");
    double e_res = 0.0, gamma = 0.0;
    ASSERT_TRUE(res >> e_res >> gamma);
    const auto [peak, fwhm] = transmission_peak(v_b, m_w, m_b, 3e-9, 5e-9, 0.05, 0.10);
    EXPECT_NEAR((e_res - e_c) * 1e3, peak * 1e3, 0.1) << "transmission peak " << peak;
    EXPECT_NEAR(gamma / fwhm, 1.0, 0.02) << "FWHM " << fwhm;
    RecordProperty("resonance_meV", std::to_string((e_res - e_c) * 1e3));
    RecordProperty("transmission_peak_meV", std::to_string(peak * 1e3));
    RecordProperty("gamma_meV", std::to_string(gamma * 1e3));
    RecordProperty("fwhm_meV", std::to_string(fwhm * 1e3));

    // The determinant table spans the starting energy (state 4) +- 0.06 eV in 1000 rows.
    std::ifstream det(out / "det_el_ev001_qr001_sg001_deg001.dat");
    int rows = 0;
    double e = 0.0, re = 0.0, im = 0.0, last = 0.0;
    while (det >> e >> re >> im) {
        ++rows;
        last = e;
        EXPECT_TRUE(std::isfinite(re) && std::isfinite(im));
    }
    EXPECT_EQ(rows, 1000);
    const auto start = r.out.find(" starting eigenvalue:");
    ASSERT_NE(start, std::string::npos);
    EXPECT_NEAR(last, std::stod(r.out.substr(start + 21, 30)) + 0.06, 1e-6);
}

// The double-barrier example with one text replaced (each must occur).
std::string double_barrier_with(const std::string& from, const std::string& to) {
    std::ifstream f(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "double_barrier_resonance_1d.in");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Four cells of 0.05 nm inside the well halve the step of the uniform grid:
// about 236 points, where the unscaled determinant recurrence leaves the
// double range. The scaled one still finds the resonance near the
// transmission peak (76.568 meV, FWHM 3.347 meV of the 0.1 nm example).
TEST_F(WellStates, ResonanceOfALongWindowStaysFinite) {
    const auto r = run(double_barrier_with(
        " x-grid-lines   = 0d0 10.5d0 13.5d0 18.5d0 21.5d0 40d0\n x-nodes        = 104  29  49  29  184\n"
        " x-grid-factors = 1d0  1d0  1d0  1d0  1d0",
        " x-grid-lines   = 0d0 10.5d0 13.5d0 15.0d0 15.2d0 18.5d0 21.5d0 40d0\n"
        " x-nodes        = 104  29  14  3  32  29  184\n x-grid-factors = 1d0  1d0  1d0  1d0  1d0  1d0  "
        "1d0"));
    expect_finished(r);
    const auto at = r.out.find(" n_new_points = ");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_GT(std::stoi(r.out.substr(at + 16, 12)), 200);
    std::ifstream res(dir / "output" / "Schroedinger_1band" / "resonance_el_qr001_sg001_deg001.dat");
    double e_res = 0.0, gamma = 0.0;
    ASSERT_TRUE(res >> e_res >> gamma);
    std::ifstream pot(dir / "check_pot.dat");
    double x = 0.0, v = 0.0, e_c = std::nan("");
    while (pot >> x >> v)
        if (std::abs(x - 16.0e-9) < 0.026e-9) e_c = v;
    RecordProperty("resonance_meV", std::to_string((e_res - e_c) * 1e3));
    RecordProperty("gamma_meV", std::to_string(gamma * 1e3));
    EXPECT_NEAR((e_res - e_c) * 1e3, 76.568, 0.5);
    EXPECT_NEAR(gamma * 1e3 / 3.347, 1.0, 0.05);
    EXPECT_FALSE(
        has_line(r.out, " Warning get_resonance_1d: resonance search did NOT converge in 30 Newton steps."));
}

// Inside a sweep (two temperature steps) the resonance file gets its header
// at step 0 and one row per step: field, energy, lifetime, width (meV). The
// lifetime is hbar/Gamma: tau[ps] * Gamma[meV] = 0.6582119569.
TEST_F(WellStates, ResonanceRowsOfASweepGiveTheLifetimeHbarOverGamma) {
    const auto r =
        run(double_barrier_with(" lattice-temperature = 300.0d0\n",
                                " lattice-temperature = 300.0d0\n temperature-sweep-active = yes\n"
                                " temperature-sweep-step-size = 1d0\n"
                                " temperature-sweep-number-of-steps = 1\n data-out-every-nth-step = 1\n"));
    expect_finished(r);
    const fs::path out = dir / "output" / "Schroedinger_1band";
    EXPECT_TRUE(fs::exists(out / "det_el_ev001_ind001_qr001_sg001_deg001.dat"));
    std::ifstream res(out / "resonance_el_qr001_sg001_deg001.dat");
    std::string header;
    std::getline(res, header);
    EXPECT_EQ(header, " E_field      energy001    Tau[ps]001  ");
    int rows = 0;
    double field = 0.0, e = 0.0, tau = 0.0, gamma = 0.0;
    while (res >> field >> e >> tau >> gamma) {
        ++rows;
        EXPECT_NEAR(tau * gamma, 0.6582119569, 1e-9);
        EXPECT_NEAR(gamma, 3.34, 0.01);
    }
    EXPECT_EQ(rows, 2);
}

// A resonance request the search cannot serve stops with the value at fault.
TEST_F(WellStates, ResonanceRequestsThatCannotBeServedStop) {
    struct row {
        std::string from, to, message;
    };
    for (const row& c : {
             row{" resonance-bound-states = 1", " resonance-bound-states = 2",
                 " Error get_resonance_1d: resonance-bound-states names a set that does not exist:           "
                 "2"},
             // 220 cluster points: no link after the last window point.
             row{"x-coordinates = 0d0 40d0\n$end_quantum-regions",
                 "x-coordinates = 0d0 21.9d0\n$end_quantum-regions", " cluster point =          220"},
             row{"x-coordinates = 0d0 40d0\n$end_quantum-regions",
                 "x-coordinates = 0d0 20d0\n$end_quantum-regions",
                 "STOP Error calc_resonance_1D: i_quant_right out of bounds."},
         }) {
        const auto r = run(double_barrier_with(c.from, c.to));
        EXPECT_NE(r.status, 0) << c.to;
        EXPECT_TRUE(has_line(r.out + r.err, c.message)) << c.to << "\n" << r.out << r.err;
        EXPECT_FALSE(
            fs::exists(dir / "output" / "Schroedinger_1band" / "resonance_el_qr001_sg001_deg001.dat"))
            << c.to;
    }
}

// A file of the resonance search that cannot be opened (a folder of its
// name) stops the run naming it, where it used to be lost at exit 0 (an
// earlier run's text left in its place).
TEST_F(WellStates, ResonanceFilesThatCannotBeOpenedStopTheRunNamingThem) {
    const std::string out = "output/Schroedinger_1band/";
    const struct {
        std::string file;
        const char* routine;
    } cases[] = {
        {"check_pot.dat", "calc_resonance_1D"},
        {"check_mass.dat", "calc_resonance_1D"},
        {out + "det_el_ev001_qr001_sg001_deg001.dat", "calc_resonance_1D"},
        {out + "func_el_ev001_qr001_sg001_deg001.dat", "calc_resonance_1D"},
        {out + "resonance_el_qr001_sg001_deg001.dat", "get_resonance_1d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(dir / "output");
        fs::remove_all(dir / "check_pot.dat");
        fs::remove_all(dir / "check_mass.dat");
        fs::create_directories(dir / c.file);
        const auto r = run_example("double_barrier_resonance_1d.in");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(has_line(r.err, "STOP Error " + std::string(c.routine) + ": cannot write the file '" +
                                        c.file + "' (Is a directory)."))
            << r.err;
        // Named by the stop, it is not named again at the end.
        EXPECT_FALSE(contains(r.out, "could not write these files")) << r.out;
    }
}

// With its barriers moved to 25.5-36.5 nm and its window left at 13.5-18.5
// nm, the double barrier's bound-state set holds no state: the search has
// none to start from, and the run says so once (over two sweep steps),
// naming the set, its window and the file without a resonance.
TEST_F(WellStates, ResonanceSetWithoutAStateInItsWindowIsSaidOnce) {
    std::string input = double_barrier_with(
        " region-number = 2  base-geometry = line  region-priority = 2  x-coordinates = 10.5d0 13.5d0\n"
        " region-number = 3  base-geometry = line  region-priority = 2  x-coordinates = 18.5d0 21.5d0",
        " region-number = 2  base-geometry = line  region-priority = 2  x-coordinates = 25.5d0 28.5d0\n"
        " region-number = 3  base-geometry = line  region-priority = 2  x-coordinates = 33.5d0 36.5d0");
    input = test_support::replaced(
        input,
        " x-grid-lines   = 0d0 10.5d0 13.5d0 18.5d0 21.5d0 40d0\n x-nodes        = 104  29  49  29  184",
        " x-grid-lines   = 0d0 25.5d0 28.5d0 33.5d0 36.5d0 40d0\n x-nodes        = 254  29  49  29  34");
    const std::string warning =
        " Warning get_resonance_1d: bound-state set 1, which \"resonance-bound-states\" names, holds no "
        "state: no state of Schroedinger equation 1 (el) of quantum region 1 has more than 0.50 of its "
        "probability between x-left = 13.50 nm and x-right = 18.50 nm. The search has no state to start "
        "from, and output/Schroedinger_1band/resonance_el_qr001_sg001_deg001.dat holds no resonance. The "
        "window stands at:";
    const auto r = run(input);
    expect_finished(r);
    EXPECT_TRUE(has_line(r.out, " bound_states:el          1")) << r.out;
    EXPECT_EQ(test_support::count_of(r.out, warning), 1u) << r.out;
    EXPECT_TRUE(contains(r.out, warning + "\n Line:           81\n Keyword:  $quantum-bound-states\n"
                                          " Specifier: x-left\n Line:           81\n"
                                          " Keyword:  $quantum-bound-states\n Specifier: x-right\n"))
        << r.out;

    const auto sweep =
        run(test_support::replaced(input, " lattice-temperature = 300.0d0\n",
                                   " lattice-temperature = 300.0d0\n temperature-sweep-active = yes\n"
                                   " temperature-sweep-step-size = 1d0\n"
                                   " temperature-sweep-number-of-steps = 1\n data-out-every-nth-step = 1\n"));
    expect_finished(sweep);
    EXPECT_EQ(test_support::count_of(sweep.out, " Warning get_resonance_1d: bound-state set 1, which"), 1u)
        << sweep.out;

    // The shipped window holds the state of the well: no warning.
    const auto shipped = run_example("double_barrier_resonance_1d.in");
    expect_finished(shipped);
    EXPECT_FALSE(contains(shipped.out, "Warning get_resonance_1d: bound-state set")) << shipped.out;
}

// A full dot level replaces the electron density of its cluster: 2 x 1e11
// cm^-2 over 5 nm is 0.4e18 cm^-3 at every point from 22.5 to 27.5 nm.
TEST_F(WellStates, DotLayerFillsItsCluster) {
    const auto r = run_example("dot_layer_well_1d.in");
    expect_finished(r);
    std::ifstream in(dir / "output" / "densities" / "density1Del.dat");
    std::string line;
    std::getline(in, line);
    int inside = 0;
    double x = 0.0, n = 0.0;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        row >> x >> n;
        if (x < 22.5 - 1e-6 || x > 27.5 + 1e-6) continue;
        ++inside;
        EXPECT_NEAR(n, 0.4, 1e-6) << line;
    }
    EXPECT_EQ(inside, 51);
}

namespace {
// Kronig-Penney with BenDaniel-Duke matching (psi and psi'/m continuous):
// the lowest energy E (eV above the well edge) of Bloch vector bloch in a
// period of a well of width a and a barrier of width b and height v (m).
double kronig_penney(double bloch, double v, double m_w, double m_b, double a, double b) {
    const auto f = [&](double e) {
        const double k = std::sqrt(2.0 * m_w * m0 * e * q) / hbar;
        const double kappa = std::sqrt(2.0 * m_b * m0 * (v - e) * q) / hbar;
        const double xi = (kappa / m_b) / (k / m_w);
        return std::cos(k * a) * std::cosh(kappa * b) +
               0.5 * (xi - 1.0 / xi) * std::sin(k * a) * std::sinh(kappa * b) - std::cos(bloch * (a + b));
    };
    // The first sign change on a 0.1 meV scan, then bisection.
    double lo = 1e-6, hi = lo;
    while (hi < v && (f(lo) > 0) == (f(hi + 1e-4) > 0))
        lo = hi, hi += 1e-4;
    hi += 1e-4;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        (f(lo) > 0) == (f(mid) > 0) ? lo = mid : hi = mid;
    }
    return 0.5 * (lo + hi);
}
} // namespace

// The dispersion of the lowest minibands over the whole zone, mirrored,
// and its first miniband against Kronig-Penney at K = 0 and pi/L (period
// 15 nm, the 15 nm the example states: its grid of 0 to 14.9 nm closes the
// period with one more cell).
TEST_F(WellStates, SuperlatticeDispersionAgainstKronigPenney) {
    const auto r = run_example("superlattice_gaas_algaas_1d.in");
    expect_finished(r);
    const fs::path out = dir / "output" / "Schroedinger_1band";
    std::ifstream disp(out / "sg_dispSL1D_el_qc001_sg001_deg001_evmin001_evmax003.dat");
    std::string header;
    std::getline(disp, header);
    EXPECT_EQ(header.substr(0, 32), " k_z[pi/L]         k_z[1/AA]    ");
    std::istringstream numbers(header.substr(32));
    std::vector<int> evs{std::istream_iterator<int>(numbers), {}};
    EXPECT_EQ(evs, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(header.size(), 32u + 3 * 17);
    std::vector<std::array<double, 5>> rows;
    std::array<double, 5> row{};
    while (disp >> row[0] >> row[1] >> row[2] >> row[3] >> row[4])
        rows.push_back(row);
    ASSERT_EQ(rows.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(rows[i][0], -1.0 + 0.25 * static_cast<double>(i), 1e-6);
        for (int c = 2; c < 5; ++c)
            EXPECT_EQ(rows[i][static_cast<std::size_t>(c)], rows[8 - i][static_cast<std::size_t>(c)]) << i;
    }
    // k_z[1/AA] = k_z[pi/L] pi / L with L = 150 Angstrom.
    EXPECT_NEAR(rows[8][1], std::numbers::pi / 150.0, 1e-6);

    const double well =
        gamma_edge(dir / "output" / "material_parameters" / "MaterialParameters_Material002_GaAs.dat");
    ASSERT_TRUE(std::isfinite(well));
    const double v = 0.25931, m_b = 0.3 * 0.15 + 0.7 * 0.067;
    const double e0 = kronig_penney(0.0, v, 0.067, m_b, 10e-9, 5e-9);
    const double e1 = kronig_penney(std::numbers::pi / 15e-9, v, 0.067, m_b, 10e-9, 5e-9);
    EXPECT_NEAR(e0 * 1e3, 30.150, 0.002);
    EXPECT_NEAR(e1 * 1e3, 31.538, 0.002);
    EXPECT_NEAR((rows[4][2] - well) * 1e3, e0 * 1e3, 0.05);
    EXPECT_NEAR((rows[8][2] - well) * 1e3, e1 * 1e3, 0.05);

    std::ifstream info(out / "sg_dispSL1D_el_qc001_info.dat");
    std::getline(info, header);
    EXPECT_EQ(header, " num_k_SL      k_z[pi/L]         k_z[1/AA]    ");
    int lines = 0;
    while (std::getline(info, header))
        ++lines;
    EXPECT_EQ(lines, 5);
}

// The superlattice example solved with box integration (banded solver)
// beside its finite differences, on the same grid: both assemble the same
// box-integrated operator over the same period, so at each of the five K
// vectors the three minibands agree within 1e-9 eV (1.4e-13 measured), the
// widths of minibands 1 and 2 are 1.40 and 8.35 meV in both, and miniband 2
// bends down towards the zone boundary in both. (With the period of box
// integration taken as the spacings alone they differed by up to 2.7e-4 eV
// here and 1.6e-3 eV in the flat cell below.)
// In a flat cell (no aluminium) each +-G pair of K = 0 splits away from it
// in both, by more than 0.1 eV at the zone boundary. Before, K entered the
// box-integration matrix as a transverse wave vector: every band rose like
// a free electron (miniband 1 by 25.0 meV, miniband 2 by 24.6 meV) and the
// pairs of the flat cell stayed whole.
TEST_F(WellStates, SuperlatticeMinibandsOfBoxIntegrationMatchFiniteDifferences) {
    const std::string example =
        read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "superlattice_gaas_algaas_1d.in");
    const std::string box = " zero-potential       = yes\n schroedinger-masses-anisotropic = box\n"
                            " schroedinger-1band-ev-solv = laband\n";
    const auto bands = [&](const std::string& text) {
        const auto r = run(text);
        EXPECT_EQ(r.status, 0) << r.out;
        return test_support::eigenvalue_listings(r.out, " Eigenvalues (per):");
    };
    const auto fd = bands(example);
    const auto bi = bands(test_support::replaced(example, " zero-potential       = yes\n", box));
    ASSERT_EQ(fd.size(), 5u);
    ASSERT_EQ(bi.size(), 5u);
    for (std::size_t K = 0; K < 5; ++K) {
        ASSERT_EQ(bi[K].size(), 3u) << K;
        for (std::size_t b = 0; b < 3; ++b)
            EXPECT_NEAR(bi[K][b], fd[K][b], 1e-9) << "K " << K << ", miniband " << b + 1;
    }
    for (std::size_t b = 0; b < 2; ++b) {
        const double w_fd = std::abs(fd[4][b] - fd[0][b]), w_bi = std::abs(bi[4][b] - bi[0][b]);
        EXPECT_NEAR(w_fd * 1e3, b == 0 ? 1.40 : 8.35, 0.01) << b;
        EXPECT_NEAR(w_bi, w_fd, 0.1 * w_fd) << "miniband " << b + 1;
    }
    EXPECT_LT(fd[4][1], fd[0][1]);
    EXPECT_LT(bi[4][1], bi[0][1]);

    std::string flat = test_support::replaced(example, "xalloy = 0.3d0", "xalloy = 0d0");
    flat = test_support::replaced(flat, "number-of-eigenvalues-per-band = 3",
                                  "number-of-eigenvalues-per-band = 5");
    for (const std::string& text :
         {flat, test_support::replaced(flat, " zero-potential       = yes\n", box)}) {
        const auto cell = bands(text);
        ASSERT_EQ(cell.size(), 5u);
        ASSERT_EQ(cell[0].size(), 5u);
        EXPECT_NEAR(cell[0][1], cell[0][2], 1e-9);
        EXPECT_NEAR(cell[0][3], cell[0][4], 1e-9);
        for (std::size_t K = 1; K < 5; ++K)
            EXPECT_GT(cell[K][2] - cell[K][1], 0.04 * static_cast<double>(K)) << "K " << K;
        EXPECT_GT(cell[4][2] - cell[4][1], 0.1);
    }
}
