// Runs the built program on the two k.p examples of the GaAs/Al(0.3)Ga(0.7)As
// well (10 nm in 50 nm, 0.25 nm cells, zero potential, flow-scheme 3): the
// 8-band electrons and holes, and the single-band electrons with 6-band
// holes. At the zone centre the heavy holes decouple and obey the
// BenDaniel-Duke equation with m_hh = 1/(gamma1 - 2 gamma2); a
// finite-difference solve of that equation on the same grid is the
// independent check. The runs write the eigenvalue tables with the band
// character of each state and the one-dimensional state files.
#include "sp_well_checks.hpp"
#include "sq3_output_files.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The k-th lowest eigenvalue (1-based) of the symmetric tridiagonal matrix
// with diagonal d and off-diagonal e, by Sturm-sequence bisection.
double tridiagonal_eigenvalue(const std::vector<double>& d, const std::vector<double>& e, int k) {
    double lo = -100.0, hi = 100.0;
    for (int it = 0; it < 200; ++it) {
        const double x = 0.5 * (lo + hi);
        int below = 0;
        double q = 1.0;
        for (std::size_t i = 0; i < d.size(); ++i) {
            q = d[i] - x - (i > 0 ? e[i - 1] * e[i - 1] / q : 0.0);
            if (q == 0.0) q = 1e-300;
            if (q < 0.0) ++below;
        }
        (below >= k ? hi : lo) = x;
    }
    return 0.5 * (lo + hi);
}

// The lowest n levels (meV above the well edge) of the BenDaniel-Duke
// equation of the example's well by finite differences on its 201 nodes
// (2.5 Angstrom apart, Dirichlet ends): depth v0 (eV), masses m_w and m_b
// per cell, a node on an interface taking the mean band edge.
std::vector<double> fd_well_levels(double v0, double m_w, double m_b, int n) {
    constexpr double h2_2m0 = 3.80998212; // eV Angstrom^2
    const int N = 201;
    const double h = 2.5;
    std::vector<double> d, e;
    const auto mass = [&](int cell) { // cell c lies between nodes c and c + 1
        const double mid = (cell + 0.5) * h;
        return mid > 200.0 && mid < 300.0 ? m_w : m_b;
    };
    for (int i = 1; i < N - 1; ++i) {
        const double x = i * h;
        const bool inside = x > 200.0 + 1e-9 && x < 300.0 - 1e-9;
        const bool interface = std::abs(x - 200.0) < 1e-9 || std::abs(x - 300.0) < 1e-9;
        const double v = inside ? 0.0 : interface ? v0 / 2 : v0;
        d.push_back(v + h2_2m0 / (h * h) * (1.0 / mass(i - 1) + 1.0 / mass(i)));
        if (i < N - 2) e.push_back(-h2_2m0 / (h * h) / mass(i));
    }
    std::vector<double> levels;
    for (int k = 1; k <= n; ++k)
        levels.push_back(tridiagonal_eigenvalue(d, e, k) * 1e3);
    return levels;
}

// The values of the first eigenvalue listing after the line `after` (eV).
std::vector<double> listing_after(const std::string& out, const std::string& after) {
    const auto lines = lines_of(out);
    auto i = std::find(lines.begin(), lines.end(), after);
    i = std::find(i, lines.end(), " Eigenvalues (dir):");
    std::vector<double> values;
    if (i == lines.end() || ++i == lines.end()) return values;
    std::istringstream s(*i);
    for (double v = 0; s >> v;)
        values.push_back(v);
    return values;
}

// The number after the first line that starts with `prefix`.
double value_after(const std::string& out, const std::string& prefix) {
    for (const auto& l : lines_of(out))
        if (l.rfind(prefix, 0) == 0) return std::stod(l.substr(prefix.size()));
    return std::nan("");
}

class KpWell : public sq3_run_fixture {
  protected:
    KpWell() : sq3_run_fixture("e2e_kp_well_") {}

