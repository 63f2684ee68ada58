// Ionised dopant densities on a handful of unknowns whose band edges, Fermi
// levels and dopants are set directly: the occupancy of single levels
// against closed forms, which band edge a dopant sees, the selections by kind
// and impurity number, and the derivatives against central differences of
// the density itself.
#include "common/run_state.hpp"
#include "densities/dopant_density.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <cmath>
#include <functional>
#include <vector>

namespace {

namespace dd = sq3::mod_dopant_density;
namespace pd = sq3::physical_data;
namespace dop = sq3::doping;

constexpr double q = 1.602176634e-19;
constexpr double kt = 0.025852 * q; // J

// The dopants of one unknown.
struct site {
    std::vector<int> donors, acceptors; // impurity numbers
    std::vector<double> donor_conc, acceptor_conc;
};

class DopantDensity : public ::testing::Test {
  protected:
    std::vector<site> sites;

    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_physical_constants::electron_charge = -q; // either sign: |q| is used
        pd::betav = 1.0 / kt;
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // Impurity n has levels (energy in J, degeneracy).
    static void levels(const std::vector<std::vector<std::pair<double, double>>>& per_impurity) {
        const int n = static_cast<int>(per_impurity.size());
        int most = 1;
        for (const auto& l : per_impurity)
            most = std::max(most, static_cast<int>(l.size()));
        dop::num_levelsv.allocate({n});
        dop::e_v.allocate({n, most});
        dop::g_v.allocate({n, most}, 1.0);
        for (int i = 1; i <= n; ++i) {
            const auto& l = per_impurity[static_cast<std::size_t>(i - 1)];
            dop::num_levelsv(i) = static_cast<int>(l.size());
            for (int k = 1; k <= static_cast<int>(l.size()); ++k) {
                dop::e_v(i, k) = l[static_cast<std::size_t>(k - 1)].first;
                dop::g_v(i, k) = l[static_cast<std::size_t>(k - 1)].second;
            }
        }
    }

    // Installs the sites as the unknowns 1 .. n: conduction bands at e_c
    // (and e_c + 0.2 eV), valence bands at e_v, Fermi levels e_fn, e_fp.
    void install(double e_c, double e_v, double e_fn, double e_fp) {
        const int n = static_cast<int>(sites.size());
        sq3::gitter::lengvecv = n;
        pd::max_cond = 2;
        pd::max_valence = 2;
        pd::num_cond_bandsv.allocate({n}, 2);
        pd::num_val_bandsv.allocate({n}, 2);
        pd::e_cm.allocate({2, n});
        pd::e_vm.allocate({2, n});
        for (int u = 1; u <= n; ++u) {
            // The lower conduction band is the second, the upper valence band the first.
            pd::e_cm(1, u) = e_c + 0.2 * q;
            pd::e_cm(2, u) = e_c;
            pd::e_vm(1, u) = e_v;
            pd::e_vm(2, u) = e_v - 0.1 * q;
        }
        sq3::fermi_level::fermi_nv.allocate({n}, e_fn);
        sq3::fermi_level::fermi_pv.allocate({n}, e_fp);
        dop::dopingv.allocate({n});
        for (int u = 1; u <= n; ++u) {
            auto& s = sites[static_cast<std::size_t>(u - 1)];
            auto& d = dop::dopingv(u);
            d.num_donors = static_cast<int>(s.donors.size());
            d.num_acceptors = static_cast<int>(s.acceptors.size());
            d.donor_impnumv = s.donors;
            d.acceptor_impnumv = s.acceptors;
            d.donor_concv = s.donor_conc;
            d.acceptor_concv = s.acceptor_conc;
        }
    }

    std::vector<double> rho(const std::vector<double>& phi) {
        std::vector<double> r(phi.size());
        dd::dopant_density(phi, r);
        return r;
    }
};

} // namespace

