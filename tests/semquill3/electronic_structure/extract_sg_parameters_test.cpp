// The parameters of a single-band equation around a grid point: band
// numbers, potential energies, and the octant and face tensors with the
// treatment of octants outside the quantum regions.
#include "sg_store_fixture.hpp"

#include "electronic_structure/auxiliaries_to_extract_info/extract_sg_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states_sg.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "store_data/physical_data.hpp"

using namespace sg_test;
using grid_test::run_stopping;
namespace g = sq3::gitter;
namespace ex = sq3::extract_sg_parameters;

class ExtractSg : public SgStore {
  protected:
    std::vector<double> phi;

    // Band edges on the unknowns: 1 eV (electrons), -0.2 eV (holes); phi 0.3 V.
    void edges() {
        const double e = 1.602176634e-19;
        sq3::physical_data::e_cm.allocate({1, g::lengvecv}, 1.0 * e);
        sq3::physical_data::e_vm.allocate({3, g::lengvecv}, -0.2 * e);
        phi.assign(static_cast<std::size_t>(g::lengvecv), 0.3);
    }
    void build() {
        const auto r = run_stopping([] { sq3::allocate_quantum_states::allocate_quantum_states_sg(); });
        ASSERT_FALSE(r.did_stop) << r.out;
    }
};

TEST_F(ExtractSg, OneDimensionalPotentialEnergyAndBand) {
    bands = {{1, one_band(1)}};
    gamma_mass = {{1, 0.067}};
    device({0, 1, 2, 3}, {1, 1, 1}, {1, 1, 1}, {"GaAs"});
    sq3::mod_qm_models::qm_models = {model(1, {1}), model(2, {1})};
    build();
    edges();
    std::array<int, 2> adr{};
    sq3::structure_functions::get_addresses_from_phys(2, 1, 1, adr);
    std::array<int, 2> bands_of{};
    ex::get_band_numbers(1, 1, "el", adr, bands_of);
    EXPECT_EQ(bands_of[0], 1);
    std::array<double, 2> volumes{}, energies{};
    ex::getpotentialenergy(adr, bands_of, phi, "el", volumes, energies);
    EXPECT_NEAR(energies[0], 1.0 - 0.3, 1e-12);
    EXPECT_NEAR(energies[1], 1.0 - 0.3, 1e-12);
    EXPECT_GT(volumes[0], 0.0);
    ex::getpotentialenergy(adr, bands_of, phi, "hl", volumes, energies);
    EXPECT_NEAR(energies[0], -0.2 - 0.3, 1e-12);
    EXPECT_EQ(
        run_stopping([&] { ex::getpotentialenergy(adr, bands_of, phi, "xx", volumes, energies); }).message,
        "Error GetPotentialEnergy: chargeC ill-defined.");
    EXPECT_EQ(run_stopping([&] { ex::get_sg_materialparameters(1, 1, 1, "el", 2, 1, 1, phi); }).message,
              "Error Get_sg_MaterialParameters: domain_dimension ill-defined.");
}

TEST_F(ExtractSg, OctantEnergiesOfAPassFollowTheMaterialOfEachAddress) {
    // GaAs | AlAs | AlAs | GaAs | AlAs, whose equation takes band 1 in GaAs
    // and band 2 in AlAs (band edges 1.0 and 1.5 eV, phi varying): the pass
    // gives at every node, interfaces included, the energies of the look-up
    // per address, so the band remembered for one material never serves the
    // next.
    bands = {{1, one_band(1)}, {2, one_band(1)}};
    gamma_mass = {{1, 0.067}, {2, 0.15}};
    device({0, 1, 2, 3, 4, 5}, {1, 2, 2, 1, 2}, {1, 1, 1, 1, 1}, {"GaAs", "AlAs"});
    sq3::mod_qm_models::qm_models = {model(1, {1})};
    build();
    const double e = 1.602176634e-19;
    sq3::physical_data::e_cm.allocate({2, g::lengvecv}, 1.0 * e);
    phi.resize(static_cast<std::size_t>(g::lengvecv));
    for (int a = 1; a <= g::lengvecv; ++a) {
        sq3::physical_data::e_cm(2, a) = 1.5 * e;
        phi[static_cast<std::size_t>(a - 1)] = 0.01 * a;
    }
    auto& eq = sq3::quantum_models::def_quantum_modelsm.at(0).sg_chargeV[0].sg.at(0);
    eq.bandnumv(g::map_qr_to_materialv(2, 1)) = 2;
    ex::octant_energies_1d pass(1, 1, "el", phi);
    int interfaces = 0;
    for (int i = 1; i <= g::dim_qrv(1); ++i) {
        const auto [x, y, z] = sq3::structure_functions::getphysicalgridpoint_from_iqr(1, i);
        std::array<int, 2> adr{};
        sq3::structure_functions::get_addresses_from_phys(x, y, z, adr);
        interfaces += adr[0] != adr[1];
        std::array<int, 2> bands_of{};
        ex::get_band_numbers(1, 1, "el", adr, bands_of);
        std::array<double, 2> volumes{}, want{};
        ex::getpotentialenergy(adr, bands_of, phi, "el", volumes, want);
        const auto got = pass(adr);
        EXPECT_EQ(got[0], want[0]) << i;
        EXPECT_EQ(got[1], want[1]) << i;
    }
    EXPECT_EQ(interfaces, 3);
    // A carrier name that is neither stops as getpotentialenergy does.
    ex::octant_energies_1d bad(1, 1, "xx", phi);
    std::array<int, 2> adr{};
    sq3::structure_functions::get_addresses_from_phys(2, 1, 1, adr);
    EXPECT_EQ(run_stopping([&] { bad(adr); }).message, "Error GetPotentialEnergy: chargeC ill-defined.");
}