    test_support::run_result run_example(const std::string& name) {
        return run_file((fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name).string());
    }
    // The run computed the states of both carriers at every k point and
    // wrote their files.
    static void expect_states_done(const test_support::run_result& r) {
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(has_line(r.out, " DONE calculating (k_parallel,k_SL) points.")) << r.out;
        EXPECT_TRUE(has_line(r.out, " Calculate k.p eigenstates for k_parallel =      3 of      3:"))
            << r.out;
        EXPECT_FALSE(test_support::contains(r.out, "not available in this build")) << r.out;
    }
    // The eigenvalue table of a carrier: the state number, the energy and
    // 13 character columns (P_CB, P_HH, P_LH, P_SO, sum, eight weights) on
    // every line.
    struct table_row {
        int n = 0;
        double energy = 0;
        std::vector<double> p;
    };
    // The one-dimensional files of the carrier's states 1 .. n at the zone
    // centre: the k-parallel list, each state's density (its sum the sum
    // of the components, its integral over position 1), the tables of the
    // densities and energies with two rows at each interface.
    void expect_state_files(const std::string& carrier, int n, const std::vector<double>& energies) const {
        const fs::path kp = ran_in / "output" / "kp";
        const auto list = lines_of(read_file(kp / ("kp_8x8k_parallel_qc001_" + carrier + "1D_.dat")));
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[0], "k_par_number   k_x[1/Angstrom]   k_y[1/Angstrom]");
        EXPECT_EQ(list[1].substr(0, 13), "            1");
        for (int s = 1; s <= n; ++s) {
            char name[80];
            std::snprintf(name, sizeof name, "kp_8x8_%s1D_qc001_psi_squared%03d_kpar0001_dir.dat",
                          carrier.c_str(), s);
            std::istringstream in(read_file(kp / name));
            std::string line;
            std::getline(in, line);
            EXPECT_EQ(line.rfind("  position[nm]  PSI^2_SUM:    PSI^2(001):", 0), 0u) << line;
            EXPECT_NE(line.find("PSI^2(008):"), std::string::npos) << line;
            double integral = 0, x0 = 0, d0 = 0;
            bool first = true;
            while (std::getline(in, line)) {
                std::istringstream c(line);
                double x = 0, sum = 0, parts = 0;
                c >> x >> sum;
                for (double v = 0; c >> v;)
                    parts += v;
                EXPECT_NEAR(parts, sum, 1e-5 * std::max(sum, 1e-3)) << name << ": " << line;
                if (!first) integral += 0.5 * (sum + d0) * (x - x0);
                first = false;
                x0 = x;
                d0 = sum;
            }
            EXPECT_NEAR(integral, 1.0, 1e-3) << name;
        }
        const auto table =
            lines_of(read_file(kp / ("kp_8x8psi_squared_qc001_" + carrier + "_kpar0001_1D_dir.dat")));
        const auto pos =
            lines_of(read_file(kp / ("kp_8x8eigenvalues_pos_qc001_" + carrier + "_kpar0001_1D_dir.dat")));
        ASSERT_EQ(table.size(), pos.size());
        ASSERT_GT(table.size(), 200u); // 201 nodes and two interface rows more
        EXPECT_EQ(table.size(), 204u);
        int pairs = 0;
        for (std::size_t i = 1; i < table.size(); ++i) {
            std::istringstream t(table[i]), e(pos[i]);
            std::vector<double> tv, ev;
            for (double v = 0; t >> v;)
                tv.push_back(v);
            for (double v = 0; e >> v;)
                ev.push_back(v);
            ASSERT_EQ(tv.size(), static_cast<std::size_t>(n) + 1) << table[i];
            ASSERT_EQ(ev.size(), static_cast<std::size_t>(n) + 1) << pos[i];
            for (int s = 1; s <= n; ++s)
                EXPECT_NEAR(ev[static_cast<std::size_t>(s)], energies[static_cast<std::size_t>(s - 1)], 1e-6);
            if (i + 1 < table.size()) {
                std::istringstream next(table[i + 1]);
                double x1 = 0, v1 = 0;
                next >> x1 >> v1;
                if (std::abs(x1 - tv[0] - 0.002) < 1e-9) {
                    ++pairs;
                    EXPECT_EQ(v1, tv[1]);
                }
            }
        }
        EXPECT_EQ(pairs, 2);
    }
    std::vector<table_row> eigenvalue_table(const std::string& name) const {
        std::istringstream in(read_file(ran_in / "output" / "kp" / name));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line.rfind("num_ev      energy[eV]      P_CB             P_HH             P_LH", 0), 0u)
            << line;
        std::vector<table_row> rows;
        while (std::getline(in, line)) {
            EXPECT_EQ(line.size(), 8u + 16u + 13u * 17u) << line;
            table_row t;
            t.n = std::stoi(line.substr(0, 8));
            t.energy = std::stod(line.substr(8, 16));
            for (std::size_t c = 0; c < 13; ++c)
                t.p.push_back(std::stod(line.substr(24 + 17 * c, 17)));
            rows.push_back(t);
        }
        return rows;
    }
    // Heavy holes at the zone centre (meV below E_v of the well), pairs
    // 1-2 and 5-6 of the listing, against the finite-difference levels.
    static void expect_heavy_holes(const std::vector<double>& hl, double E_v) {
        ASSERT_EQ(hl.size(), 6u);
        const auto hh = fd_well_levels(0.159, 0.3497, 0.3791, 2);
        for (const auto& [state, level] : {std::pair{0, hh[0]}, {1, hh[0]}, {4, hh[1]}, {5, hh[1]}})
            EXPECT_NEAR((E_v - hl[static_cast<std::size_t>(state)]) * 1e3, level, 0.02)
                << "state " << state + 1;
    }
};

} // namespace

