// The set-up and look-ups of the box-integration scheme: air clusters, the
// node range, the hexagonal c axis among the calculation axes, the reference
// lattice of the substrate with its pre-strain or pre-stress, and the strain
// of a material point read off nodal displacements.
#include "common/run_state.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/orientation/material_orientation.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "input_parser/strain_and_substrate/strain_minimization_model.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/new_strain.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <cmath>

namespace ns = sq3::new_strain;
namespace smm = sq3::strain_minimization_model;
namespace g = sq3::gitter;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;

namespace {

class NewStrain : public ::testing::Test {
  protected:
    void TearDown() override { sq3::run_state::reset_all(); }

    // A mesh with one cluster and one material number per cell; `cells`
    // names the kind of the cell's material: 1 GaAs-like (a = 0.5 nm), 2 air
    // (all elastic constants zero), 3 a wurtzite binary (a = 0.32,
    // c = 0.52 nm), 4 a zincblende ternary whose constants are zero.
    static void device(const std::vector<std::vector<double>>& planes, const std::vector<int>& cells) {
        sq3::run_state::reset_all();
        std::vector<int> numbers;
        for (std::size_t c = 0; c < cells.size(); ++c)
            numbers.push_back(static_cast<int>(c) + 1);
        grid_test::install({planes, numbers});
        const auto meshed = grid_test::run_stopping([] { sq3::generate_mesh_module::generate_mesh(); });
        ASSERT_FALSE(meshed.did_stop) << meshed.out;
        namespace mm = sq3::material_models;
        sq3::type_binary_zb_dflt solid, air;
        solid.lattice_constants = air.lattice_constants = {0.5, 0.5, 0.5};
        solid.lattice_constants_temp_coeff = air.lattice_constants_temp_coeff = {0, 0, 0};
        solid.elastic_constants_values = {122, 57, 60};
        air.elastic_constants_values = {0, 0, 0};
        sq3::type_binary_wz_dflt wz;
        wz.lattice_constants = {0.32, 0.32, 0.52};
        wz.lattice_constants_temp_coeff = {0, 0, 0};
        wz.elastic_constants_values = {390, 145, 106, 398, 105};
        sq3::type_ternary_zb_dflt alloy;
        alloy.binary_x = air;
        alloy.binary_1mx = air;
        alloy.bow_elastic_constants = {0, 0, 0};
        mm::binary_zb_dflt = {solid, air};
        mm::binary_wz_dflt = {wz};
        mm::ternary_zb_dflt = {alloy};
        const int kinds[4] = {1, 1, 3, 2}, nth[4] = {1, 2, 1, 1};
        auto& info = sq3::module_type_material_info::material_info;
        info.assign(cells.size(), {});
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto& r = info[c];
            r.material_number = static_cast<int>(c) + 1;
            r.material_model_number = kinds[cells[c] - 1];
            r.nth_model = nth[cells[c] - 1];
            for (std::size_t i = 0; i < 3; ++i)
                r.transform_cxyz_to_xyz[i][i] = 1;
        }
        sq3::mod_belongs_to_cluster::belongs_to_cluster = numbers;
        sq3::module_cluster_to_material::cluster_to_material = numbers;
        sq3::mod_input_scaling::prs0 = 1e9;
        sq3::module_common_masks::simulation_orientation = {1, 0, 0};
    }
};

} // namespace

