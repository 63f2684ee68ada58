// Piezoelectric constants and the polarization of material grid points: the
// formulas of the strain polarization for both crystals, the constants of
// binaries and ternaries at the ends of the alloy range, the switches that
// zero the linear constants or add second-order terms, and the point
// queries reduced to the domain's axes.
#include "../model_solid_theory/strained_point_fixture.hpp"

#include "input_parser/piezo_pyro_electricity/piezo_constants.hpp"
#include "interface_to_input_parser/input_block_four.hpp"
#include "interface_to_input_parser/piezo_polarization.hpp"

#include <functional>

namespace ib4 = sq3::input_block_four;
namespace pc = sq3::mod_piezo_constants;
using test_support::run_captured;

namespace {

using tensor = std::array<std::array<double, 3>, 3>;

// The shear components come in the order 23, 13, 12. The values are the tensor components
// themselves, so the factor 2 in the expected formulas is not contained in them.
tensor symmetric(double e11, double e22, double e33, double e23, double e13, double e12) {
    return {{{e11, e12, e13}, {e12, e22, e23}, {e13, e23, e33}}};
}

class PolarizationPoint : public StrainedPointFixture {};

} // namespace

TEST(PiezoPolarizationOfStrain, FormulasOfBothCrystals) {
    // The vectors are ordered by the formulas below: zincblende uses the third entry, wurtzite has
    // e33 first, e31 second and the shear constant third.
    const std::vector<double> zb = {0, 0, -0.16}, wz = {0.73, -0.49, -0.4};
    // Second-order constants in the order B114, B124, B156.
    const std::array<double, 3> b = {-0.439, -3.765, -0.492};
    const tensor shear = symmetric(0.01, -0.02, 0.005, 0.003, -0.004, 0.002);
    const double e11 = 0.01, e22 = -0.02, e33 = 0.005, e23 = 0.003, e13 = -0.004, e12 = 0.002;
    struct formula_case {
        const char* what;
        bool wurtzite;
        tensor eps;
        bool second_order;
        std::array<double, 3> expected;
    };
    // In zincblende, component 1 goes with the shear e23, and in wurtzite with e13. The linear
    // shear case gives 2 * -0.16 * 0.003 = -0.00096 for zincblende component 1. The wurtzite
    // component 3 is -0.49 * -0.01 + 0.73 * 0.005 = 0.00855. Each second-order term contains a
    // shear factor, so normal strain alone gives zero even with the switch on.
    const formula_case cases[] = {
        {"zb unstrained", false, {}, false, {0, 0, 0}},
        {"zb unstrained, second order", false, {}, true, {0, 0, 0}},
        {"wz unstrained", true, {}, true, {0, 0, 0}},
        {"zb normal strain only, second order",
         false,
         symmetric(0.01, 0.02, -0.03, 0, 0, 0),
         true,
         {0, 0, 0}},
        {"zb shear, linear", false, shear, false, {2 * -0.16 * e23, 2 * -0.16 * e13, 2 * -0.16 * e12}},
        {"zb shear, second order",
         false,
         shear,
         true,
         {2 * -0.16 * e23 + 2 * b[0] * e11 * e23 + 2 * b[1] * e23 * (e22 + e33) + 4 * b[2] * e12 * e13,
          2 * -0.16 * e13 + 2 * b[0] * e22 * e13 + 2 * b[1] * e13 * (e11 + e33) + 4 * b[2] * e12 * e23,
          2 * -0.16 * e12 + 2 * b[0] * e33 * e12 + 2 * b[1] * e12 * (e11 + e22) + 4 * b[2] * e13 * e23}},
        {"wz: Pc3 = e31 (e11 + e22) + e33 e33",
         true,
         shear,
         false,
         {2 * -0.4 * e13, 2 * -0.4 * e23, -0.49 * (e11 + e22) + 0.73 * e33}},
        {"wz has no second-order terms",
         true,
         shear,
         true,
         {2 * -0.4 * e13, 2 * -0.4 * e23, -0.49 * (e11 + e22) + 0.73 * e33}},
    };
    for (const auto& c : cases) {
        // The second-order constants are passed for wurtzite too, where they must have no effect.
        const auto p =
            sq3::piezo_polarization_of_strain(c.wurtzite, c.wurtzite ? wz : zb, b, c.eps, c.second_order);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], c.expected[k], 1e-15) << c.what << ", component " << k + 1;
    }
}

