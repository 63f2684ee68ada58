// The CBR density, DOS and quasi-Fermi outputs and the adaptive energy grid
// on state set up by hand: the density of each CBR equation from that
// equation's own LDOS (two equations with different LDOS), the DOS file and
// its header, the omission line of the quasi-Fermi extraction, and the
// clusters, end and bisections of the adaptive grid.
#include "CBR/adaptive_energy_grid.hpp"
#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_density_output.hpp"
#include "control_routines/flow_control.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/physical_data.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace cr = sq3::mod_cbr_routine;
using sq3::array2;
using sq3::array3;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;

namespace {

constexpr double q = 1.602176634e-19, kb = 1.380649e-23, temperature = 300.0;

// A 3D device (no in-plane mass needed) of three points, two leads at
// chemical potentials 0 and 0.1 eV, two CBR equations and four energies.
class CbrOutputs : public ::testing::Test {
  protected:
    cbr_test::scratch work;
    static constexpr int points = 3, energies = 4;

    void SetUp() override {
        sq3::mod_physical_constants::electron_charge = -q;
        sq3::physical_data::betav = 1.0 / (kb * temperature);
        sq3::physical_data::beta_ev_v = q / (kb * temperature);
        sq3::module_common_masks::domain_dimension = 3;
        sq3::dimension::dimensionc = "3D";
        cc::cbr_chargec = "el";
        cc::cbr_directoryc = "CBR/";
        std::filesystem::create_directory("CBR");
        cc::main_qr_num = 1;
        cc::num_leads = 2;
        cc::num_energy_gridpoints = energies;
        cm::devicegridpoints = points;
        cm::total_num_sg = 2;
        cm::total_to_sgv.allocate({2}, 1);
        cm::total_to_degv.allocate({2});
        cm::total_to_degv(1) = 1;
        cm::total_to_degv(2) = 2;
        cm::energygridv.allocate({energies});
        cm::energygrid_de_v.allocate({energies}, 0.01);
        for (int e = 1; e <= energies; ++e)
            cm::energygridv(e) = 0.02 * e;
        cm::cbr_leadv.assign(2, {});
        for (int l = 1; l <= 2; ++l) {
            auto& lead = cm::lead(l);
            lead.chemical_potential = 0.1 * (l - 1);
            lead.lead_ldosm.allocate({points, energies, 2});
            lead.lead_integrated_ldosm.allocate({2, energies});
            // Equation t carries t times the LDOS of the first, lead 2 three times lead 1.
            for (int t = 1; t <= 2; ++t)
                for (int e = 1; e <= energies; ++e) {
                    for (int p = 1; p <= points; ++p)
                        lead.lead_ldosm(p, e, t) = 1e27 * t * (l == 1 ? 1.0 : 3.0) * (p + e);
                    lead.lead_integrated_ldosm(t, e) = t * l * 0.5 * e;
                }
        }
        sq3::gitter::qcv.allocate({1});
        sq3::gitter::qcv(1).norm_sgv.allocate({points}, 2.0);
    }
    static double fermi(double e, double mu) {
        return 1.0 / (1.0 + std::exp((e - mu) * q / (kb * temperature)));
    }
};

} // namespace

