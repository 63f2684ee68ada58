// Principal axes and mass tensors of band minima, and the k.p sets of a material.
#include "band_fixture.hpp"

#include "input_parser/band_parameters/kp_parameters.hpp"
#include "input_parser/material_parameters/cb_vb_masses/cb_vb_trans_matrix_mass.hpp"

using test_support::run_captured;

namespace {

// The tests build material records by hand, register them with add and pass the returned number to
// the sq3 functions. Masses given along a valley's own axes must come out as a tensor in
// simulation axes, first through the valley's principal axes and then through the material's
// orientation. The later tests cover ternaries, the messages that end a run, and the k.p parameter
// lists.
class MassTensors : public BandFixture {};

using m3 = sq3::matrix3x3;
const m3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Conduction band 1 with masses (0.9, 0.2, 0.2) and two minima: the
// identity axes and the axes turned by 90 degrees about z.
sq3::type_binary_zb_dflt valley_binary() {
    auto r = zb_binary();
    r.conduction_bands = 1;
    // The n-th mass belongs to the n-th row of principal_axes. In the second valley row 1 is
    // (0,1,0), so 0.9 lands on yy and the tensor becomes diag(0.2, 0.9, 0.2).
    r.conduction_band_masses = {0.9, 0.2, 0.2};
    r.number_of_minima_of_cband = {2};
    sq3::band_minima b;
    b.valleys.resize(2);
    b.valleys[0].principal_axes = identity;
    b.valleys[1].principal_axes = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    r.conduction_band_minima = {b};
    r.valence_bands = 1;
    r.valence_band_masses = {0.5, 0.5, 0.5};
    r.number_of_minima_of_vband = {1};
    // The valence band gets both valleys too, but the count of 1 above declares only the first. A
    // test that wants the second has to raise the count.
    r.valence_band_minima = {b};
    return r;
}

void expect_near(const m3& a, const m3& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], 1e-12) << i << "," << j;
}

} // namespace