TEST_F(DopantDensity, OccupancyOfSingleLevelsAgainstClosedForms) {
    // Impurity 1: donor level at the band edge, g = 2; impurity 2: a level
    // 1 eV inside the conduction band; impurity 3: acceptor at the valence
    // edge, g = 4; impurity 4: a donor 1 eV below the Fermi level.
    levels({{{0.0, 2.0}}, {{-1.0 * q, 2.0}}, {{0.0, 4.0}}, {{0.0, 2.0}}});
    const double c = 5.0;
    sites = {{{1}, {}, {c}, {}}, {{2}, {}, {c}, {}}, {{}, {3}, {}, {c}}, {{4}, {}, {c}, {}}};
    const double phi = 0.3; // V
    const double e_c = 1.0 * q, e_v = -0.5 * q;
    // E_F equals the shifted edge at every unknown but the last, where the
    // Fermi level lies 1 eV above the donor level.
    install(e_c, e_v, e_c - q * phi, e_v - q * phi);
    sq3::fermi_level::fermi_nv(4) = e_c - q * phi + 1.0 * q;
    const auto r = rho({phi, phi, phi, phi});
    struct expect {
        const char* what;
        double value, tolerance;
    };
    const expect cases[] = {{"level at the edge, g = 2: C/3", q * c / 3.0, 1e-15},
                            {"level inside the band: fully ionised", q * c, 1e-15},
                            {"acceptor at the edge, g = 4: -C/5", -q * c / 5.0, 1e-15},
                            {"level far below E_F: neutral", q * c * 0.5 * std::exp(-1.0 * q / kt), 1e-12}};
    for (std::size_t u = 0; u < 4; ++u) {
        const auto& e = cases[u];
        EXPECT_NEAR(r[u] / (q * c), e.value / (q * c), e.tolerance) << e.what;
    }
    EXPECT_LT(r[3], q * c * 1e-16);
}

TEST_F(DopantDensity, LowestConductionAndHighestValenceEdgeCountUnlessTheUnknownHasNone) {
    // Two levels at different depths; the dopant sees the lowest conduction
    // edge (band 2 here) and the highest valence edge (band 1).
    levels({{{0.02 * q, 2.0}, {0.05 * q, 1.0}}, {{0.03 * q, 4.0}}});
    sites = {{{1}, {2}, {1.0}, {2.0}}, {{1}, {2}, {1.0}, {2.0}}};
    const double e_c = 1.2 * q, e_v = 0.1 * q, e_f = 0.6 * q;
    install(e_c, e_v, e_f, e_f);
    pd::num_cond_bandsv(2) = 0;
    pd::num_val_bandsv(2) = 0;
    const auto r = rho({0.0, 0.0});
    const double nd = 1.0 / (1.0 + 2.0 * std::exp((e_f - (e_c - 0.02 * q)) / kt)) +
                      1.0 / (1.0 + 1.0 * std::exp((e_f - (e_c - 0.05 * q)) / kt));
    const double na = 2.0 / (1.0 + 4.0 * std::exp(((e_v + 0.03 * q) - e_f) / kt));
    EXPECT_NEAR(r[0] / q, nd - na, 1e-12 * (nd + na));
    // No bands at unknown 2: neither kind carries charge there.
    EXPECT_EQ(r[1], 0.0);
    double total = 0, donors = 0, acceptors = 0;
    dd::getdopingdensity(2, total, &donors, &acceptors);
    EXPECT_EQ(total, 3.0);
    EXPECT_EQ(donors, 1.0);
    EXPECT_EQ(acceptors, 2.0);
}