TEST_F(PolarizationPoint, ConstantsOfBinariesAndTernariesAndTheSwitches) {
    make_points({{1, "GaAs"}, {2, "In(x)Ga(1-x)As"}, {3, "GaN"}}, {1, 2, 3});
    EXPECT_EQ(pc::piezo_constants(1), (std::vector<double>{0, 0, -0.16}));
    const auto& t = sq3::material_models::ternary_zb_dflt[0];
    // At x = 1 and x = 0 the interpolation must return the end binaries exactly, without rounding.
    EXPECT_EQ(pc::piezo_constants(2, {1.0}), t.binary_x.piezo_electric_constants);
    EXPECT_EQ(pc::piezo_constants(2, {0.0}), t.binary_1mx.piezo_electric_constants);
    // Guards the two checks above: with equal end values they would also pass if the ends were
    // swapped.
    EXPECT_NE(t.binary_x.piezo_electric_constants, t.binary_1mx.piezo_electric_constants);
    // Second order: the InAs values at x = 1, the GaAs values at x = 0, none for wurtzite.
    EXPECT_EQ(pc::getpiezoconstantssecondorder(2, {1.0}), (std::array<double, 3>{-0.531, -4.076, -0.120}));
    EXPECT_EQ(pc::getpiezoconstantssecondorder(2, {0.0}), (std::array<double, 3>{-0.439, -3.765, -0.492}));
    EXPECT_EQ(pc::getpiezoconstantssecondorder(3, {0.0}), (std::array<double, 3>{}));
    // GaN is used to test the switch because its own constants are not zero, as the last test of
    // this file shows.
    sq3::control_numeric::piezoconstantszerol = true;
    EXPECT_EQ(pc::piezo_constants(3), (std::vector<double>{0, 0, 0}));

    // Zeroed linear constants, second order on: a sheared zincblende point
    // keeps its second-order polarization.
    sq3::control_numeric::piezosecondorderl = true;
    // The strain is the same at each point and has both normal and shear parts, since the
    // second-order terms are products of two components.
    strain([](int) { return symmetric(0.01, 0.01, -0.01, 0.002, 0.003, 0.004); });
    const auto p = sq3::mod_piezo_polarization_xyz::piezo_polarization_xyz(1);
    const double b114 = -0.439, b124 = -3.765, b156 = -0.492;
    // With e33 = -0.01, e12 = 0.004, e11 + e22 = 0.02 and e13 e23 = 6e-6 the terms are 3.512e-5,
    // -6.024e-4 and -1.181e-5, together about -5.791e-4. A linear part would add 2 e14 e12 to
    // this.
    EXPECT_NEAR(p[2], 2 * b114 * -0.01 * 0.004 + 2 * b124 * 0.004 * 0.02 + 4 * b156 * 0.003 * 0.002, 1e-15);
    // In the same state the cxyz query gives exactly zero, so callers can not exchange the two
    // queries when second-order terms are on.
    EXPECT_EQ(sq3::mod_piezo_polarization_cxyz::piezo_polarization_cxyz(1), (std::array<double, 3>{}));

    // A material whose model the lookups do not support.
    const auto bad = add_unknown(5);
    // The zeroing has to be off again, so that the lookup is asked for real constants of this
    // model.
    sq3::control_numeric::piezoconstantszerol = false;
    const auto r = run_captured([&] { pc::piezo_constants(bad); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(test_support::contains(r.out, "Can`t use material model - not implemented yet.")) << r.out;
    EXPECT_TRUE(test_support::contains(r.out, "! Got troubles in FUNCTION piezo_constants")) << r.out;
    // The second-order lookup prints this one line and nothing after it, hence the exact
    // comparison instead of a search.
    const auto r2 = run_captured([&] { pc::getpiezoconstantssecondorder(bad, {0.0}); });
    EXPECT_EQ(r2.out, "Can't use material model - not implemented yet.\n");
}

TEST_F(PolarizationPoint, PointQueriesTakeTheDomainAxes) {
    make_points({{1, "GaAs"}, {3, "GaN"}}, {1, 2});
    // No shear, so the wurtzite polarization has a component along the c axis only.
    strain([](int) { return symmetric(0.01, 0.01, -0.005, 0, 0, 0); });
    std::array<double, 3> p{};
    // A domain along z: the single component is the z component.
    sq3::module_common_masks::mask_domain_to_xyz = {3};
    ib4::get_pyroelectricity(2, p);
    EXPECT_EQ(p[0], -0.034);
    // The zincblende point has to overwrite the -0.034 that the call before left in p[0].
    ib4::get_pyroelectricity(1, p);
    EXPECT_EQ(p[0], 0.0);
    ib4::get_piezoelectricity(2, p);
    // GaN: e31 (e11 + e22) + e33 e33 with e31 = -0.35, e33 = 1.27 C/m^2.
    EXPECT_NEAR(p[0], -0.35 * 0.02 + 1.27 * -0.005, 1e-15);
    // Along x the same wurtzite point has neither.
    sq3::module_common_masks::mask_domain_to_xyz = {1};
    ib4::get_pyroelectricity(2, p);
    EXPECT_EQ(p[0], 0.0);
    ib4::get_piezoelectricity(2, p);
    EXPECT_EQ(p[0], 0.0);

    const std::vector<std::pair<std::function<void(int)>, std::string>> calls = {
        {[&](int i) { ib4::get_pyroelectricity(i, p); },
         "Error get_pyroelectricity: Number of point out of range."},
        {[&](int i) { ib4::get_piezoelectricity(i, p); },
         "Error get_piezoelectricity: Number of point out of range."},
    };
    for (const auto& [call, message] : calls)
        for (int i : {0, 3}) {
            // The range stops carry their text in the message and print nothing.
            const auto r = run_captured([&] { call(i); });
            EXPECT_EQ(r.message, message) << i;
            EXPECT_EQ(r.out, "");
        }
    // Point 1 is valid, so the dimension is what stops this call.
    sq3::module_common_masks::domain_dimension = 4;
    EXPECT_EQ(run_captured([&] { ib4::get_pyroelectricity(1, p); }).message,
              "Error get_pyroelectricity: domain_dimension ill-defined.");
}
