// Valley k-vectors in crystal and simulation axes, density-of-states masses
// and inverse mass tensors of band minima.
#include "band_fixture.hpp"

#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"

#include <cmath>

using test_support::run_captured;

namespace {

// The tests register hand-built records and read them back by material number. Wave vectors and
// inverse mass tensors are checked before and after the material's orientation is changed, which
// must affect only results in simulation axes. Density-of-states masses depend on the masses
// alone, and requests beyond the declared bands or minima must end the run with an exact message.
class Valleys : public BandFixture {};

using m3 = sq3::matrix3x3;

// Conduction band 1 with masses (0.9, 0.19, 0.19) and three minima along x,
// along (1,1,0)/sqrt2 (its longitudinal axis in row 1) and along z.
sq3::type_binary_zb_dflt x_valleys(double kscale = 1) {
    // kscale stretches the conduction k-vectors and leaves axes and masses alone, so two binaries
    // with different scales can be mixed without their axes disagreeing.
    auto r = zb_binary();
    r.conduction_bands = 1;
    r.conduction_band_masses = {0.9, 0.19, 0.19};
    r.conduction_band_degeneracies = {6};
    r.number_of_minima_of_cband = {3};
    const double h = std::sqrt(0.5);
    sq3::band_minima b;
    b.valleys.resize(3);
    b.valleys[0] = {{kscale, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    b.valleys[1] = {{kscale * h, kscale * h, 0}, {{{h, h, 0}, {-h, h, 0}, {0, 0, 1}}}};
    b.valleys[2] = {{0, 0, kscale}, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}};
    r.conduction_band_minima = {b};
    r.valence_bands = 1;
    // The negative first mass tests the sign: the product is -0.125 and its cube root -0.5, where
    // a fractional power of a negative number would give NaN.
    r.valence_band_masses = {-0.5, 0.5, 0.5};
    r.number_of_minima_of_vband = {1};
    sq3::band_minima v;
    v.valleys.resize(1);
    v.valleys[0] = {{0.1, 0.2, 0.3}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    r.valence_band_minima = {v};
    return r;
}

void expect_near(const m3& a, const m3& b, double tol = 1e-12) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
}

} // namespace

TEST_F(Valleys, KVectorsAndTernaryMix) {
    const int a = add(1, x_valleys());
    // The first argument is binary(x) and the second binary(1-x), so x weighs the scale 1.0: 0.5 *
    // 1 + 0.5 * 0.5 = 0.75 halfway.
    auto t = zb_ternary(x_valleys(1.0), x_valleys(0.5));
    const int ter = add(2, t);
    EXPECT_EQ(sq3::cb_c_kxyz(a, 1, 1, {}), (sq3::vector3d{1, 0, 0}));
    EXPECT_EQ(sq3::cb_kxyz(a, 1, 3, {}), (sq3::vector3d{0, 0, 1})); // T = I
    EXPECT_EQ(sq3::vb_c_kxyz(a, 1, 1, {}), (sq3::vector3d{0.1, 0.2, 0.3}));
    // Linear in x, no bowing: 1 at x = 1, 0.5 at x = 0, 0.75 halfway.
    for (auto [x, k] : {std::pair{1.0, 1.0}, {0.0, 0.5}, {0.5, 0.75}})
        EXPECT_NEAR(sq3::cb_c_kxyz(ter, 1, 1, {x})[0], k, 1e-15) << x;
    // Simulation axes: a turn by 90 degrees about z takes crystal x to simulation y.
    sq3::module_type_material_info::material_info[0].transform_cxyz_to_xyz = {
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    EXPECT_EQ(sq3::cb_kxyz(a, 1, 1, {}), (sq3::vector3d{0, 1, 0}));
    // The crystal-axes variant must ignore the orientation just set; only cb_kxyz applies it.
    EXPECT_EQ(sq3::cb_c_kxyz(a, 1, 1, {}), (sq3::vector3d{1, 0, 0}));
}

TEST_F(Valleys, UndefinedBandOrMinimum) {
    const int a = add(1, x_valleys());
    auto t = zb_ternary(x_valleys(), x_valleys());
    // Only the count at this end is lowered; its list still holds three valleys. Minimum 3 is thus
    // defined for binary_x and refused for binary_1mx.
    t.binary_1mx.number_of_minima_of_cband = {2};
    const int ter = add(2, t);
    const std::string rule = "!--------------------------------------------------------------!";
    struct row {
        std::function<void()> call;
        std::vector<std::string> out;
    };
    // The output is compared whole, so the odd spellings and double blanks are part of the
    // expected text. The crystal-axes functions print a box first, while cb_kxyz starts directly
    // with its error line.
    const std::vector<row> rows = {
        {[&] { sq3::cb_c_kxyz(a, 1, 4, {}); },
         {rule, "! Got troubles in FUNCTION cb_c_kxyz (cb_c_kxyz_minimum).      !", rule, "",
          " ERROR in FUNCTION cb_c_kxyz(....)",
          " Can`t display k vector - requested conduction band mininimum            4  undefined!",
          " Material model number =            1"}},
        {[&] { sq3::vb_c_kxyz(a, 2, 1, {}); },
         {rule, "! Got troubles in FUNCTION vb_c_kxyz (cb_c_kxyz_minimum).      !", rule, "",
          " ERROR in FUNCTION vb_c_kxyz(....)",
          " Can`t display k vector - requested val. band            2  undefined!",
          " Material model number =            1"}},
        {[&] { sq3::cb_kxyz(a, 2, 1, {}); },
         {" ERROR in FUNCTION cb_kxyz_binary_zb_dflt(....)",
          " Can`t display k vector - requested cond. band            2  undefined!"}},
        {[&] { sq3::cb_kxyz(ter, 1, 3, {0.5}); },
         {" ERROR in FUNCTION cb_kxyz_ternary_zb_dflt(....)",
          " Can`t display k vector - requested cb. min            3  undefined ", " for binary_1mx"}},
        {[&] { sq3::cb_imxyz(add_unknown(5), 1, 1, {}); },
         {rule, "! Got troubles in FUNCTION cb_imxyz.                           !", rule, "",
          " Can't use material model number - not implemented yet", " material model number =            5"}},
    };
    for (const auto& r : rows) {
        const auto c = run_captured(r.call);
        EXPECT_EQ(c.status, 1);
        EXPECT_EQ(lines(c.out), r.out) << c.out;
    }
}

TEST_F(Valleys, DosMassesAndInverseMassTensors) {
    const int a = add(1, x_valleys());
    EXPECT_NEAR(sq3::dos_cb_mass(a, 1, {}), 0.3191, 1e-4);
    // The mass is the cube root of the product of the three masses. The degeneracy of 6 in the
    // record does not enter.
    EXPECT_NEAR(sq3::dos_cb_mass(a, 1, {}), std::cbrt(0.9 * 0.19 * 0.19), 1e-15);
    EXPECT_NEAR(sq3::dos_vb_mass(a, 1, {}), -0.5, 1e-15);
    // With no masses given the result is 1, not 0 or NaN.
    EXPECT_EQ(sq3::dos_mass_of({}), 1.0);

    // Inverse masses along and across the valley axis, about 1.111 and 5.263. For the (1,1,0)
    // valley they give about 3.187 on the xy diagonal and -2.076 beside it.
    const double l = 1 / 0.9, t = 1 / 0.19;
    expect_near(sq3::cb_imxyz(a, 1, 1, {}), {{{l, 0, 0}, {0, t, 0}, {0, 0, t}}});
    // The valley along (1,1,0)/sqrt2: P^T D P has (l + t)/2 on the xy diagonal and (l - t)/2 across.
    expect_near(sq3::cb_imxyz(a, 1, 2, {}),
                {{{(l + t) / 2, (l - t) / 2, 0}, {(l - t) / 2, (l + t) / 2, 0}, {0, 0, t}}});
    // Row 1 of this valley's axes is z, so the longitudinal entry ends up in zz.
    expect_near(sq3::cb_imxyz(a, 1, 3, {}), {{{t, 0, 0}, {0, t, 0}, {0, 0, l}}});
    // A turn by 90 degrees about simulation z swaps the first two diagonal entries.
    sq3::module_type_material_info::material_info[0].transform_cxyz_to_xyz = {
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    expect_near(sq3::cb_imxyz(a, 1, 1, {}), {{{t, 0, 0}, {0, l, 0}, {0, 0, t}}});
    // The inverse valence masses are (-2, 2, 2); the same turn moves the negative one from xx to
    // yy.
    expect_near(sq3::vb_imxyz_normal(a, 1, 1, {}), {{{2, 0, 0}, {0, -2, 0}, {0, 0, 2}}});
}