TEST(FdWell, ReproducesTheFiniteWellOfTheHeavyHoles) {
    // The continuum levels of this well are 7.808 and 31.02 meV; the grid
    // of 2.5 Angstrom raises them slightly.
    const auto hh = fd_well_levels(0.159, 0.3497, 0.3791, 2);
    EXPECT_NEAR(hh[0], 7.832, 0.002);
    EXPECT_NEAR(hh[1], 31.076, 0.002);
    EXPECT_GT(hh[0], 7.808);
    EXPECT_GT(hh[1], 31.02);
}

TEST_F(KpWell, EightBandElectronsAndHoles) {
    const auto r =
        run_shared(read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp_1d.in"));
    expect_states_done(r);
    for (const char* l : {" E_separate  = ", " Calculating eigenvalues with respect to E_separate = "})
        EXPECT_TRUE(test_support::contains(r.out, l)) << l;
    const double E_c = value_after(r.out, " E_c = "), E_v = value_after(r.out, " E_v = ");
    EXPECT_NEAR(E_c, 0.622482, 1e-6);
    EXPECT_NEAR(E_v, -0.8, 1e-6);

    // Electrons: Kramers pairs, the single-band level of the grid (30.90
    // meV) raised by the non-parabolicity of the 8-band model; an
    // independent 8-band finite-difference solve of this well gives
    // 31.8-32.4 meV (the spread from the ordering of P at the interfaces)
    // and 119.0-120.6 meV for the second pair. The symmetric ordering of
    // the central differences lies at the lower end: 31.80 and 119.04 meV
    // on 0.0625 nm cells, 31.78 and 118.71 meV on these 0.25 nm cells (the
    // second order's grid error).
    const auto el = listing_after(r.out, " Calculate k.p eigenstates (el) for ...");
    ASSERT_EQ(el.size(), 4u) << r.out;
    EXPECT_NEAR(el[0], el[1], 1e-9);
    EXPECT_NEAR(el[2], el[3], 1e-9);
    EXPECT_NEAR((el[0] - E_c) * 1e3, 32.1, 0.6);
    EXPECT_GT((el[0] - E_c) * 1e3, fd_well_levels(0.25931, 0.067, 0.0919, 1)[0]);
    EXPECT_GT((el[2] - E_c) * 1e3, 118.5);
    EXPECT_LT((el[2] - E_c) * 1e3, 120.6);

    // Holes: HH1, LH1 and HH2 as pairs, HH1 above LH1.
    const auto hl = listing_after(r.out, " Calculate k.p eigenstates (hl) for ...");
    expect_heavy_holes(hl, E_v);
    EXPECT_NEAR(hl[2], hl[3], 1e-9);
    EXPECT_GE((E_v - hl[2]) * 1e3, 22.0);
    EXPECT_LE((E_v - hl[2]) * 1e3, 22.4);

    // Heavy holes carry no J = 1/2 part and no s part at the zone centre,
    // whatever the axes; the light holes a small split-off and s part.
    const auto holes = eigenvalue_table("kp_8x8eigenvalues_qc001_hl_1D_dir.dat");
    ASSERT_EQ(holes.size(), 6u);
    EXPECT_NEAR(holes[0].energy, -0.807833, 1e-6);
    for (std::size_t i : {0u, 1u}) {
        EXPECT_NEAR(holes[i].p[3], 0.0, 1e-9) << "state " << i + 1;
        EXPECT_NEAR(holes[i].p[4], 1.0, 1e-6) << "state " << i + 1;
        // Heavy with respect to the growth axis: no light-hole part.
        EXPECT_NEAR(holes[i].p[1], 1.0, 1e-6) << "state " << i + 1;
        EXPECT_NEAR(holes[i].p[2], 0.0, 1e-6) << "state " << i + 1;
    }
    for (std::size_t i : {2u, 3u}) {
        EXPECT_GT(holes[i].p[3], 1e-4) << "state " << i + 1;
        EXPECT_LT(holes[i].p[3], 1e-2) << "state " << i + 1;
        EXPECT_GT(holes[i].p[4], 0.98) << "state " << i + 1;
        EXPECT_LT(holes[i].p[4], 0.9999) << "state " << i + 1;
        EXPECT_NEAR(holes[i].p[1], 0.0, 1e-6) << "state " << i + 1;
        EXPECT_GT(holes[i].p[2], 0.97) << "state " << i + 1;
    }
    expect_state_files("el", 4, el);

    // The k-parallel dispersion of electron states 1-4 along the line
    // sample: the axis file holds the zone centre alone, at the energies of
    // the listing; the [01] path climbs to it from the largest k with the
    // energies rising away from the zone centre.
    const fs::path kp = ran_in / "output" / "kp";
    for (const char* path : {"00_10", "01_00_10", "01_00_11"}) {
        const auto d = lines_of(
            read_file(kp / (std::string("kpar1D_disp_") + path + "_el_8x8kp_ev_min001_ev_max004.dat")));
        ASSERT_FALSE(d.empty()) << path;
        EXPECT_EQ(d[0], " k[1/Angstrom]              1            2            3            4") << path;
        ASSERT_EQ(d.size(), std::string(path) == "00_10" ? 2u : 4u) << path;
        std::vector<std::vector<double>> rows;
        for (std::size_t i = 1; i < d.size(); ++i) {
            std::istringstream in(d[i]);
            std::vector<double> v;
            for (double x = 0; in >> x;)
                v.push_back(x);
            ASSERT_EQ(v.size(), 5u) << d[i];
            rows.push_back(v);
        }
        const auto& centre = rows.back();
        EXPECT_EQ(centre[0], 0.0) << path;
        for (std::size_t n = 0; n < 4; ++n)
            EXPECT_NEAR(centre[n + 1], el[n], 1e-6) << path;
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            EXPECT_LT(rows[i][0], rows[i + 1][0]) << path;
            EXPECT_GT(rows[i][1], rows[i + 1][1]) << path;
        }
    }

    // Finite differences give electrons no band character: zero weights
    // beside the energies of the listing.
    const auto table = eigenvalue_table("kp_8x8eigenvalues_qc001_el_1D_dir.dat");
    ASSERT_EQ(table.size(), 4u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].n, static_cast<int>(i) + 1);
        EXPECT_NEAR(table[i].energy, el[i], 1e-9);
        for (double p : table[i].p)
            EXPECT_EQ(p, 0.0);
    }
}