// Each equation's density is formed from its own LDOS slice: the second
// equation, with twice the LDOS, gets twice the density of the first, point
// by point and lead by lead; the total is the sum of the leads and each lead
// the sum of its energy-resolved row, each value 2 f(E - mu_lead) LDOS dE.
TEST_F(CbrOutputs, DensityOfEachEquationFromItsOwnLdos) {
    std::vector<array2<double>> density(2);
    std::vector<array3<double>> resolved(2);
    for (int t = 1; t <= 2; ++t) {
        auto& d = density[static_cast<std::size_t>(t - 1)];
        auto& r = resolved[static_cast<std::size_t>(t - 1)];
        d.allocate({points, 3});
        r.allocate({points, energies, 3});
        const auto out = run_captured([&] { cr::sg_density_cbr(t, d, r); });
        ASSERT_FALSE(out.stopped()) << out.out;
        EXPECT_TRUE(contains(out.out, " IntegratedDensity = ")) << out.out;
    }
    for (int p = 1; p <= points; ++p) {
        for (int l = 1; l <= 2; ++l) {
            double sum = 0.0;
            for (int e = 1; e <= energies; ++e) {
                const double expected =
                    2.0 * fermi(0.02 * e, 0.1 * (l - 1)) * 1e27 * (l == 1 ? 1.0 : 3.0) * (p + e) * 0.01;
                EXPECT_NEAR(resolved[0](p, e, l), expected, 1e-12 * expected) << p << " " << e << " " << l;
                EXPECT_NEAR(resolved[1](p, e, l), 2.0 * expected, 2e-12 * expected);
                sum += resolved[0](p, e, l);
            }
            EXPECT_NEAR(density[0](p, l), sum, 1e-12 * sum);
            EXPECT_NEAR(sq3::sg_densities::sg_dens_cbr_forenergylead(p, 2, l, 1, 2, 2.0, 0.0, 0),
                        resolved[1](p, 2, l), 1e-12 * resolved[1](p, 2, l));
        }
        // One energy point summed over both leads.
        for (int e = 1; e <= energies; ++e) {
            double both = 0.0;
            for (int l = 1; l <= 2; ++l)
                both += 2.0 * fermi(0.02 * e, 0.1 * (l - 1)) * 1e27 * (l == 1 ? 1.0 : 3.0) * (p + e) * 0.01;
            EXPECT_NEAR(sq3::sg_densities::sg_dens_cbr_forenergy(p, e, 1, 1, 2.0, 0.0, 0), both, 1e-12 * both)
                << p << " " << e;
        }
        EXPECT_NEAR(density[0](p, 3), density[0](p, 1) + density[0](p, 2), 1e-12 * density[0](p, 3));
        EXPECT_NEAR(density[1](p, 3), 2.0 * density[0](p, 3), 1e-12 * density[1](p, 3));
        EXPECT_NEAR(sq3::sg_densities::sg_dens_cbr(p, 1, 1, 2.0, 0.0, 0), density[0](p, 3),
                    1e-12 * density[0](p, 3));
    }
}

// A pair (equation, degeneracy) outside the CBR table stops, naming both.
TEST_F(CbrOutputs, UnknownEquationStops) {
    const auto r = run_captured([] { (void)sq3::sg_densities::sg_dens_cbr(1, 2, 1, 2.0, 0.0, 0); });
    ASSERT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.out, " Error sg_dens_cbr: No CBR equation for Schroedinger equation")) << r.out;
}

// In 3D the LDOS is not written even on the output step: the line says so
// and the DOS file holds each lead with the spin factor and their sum,
// under the header of the lead numbers; from within the CBR step (flag
// false) only the DOS file is written, without the line.
TEST_F(CbrOutputs, DosFileAndThreeDimensionalLdosLine) {
    for (const bool flag : {true, false}) {
        const auto r = run_captured([&] { cr::outputldos(2, flag, 7); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(has_line(r.out, " Local density of states (LDOS) output for 3D not implemented yet."), flag)
            << r.out;
        // Integral over the energies: 2 (0.5 + 1 + 1.5 + 2) t l 0.01 for t = 2.
        EXPECT_TRUE(
            has_line(r.out, " Lead  1:       Integral  DOS(E) dE        =   200.000E-003 (including spin)"))
            << r.out;
        EXPECT_TRUE(
            has_line(r.out, " All leads:     Integral  DOS(E) dE        =   600.000E-003 (including spin)"))
            << r.out;
        const auto lines = test_support::lines(test_support::read_file("CBR/DOS3D_sg002_ind007.dat"));
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], "  energy[eV]  Lead001  Lead002  SumOfAllLeads");
        const auto v = test_support::numbers_of(lines[4]);
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v[0], 0.08, 1e-9);
        EXPECT_NEAR(v[1], 8.0, 1e-6);
        EXPECT_NEAR(v[2], 16.0, 1e-6);
        EXPECT_NEAR(v[3], 24.0, 1e-6);
        EXPECT_FALSE(std::filesystem::exists("CBR/LocalDOS3D_sg002_ind007.dat"));
        std::filesystem::remove("CBR/DOS3D_sg002_ind007.dat");
    }
}

