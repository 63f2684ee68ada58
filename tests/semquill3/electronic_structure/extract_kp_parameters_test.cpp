// The k.p parameters at a node: the uniform layout of every kind, the octant
// rows with the mean of the k.p octants standing in for the others, the face
// means, and the potential at ordinary and interface nodes. The stored sets
// are written here directly (position p of the set of cluster point n holds
// 100 n + p), so that every mean can be checked by hand.
#include "../grid_and_geometry/grid_fixture.hpp"

#include "common/run_state.hpp"
#include "electronic_structure/auxiliaries_to_extract_info/extract_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <numeric>
#include <vector>

namespace ex = sq3::extract_kp_parameters;
namespace store = sq3::kp_parameters;
using ex::par_vector;
using test_support::run_captured;

namespace {

class ExtractKp : public ::testing::Test {
  protected:
    std::vector<double> phi;

    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }

    // The mesh with its quantum clusters; cluster 1 uses 8-band k.p, its
    // sets are of kind "8x8_wz" (the layout of parV itself); phi(adr) = adr / 10.
    void device(const grid_test::material_grid& g) {
        grid_test::mesh(g);
        ASSERT_FALSE(
            grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
        auto& models = sq3::quantum_models::def_quantum_modelsm;
        models.assign(static_cast<std::size_t>(sq3::gitter::num_qr_regions), {});
        auto& m = models[0];
        m.num_mat_qc = 1;
        m.num_condv.allocate({1}, 1);
        m.num_valv.allocate({1}, 1);
        m.treat_elc.allocate({1, 1}, "kp_8b");
        m.treat_hlc.allocate({1, 1}, "kp_8b");
        store::kp_parametersv.allocate({sq3::gitter::num_qr_regions});
        auto& c = store::kp_parametersv(1);
        c.kind_kpc = "8x8_wz";
        c.length = 21;
        c.number_of_sets = sq3::gitter::map_qr_halvardv(1).number_of_points;
        c.values.resize(static_cast<std::size_t>(21 * c.number_of_sets));
        for (int n = 1; n <= c.number_of_sets; ++n)
            for (int p = 1; p <= 21; ++p)
                c.set(n)[static_cast<std::size_t>(p - 1)] = 100.0 * n + p;
        phi.resize(static_cast<std::size_t>(sq3::gitter::lengvecv));
        for (std::size_t a = 0; a < phi.size(); ++a)
            phi[a] = (a + 1) / 10.0;
        sq3::pass_over_mod::phi_kpv = phi;
    }
    // The set of cluster point n as parV.
    static par_vector set_of(int n) {
        par_vector v{};
        for (int p = 1; p <= 21; ++p)
            v[static_cast<std::size_t>(p - 1)] = 100.0 * n + p;
        return v;
    }
    static par_vector mean(const par_vector& a, const par_vector& b) {
        par_vector m{};
        for (std::size_t p = 0; p < m.size(); ++p)
            m[p] = (a[p] + b[p]) / 2;
        return m;
    }
    static void expect_near(const par_vector& got, const par_vector& want) {
        for (std::size_t p = 0; p < want.size(); ++p)
            EXPECT_NEAR(got[p], want[p], 1e-12) << "position " << p + 1;
    }
};

} // namespace

TEST_F(ExtractKp, EveryKindMapsOntoTheUniformLayout) {
    const std::vector<double> zb6 = {1, 2, 3, 4, 0.3, 0.1, 7};
    expect_near(ex::map_kp_parameters_on_parv("6x6_zb", zb6),
                {1, 1, 2, 2, 2, 3, 3, 4, 4, 0, 0, 0, 7, 7, 0, 0, 0, 0.1, 0, 0.1, 0.1});
    const std::vector<double> zb8 = {1, 2, 3, 4, 0.3, 0.1, 7, 8, 9, 10};
    expect_near(ex::map_kp_parameters_on_parv("8x8_zb", zb8),
                {1, 1, 2, 2, 2, 3, 3, 4, 4, 8, 8, 8, 7, 7, 9, 9, 10, 0.1, 0, 0.1, 0.1});
    std::vector<double> wz6(15);
    std::iota(wz6.begin(), wz6.end(), 1.0);
    expect_near(ex::map_kp_parameters_on_parv("6x6_wz", wz6),
                {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 14, 15, 0, 0, 0, 10, 11, 12, 13});
    std::vector<double> wz8(21);
    std::iota(wz8.begin(), wz8.end(), 1.0);
    par_vector copy{};
    std::copy(wz8.begin(), wz8.end(), copy.begin());
    expect_near(ex::map_kp_parameters_on_parv("8x8_wz", wz8), copy);
    EXPECT_EQ(run_captured([&] { ex::map_kp_parameters_on_parv("4x4_zb", zb6); }).message,
              "Error Map_kp_Parameters_on_parV: kind_kpC ill-defined.");
}