TEST_F(DopantDensity, SelectionsByKindAndImpurityNumber) {
    levels({{{0.01 * q, 2.0}}, {{0.02 * q, 2.0}}, {{0.03 * q, 4.0}}});
    sites = {{{1, 2}, {3}, {1.0, 3.0}, {2.0}}, {{2}, {3}, {4.0}, {0.5}}, {{}, {3}, {}, {7.0}}};
    install(1.0 * q, 0.0, 0.5 * q, 0.5 * q);
    const std::vector<double> phi = {0.1, -0.2, 0.4};
    std::vector<double> all(3), donors(3), acceptors(3), only2(3);
    dd::dopant_density(phi, all);
    dd::dopant_density(phi, donors, "donor");
    dd::dopant_density(phi, acceptors, "acceptor  ");
    dd::dopant_density(phi, only2, "donor", 2);
    for (std::size_t u = 0; u < 3; ++u) {
        EXPECT_GE(donors[u], 0.0);
        EXPECT_LE(acceptors[u], 0.0);
        EXPECT_NEAR(donors[u] + acceptors[u], all[u], 1e-14 * std::abs(all[u]) + 1e-300);
    }
    EXPECT_LT(acceptors[2], 0.0);
    // Impurity 2 alone: its share at unknown 1, all of the donors at 2, none at 3.
    EXPECT_GT(only2[0], 0.0);
    EXPECT_LT(only2[0], donors[0]);
    EXPECT_DOUBLE_EQ(only2[1], donors[1]);
    EXPECT_EQ(only2[2], 0.0);

    struct bad {
        std::function<void()> call;
        std::string out, message;
    };
    std::vector<double> shorter(2), r(3);
    const bad cases[] = {
        {[&] { dd::dopant_density(phi, r, std::nullopt, 1); },
         "If DopantNumber_in is present, then also the dopant type (dopantC) must be specified.\n", ""},
        {[&] { dd::dopant_density(phi, r, "trap"); },
         "Error dopant_density: 'dopantC' ill-defined.\ndopantC = trap\n", ""},
        {[&] { dd::dopant_density(shorter, r); }, "", "Error in dopant_density: phiV has wrong size."},
        {[&] { dd::deriv_dopant_density(shorter, r); }, "",
         "Error in deriv_dopant_density: phiV has wrong size."},
        {[&] { dd::deriv_donor_density(shorter, r); }, "",
         "Error in deriv_donor_density: phiV has wrong size."},
        {[&] { dd::deriv_acceptor_density(shorter, r); }, "",
         "Error in deriv_acceptor_density: phiV has wrong size."},
        // A result vector that does not cover the unknowns is refused, not overrun.
        {[&] { dd::dopant_density(phi, shorter); }, "", "Error in dopant_density: rhoV has wrong size."},
    };
    for (const auto& c : cases) {
        const auto got = test_support::run_captured(c.call);
        EXPECT_EQ(got.status, 1) << c.out << c.message;
        EXPECT_EQ(got.out, c.out);
        EXPECT_EQ(got.message, c.message);
    }
    const auto sign = test_support::run_captured([] { dd::deriv_donor_or_acceptor_dens(1, 0, 0, 1, 1, 0); });
    EXPECT_TRUE(sign.stopped());
}

TEST_F(DopantDensity, DerivativesAddUpAndMatchCentralDifferences) {
    levels({{{0.01 * q, 2.0}, {0.1 * q, 1.0}}, {{0.03 * q, 4.0}}});
    // Fermi level near the levels, so that every derivative is sizeable.
    sites = {{{1}, {2}, {1.0}, {2.0}}, {{1}, {}, {3.0}, {}}, {{}, {2}, {}, {0.5}}, {{1}, {2}, {2.0}, {2.0}}};
    install(1.0 * q, 0.0, 0.98 * q, 0.02 * q);
    const std::vector<double> phi = {0.01, -0.02, 0.015, 0.03};
    std::vector<double> total(4), donor(4), acceptor(4);
    dd::deriv_dopant_density(phi, total);
    dd::deriv_donor_density(phi, donor);
    dd::deriv_acceptor_density(phi, acceptor);
    const double h = 1e-6; // V
    for (std::size_t u = 0; u < 4; ++u) {
        EXPECT_NEAR(donor[u] + acceptor[u], total[u], 1e-14 * std::abs(total[u]));
        auto up = phi, down = phi;
        up[u] += h;
        down[u] -= h;
        const double central = (rho(up)[u] - rho(down)[u]) / (2 * h);
        EXPECT_NEAR(total[u], central, 1e-6 * std::abs(central)) << "unknown " << u + 1;
        EXPECT_NE(total[u], 0.0);
    }
    // A higher potential lowers the bands below the Fermi levels: donors
    // lose charge and acceptors gain negative charge, so both parts fall.
    EXPECT_LT(donor[1], 0.0);
    EXPECT_EQ(acceptor[1], 0.0);
    EXPECT_LT(acceptor[2], 0.0);
}