// Extraction switched off: one line, and no level changes (none is even
// looked at: the grid is empty here).
TEST_F(CbrOutputs, QuasiFermiExtractionOmitted) {
    cc::extractquasifermilevell = false;
    const std::vector<double> density{1.0, 2.0, 3.0};
    const auto r = run_captured([&] { cr::extractquasifermilevel(density); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(r.out,
              " Extracting and setting new quasi-Fermi level omitted in self-consistent CBR algorithm.\n");
}

namespace {

// Leads with the given mode energies (eV) for one CBR equation.
void leads_with_modes(const std::vector<std::vector<double>>& modes) {
    cc::num_leads = static_cast<int>(modes.size());
    cm::total_num_sg = 1;
    cm::cbr_leadv.assign(modes.size(), {});
    for (std::size_t l = 0; l < modes.size(); ++l) {
        auto& lead = cm::cbr_leadv[l];
        const int n = static_cast<int>(modes[l].size());
        lead.num_modes_used.allocate({3}, n);
        lead.mode_energiesm.allocate({n, 1});
        for (int k = 1; k <= n; ++k)
            lead.mode_energiesm(k, 1) = modes[l][static_cast<std::size_t>(k - 1)];
    }
}

struct grid_run {
    test_support::captured out;
    std::vector<double> energies, widths;
};

grid_run adaptive(int kind, int n) {
    grid_run g{{},
               std::vector<double>(static_cast<std::size_t>(n)),
               std::vector<double>(static_cast<std::size_t>(n))};
    g.out = run_captured([&] { cr::setupadaptiveenergygrid(kind, n, g.energies, g.widths); });
    return g;
}

class AdaptiveGrid : public ::testing::Test {
  protected:
    cbr_test::scratch work;
    void SetUp() override {
        cc::grid_factor = 1.2;
        sq3::module_common_masks::domain_dimension = 1;
    }
};

} // namespace

// Both band edges at E = 0.5 eV in 1D: each lead adds its cluster of 20
// points, so every cluster energy appears twice, and Emax = E + 15.424 meV +
// 0.3 eV. With 141 points the 41 points leave exactly 100 for bisection,
// which splits only the wide interval up to Emax; with 140 the run stops
// after the five-line report.
TEST_F(AdaptiveGrid, ExponentialClustersAndTheBisectionBudget) {
    leads_with_modes({{0.5}, {0.5}});
    const auto g = adaptive(1, 141);
    ASSERT_FALSE(g.out.stopped()) << g.out.out;
    EXPECT_TRUE(has_line(g.out.out, " lead  1:   500.00000000E-03 [eV] (eigenvalue = band edge [in 1D])"))
        << g.out.out;
    EXPECT_TRUE(has_line(g.out.out, " lead  2:   500.00000000E-03 [eV] (eigenvalue = band edge [in 1D])"))
        << g.out.out;
    EXPECT_TRUE(has_line(g.out.out, " Adaptive energy grid: Emin =   500.00000000E-03 [eV]")) << g.out.out;
    const double last_cluster = 0.5 - 5e-5 + 1e-4 * (std::pow(1.2, 19) - 1) / 0.2;
    EXPECT_NEAR(last_cluster - 0.5, 15.424e-3, 1e-6);
    EXPECT_TRUE(contains(g.out.out, "                       Emax =   815.42")) << g.out.out;
    EXPECT_NEAR(g.energies.front(), 0.5 - 5e-5, 1e-15);
    EXPECT_NEAR(g.energies.back(), last_cluster + 0.3, 1e-12);
    // Each cluster point twice, then 100 bisection points up to Emax.
    for (std::size_t k = 0; k < 40; k += 2) {
        EXPECT_NEAR(g.energies[k + 1], g.energies[k], 1e-15) << k;
        if (k > 0) {
            EXPECT_GT(g.energies[k] - g.energies[k - 1], 5e-5) << k;
        }
    }
    const std::size_t top = 39;
    EXPECT_NEAR(g.energies[top], last_cluster, 1e-15);
    for (std::size_t k = top + 1; k < g.energies.size(); ++k)
        EXPECT_GT(g.energies[k] - g.energies[k - 1], 0.0) << k;
    // 100 bisections of the 0.3 eV interval: 63 make 64 intervals of
    // 0.3/64 eV (wider than every cluster step), the other 37 halve the
    // lowest 37 of them, first on ties.
    EXPECT_NEAR(g.energies[top + 1] - g.energies[top], 0.3 / 128, 1e-12);
    EXPECT_NEAR(g.energies[top + 74] - g.energies[top + 73], 0.3 / 128, 1e-12);
    EXPECT_NEAR(g.energies[top + 75] - g.energies[top + 74], 0.3 / 64, 1e-12);
    EXPECT_NEAR(g.energies.back() - g.energies[g.energies.size() - 2], 0.3 / 64, 1e-12);
    EXPECT_NEAR(g.widths.front(), 0.0, 1e-15); // the duplicate first point
    EXPECT_NEAR(g.widths.back(), 0.3 / 128, 1e-12);

    const auto short_run = adaptive(1, 140);
    ASSERT_TRUE(short_run.out.stopped());
    const auto l = test_support::lines(short_run.out.out);
    // The refusal's five lines, then the least count (without an input file, no line of it).
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(
        std::vector<std::string>(l.end() - 6, l.end()),
        (std::vector<std::string>{
            " NumE_homo = NUM_ENERGY_GridPoints - point", " NumE_homo =           99",
            " NUM_ENERGY_GridPoints =          140", " point                 =           41",
            " Error SetupAdaptiveEnergyGrid: Not enough energy grid points to resolve density.",
            " The grid of num-energy-steps + 1 points holds the 41 cluster points and at least 100 more: "
            "num-energy-steps = 139 must be at least 140."}));
}

// The doubled points of a shared threshold leave the integrals over the grid
// those of its distinct energies: the grid of two leads at one band edge is
// the grid of one lead with each cluster point twice, the widths of each
// pair add up to the width of the single point, and a Boltzmann tail
// integrated with the widths is the same on both grids and matches its
// closed form kT (exp(-(E1 - Ec)/kT) - exp(-(EN - Ec)/kT)) to the
// resolution of the grid.
TEST_F(AdaptiveGrid, ThresholdOfTwoLeadsKeepsTheIntegrals) {
    leads_with_modes({{0.5}});
    const auto one = adaptive(1, 121);
    leads_with_modes({{0.5}, {0.5}});
    const auto two = adaptive(1, 141);
    ASSERT_FALSE(one.out.stopped()) << one.out.out;
    ASSERT_FALSE(two.out.stopped()) << two.out.out;
    for (std::size_t k = 0; k < 20; ++k) {
        EXPECT_NEAR(two.energies[2 * k], one.energies[k], 1e-15) << k;
        EXPECT_NEAR(two.energies[2 * k + 1], one.energies[k], 1e-15) << k;
        EXPECT_NEAR(two.widths[2 * k] + two.widths[2 * k + 1], one.widths[k], 1e-15) << k;
    }
    for (std::size_t k = 20; k < one.energies.size(); ++k) {
        EXPECT_NEAR(two.energies[k + 20], one.energies[k], 1e-15) << k;
        EXPECT_NEAR(two.widths[k + 20], one.widths[k], 1e-15) << k;
    }
    const double kt = kb * temperature / q;
    const auto integral = [&](const grid_run& g) {
        double sum = 0.0;
        for (std::size_t k = 0; k < g.energies.size(); ++k)
            sum += std::exp(-(g.energies[k] - 0.5) / kt) * g.widths[k];
        return sum;
    };
    const double closed =
        kt * (std::exp(-(one.energies.front() - 0.5) / kt) - std::exp(-(one.energies.back() - 0.5) / kt));
    EXPECT_NEAR(integral(two), integral(one), 1e-12 * closed);
    EXPECT_NEAR(integral(two), closed, 5e-3 * closed);
}

// Leads of different band edges keep a cluster each.
TEST_F(AdaptiveGrid, LeadsOfDifferentEdgesKeepTheirClusters) {
    leads_with_modes({{0.5}, {0.6}});
    const auto g = adaptive(1, 141);
    ASSERT_FALSE(g.out.stopped()) << g.out.out;
    EXPECT_NEAR(g.energies[0], 0.5 - 5e-5, 1e-15);
    EXPECT_NEAR(g.energies[1] - g.energies[0], 1e-4, 1e-15);
    // The second cluster starts among the bisection points below it.
    const auto second = std::find_if(g.energies.begin(), g.energies.end(),
                                     [](double e) { return std::abs(e - (0.6 - 5e-5)) < 1e-15; });
    ASSERT_NE(second, g.energies.end());
    EXPECT_NEAR(*(second + 1) - *second, 1e-4, 1e-15);
    for (std::size_t k = 1; k < g.energies.size(); ++k)
        EXPECT_GT(g.energies[k] - g.energies[k - 1], 0.0) << k;
}

// The linear kind spans E - 0.05 meV to E + 1.85 meV in steps of 0.1 meV.
TEST_F(AdaptiveGrid, LinearClusterSpan) {
    leads_with_modes({{0.25}});
    const auto g = adaptive(0, 121);
    ASSERT_FALSE(g.out.stopped()) << g.out.out;
    EXPECT_NEAR(g.energies[0], 0.25 - 0.05e-3, 1e-15);
    EXPECT_NEAR(g.energies[19], 0.25 + 1.85e-3, 1e-15);
    EXPECT_NEAR(g.energies[1] - g.energies[0], 1e-4, 1e-15);
    EXPECT_NEAR(g.energies.back(), 0.25 + 1.85e-3 + 0.3, 1e-12);
}

// In 2D the modes of each lead record are resolved: a mode exactly 0.4 eV
// above the lowest gets a cluster, one further up none; copies within
// 1e-12 eV give one cluster; the "not implemented" line follows the modes
// once, before the grid's range; a 3D domain stops.
TEST_F(AdaptiveGrid, TwoDimensionalThresholds) {
    sq3::module_common_masks::domain_dimension = 2;
    struct row {
        std::vector<double> modes;
        std::size_t clusters;
    };
    for (const row& r : std::vector<row>{
             {{0.125, 0.525}, 2}, {{0.125, 0.525 + 1e-9, 0.6}, 1}, {{0.125, 0.2, 0.2 + 1e-13}, 2}}) {
        leads_with_modes({r.modes});
        const int n = static_cast<int>(20 * r.clusters) + 1 + 100;
        const auto g = adaptive(0, n);
        ASSERT_FALSE(g.out.stopped()) << g.out.out;
        EXPECT_NEAR(g.energies.back(), r.modes[r.clusters - 1] + 1.85e-3 + 0.3, 1e-9) << r.modes.size();
        EXPECT_TRUE(std::is_sorted(g.energies.begin(), g.energies.end()));
        const auto l = test_support::lines(g.out.out);
        ASSERT_GE(l.size(), 3u) << g.out.out;
        EXPECT_EQ(std::count(l.begin(), l.end(), " Error SetupAdaptiveEnergyGrid: 2D not implemented yet."),
                  1)
            << g.out.out;
        EXPECT_EQ(l[0], " Error SetupAdaptiveEnergyGrid: 2D not implemented yet.") << g.out.out;
        EXPECT_TRUE(l[1].starts_with(" Adaptive energy grid: Emin = ")) << g.out.out;
    }
    sq3::module_common_masks::domain_dimension = 3;
    const auto g = adaptive(1, 200);
    ASSERT_TRUE(g.out.stopped());
    EXPECT_EQ(g.out.message, "Error SetupAdaptiveEnergyGrid: 3D not implemented yet.");
}
