// The intrinsic density of GaAs at 300 K against sqrt(N_c N_v)
// exp(-E_g / 2 k_B T), the points without a gap, the densities at a given
// potential, and the quasi-Fermi level that reproduces a transport density
// (bisection over the leads' chemical potentials) with the state it must
// leave behind.
#include "CBR/cbr_data.hpp"
#include "common/system_specific_module.hpp"
#include "densities/densities.hpp"
#include "densities/mod_get_intrinsic_dens.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "numerical_library/integration/rootfinding.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/potentials/potentials.hpp"

#include "density_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace density_test;
namespace gid = sq3::mod_get_intrinsic_dens;
using test_support::contains;
using test_support::run_captured;

class Intrinsic : public ClassicalRow {
  protected:
    void SetUp() override { install(3, gaas_gap_ev(), 0.0, 0.0); }
};

TEST_F(Intrinsic, GaasAt300K) {
    EXPECT_NEAR(gaas_gap_ev(), 1.4225, 5e-5);
    gid::getintrinsicdensity();
    const double closed = std::sqrt(nc_of_mass(m_e) * (nc_of_mass(m_hh) + nc_of_mass(m_lh))) *
                          std::exp(-gaas_gap_ev() * q / (2.0 * kt));
    for (int u = 1; u <= 3; ++u) {
        const double ni = pd::intrinsicdensityv(u) / q; // m^-3
        EXPECT_NEAR(ni * 1e-6, 1.80e6, 0.005 * 1.80e6) << u;
        EXPECT_NEAR(ni, closed, 1e-6 * closed) << u;
    }
}

