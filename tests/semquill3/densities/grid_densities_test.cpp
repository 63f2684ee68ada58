// The densities over the grid: the total space charge with ionised dopants
// and polarization charges (interface and domain-end charges in one
// dimension only, the multiple point of an interface getting the interface
// charge on both copies), and the density of one carrier at the run's
// potential in and after the classical phase.
#include "densities/densities.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "poisson_block/poisson_control.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "store_data/polarizations.hpp"
#include "store_data/potentials/potentials.hpp"

#include "density_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <vector>

namespace {

using namespace density_test;
namespace dn = sq3::densities;
namespace pol = sq3::polarizations;
using test_support::run_captured;

// Three nodes, node 2 an interface with two addresses: four unknowns.
// Spacings 2 and 4 give box volumes 1, 3 and 2.
class GridDensities : public ClassicalRow {
  protected:
    std::vector<double> conc{1e23 * 1.0};
    std::vector<int> imp{1};

    void SetUp() override {
        install(4);
        gi::n_1 = 3;
        gi::n_2 = 1;
        gi::n_3 = 1;
        gi::h_1v.allocate({2});
        gi::h_1v(1) = 2.0;
        gi::h_1v(2) = 4.0;
        gi::addressm.allocate({3, 1, 1});
        gi::addressm(1, 1, 1) = 1;
        gi::addressm(2, 1, 1) = 2;
        gi::addressm(3, 1, 1) = 4;
        gi::pointinfom.allocate({3, 1, 1}, 0);
        gi::pointinfom(2, 1, 1) = 1;
        gi::phys_gridm.allocate({4, 3}, 1);
        gi::phys_gridm(1, 1) = 1;
        gi::phys_gridm(2, 1) = 2;
        gi::phys_gridm(3, 1) = 2;
        gi::phys_gridm(4, 1) = 3;
        pol::background_piezov.allocate({4});
        pol::background_pyrov.allocate({4});
        for (int u = 1; u <= 4; ++u) {
            pol::background_piezov(u) = 10.0 * u;
            pol::background_pyrov(u) = -1.0 * u;
        }
        pol::interface_piezov.allocate({1, 1}, 30.0);
        pol::interface_pyrov.allocate({1, 1}, 6.0);
        pol::boundary_piezo1dv.allocate({2});
        pol::boundary_pyro1dv.allocate({2});
        pol::boundary_piezo1dv(1) = 5.0;
        pol::boundary_piezo1dv(2) = 7.0;
        pol::boundary_pyro1dv(1) = 0.5;
        pol::boundary_pyro1dv(2) = 0.25;
        // A donor on unknown 3, its level at the band edge 0.5 eV above E_F: ionised to within 1e-8.
        namespace dop = sq3::doping;
        dop::num_levelsv.allocate({1}, 1);
        dop::e_v.allocate({1, 1}, 0.0);
        dop::g_v.allocate({1, 1}, 1.0);
        dop::dopingv.allocate({4});
        dop::dopingv(3).num_donors = 1;
        dop::dopingv(3).donor_concv = conc;
        dop::dopingv(3).donor_impnumv = imp;
    }
};

TEST_F(GridDensities, PolarizationChargesInOneDimension) {
    std::vector<double> piezo(4), pyro(4);
    dn::get_piezo_pyro_charge(piezo, pyro);
    EXPECT_EQ(piezo, (std::vector<double>{10.0 + 5.0, 20.0 + 10.0, 30.0 + 10.0, 40.0 + 3.5}));
    EXPECT_EQ(pyro, (std::vector<double>{-1.0 + 0.5, -2.0 + 2.0, -3.0 + 2.0, -4.0 + 0.125}));
}

TEST_F(GridDensities, TotalSpaceCharge) {
    const std::vector<double> phi = {0.0, 0.1, 0.2, 0.3};
    std::vector<double> carriers(4), total(4);
    dn::getelectronandholedensity(phi, std::vector<double>(4, 0.0), carriers);
    dn::gettotalchargedensity(phi, total);
    const std::vector<double> polar = {15.0 - 0.5, 30.0, 40.0 - 1.0, 43.5 - 3.875};
    for (std::size_t u = 0; u < 4; ++u) {
        const double donors = u == 2 ? q * 1e23 : 0.0;
        EXPECT_NEAR(total[u], carriers[u] + donors + polar[u], 1e-8 * (std::abs(donors) + 1.0)) << u;
    }
    // Two dimensions: the background charges alone.
    sq3::module_common_masks::domain_dimension = 2;
    dn::getelectronandholedensity(phi, std::vector<double>(4, 0.0), carriers);
    dn::gettotalchargedensity(phi, total);
    for (std::size_t u = 0; u < 4; ++u) {
        const double donors = u == 2 ? q * 1e23 : 0.0;
        const double background = 9.0 * static_cast<double>(u + 1);
        EXPECT_NEAR(total[u], carriers[u] + donors + background, 1e-8 * (std::abs(donors) + 1.0)) << u;
    }
    const auto r = run_captured([&] {
        std::vector<double> short_total(3);
        dn::gettotalchargedensity(phi, short_total);
    });
    EXPECT_EQ(r.status, 1);
}

TEST_F(GridDensities, CarrierAtTheRunPotentialInAndAfterTheClassicalPhase) {
    sq3::potentials::phiv.allocate({4}, 0.1);
    // Unknown 1 lies in a quantum cluster whose conduction band is single-band.
    gi::num_qr_regions = 1;
    gi::quantum_gridm.allocate({3, 1, 1}, 0);
    gi::quantumreg_numm.allocate({3, 1, 1}, 0);
    gi::quantum_gridm(1, 1, 1) = 1;
    gi::quantumreg_numm(1, 1, 1) = 1;
    gi::mat_numberv.allocate({4}, 1);
    gi::map_qr_to_materialv.allocate({1, 1}, 1);
    auto m = density_test::one_material_model({"sg_1b"}, {"class", "class"});
    m.sg_chargeV[0].num_sg = 1;
    sq3::quantum_models::def_quantum_modelsm = {m};
    sq3::quantum_solutions::sgchargev[0].qcv = {density_test::sg_equations({1.5})};

    sq3::poisson_control::classl = true;
    EXPECT_EQ(dn::getdensity_for_multiple_grid(1, "el"),
              dn::density(1, 0.1, 0.0, "el", 0, 0, "BothSpin", "class"));
    EXPECT_EQ(dn::getdensity_for_multiple_grid(2, "hl"), dn::density(2, 0.1, 0.0, "hl", 0, 0, "BothSpin"));
    sq3::poisson_control::classl = false;
    EXPECT_EQ(dn::getdensity_for_multiple_grid(1, "hl"),
              dn::density(1, 0.1, 0.0, "hl", 0, 0, "BothSpin", "class"));
    // After it the single-band states of the cluster count, at the run potential.
    sq3::derived_constants::h2b2m_jm2 = 6.10426432246e-39;
    density_test::fill_sg_states(1, {1.45}, {{0.3}}, {0.067}, 1.5);
    const double full = dn::density(1, 0.1, 0.0, "el", 0, 0, "BothSpin");
    EXPECT_EQ(dn::getdensity_for_multiple_grid(1, "el"), full);
    EXPECT_LT(full, dn::density(1, 0.1, 0.0, "el", 0, 0, "BothSpin", "cl_pt"));
    // No k.p bands: the background charge is 0, in the cluster and outside.
    EXPECT_EQ(dn::fullbandbackgrounddensity_multiple(2), 0.0);
}

} // namespace

namespace {

// The corners of a cell are the copies of its nodes that face it: cell 1
// takes unknowns 1 and 2 (the lower copy of the interface node), cell 2
// unknowns 3 and 4.
TEST_F(GridDensities, MeanOverTheCornersOfAMaterialPoint) {
    sq3::define_geometry::n_material_points = 2;
    sq3::potentials::phiv.allocate({4});
    for (int u = 1; u <= 4; ++u)
        sq3::potentials::phiv(u) = 0.1 * u;
    const auto d = [](int u, const char* c) {
        return dn::density(u, 0.1 * u, 0.0, c, 0, 0, "BothSpin", "class");
    };
    EXPECT_DOUBLE_EQ(dn::getdensity_for_materialgridpoint(1, "el"), (d(1, "el") + d(2, "el")) / 2.0);
    EXPECT_DOUBLE_EQ(dn::getdensity_for_materialgridpoint(2, "hl"), (d(3, "hl") + d(4, "hl")) / 2.0);
}

} // namespace