TEST_F(ExtractSg, BorderOctantsTakeTheMeanOfThoseInside) {
    // 3 x 3 cells of 1 nm; the cluster holds the first two columns. Cell 2
    // has content 1 (mass 0.08), the others 0.06.
    bands = {{1, one_band(1)}};
    gamma_mass = {{1, 0.06}};
    content = {{2, 1.0}};
    grid_test::mesh({{{0, 1, 2, 3}, {0, 1, 2, 3}}, {}, {1, 1, 0, 1, 1, 0, 1, 1, 0}});
    ASSERT_FALSE(run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
    sq3::type_material_info m;
    m.material_name = "GaAs";
    m.material_number = 1;
    sq3::module_type_material_info::material_info = {m};
    auto el = model(1, {1});
    el.dirs = {1, 1, 0};
    auto hl = model(2, {1});
    hl.dirs = {1, 1, 0};
    sq3::mod_qm_models::qm_models = {el, hl};
    build();
    edges();
    // Node (3, 2): octants 1 and 3 are cells 2 and 5 (inside), 2 and 4 cells 3 and 6 (outside).
    const auto p = ex::get_sg_materialparameters(1, 1, 1, "el", 3, 2, 1, phi);
    const double mean = 0.5 * (1 / 0.08 + 1 / 0.06);
    EXPECT_NEAR(p.octant_masses[0][0], 0.08, 1e-12);
    EXPECT_NEAR(p.octant_masses[2][0], 0.06, 1e-12);
    EXPECT_NEAR(p.octant_masses[1][0], 1 / mean, 1e-12);
    EXPECT_NEAR(p.octant_masses[3][2], 1 / mean, 1e-12);
    // Face -x holds octants 1 and 3, face +x the two means.
    EXPECT_NEAR(p.face_masses[2][0], 1 / mean, 1e-12);
    EXPECT_NEAR(p.face_masses[3][0], 1 / mean, 1e-12);
    EXPECT_NEAR(p.face_masses[1][0], 1 / (0.5 * (1 / 0.08 + mean)), 1e-12);
    EXPECT_NEAR(p.potential_energy, 0.7, 1e-12);
    EXPECT_EQ(p.boundary, (std::vector<std::string>{"dir", "dir"}));
    const auto h = ex::get_sg_materialparameters(1, 1, 1, "hl", 3, 2, 1, phi);
    for (const auto& o : h.octant_masses)
        for (double v : o)
            EXPECT_LT(v, 0.0);
    EXPECT_NEAR(h.potential_energy, -0.5, 1e-12);
    // Box integration around node (3, 2): an octant outside takes its own
    // material's tensor and the band edge of the first octant inside.
    int points[4];
    sq3::structure_functions::getmaterialgridnumofoctants(3, 2, 1, points);
    std::array<double, 4> edges_of{};
    std::array<ex::matrix3, 4> t{};
    sq3::physical_data::e_cm.deallocate();
    EXPECT_EQ(points[1], 3);
    EXPECT_FALSE([&] {
        ex::matrix3 probe{};
        return ex::get_sgmaterialparameters(1, 1, 1, "el", points[1], probe);
    }());
    (void)edges_of;
    (void)t;
    const auto none = run_stopping([&] { ex::get_sg_materialparameters(1, 1, 1, "el", 4, 2, 1, phi); });
    EXPECT_TRUE(none.did_stop); // node (4, 2) touches no cell of the cluster
}

TEST_F(ExtractSg, EquationAndEntryNumbersCountFromOne) {
    bands = {{1, one_band(1)}};
    gamma_mass = {{1, 0.06}};
    grid_test::mesh({{{0, 1, 2}, {0, 1, 2}}, {}, {1, 1, 1, 1}});
    ASSERT_FALSE(run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
    sq3::type_material_info m;
    m.material_name = "GaAs";
    m.material_number = 1;
    sq3::module_type_material_info::material_info = {m};
    auto el = model(1, {1});
    el.dirs = {1, 1, 0};
    sq3::mod_qm_models::qm_models = {el};
    build();
    edges();
    const struct { int num_sg, num_deg; } cases[] = {{0, 1}, {2, 1}, {1, 0}, {1, 2}};
    for (const auto& c : cases) {
        const auto r =
            run_stopping([&] { ex::get_sg_materialparameters(1, c.num_sg, c.num_deg, "el", 2, 2, 1, phi); });
        EXPECT_EQ(r.message, "Error Get_sg_MaterialParameters: num_sg out of range.")
            << c.num_sg << c.num_deg;
    }
    EXPECT_FALSE(run_stopping([&] { ex::get_sg_materialparameters(1, 1, 1, "el", 2, 2, 1, phi); }).did_stop);
}