namespace {

// Replaces the one occurrence of `from` in text by `to`.
void replace_once(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

} // namespace

TEST_F(KpWell, KramersPairsOfTheSymmetricWellAwayFromTheZoneCentre) {
    // The example's well with the k-parallel points 0, 0.005 and 0.01 1/A:
    // the well is mirror-symmetric and the 8-band model without inversion
    // asymmetry terms keeps every spin pair degenerate at any k parallel.
    // (One-sided differences of the first-order terms split e2 by 0.26 meV
    // and LH1 by 0.32 meV at 0.01 1/A on these 0.25 nm cells.)
    std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp_1d.in");
    for (int i = 0; i < 2; ++i)
        replace_once(input, " k-range-determination-method         = bulk-dispersion-analysis\n",
                     " k-range-determination-method         = k-max-input\n k-range = 0.01d0\n");
    const auto r = run(input);
    expect_states_done(r);
    const auto listings = test_support::eigenvalue_listings(r.out);
    ASSERT_EQ(listings.size(), 6u) << r.out; // electrons, then holes, at three k points each
    for (std::size_t l = 0; l < listings.size(); ++l) {
        const auto& e = listings[l];
        ASSERT_EQ(e.size(), l < 3 ? 4u : 6u);
        for (std::size_t m = 0; m + 1 < e.size(); m += 2)
            EXPECT_NEAR(e[m], e[m + 1], 1e-6) << "listing " << l + 1 << " pair " << m / 2 + 1;
    }
    EXPECT_TRUE(contains(r.out, " (k_x,k_y) = (   0.0100000000,   0.0000000000)  [1/Angstrom]")) << r.out;
}

TEST_F(KpWell, SingleBandElectronsAndSixBandHoles) {
    const auto r = run_example("qw_gaas_algaas_kp6_1d.in");
    expect_states_done(r);
    const double E_v = value_after(r.out, " E_v = ");
    EXPECT_NEAR(E_v, -0.8, 1e-6);
    // The single-band electrons come first, at the finite-difference level.
    const auto el = listing_after(r.out, " main: Calculate eigenstates (Schroedinger equation).");
    ASSERT_GE(el.size(), 1u) << r.out;
    EXPECT_NEAR((el[0] - 0.622482143) * 1e3, fd_well_levels(0.25931, 0.067, 0.0919, 1)[0], 0.01);

    const auto hl = listing_after(r.out, " Calculate k.p eigenstates (hl) for ...");
    expect_heavy_holes(hl, E_v);
    EXPECT_NEAR((E_v - hl[2]) * 1e3, 21.94, 0.1);

    // The band character of the holes: the heavy holes carry no J = 1/2
    // part at the zone centre, whatever the axes, the light holes a small
    // one; without conduction bands every state's weights sum to 1, and the
    // sums are the pairs of weights.
    const auto table = eigenvalue_table("kp_6x6eigenvalues_qc001_hl_1D_dir.dat");
    ASSERT_EQ(table.size(), 6u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE("state " + std::to_string(i + 1));
        const auto& p = table[i].p;
        EXPECT_NEAR(table[i].energy, hl[i], 1e-9);
        EXPECT_EQ(p[0], 0.0);
        EXPECT_NEAR(p[4], 1.0, 1e-6);
        EXPECT_NEAR(p[1], p[7] + p[8], 2e-12);
        EXPECT_NEAR(p[2], p[9] + p[10], 2e-12);
        EXPECT_NEAR(p[3], p[11] + p[12], 2e-12);
    }
    for (std::size_t i : {0u, 1u, 4u, 5u}) {
        EXPECT_NEAR(table[i].p[3], 0.0, 1e-9) << "state " << i + 1;
        // Heavy holes with respect to the growth axis.
        EXPECT_NEAR(table[i].p[1], 1.0, 1e-6) << "state " << i + 1;
    }
    // The dispersion of hole states 1-4: the zone centre at the listing.
    const auto d =
        lines_of(read_file(dir / "output" / "kp" / "kpar1D_disp_00_10_hl_6x6kp_ev_min001_ev_max004.dat"));
    ASSERT_EQ(d.size(), 2u);
    std::istringstream centre(d[1]);
    double k = 1;
    centre >> k;
    EXPECT_EQ(k, 0.0);
    for (std::size_t n = 0; n < 4; ++n) {
        double e = 0;
        centre >> e;
        EXPECT_NEAR(e, hl[n], 1e-6) << "state " << n + 1;
    }
    for (std::size_t i : {2u, 3u}) {
        EXPECT_GT(table[i].p[3], 1e-4) << "state " << i + 1;
        EXPECT_LT(table[i].p[3], 1e-2) << "state " << i + 1;
    }
}

TEST_F(KpWell, OpticalMatrixElementsOfSingleBandElectronsAndSixBandHoles) {
    // The output step reaches the optical matrix elements of the well's
    // single-band electrons and k.p holes; the velocity operator needs the
    // box-integration scheme, which this example does not use: the run
    // stops with the two lines of that check at the first k point.
    std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp6_1d.in");
    replace_once(input, " k-par-disp-ev-max = 4\n",
                 " k-par-disp-ev-max = 4\n"
                 " optical-matrix-element-output = yes  dipole-transition-type = el-hl\n"
                 " initial-band-min = 1  initial-band-max = 2  final-band-min = 1  final-band-max = 2\n");
    const auto r = run(input);
    EXPECT_EQ(r.status, 1);
    const auto l = test_support::log_tail(r.out, 4);
    EXPECT_EQ(l, (std::vector<std::string>{"  Calculation....", " k_parallel =            1",
                                           " Error oscillator_strength_kp: This method of optical",
                                           " properties calculations requires box-integration method."}))
        << r.out;
}

TEST_F(KpWell, SelfConsistentEightBandElectronsNeutraliseTheDonors) {
    // The doped well of the self-consistent single-band example on cells of
    // 0.5 nm, its electrons with the 8-band model at ten k-parallel points
    // along the line (361 in the plane).
    std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_sp_1d.in");
    replace_once(input, " x-nodes        = 199  99  199", " x-nodes        = 39  19  39");
    replace_once(input, " simulation-dimension                   = 1\n",
                 " simulation-dimension                   = 1\n"
                 " 8x8kp-params-rescale-S-to              = one\n"
                 " schroedinger-kp-ev-solv                = LAPACK-ZHEEVX\n");
    replace_once(input,
                 "model-name = effective-mass\n"
                 " conduction-band-numbers        = 1\n"
                 " number-of-eigenvalues-per-band = 10\n",
                 "model-name = 8x8kp\n"
                 " conduction-band-numbers        = 1\n"
                 " number-of-eigenvalues-per-band = 10\n"
                 " method-of-brillouin-zone-integration = 1D\n"
                 " k-range-determination-method = bulk-dispersion-analysis\n"
                 " num-kp-parallel = 361\n");
    const auto begin = input.find("$output-1-band-schroedinger");
    const auto end = input.find("$output-densities");
    ASSERT_LT(begin, end);
    input.erase(begin, end - begin);

    const auto r = run(input);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, " Solving Schroedinger-Poisson equation with predictor-corrector method."))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " Calculate k.p eigenstates for k_parallel =     10 of     10:")) << r.out;
    EXPECT_FALSE(has_line(r.out, "Maximum number of iterations exceeded.")) << r.out;
    const auto [achieved, required] = sp_well::last_precision(r.out);
    EXPECT_GE(achieved, 0.0) << r.out;
    EXPECT_LT(achieved, required);

    // Sheet density of the electrons (position in nm, density in 1e18
    // cm^-3), trapezoids: the donors' 1e18 cm^-3 over 10 nm.
    const double sheet = sp_well::sheet_density(dir / "output" / "densities" / "density1Del.dat");
    ASSERT_GE(sheet, 0.0) << r.out;
    EXPECT_NEAR(sheet, 1e12, 0.005e12);
}