// Points with the same band data and Fermi levels share one search; a point
// that differs from its neighbours in any one value the densities read gets
// its own. Each point must hold what a search at that point alone gives.
TEST_F(Intrinsic, SharedSearchesGiveEveryPointItsOwnResult) {
    install(9, gaas_gap_ev(), 0.0, 0.7);
    pd::alpha_condm.fill(0.02); // a nonparabolicity (in units of 1 / k_B T) enters the densities
    pd::e_cm(1, 3) += 0.01 * q;
    pd::n_vm(2, 4) *= 1.5;
    pd::alpha_condm(1, 5) = 0.05;
    sq3::fermi_level::fermi_nv(6) = 0.6 * q;
    sq3::fermi_level::fermi_pv(7) = 0.6 * q;
    pd::num_val_bandsv(8) = 1; // the light holes are absent
    const auto r = run_captured([] { gid::getintrinsicdensity(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    for (int u = 1; u <= 9; ++u) {
        double ec = pd::e_cm(1, u) / q, ev = -1e300;
        for (int b = 1; b <= pd::num_val_bandsv(u); ++b)
            ev = std::max(ev, pd::e_vm(b, u) / q);
        const double phi = sq3::rootfinding::rootbisection(gid::testintrinsicdensity, u, ev, ec);
        const double n = sq3::densities::density(u, phi, 0.0, "el", 0, 0, "BothSpin", "class");
        const double p = sq3::densities::density(u, phi, 0.0, "hl", 0, 0, "BothSpin", "class");
        EXPECT_EQ(pd::intrinsicdensityv(u), std::sqrt(std::abs(n) * p)) << u;
    }
    EXPECT_FALSE(contains(r.out, "RootBisection")) << r.out;
    for (int u : {3, 4, 5, 8})
        EXPECT_NE(pd::intrinsicdensityv(u), pd::intrinsicdensityv(1)) << u;
}

// Each change alone, on a node right after an unchanged one and followed
// by another unchanged one: the reuse of a neighbour's result and the
// look-up of a seen one must both tell the nodes apart by that one value.
TEST_F(Intrinsic, NeighboursDifferingInOneValueKeepTheirOwnResults) {
    using change = void (*)(int);
    const std::vector<change> changes{
        [](int u) { pd::e_cm(1, u) += 0.01 * q; },
        [](int u) { pd::n_cm(1, u) *= 1.25; },
        [](int u) { pd::alpha_condm(1, u) = 0.05; },
        [](int u) { pd::e_vm(2, u) -= 0.02 * q; },
        [](int u) { pd::n_vm(1, u) *= 0.8; },
        [](int u) { pd::alpha_valm(2, u) = 0.03; },
        [](int u) { sq3::fermi_level::fermi_nv(u) = 0.6 * q; },
        [](int u) { sq3::fermi_level::fermi_pv(u) = 0.6 * q; },
        [](int u) { pd::num_val_bandsv(u) = 1; },
    };
    const int n = 2 * static_cast<int>(changes.size()) + 1;
    install(n, gaas_gap_ev(), 0.0, 0.7);
    pd::alpha_condm.fill(0.02);
    for (std::size_t c = 0; c < changes.size(); ++c)
        changes[c](2 * static_cast<int>(c) + 2);
    const auto r = run_captured([] { gid::getintrinsicdensity(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    for (int u = 1; u <= n; ++u) {
        double ev = -1e300;
        for (int b = 1; b <= pd::num_val_bandsv(u); ++b)
            ev = std::max(ev, pd::e_vm(b, u) / q);
        const double phi =
            sq3::rootfinding::rootbisection(gid::testintrinsicdensity, u, ev, pd::e_cm(1, u) / q);
        const double el = sq3::densities::density(u, phi, 0.0, "el", 0, 0, "BothSpin", "class");
        const double hl = sq3::densities::density(u, phi, 0.0, "hl", 0, 0, "BothSpin", "class");
        EXPECT_EQ(pd::intrinsicdensityv(u), std::sqrt(std::abs(el) * hl)) << u;
        if (u % 2 == 0) {
            EXPECT_NE(pd::intrinsicdensityv(u), pd::intrinsicdensityv(1)) << u;
        }
    }
}

TEST_F(Intrinsic, PointsWithoutAGap) {
    // Unknown 2: valence edge 0.1 eV above the conduction edge; unknown 3:
    // both edges within 1e-14 eV, taken at E_c without bisection.
    pd::e_vm(1, 2) = pd::e_cm(1, 2) + 0.1 * q;
    pd::e_vm(2, 2) = pd::e_vm(1, 2);
    pd::e_vm(1, 3) = pd::e_cm(1, 3) * (1.0 - 1e-17);
    pd::e_vm(2, 3) = pd::e_vm(1, 3);
    for (int debug : {0, 1}) {
        sq3::system_specific_module::debuglevel = debug;
        const auto r = run_captured([] { gid::getintrinsicdensity(); });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(contains(r.out, " At grid point            2 there is no band gap."), debug > 0) << r.out;
        EXPECT_EQ(contains(r.out, " E_c_min = "), debug > 0);
        EXPECT_EQ(contains(r.out, " E_v_max = "), debug > 0);
        EXPECT_FALSE(contains(r.out, "RootBisection")) << r.out;
        EXPECT_FALSE(contains(r.out, "grid_point")) << r.out;
    }
    // At the midpoint potential E_c lies 0.05 eV above and E_v 0.05 eV below E_F = 0.
    const double phi = (gaas_gap_ev() + gaas_gap_ev() + 0.1) / 2.0;
    const double n = sq3::densities::density(2, phi, 0.0, "el", 0, 0, "BothSpin", "class");
    const double p = sq3::densities::density(2, phi, 0.0, "hl", 0, 0, "BothSpin", "class");
    EXPECT_DOUBLE_EQ(pd::intrinsicdensityv(2), std::sqrt(-n * p));
    const double n3 = sq3::densities::density(3, gaas_gap_ev(), 0.0, "el", 0, 0, "BothSpin", "class");
    const double p3 = sq3::densities::density(3, gaas_gap_ev(), 0.0, "hl", 0, 0, "BothSpin", "class");
    EXPECT_DOUBLE_EQ(pd::intrinsicdensityv(3), std::sqrt(-n3 * p3));
}

TEST_F(Intrinsic, ElectrolytePointIsZero) {
    sq3::gitter::electrolyte_presentm.allocate({3, 1}, 0);
    sq3::gitter::electrolyte_presentm(2, 1) = 1;
    pd::intrinsicdensityv.allocate({3}, -1.0);
    // The electrolyte point is skipped before any density is asked for.
    sq3::gitter::electrolyte_presentm(2, 1) = 1;
    gid::getintrinsicdensity();
    EXPECT_EQ(pd::intrinsicdensityv(2), 0.0);
    EXPECT_GT(pd::intrinsicdensityv(1), 0.0);
}

TEST_F(Intrinsic, DensitiesAtAGivenPotential) {
    const std::vector<double> phi = {0.0, 0.3, 1.0};
    gid::get_dens_intrinsicv(phi);
    for (int u = 1; u <= 3; ++u) {
        const double p = phi[static_cast<std::size_t>(u - 1)];
        const double n = sq3::densities::density(u, p, 0.0, "el", 0, 0, "BothSpin", "class");
        const double h = sq3::densities::density(u, p, 0.0, "hl", 0, 0, "BothSpin", "class");
        EXPECT_DOUBLE_EQ(pd::dens_intrinsicv(u), std::sqrt(-n * h));
    }
    pd::dens_intrinsicv.fill(7.0);
    const auto r = run_captured([] { gid::get_dens_intrinsicv(std::vector<double>(4, 0.0)); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        test_support::has_line(r.out, " Error get_dens_intrinsicV: built_in_potentialV has incorrect size."));
    for (int u = 1; u <= 3; ++u)
        EXPECT_EQ(pd::dens_intrinsicv(u), 7.0) << "written before the size check";
}

// The densities at a potential in each Fermi method, with a nonparabolicity
// and the two quasi-Fermi levels apart (a carrier read with the other's level,
// or with other Fermi settings, shows): bit for bit the per-point calls.
TEST_F(Intrinsic, DensitiesAtAGivenPotentialInEveryFermiMethod) {
    install(4, gaas_gap_ev(), 0.0, 0.7);
    pd::alpha_condm.fill(0.02);
    for (int u = 1; u <= 4; ++u)
        sq3::fermi_level::fermi_pv(u) -= 0.1 * q;
    const std::vector<double> phi = {0.0, 0.3, -0.4, 1.2};
    for (const char* mode : {"3", "4", "1"}) {
        sq3::control_numeric::fermifunctionmode1d = mode;
        sq3::densities::fermifunctionmode = 'x';
        gid::get_dens_intrinsicv(phi);
        EXPECT_EQ(sq3::densities::fermifunctionmode, mode[0]);
        for (int u = 1; u <= 4; ++u) {
            const double p = phi[static_cast<std::size_t>(u - 1)];
            const double n = sq3::densities::density(u, p, 0.0, "el", 0, 0, "BothSpin", "class");
            const double h = sq3::densities::density(u, p, 0.0, "hl", 0, 0, "BothSpin", "class");
            EXPECT_EQ(std::bit_cast<std::uint64_t>(pd::dens_intrinsicv(u)),
                      std::bit_cast<std::uint64_t>(std::sqrt(std::abs(n * h))))
                << mode << " at " << u;
        }
    }
}

// A second call at the same inputs takes the first one's result; a change of
// any one value the densities read, between the calls, must give the result
// of a fresh computation. Each change is applied to a grid that has seen a
// call with the inputs before it.
TEST_F(Intrinsic, RepeatedDensitiesFollowEveryChangedInput) {
    using change = void (*)(std::vector<double>&);
    const std::vector<std::pair<const char*, change>> changes{
        {"potential", [](std::vector<double>& phi) { phi[1] += 0.01; }},
        {"potential sign of zero", [](std::vector<double>& phi) { phi[0] = -0.0; }},
        {"conduction edge", [](std::vector<double>&) { pd::e_cm(1, 2) += 0.01 * q; }},
        {"conduction density of states", [](std::vector<double>&) { pd::n_cm(1, 3) *= 1.25; }},
        {"conduction nonparabolicity", [](std::vector<double>&) { pd::alpha_condm(1, 1) = 0.05; }},
        {"valence edge", [](std::vector<double>&) { pd::e_vm(2, 2) -= 0.02 * q; }},
        {"valence density of states", [](std::vector<double>&) { pd::n_vm(1, 3) *= 0.8; }},
        {"valence nonparabolicity", [](std::vector<double>&) { pd::alpha_valm(2, 1) = 0.03; }},
        {"electron Fermi level", [](std::vector<double>&) { sq3::fermi_level::fermi_nv(2) = 0.6 * q; }},
        {"hole Fermi level", [](std::vector<double>&) { sq3::fermi_level::fermi_pv(3) = 0.6 * q; }},
        {"valence band count", [](std::vector<double>&) { pd::num_val_bandsv(1) = 1; }},
        {"conduction band count", [](std::vector<double>&) { pd::num_cond_bandsv(2) = 0; }},
        {"temperature", [](std::vector<double>&) { pd::betav *= 1.01; }},
        {"Fermi precision",
         [](std::vector<double>&) { sq3::control_numeric::fermifunctionprecision1d = 1e-6; }},
        {"Fermi method", [](std::vector<double>&) { sq3::control_numeric::fermifunctionmode1d = "4"; }},
    };
    const auto fresh = [](const std::vector<double>& phi, int u) {
        const double p = phi[static_cast<std::size_t>(u - 1)];
        const double n = sq3::densities::density(u, p, 0.0, "el", 0, 0, "BothSpin", "class");
        const double h = sq3::densities::density(u, p, 0.0, "hl", 0, 0, "BothSpin", "class");
        return std::sqrt(std::abs(n * h));
    };
    std::vector<double> phi = {0.0, 0.3, 0.6};
    pd::alpha_condm.fill(0.02);
    gid::get_dens_intrinsicv(phi);
    std::vector<double> before(3);
    for (int u = 1; u <= 3; ++u)
        before[static_cast<std::size_t>(u - 1)] = pd::dens_intrinsicv(u);
    // The repeated call restores its result even where the vector was overwritten.
    pd::dens_intrinsicv.fill(7.0);
    gid::get_dens_intrinsicv(phi);
    for (int u = 1; u <= 3; ++u)
        EXPECT_EQ(pd::dens_intrinsicv(u), before[static_cast<std::size_t>(u - 1)]) << u;
    for (const auto& [name, apply] : changes) {
        gid::get_dens_intrinsicv(phi);
        apply(phi);
        gid::get_dens_intrinsicv(phi);
        bool changed = false;
        for (int u = 1; u <= 3; ++u) {
            const double expected = fresh(phi, u);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(pd::dens_intrinsicv(u)),
                      std::bit_cast<std::uint64_t>(expected))
                << name << " at " << u;
            changed = changed || pd::dens_intrinsicv(u) != before[static_cast<std::size_t>(u - 1)];
        }
        // A change that left every result as it was would not show a stale one.
        if (std::string_view(name) != "potential sign of zero") {
            EXPECT_TRUE(changed) << name;
        }
        for (int u = 1; u <= 3; ++u)
            before[static_cast<std::size_t>(u - 1)] = pd::dens_intrinsicv(u);
    }
    // The densities leave the Fermi settings of their last call behind, whether
    // computed or taken again.
    sq3::densities::fermifunctionprecision = 0.5;
    gid::get_dens_intrinsicv(phi);
    EXPECT_EQ(sq3::densities::fermifunctionprecision, 1e-6);
    EXPECT_EQ(sq3::densities::fermifunctionmode, '4');
}

// The same on a grid of two regions, long enough that the kept band data
// hold runs of many equal points: a change inside the second region, far
// from its first point, and one that moves the boundary between the regions.
TEST_F(Intrinsic, RepeatedDensitiesFollowChangesWithinRegions) {
    const int n = 1200;
    install(n, gaas_gap_ev(), 0.0, 0.7);
    for (int u = n / 2 + 1; u <= n; ++u)
        pd::e_cm(1, u) += 0.05 * q;
    const std::vector<double> phi(static_cast<std::size_t>(n), 0.2);
    const auto check = [&](const char* name, int u) {
        gid::get_dens_intrinsicv(phi);
        const double e = sq3::densities::density(u, 0.2, 0.0, "el", 0, 0, "BothSpin", "class");
        const double h = sq3::densities::density(u, 0.2, 0.0, "hl", 0, 0, "BothSpin", "class");
        EXPECT_EQ(pd::dens_intrinsicv(u), std::sqrt(std::abs(e * h))) << name;
    };
    gid::get_dens_intrinsicv(phi);
    const double second_region = pd::dens_intrinsicv(n);
    pd::alpha_valm(2, 1000) = 0.03;
    check("inside the second region", 1000);
    pd::e_cm(1, n / 2 + 1) = pd::e_cm(1, 1);
    check("boundary moved", n / 2 + 1);
    EXPECT_NE(pd::dens_intrinsicv(n / 2 + 1), second_region);
    pd::n_cm(1, n) *= 1.1;
    check("last point", n);
}

// Two transport leads with the given chemical potentials (eV).
std::vector<sq3::cbr_mod::cbr_lead> leads_at(double first, double second) {
    std::vector<sq3::cbr_mod::cbr_lead> v(2);
    v[0].chemical_potential = first;
    v[1].chemical_potential = second;
    return v;
}

// Unknown 2 lies in quantum cluster 1 (the main transport cluster) with
// classical bands only, so its full density is the classical one.
class FermiFromDensity : public ClassicalRow {
  protected:
    void SetUp() override {
        install(3, 1.4225, 0.0, 0.3);
        namespace gi = sq3::gitter;
        gi::num_qr_regions = 1;
        gi::phys_gridm.allocate({3, 3}, 1);
        gi::quantum_gridm.allocate({3, 1, 1}, 0);
        gi::quantumreg_numm.allocate({3, 1, 1}, 0);
        gi::mat_numberv.allocate({3}, 1);
        gi::map_qr_to_materialv.allocate({1, 1}, 1);
        for (int u = 1; u <= 3; ++u)
            gi::phys_gridm(u, 1) = u;
        gi::quantum_gridm(2, 1, 1) = 1;
        gi::quantumreg_numm(2, 1, 1) = 1;
        // The cluster's one local point is node 2.
        gi::dim_qrv.allocate({1}, 1);
        gi::inv_quantumreg_numm.allocate({1, 1, 3}, 1);
        gi::inv_quantumreg_numm(1, 1, 1) = 2;
        gi::n_1 = 3;
        gi::n_2 = gi::n_3 = 1;
        gi::addressm.allocate({3, 1, 1});
        gi::pointinfom.allocate({3, 1, 1}, 0);
        for (int u = 1; u <= 3; ++u)
            gi::addressm(u, 1, 1) = u;
        sq3::quantum_models::def_quantum_modelsm = {
            density_test::one_material_model({"class"}, {"class", "class"})};
        sq3::potentials::phiv.allocate({3}, 0.05);
        sq3::control_cbr::main_qr_num = 1;
        sq3::control_cbr::num_leads = 2;
        sq3::cbr_mod::cbr_leadv = leads_at(1.0, 1.6);
        sq3::cbr_mod::cbr_densityv.allocate({1, 1});
    }
};

TEST_F(FermiFromDensity, LevelThatReproducesTheDensity) {
    for (const char* carrier : {"el", "hl"}) {
        sq3::control_cbr::cbr_chargec = carrier;
        const bool el = std::string(carrier) == "el";
        // The target: the density with the band edge (shifted by phi) on E_F,
        // N F_1/2(0) in units of 1e18 cm^-3.
        const double edge = el ? 1.4225 - 0.05 : -0.05; // eV
        const double nv = el ? nc_of_mass(m_e) : nc_of_mass(m_hh) + nc_of_mass(m_lh);
        sq3::cbr_mod::cbr_densityv(1, 1) = nv * 0.7651470246254079 * 1e-6 / 1e18;
        sq3::cbr_mod::cbr_leadv = el ? leads_at(1.0, 1.6) : leads_at(-0.4, 0.2);
        const double before_n = sq3::fermi_level::fermi_nv(2), before_p = sq3::fermi_level::fermi_pv(2);
        EXPECT_NEAR(gid::getfermilevelfromdensity(2), edge, 1e-9) << carrier;
        EXPECT_EQ(sq3::fermi_level::fermi_nv(2), before_n);
        EXPECT_EQ(sq3::fermi_level::fermi_pv(2), before_p);
        EXPECT_FALSE(sq3::cbr_mod::quasifermilevell);
    }
    // A point outside the main cluster compares with density 0.
    sq3::control_cbr::cbr_chargec = "el";
    const double n = -sq3::densities::density(1, 0.05, 0.0, "el", 0, 0, "BothSpin");
    EXPECT_NEAR(gid::testcbrdensityelectrons(1, 0.3), n / q * 1e-24, 1e-12 * n / q * 1e-24);
}

TEST_F(FermiFromDensity, LeadsAtOneLevelAndNoLeads) {
    sq3::cbr_mod::cbr_leadv = leads_at(0.7, 0.7 + 1e-14);
    const auto r = run_captured([] { EXPECT_EQ(gid::getfermilevelfromdensity(2), 0.7); });
    EXPECT_FALSE(r.stopped());
    EXPECT_EQ(r.out, "");
    sq3::control_cbr::num_leads = 0;
    const auto none = run_captured([] { gid::getfermilevelfromdensity(2); });
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(contains(none.out, "Error getfermilevelfromdensity: No leads."));
}

} // namespace