TEST_F(ExtractKp, OctantsOutsideTheClusterTakeTheMeanOfThoseInside) {
    // 2 x 2 cells; the lower row (cells 1, 2) is the k.p cluster.
    device({{grid_test::even_planes(2), grid_test::even_planes(2)}, {}, {1, 1, 0, 0}});
    const auto r = ex::get_kp_materialparameters(2, 2, 1);
    const par_vector inside = mean(set_of(1), set_of(2));
    expect_near(r.octants.row(1), set_of(1));
    expect_near(r.octants.row(2), set_of(2));
    expect_near(r.octants.row(3), inside);
    expect_near(r.octants.row(4), inside);
    // The node's vector is that mean with both band edges lowered by the potential.
    par_vector shifted = inside;
    const double pot = phi[static_cast<std::size_t>(sq3::gitter::addressm(2, 2, 1) - 1)];
    shifted[16] -= pot;
    shifted[17] -= pot;
    expect_near(r.parv, shifted);

    const auto faces = ex::get_kp_materialparameters_between(r.octants);
    expect_near(faces[0], mean(set_of(1), inside));    // low x: octants 1, 3
    expect_near(faces[2], mean(set_of(1), set_of(2))); // low y: octants 1, 2
    expect_near(faces[3], inside);                     // high y: octants 3, 4
    expect_near(faces[4], {});
    expect_near(faces[5], {});

    // A node without any k.p cell around it stops.
    const auto none = run_captured([] { ex::get_kp_materialparameters(1, 3, 1); });
    EXPECT_TRUE(none.stopped());
    const auto lines = test_support::lines_of(none.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], " Error Get_kp_parameters2: Something went wrong.");
    EXPECT_EQ(lines[1], " j              =            5");
    EXPECT_EQ(run_captured([] { ex::get_kp_materialparameters(4, 1, 1); }).out.substr(0, 53),
              " Error Get_kp_MaterialParameters: Index out of range.");
}

TEST_F(ExtractKp, PotentialAtNodesWithCopies) {
    // 3D: materials alternate like a chequerboard, so node (2, 2, 2) has a copy per octant.
    device({{grid_test::even_planes(2), grid_test::even_planes(2), grid_test::even_planes(2)},
            {1, 2, 2, 1, 2, 1, 1, 2},
            std::vector<int>(8, 1)});
    const int t = sq3::gitter::pointinfom(2, 2, 2);
    ASSERT_GT(t, 0);
    ASSERT_EQ(sq3::gitter::punktartcv(t), 'a');
    const int a = sq3::gitter::addressm(2, 2, 2);
    double sum = 0;
    for (int c = 0; c < 8; ++c)
        sum += phi[static_cast<std::size_t>(a - 1 + c)];
    EXPECT_NEAR(ex::getelectrostaticpotential(2, 2, 2), sum / 8, 1e-12);
    // The same node through the finite-difference path: all eight octants are k.p.
    const auto r = ex::get_kp_materialparameters(2, 2, 2);
    EXPECT_NEAR(ex::averageparametersoveroctants(r.octants)[16] - r.parv[16], sum / 8, 1e-12);

    sq3::pass_over_mod::phi_kpv = {};
    EXPECT_EQ(run_captured([] { ex::getelectrostaticpotential(2, 2, 2); }).out,
              " Error GetElectrostaticPotential: phi_kpV in pass_over_mod not defined.\n");
}

TEST_F(ExtractKp, BoxIntegrationRowsWithAndWithoutPotential) {
    // 1D: three cells in the cluster; node 2 sees cells 1 and 2.
    device({{grid_test::even_planes(3)}, {}, {1, 1, 1}});
    sq3::pass_over_mod::phi_kpv = {};
    std::string crystal = "--";
    auto rows = ex::get_kp_material_parameters(2, 1, 1, true, crystal);
    EXPECT_EQ(crystal, "wz");
    expect_near(rows.row(1), set_of(1));
    expect_near(rows.row(2), set_of(2));
    EXPECT_EQ(run_captured([&] { ex::get_kp_material_parameters(2, 1, 1, false, crystal); }).message,
              "Error get_kp_material_parameters: phi_kpV in pass_over_mod not defined.");

    // With the potential each row loses the mean of its cell's two corner nodes.
    sq3::pass_over_mod::phi_kpv = phi;
    rows = ex::get_kp_material_parameters(2, 1, 1, false, crystal);
    const double cell2 = (phi[static_cast<std::size_t>(sq3::gitter::addressm(2, 1, 1) - 1)] +
                          phi[static_cast<std::size_t>(sq3::gitter::addressm(3, 1, 1) - 1)]) /
                         2;
    EXPECT_NEAR(rows.row(2)[16], set_of(2)[16] - cell2, 1e-12);
    EXPECT_NEAR(rows.row(2)[17], set_of(2)[17] - cell2, 1e-12);
    EXPECT_EQ(rows.row(2)[15], set_of(2)[15]);
}