namespace {

// The quantum part (third column) of a density file at the positions of the
// well, 20 to 30 nm.
std::vector<double> well_quantum_density(const fs::path& file) {
    std::istringstream in(read_file(file));
    std::string line;
    std::getline(in, line); // the header
    std::vector<double> values;
    while (std::getline(in, line)) {
        std::istringstream columns(line);
        double x = 0, total = 0, quantum = 0;
        if (columns >> x >> total >> quantum && x >= 20.0 && x <= 30.0) values.push_back(quantum);
    }
    return values;
}

} // namespace

TEST_F(KpWell, MixedEndsAverageTheirTwoBoundaryVariants) {
    // The holes of the 6-band example with Dirichlet ends and with mixed
    // ends (a Dirichlet and a Neumann solve). Far from the ends both
    // variants hold the same well states, so the density of the pair, each
    // state weighted 1/2, equals the Dirichlet density inside the well.
    std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp6_1d.in");
    // Without the dispersion, which stops first for two boundary variants.
    replace_once(input, " k-par-dispersion  = 01-00-10\n", "");
    input +=
        "\n$output-densities\n destination-directory = densities/\n holes = yes\n$end_output-densities\n";
    const auto dirichlet = run(input);
    EXPECT_EQ(dirichlet.status, 0) << dirichlet.out;
    const auto one = well_quantum_density(dir / "output" / "densities" / "density1Dhl.dat");

    const auto holes = input.find("$quantum-model-holes");
    ASSERT_NE(holes, std::string::npos);
    const std::string bc = " boundary-condition-100               = Dirichlet";
    const auto at = input.find(bc, holes);
    ASSERT_NE(at, std::string::npos);
    input.replace(at, bc.size(), " boundary-condition-100               = mixed");
    fs::remove_all(dir / "output");
    const auto mixed = run(input);
    // The eigenvalue tables of two boundary variants are not written.
    EXPECT_EQ(mixed.status, 1) << mixed.out;
    EXPECT_TRUE(test_support::contains(
        mixed.out + mixed.err,
        "Error write_kp_eigenvalues: Mixed boundary conditions not implemented so far."))
        << mixed.out << mixed.err;
    EXPECT_TRUE(has_line(mixed.out, " Eigenvalues (neu):")) << mixed.out;
    const auto two = well_quantum_density(dir / "output" / "densities" / "density1Dhl.dat");

    ASSERT_EQ(one.size(), two.size());
    ASSERT_GE(one.size(), 40u);
    for (std::size_t i = 0; i < one.size(); ++i) {
        ASSERT_GT(one[i], 0.0);
        EXPECT_NEAR(two[i] / one[i], 1.0, 1e-3) << "point " << i;
    }
}