TEST_F(NewStrain, AirClustersAreBuiltAfreshAndReported) {
    // Cells: air, solid, air ternary, air.
    device({{0, 1, 2, 3, 4}}, {2, 1, 4, 2});
    auto r = run_captured([] { ns::init_air_cluster(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    ASSERT_TRUE(ns::air_clustersv.allocated());
    ASSERT_EQ(ns::air_clustersv.extent(1), 2);
    EXPECT_EQ(ns::air_clustersv(1), 1);
    EXPECT_EQ(ns::air_clustersv(2), 4);
    EXPECT_TRUE(has_line(r.out, " There are            2 air clusters in the simulation domain.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " These cluster numbers are:            1           4")) << r.out;
    // The per-cluster lines of binaries come twice (counting and storing),
    // the ternary is never examined.
    const std::string first = "  cluster            1 : elastic constants =   0.0000000000000000  "
                              "0.0000000000000000  0.0000000000000000";
    std::size_t n = 0;
    for (const auto& l : test_support::lines(r.out))
        n += l == first;
    EXPECT_EQ(n, 2u) << r.out;
    EXPECT_FALSE(contains(r.out, "cluster            3 :"));
    EXPECT_TRUE(
        has_line(r.out, " An air cluster is defined as a material where all elastic constants are zero."));
    // A second call (a later outer step, or the raw read) builds the list anew.
    r = run_captured([] { ns::init_air_cluster(); });
    ASSERT_EQ(ns::air_clustersv.extent(1), 2);
    EXPECT_EQ(ns::air_clustersv(2), 4);
    // One air cluster: the singular lines.
    device({{0, 1, 2}}, {1, 2});
    r = run_captured([] { ns::init_air_cluster(); });
    EXPECT_TRUE(has_line(r.out, " There is            1 air cluster in the simulation domain.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " The cluster number is:            2")) << r.out;
    device({{0, 1, 2}}, {1, 1});
    r = run_captured([] { ns::init_air_cluster(); });
    EXPECT_TRUE(has_line(r.out, " There are no air clusters."));
    EXPECT_FALSE(ns::air_clustersv.allocated());
}

TEST_F(NewStrain, NodesAndPointsInsideTheAir) {
    // 2D: the cells (1, j) air, the cells (2, j) solid.
    device({{0, 1, 2}, {0, 1, 2}}, {2, 1, 2, 1});
    ns::init_min_max_point();
    EXPECT_FALSE(ns::inside_the_airl(1, 1, 1)); // no air list yet
    run_captured([] { ns::init_air_cluster(); });
    EXPECT_TRUE(ns::inside_the_airl(1, 1, 1)); // touches the air cell only
    EXPECT_TRUE(ns::inside_the_airl(1, 2, 1));
    EXPECT_FALSE(ns::inside_the_airl(2, 1, 1)); // touches the solid cell too
    EXPECT_FALSE(ns::inside_the_airl(3, 2, 1));
    EXPECT_TRUE(ns::mat_point_inside_the_airl(1));
    EXPECT_FALSE(ns::mat_point_inside_the_airl(2));
    // Substrate nodes: only on a structure grown on a substrate.
    EXPECT_TRUE(ns::belongs_to_substrate(2, 1, 1, 2));
    EXPECT_FALSE(ns::belongs_to_substrate(1, 1, 1, 2));
    smm::grownonsubstratel = false;
    EXPECT_FALSE(ns::belongs_to_substrate(2, 1, 1, 2));
    // A periodic axis of n nodes has n - 1 independent ones.
    ns::periodiclv = {true, false, false};
    ns::init_min_max_point();
    EXPECT_EQ(ns::max_pointv, (std::array<int, 3>{2, 3, 1}));
    EXPECT_EQ(ns::neumannlv, (std::array<bool, 3>{true, true, true}));
}

TEST_F(NewStrain, HexagonalCAxisAmongTheCalculationAxes) {
    namespace mo = sq3::mod_material_orientation;
    const struct {
        const char* what;
        int dim;
        std::vector<int> simulated;
        bool given;
        std::array<int, 3> want;
        std::vector<std::string> lines;
    } cases[] = {
        {"3D", 3, {1, 1, 1}, true, {1, 1, 2}, {"hexagonal c axis along direction #3"}},
        {"1D along z", 1, {0, 0, 1}, true, {2, 1, 1}, {"hexagonal c axis along direction #1"}},
        {"2D x, z", 2, {1, 0, 1}, true, {1, 2, 1}, {"hexagonal c axis along direction #2"}},
        {"no wurtzite input", 3, {1, 1, 1}, false, {1, 1, 1}, {}},
    };
    for (const auto& c : cases) {
        sq3::run_state::reset_all();
        sq3::module_common_masks::domain_dimension = c.dim;
        sq3::module_common_masks::simulation_orientation = c.simulated;
        if (c.given) {
            mo::miller1wzv = std::vector<int>{1, 1, -2, 0};
            mo::miller2wzv = std::vector<int>{1, -1, 0, 0};
            mo::miller3wzv = std::vector<int>{0, 0, 0, 1};
        }
        const auto r = run_captured([] { ns::make_wz_lat_constants(); });
        EXPECT_EQ(ns::wz_lat_constantsv, c.want) << c.what;
        EXPECT_EQ(test_support::lines(r.out), c.lines) << c.what;
    }
}

TEST_F(NewStrain, ReferenceLatticeOfTheSubstrate) {
    // 1D: cells solid, wurtzite, solid; the substrate is cluster 2 (wurtzite, c on axis 1).
    device({{0, 1, 2, 3}}, {1, 3, 1});
    EXPECT_EQ(ns::get_calc_lattice_constants(1), (std::array<double, 3>{5, 5, 5}));
    ns::wz_lat_constantsv = {2, 1, 1};
    const auto wz = ns::get_calc_lattice_constants(2);
    EXPECT_NEAR(wz[0], 5.2, 1e-12);
    EXPECT_NEAR(wz[1], 3.2, 1e-12);
    smm::substrate_cluster = 2;
    auto r = run_captured([] { ns::define_a_ref(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_NEAR(ns::a_refv[0], 3.2, 1e-12); // no Miller input: a on every axis
    EXPECT_EQ(ns::eps_substrate_off_diagm, sq3::matrix3{});
    // A given pre-strain scales the diagonal and keeps the shears.
    smm::substrate_cluster = 1;
    smm::substratestressorstrainl = smm::inputsubstratestrainl = true;
    smm::strain_epsilon_substratem = {{{0.01, 0.002, 0}, {0.002, -0.02, 0}, {0, 0, 0.03}}};
    r = run_captured([] { ns::define_a_ref(); });
    EXPECT_TRUE(
        has_line(r.out, "The substrate is strained. The strain tensor is specified in the input file."));
    EXPECT_NEAR(ns::a_refv[0], 5 * 1.01, 1e-12);
    EXPECT_NEAR(ns::a_refv[1], 5 * 0.98, 1e-12);
    EXPECT_NEAR(ns::a_refv[2], 5 * 1.03, 1e-12);
    EXPECT_EQ(ns::eps_substrate_off_diagm[0][1], 0.002);
    EXPECT_EQ(ns::eps_substrate_off_diagm[0][0], 0.0);
    // A substrate cluster without any material point has no lattice.
    smm::substrate_cluster = 5;
    r = run_captured([] { ns::define_a_ref(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, "Error define_a_ref: The substrate cluster owns no material grid point."))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " substrate-cluster-number =           5")) << r.out;
}

// A uniaxial stress sigma_xx on a cubic substrate strains it by the
// compliance: e_xx = S11 sigma, e_yy = e_zz = S12 sigma.
TEST_F(NewStrain, PreStressOfTheSubstrate) {
    device({{0, 1, 2}}, {1, 1});
    smm::substrate_cluster = 1;
    smm::substratestressorstrainl = smm::inputsubstratestressl = true;
    const double sigma = 1.0e9; // 1 GPa
    smm::stress_sigma_substratem = {{{sigma, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
    const auto r = run_captured([] { ns::define_a_ref(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " sigma_xx =   1.0000000000000000  [GPa]")) << r.out;
    const double c11 = 122e9, c12 = 57e9;
    const double s11 = (c11 + c12) / ((c11 - c12) * (c11 + 2 * c12)),
                 s12 = -c12 / ((c11 - c12) * (c11 + 2 * c12));
    EXPECT_NEAR(smm::strain_epsilon_substratem[0][0], s11 * sigma, 1e-15);
    EXPECT_NEAR(smm::strain_epsilon_substratem[1][1], s12 * sigma, 1e-15);
    EXPECT_NEAR(ns::a_refv[0], 5 * (1 + s11 * sigma), 1e-12);
    EXPECT_TRUE(has_line(r.out, "The strain tensor has been calculated from the stress tensor."));
}

// The strain of a point from the displacements of its corners: for
// u = A x the gradient is A, the strain its symmetric part plus the mismatch
// to the reference lattice; air reports none.
TEST_F(NewStrain, StrainOfAPointFromTheDisplacements) {
    const std::array<std::array<double, 3>, 3> A = {{{0.01, 0.02, 0}, {-0.03, 0.04, 0}, {0.05, 0.06, 0}}};
    // 2D, cells solid (a = 5 A) and air; the reference lattice 5.1 A.
    device({{0, 1, 2.5}, {0, 2, 3}}, {1, 2, 1, 1});
    run_captured([] { ns::init_air_cluster(); });
    ns::init_rotm();
    ns::latticeconstantsresultv = {5.1, 5.1, 5.1};
    ns::eps_off_diag_resm[0][1] = ns::eps_off_diag_resm[1][0] = 0.001;
    auto& um = sq3::strain_data::um;
    um.allocate({3, g::n_1, g::n_2, 1});
    for (int i = 1; i <= g::n_1; ++i)
        for (int j = 1; j <= g::n_2; ++j)
            for (int c = 1; c <= 3; ++c)
                um(c, i, j, 1) = 1e10 * (A[static_cast<std::size_t>(c - 1)][0] * g::xgridv(i) +
                                         A[static_cast<std::size_t>(c - 1)][1] * g::ygridv(j));
    sq3::matrix3 e{}, d{};
    ns::extract_new_strain_for_halvard(1, 0, e, &d);
    const double mismatch = (5.1 - 5) / 5;
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) {
            const double shear = r != c && r < 2 && c < 2 ? 0.001 : 0.0;
            const double diag = r == c ? mismatch : 0.0;
            EXPECT_NEAR(d[r][c], A[r][c] + diag + shear, 1e-14) << r << c;
            EXPECT_NEAR(e[r][c], (A[r][c] + A[c][r]) / 2 + diag + shear, 1e-14) << r << c;
        }
    ns::extract_new_strain_for_halvard(2, 0, e, &d);
    EXPECT_EQ(e, sq3::matrix3{});
    EXPECT_EQ(d, sq3::matrix3{});
    // Into the crystal axes of material 1: rotm^T e rotm.
    ns::rotm = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    sq3::matrix3 turned{};
    ns::extract_new_strain_for_halvard(1, 1, turned);
    ns::extract_new_strain_for_halvard(1, 0, e);
    EXPECT_NEAR(turned[0][0], e[1][1], 1e-15);
    EXPECT_NEAR(turned[0][1], -e[1][0], 1e-15);
    const auto r = run_captured([] {
        sq3::matrix3 x{};
        ns::extract_new_strain_for_halvard(5, 0, x);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test_support::lines(r.out),
              (std::vector<std::string>{"Error extract_new_strain_for_halvard: Number of point out of range.",
                                        " i_material =            5",
                                        " Must lie within the range: 1 <=            4"}));
}

TEST_F(NewStrain, AdviceBeforeACalculationOnASubstrate) {
    device({{0, 1, 2}}, {1, 2});
    run_captured([] { ns::init_air_cluster(); });
    ns::periodiclv = {true, false, false};
    auto r = run_captured([] { ns::print_advise(); });
    const auto l = test_support::lines(r.out);
    ASSERT_GE(l.size(), 13u);
    EXPECT_EQ(l.front(), std::string(61, '-'));
    EXPECT_TRUE(has_line(r.out, "being repeated periodically."));
    EXPECT_TRUE(has_line(r.out, "There are air clusters in the simulation domain."));
    EXPECT_TRUE(has_line(r.out, "In future we plan to do the check inside the code.   "));
    smm::grownonsubstratel = false;
    EXPECT_EQ(run_captured([] { ns::print_advise(); }).out, "");
}
