// The strain and distortion tensors in simulation axes: the rotation of the
// crystal-axes tensor by the material's orientation, the zeroing of round-off,
// and the modes that give zero or are not part of this build.
#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "output/mod_import_data.hpp"
#include "strain/strain_tensor_access.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

namespace sa = sq3::strain_access;
using tensor = sa::tensor;

namespace {

class StrainAxes : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        // Two points: material 1 with crystal axes along the simulation axes,
        // material 2 turned by 90 degrees about z (crystal x along simulation y).
        sq3::type_material_info a, b;
        a.material_number = 1;
        b.material_number = 2;
        for (int i = 0; i < 3; ++i)
            a.transform_cxyz_to_xyz[i][i] = 1;
        b.transform_cxyz_to_xyz = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
        sq3::module_type_material_info::material_info = {a, b};
        sq3::gitter::num_materials = 2;
        sq3::define_geometry::n_material_points = 2;
        sq3::define_geometry::material_gridv = {1, 2};
        sq3::flow_control::homogeneous_strain = true;
        sa::set_material_point_source([](int) {
            return tensor{{{0.01, 0.002, 4e-16}, {0.002, -0.03, 0}, {4e-16, 0, 0.005}}};
        });
        sa::set_material_point_distortion_source([](int) {
            return tensor{{{0.01, 0.004, 0}, {0, -0.03, 0}, {0, 0, 0.005}}};
        });
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

} // namespace

TEST_F(StrainAxes, RotationByTheMaterialsOrientation) {
    const tensor same = sa::getstraintensor_xyz(1);
    EXPECT_EQ(same[0][0], 0.01);
    EXPECT_EQ(same[0][1], 0.002);
    EXPECT_EQ(same[0][2], 0.0); // 4e-16 is round-off
    // Crystal x lies along simulation y: xx and yy swap, the shear changes sign.
    const tensor turned = sa::getstraintensor_xyz(2);
    EXPECT_NEAR(turned[0][0], -0.03, 1e-15);
    EXPECT_NEAR(turned[1][1], 0.01, 1e-15);
    EXPECT_NEAR(turned[0][1], -0.002, 1e-15);
    EXPECT_NEAR(turned[1][0], -0.002, 1e-15);
    EXPECT_NEAR(turned[2][2], 0.005, 1e-15);
    // The one-sided shear of the distortion D(1,2) moves to D(2,1).
    const tensor d = sa::getdisplacementtensor_xyz(2);
    EXPECT_NEAR(d[1][0], -0.004, 1e-15);
    EXPECT_EQ(d[0][1], 0.0);
    EXPECT_EQ(sa::getdisplacementtensor_cxyz(2)[0][1], 0.004);
}

TEST_F(StrainAxes, ZeroStrainAndModesOfOtherParts) {
    sq3::flow_control::no_strain_l = true;
    for (int p : {1, 2}) {
        EXPECT_EQ(sa::getstraintensor_xyz(p), tensor{});
        EXPECT_EQ(sa::getdisplacementtensor_xyz(p), tensor{});
        EXPECT_EQ(sa::getdisplacementtensor_cxyz(p), tensor{});
    }
    sq3::flow_control::no_strain_l = false;
    // The homogeneous strain solved in simulation axes has its own closed form.
    sq3::control_numeric::homogeneousstrainsimsysteml = true;
    const auto r = test_support::run_captured([] { sa::getstraintensor_xyz(1); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(test_support::contains(r.out + r.message, "getdisplacementtensor_xyz"));
    EXPECT_EQ(sa::biaxialpoissonratio(-0.01, 0.008), 0.8);
    EXPECT_EQ(sa::biaxialpoissonratio(0, 0.008), 0.0);
}

TEST_F(StrainAxes, ImportedStrainFromItsSixColumns) {
    sa::reset();
    sq3::flow_control::homogeneous_strain = false;
    namespace imp = sq3::mod_import_data;
    imp::import_strain_datal = true;
    imp::strain_datam.allocate({2, 6});
    for (int c = 1; c <= 6; ++c) { // xx yy zz xy xz yz
        imp::strain_datam(1, c) = 0.001 * c;
        imp::strain_datam(2, c) = 0.001 * c;
    }
    EXPECT_EQ(sa::getstraintensor_cxyz(1),
              (tensor{{{0.001, 0.004, 0.005}, {0.004, 0.002, 0.006}, {0.005, 0.006, 0.003}}}));
    // Rotated like any strain of the crystal axes.
    const tensor turned = sa::getstraintensor_xyz(2);
    EXPECT_NEAR(turned[0][0], 0.002, 1e-15);
    EXPECT_NEAR(turned[0][1], -0.004, 1e-15);
    EXPECT_NEAR(turned[0][2], -0.006, 1e-15);
    // The distortion of imported strain is not part of this build: it stops
    // rather than answer zero.
    EXPECT_TRUE(test_support::run_captured([] { sa::getdisplacementtensor_cxyz(1); }).stopped());
    // A point without imported values stops.
    EXPECT_TRUE(test_support::run_captured([] { sa::getstraintensor_cxyz(3); }).stopped());
}