TEST_F(MassTensors, TensorInSimulationAxes) {
    const int n = add(1, valley_binary());
    expect_near(sq3::cb_mxyz(n, 1, 1, {}), {{{0.9, 0, 0}, {0, 0.2, 0}, {0, 0, 0.2}}});
    expect_near(sq3::cb_mxyz(n, 1, 2, {}), {{{0.2, 0, 0}, {0, 0.9, 0}, {0, 0, 0.2}}});
    // The same turn as the material's orientation instead of the valley's axes.
    const int r = add(1, valley_binary());
    // Material numbers start at 1 while material_info is indexed from 0, hence r - 1. The tensor
    // turns as T M T^T, which takes crystal x to simulation y and moves 0.9 from xx to yy.
    sq3::module_type_material_info::material_info[r - 1].transform_cxyz_to_xyz = {
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    expect_near(sq3::cb_mxyz(r, 1, 1, {}), {{{0.2, 0, 0}, {0, 0.9, 0}, {0, 0, 0.2}}});
    expect_near(sq3::vb_trans_matrix_mass(n, 1, 1, {}), identity);
}

// The valence band's tensor: its own masses turned by the axes of each of
// its maxima, as for the conduction band.
TEST_F(MassTensors, ValenceTensorInSimulationAxes) {
    auto v = valley_binary();
    // Three different masses make a mix-up of any two axes visible; with two equal ones, swapping
    // the second and third would go unnoticed.
    v.valence_band_masses = {0.6, 0.3, 0.1};
    v.number_of_minima_of_vband = {2};
    const int n = add(1, v);
    expect_near(sq3::vb_mxyz(n, 1, 1, {}), {{{0.6, 0, 0}, {0, 0.3, 0}, {0, 0, 0.1}}});
    expect_near(sq3::vb_mxyz(n, 1, 2, {}), {{{0.3, 0, 0}, {0, 0.6, 0}, {0, 0, 0.1}}});
    // The conduction band keeps its own 0.9 and 0.2, so the changed valence masses must not leak
    // into it.
    expect_near(sq3::cb_mxyz(n, 1, 2, {}), {{{0.2, 0, 0}, {0, 0.9, 0}, {0, 0, 0.2}}});
}

TEST_F(MassTensors, TernaryAxesAndUndefinedMinima) {
    // Both ends have the same axes for each minimum, so the ternary has well-defined axes and
    // returns them unmixed at x = 0.3.
    const int same = add(2, zb_ternary(valley_binary(), valley_binary()));
    expect_near(sq3::cb_trans_matrix_mass(same, 1, 2, {0.3}),
                valley_binary().conduction_band_minima[0].valleys[1].principal_axes);
    auto turned = valley_binary();
    // Swapping the valleys of one end gives minimum 1 different axes in the two binaries. There is
    // no common frame for the masses then, and the run has to stop.
    std::swap(turned.conduction_band_minima[0].valleys[0], turned.conduction_band_minima[0].valleys[1]);
    const int differ = add(2, zb_ternary(valley_binary(), turned), "Mix");
    auto one = valley_binary();
    // Only the declared count drops to 1; the second valley stays in the list. The message for
    // minimum 2 therefore shows that the count sets the limit, not the list's length.
    one.number_of_minima_of_cband = {1};
    const int fewer = add(2, zb_ternary(valley_binary(), one));
    const int bin = add(1, valley_binary());
    struct row {
        std::function<void()> call;
        std::vector<std::string> head;
    };
    // Both ends of fewer lack valence band 2, yet the message names binary_x, so that end is
    // checked first. Conduction minimum 2 exists in binary_x and is reported for binary_1mx.
    const std::vector<row> rows = {
        {[&] { sq3::cb_trans_matrix_mass(bin, 1, 3, {}); },
         {" ERROR in FUNCTION cb_matrix_binary_zb_dflt(....)",
          " Can`t display k vectors - requested cb. min            3  undefined!",
          "!--------------------------------------------------------------!",
          "! Got troubles in FUNCTION cb_trans_matrix_mass                !"}},
        {[&] { sq3::vb_trans_matrix_mass(fewer, 2, 1, {0.5}); },
         {" ERROR in FUNCTION vb_matrix_ternary_zb_dflt(....)",
          " Can`t display k vectors - requested val. band            2  undefined ", " for binary_x"}},
        {[&] { sq3::cb_trans_matrix_mass(fewer, 1, 2, {0.5}); },
         {" ERROR in FUNCTION cb_matrix_ternary_zb_dflt(....)",
          " Can`t display k vectors - requested cb. min            2  undefined ", " for binary_1mx"}},
        {[&] { sq3::cb_mxyz(differ, 1, 1, {0.5}); },
         {" Error cb_trans_matrix_mass: the end binaries B1.000000 and B1.000000 of material Mix have "
          "different "
          "principal axes for minimum           1 of band           1 ."}},
        {[&] { sq3::cb_mxyz(add_unknown(5), 1, 1, {}); },
         {"!--------------------------------------------------------------!",
          "! Got troubles in FUNCTION cb_mxyz                             !",
          "!--------------------------------------------------------------!", "",
          " Can`t use material model number - not implemented yet", " Mat.mod.no. =            5"}},
    };
    for (const auto& r : rows) {
        const auto c = run_captured(r.call);
        EXPECT_EQ(c.status, 1);
        auto got = lines(c.out);
        // Only the leading lines are compared, so text after them may change freely. Output
        // shorter than the head is not padded and still fails.
        if (got.size() > r.head.size()) got.resize(r.head.size());
        EXPECT_EQ(got, r.head);
    }
}

TEST_F(MassTensors, KpSets) {
    auto a = zb_binary();
    auto b = zb_binary(2.0);
    b.kp6x6_parameters = {-20, -6, -22, 0.4};
    auto t = zb_ternary(a, b);
    t.bow_kp_6x6_params = {0, 0, 0, 0.2};
    const int bin = add(1, a);
    const int ter = add(2, t);
    sq3::type_binary_wz_dflt w;
    w.kp6x6_parameters = {1, 2, 3, 4, 5, 6, 0.02, 0.005, 0.005};
    // Nine values here against four for zincblende: the caller must go by the list's length, as
    // the 6x6 set is handed through unchanged.
    const int wz = add(3, w);
    // Wurtzite has no Luttinger set here; the answer is a single 0.0 rather than an empty list.
    EXPECT_EQ(sq3::kp_luttinger_params(wz, {}), std::vector<double>{0.0});
    EXPECT_EQ(sq3::kp_6x6_params(wz, {}), w.kp6x6_parameters);
    EXPECT_EQ(sq3::kp_luttinger_params(bin, {}), a.luttinger_parameters);
    const auto six = sq3::kp_6x6_params(ter, {0.5});
    ASSERT_EQ(six.size(), 4u);
    EXPECT_NEAR(six[0], -18, 1e-12);
    // The ends average to 0.37, and the bowing 0.2 takes off x (1 - x) 0.2 = 0.05 at x = 0.5. The
    // first value has no bowing and is the plain mean, -18.
    EXPECT_NEAR(six[3], 0.37 - 0.05, 1e-12);
    const auto c = run_captured([&] { sq3::kp_8x8_params(add_unknown(0), {}); });
    EXPECT_EQ(c.status, 1);
    EXPECT_TRUE(contains(c.out, "! Got troubles in FUNCTION kp_8x8_params.")) << c.out;
}