TEST_F(KpWell, WholePlaneDispersionOnANewSampling) {
    // The holes of the 6-band example solved at the zone centre alone; the
    // dispersion output asks for a 3 x 3 grid of the plane over 0.02
    // 1/Angstrom, so the states are solved again on its irreducible wedge
    // (three points) before the paths, the whole-plane fields and the raw
    // energy file of states 1-2 are written.
    std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp6_1d.in");
    replace_once(input, " method-of-brillouin-zone-integration = 1D",
                 " method-of-brillouin-zone-integration = 2D");
    replace_once(input, " num-kp-parallel                      = 25",
                 " num-kp-parallel                      = 1");
    replace_once(input, " k-par-dispersion  = 01-00-10\n k-par-disp-ev-min = 1\n k-par-disp-ev-max = 4\n",
                 " k-par-dispersion = yes\n k-par-disp-ev-min = 1\n k-par-disp-ev-max = 2\n"
                 " k-par-disp-num-k-par = 9\n k-par-disp-k-range = 0.02d0\n detailed-output = yes\n");
    replace_once(input, "$end_output-kp-data",
                 "$end_output-kp-data\n$output-raw-data\n destination-directory = raw/\n"
                 " kp-eigenstates = yes\n$end_output-raw-data");
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, "Calculating k_parallel dispersion again...")) << r.out;
    const auto hl = listing_after(r.out, " Calculate k.p eigenstates (hl) for ...");
    ASSERT_EQ(hl.size(), 6u) << r.out;

    // The diagonal path: the [01] branch, the zone centre at the energies
    // of the listing, the diagonal point at |k| = 0.02 sqrt(2); heavy holes
    // move down away from the zone centre.
    const fs::path kp = dir / "output" / "kp";
    const auto d = lines_of(read_file(kp / "kpar1D_disp_01_00_11_hl_6x6kp_ev_min001_ev_max002.dat"));
    ASSERT_EQ(d.size(), 4u);
    std::vector<std::vector<double>> rows;
    for (std::size_t i = 1; i < d.size(); ++i) {
        std::istringstream in(d[i]);
        rows.push_back({});
        for (double x = 0; in >> x;)
            rows.back().push_back(x);
        ASSERT_EQ(rows.back().size(), 3u) << d[i];
    }
    EXPECT_NEAR(rows[0][0], -0.02, 1e-7);
    EXPECT_EQ(rows[1][0], 0.0);
    EXPECT_NEAR(rows[2][0], 0.02 * std::sqrt(2.0), 1e-7);
    EXPECT_NEAR(rows[1][1], hl[0], 1e-6);
    EXPECT_NEAR(rows[1][2], hl[1], 1e-6);
    EXPECT_LT(rows[0][1], rows[1][1]);
    EXPECT_LT(rows[2][1], rows[1][1]);

    // The energy of state 1 over the whole 3 x 3 grid, by symmetry from the
    // wedge, in the field and in the raw file (three records: the two
    // extents, then the grid with kx fastest).
    const auto field = test_support::read_field(kp, "kpar1D_disp_hl_6x6kp_qc001_ev001_2Dplot");
    ASSERT_EQ(field.values.size(), 9u);
    EXPECT_NEAR(field.values[4], hl[0], 1e-6);
    EXPECT_NEAR(field.values[0], rows[2][1], 1e-6);
    EXPECT_NEAR(field.values[1], rows[0][1], 1e-6);
    for (const char* f :
         {"kpar1D_density_hl_6x6kp_qc001_ev001_2Dplot.fld", "kpar1D_density_hl_6x6kp_qc001_ev002_2Dplot.fld",
          "kpar1D_density_hl_6x6kp_qc001_2Dplot.fld", "kpar1D_disp_simple_hl_6x6kp_ev002.dat"})
        EXPECT_TRUE(fs::exists(kp / f)) << f;
    const std::string raw = read_file(dir / "output" / "raw" / "kpar1D_disp_hl_6x6kp_qc001_ev001_2Dplot.raw");
    ASSERT_EQ(raw.size(), 3 * 8u + 4 + 4 + 9 * 8u);
    const auto int_at = [&](std::size_t at) {
        std::int32_t v = 0;
        std::memcpy(&v, raw.data() + at, 4);
        return v;
    };
    EXPECT_EQ(int_at(0), 4);
    EXPECT_EQ(int_at(4), 3);
    EXPECT_EQ(int_at(16), 3);
    EXPECT_EQ(int_at(24), 72);
    double centre = 0;
    std::memcpy(&centre, raw.data() + 28 + 4 * 8, 8);
    EXPECT_NEAR(centre, hl[0], 1e-9);
}
